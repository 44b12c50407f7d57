// Loose files beside the executable (names resolved by ResolvePath).
#pragma once

#include "velmar/files/file_source.h"

class DiskSource : public FileSource {
 public:
  ~DiskSource() override {}
  // A file of length 0 counts as unreadable here, so the next source is asked.
  int32_t ReadWholeFile(const char16_t* name, uint8_t** data, uint32_t* size) override;
  // Safe save: writes a new temporary file of its own beside the target ("<name>.<n>.tmp" with n from
  // 0, created exclusively, so that no link is followed and no stale file is reused), checks every write
  // and the close, then renames it over the old file. The temporary files an interrupted save left (a
  // kill between the write and the rename) go first: regular files of exactly those names, n from 0 to
  // 63, never a link or what it leads to. Whatever else holds a name (a folder, a link) is passed over
  // for the next n, up to 64 names; a failure leaves the old file as it was.
  int32_t WriteWholeFile(const char16_t* name, const void* data, uint32_t size) override;
  int32_t Unmount() override { return FileResultOk; }
  int32_t Open(const char16_t* name, FileHandle** handle) override;
  uint32_t Read(FileHandle* handle, void* buffer, uint32_t count) override;
  int32_t Close(FileHandle* handle) override;
  // A loose file that does not open for reading but whose name exists gives FileResultReadError.
  int32_t Probe(const char16_t* name) override;
};
