// File sources: the abstract base, the file handle they hand out, and the result codes.
#pragma once

#include <cstdint>

#include "velmar/core/mem_alloc.h"

enum FileResult : int32_t {
  FileResultOk = 0,
  FileResultNotFound = 1,
  FileResultFailed = 2,
  FileResultReadError = 3,
};

// Names are limited to FileNameCapacity - 1 characters throughout the file system; a longer name is
// not found.
constexpr uint32_t FileNameCapacity = 256;

// One open stream, allocated by a source's Open and freed by its Close.
struct FileHandle : MemObject {
  uint32_t position;       // bytes consumed
  uint32_t size;           // the file's length; for archive entries the uncompressed size
  int32_t sourceIndex;     // set by FileSystem::Open
  void* sourceData;        // the disk source's open stream; null for the archive
  uint32_t serial;         // which archive entry the handle was opened on (archive sources only)
  char16_t name[FileNameCapacity];  // the name as requested, set by FileSystem::Open
};

class FileSource : public MemObject {
 public:
  virtual ~FileSource() {}
  virtual int32_t Mount(int32_t variant) { (void)variant; return FileResultFailed; }
  // On FileResultOk *data is a MemAlloc block of *size + 2 bytes whose last two are zero.
  virtual int32_t ReadWholeFile(const char16_t* name, uint8_t** data, uint32_t* size) {
    (void)name; (void)data; (void)size;
    return FileResultFailed;
  }
  virtual int32_t WriteWholeFile(const char16_t* name, const void* data, uint32_t size) {
    (void)name; (void)data; (void)size;
    return FileResultFailed;
  }
  virtual int32_t Unmount() { return FileResultFailed; }
  virtual int32_t Reserved5() { return -1; }
  virtual int32_t Reserved6() { return 0; }
  virtual int32_t Open(const char16_t* name, FileHandle** handle) = 0;
  // Bytes actually delivered.
  virtual uint32_t Read(FileHandle* handle, void* buffer, uint32_t count) {
    (void)handle; (void)buffer; (void)count;
    return 0;
  }
  virtual int32_t Close(FileHandle* handle) { (void)handle; return FileResultFailed; }
  // Whether the source has the name: FileResultOk when it can be read, FileResultReadError when the
  // source has it but cannot read it, FileResultNotFound when it does not have it.
  virtual int32_t Probe(const char16_t* name) {
    (void)name;
    return FileResultNotFound;
  }
};
