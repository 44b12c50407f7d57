// The engine's single entry point to data: an ordered list of file sources, each request answered by
// the first source that can. gFileSystem holds two: loose files beside the executable (index 0), then
// the asset archive "data.zip" (index 1), so a loose file overrides the archive entry of that name.
#pragma once

#include <cstdint>

#include "velmar/core/grow_array.h"
#include "velmar/core/mem_alloc.h"
#include "velmar/files/file_source.h"

class FileSystem : public MemObject {
 public:
  // Mounts the disk source, then the "data.zip" archive source; mount results are not looked at.
  FileSystem();
  // Unmounts every source in list order, then deletes them.
  ~FileSystem();

  // Calls PollHook(1), then asks each source in order; the first that answers FileResultOk supplies
  // the data (MemAlloc, size + 2 bytes, the last two zero; the caller frees it with MemFree) and the
  // size. FileResultNotFound when none does, with *data null and *size 0.
  int32_t ReadWholeFile(const char16_t* name, uint8_t** data, uint32_t* size);
  // Writes through the source at sourceIndex (the game passes 0, the loose files): FileResultOk or
  // FileResultFailed. An index outside the list gives FileResultFailed.
  int32_t WriteWholeFile(const char16_t* name, const void* data, uint32_t size, int32_t sourceIndex);
  // The first source that opens the name wins; null when none does. The handle records the source
  // index and the name as requested.
  FileHandle* Open(const char16_t* name);
  // FileSource::Probe of the source at sourceIndex; FileResultNotFound for an index outside the list.
  int32_t Probe(const char16_t* name, int32_t sourceIndex);
  // Bytes actually delivered (0 at the end).
  uint32_t Read(FileHandle* handle, void* buffer, uint32_t count);
  // Closes and frees the handle. Null is ignored.
  int32_t Close(FileHandle* handle);

  // Adds a source after the existing ones (the file system owns it). Used by the constructor; tests
  // build file systems of their own sources with the empty constructor below.
  int32_t AddSource(FileSource* source);
  struct NoSources {};
  explicit FileSystem(NoSources) {}

  GrowArray<FileSource*, OwnsObjects> sources;
};

extern FileSystem* gFileSystem;

// The main loop's poll hook; the file system calls it with 1 before every whole-file read.
void PollHook(int32_t phase);

// Reads a file piecewise through a buffer of its own (the BMP reader uses 8192 bytes). The first byte
// read triggers a refill. Bytes past the end of the file read as 0.
class BufferedReader : public MemObject {
 public:
  BufferedReader(FileHandle* handle, uint32_t capacity);
  ~BufferedReader();
  BufferedReader(const BufferedReader&) = delete;
  BufferedReader& operator=(const BufferedReader&) = delete;

  // Reads up to capacity bytes through gFileSystem's source of the handle; position becomes 0.
  // Returns the bytes read; the rest of the buffer is zeroed.
  uint32_t Refill();
  uint8_t ReadByte() {
    if (position >= capacity) Refill();
    return buffer[position++];
  }
  // Copies count bytes (zeros past the end of the file).
  void Read(void* out, uint32_t count);

  FileHandle* handle;
  uint8_t* buffer;
  uint32_t position;
  uint32_t capacity;
  uint32_t filled;  // bytes of the buffer that came from the file at the last refill
};

// Whole-file helpers on gFileSystem.
inline int32_t ReadWholeFile(const char16_t* name, uint8_t** data, uint32_t* size) {
  return gFileSystem->ReadWholeFile(name, data, size);
}
inline int32_t WriteWholeFile(const char16_t* name, const void* data, uint32_t size, int32_t sourceIndex) {
  return gFileSystem->WriteWholeFile(name, data, size, sourceIndex);
}
