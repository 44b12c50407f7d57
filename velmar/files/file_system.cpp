/*
 * Answers each read or open request by trying an ordered list of sources until one succeeds, so
 * the order of the list decides which copy of a name is used. Open stamps the winning source's
 * index into the handle, and Read and Close use that index to return to the same source.
 * BufferedReader works on top of this, pulling blocks through the global gFileSystem; while that
 * pointer is null it delivers zeros.
 */
#include "velmar/files/file_system.h"

#include <cstring>

#include "velmar/core/strings.h"
#include "velmar/files/disk_source.h"
#include "velmar/files/zip_source.h"

FileSystem* gFileSystem = nullptr;

// The main loop owns the real hook; this empty default keeps the file system usable without it.
__attribute__((weak)) void PollHook(int32_t phase) { (void)phase; }

FileSystem::FileSystem() {
  // A source whose mount fails still joins the list, so the archive keeps index 1 whatever
  // happened to either mount.
  FileSource* disk = new DiskSource();
  disk->Mount(0);
  AddSource(disk);
  FileSource* archive = new DataArchive();
  archive->Mount(0);
  AddSource(archive);
}

FileSystem::~FileSystem() {
  // Unmount needs live objects, so this loop must run before Clear, which deletes them.
  for (int32_t i = 0; i < sources.count; ++i) {
    if (sources[i] != nullptr) sources[i]->Unmount();
  }
  sources.Clear();
}

int32_t FileSystem::AddSource(FileSource* source) { return sources.Add(source); }

int32_t FileSystem::ReadWholeFile(const char16_t* name, uint8_t** data, uint32_t* size) {
  PollHook(1);
  *data = nullptr;
  *size = 0;
  for (int32_t i = 0; i < sources.count; ++i) {
    // Fresh locals per source keep a failed attempt from touching the caller's outputs. A read
    // error does not end the search: a later source may still supply the name, and if none does
    // the caller sees FileResultNotFound.
    uint8_t* d = nullptr;
    uint32_t s = 0;
    if (sources[i]->ReadWholeFile(name, &d, &s) == FileResultOk) {
      *data = d;
      *size = s;
      return FileResultOk;
    }
  }
  return FileResultNotFound;
}

int32_t FileSystem::WriteWholeFile(const char16_t* name, const void* data, uint32_t size, int32_t sourceIndex) {
  if (sourceIndex < 0 || sourceIndex >= sources.count) return FileResultFailed;
  return sources[sourceIndex]->WriteWholeFile(name, data, size) == 0 ? FileResultOk : FileResultFailed;
}

int32_t FileSystem::Probe(const char16_t* name, int32_t sourceIndex) {
  if (sourceIndex < 0 || sourceIndex >= sources.count || WideLength(name) >= FileNameCapacity) {
    return FileResultNotFound;
  }
  return sources[sourceIndex]->Probe(name);
}

FileHandle* FileSystem::Open(const char16_t* name) {
  // Names are limited to FileNameCapacity - 1 characters, so that the handle can keep a copy.
  if (WideLength(name) >= FileNameCapacity) return nullptr;
  for (int32_t i = 0; i < sources.count; ++i) {
    FileHandle* handle = nullptr;
    if (sources[i]->Open(name, &handle) == FileResultOk && handle != nullptr) {
      // Filled in here because a source does not know its own place in the list.
      handle->sourceIndex = i;
      WideCopyBounded(handle->name, FileNameCapacity, name);
      return handle;
    }
  }
  return nullptr;
}

uint32_t FileSystem::Read(FileHandle* handle, void* buffer, uint32_t count) {
  if (handle == nullptr || handle->sourceIndex < 0 || handle->sourceIndex >= sources.count) return 0;
  return sources[handle->sourceIndex]->Read(handle, buffer, count);
}

int32_t FileSystem::Close(FileHandle* handle) {
  if (handle == nullptr || handle->sourceIndex < 0 || handle->sourceIndex >= sources.count) {
    return FileResultFailed;
  }
  return sources[handle->sourceIndex]->Close(handle);
}

// Starting position at cap marks the buffer as used up, which forces a refill on the first read.
BufferedReader::BufferedReader(FileHandle* h, uint32_t cap)
    : handle(h), buffer(static_cast<uint8_t*>(MemAlloc(cap == 0 ? 1 : cap))), position(cap), capacity(cap), filled(0) {
  buffer[0] = 0;  // a reader of capacity 0 still reads zeros
}

BufferedReader::~BufferedReader() { MemFree(buffer); }

uint32_t BufferedReader::Refill() {
  uint32_t got = gFileSystem != nullptr ? gFileSystem->Read(handle, buffer, capacity) : 0;
  // The clamp keeps capacity - got below from wrapping.
  if (got > capacity) got = capacity;
  // Past the end of the file the buffer reads as zeros, never as stale or uninitialised bytes.
  std::memset(buffer + got, 0, capacity - got);
  filled = got;
  position = 0;
  return got;
}

void BufferedReader::Read(void* out, uint32_t count) {
  uint8_t* o = static_cast<uint8_t*>(out);
  while (count > 0) {
    if (position >= capacity) {
      Refill();
      if (capacity == 0) break;
    }
    // A request may span refills: with capacity 8192, position 8190 and count 10, this pass copies
    // 2 bytes, then the next refills and copies 8, leaving position at 8.
    uint32_t n = capacity - position;
    if (n > count) n = count;
    std::memcpy(o, buffer + position, n);
    position += n;
    o += n;
    count -= n;
  }
  // Reached with bytes outstanding only when capacity is 0, where the loop could never advance.
  if (count > 0) std::memset(o, 0, count);
}
