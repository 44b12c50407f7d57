// A file source over files held in memory, so that tests and fuzz targets can give the engine a file
// system of their own without touching the disk. Names match exactly, with '\' equal to '/'.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "velmar/files/file_source.h"

class MemoryFileSource : public FileSource {
 public:
  // Frees handles still open (a fatal report that unwinds a test leaves its handle behind).
  ~MemoryFileSource() override;
  void Put(const std::string& name, const std::vector<uint8_t>& data);
  void Put(const std::string& name, const std::string& text);
  // The bytes of a file as text; empty when there is none.
  std::string Text(const std::string& name) const;
  // The file is gone from then on (nothing when there is none).
  void Remove(const std::string& name);
  // Open handles, so tests can check that every one was closed.
  int32_t openHandles = 0;

  int32_t ReadWholeFile(const char16_t* name, uint8_t** data, uint32_t* size) override;
  int32_t Open(const char16_t* name, FileHandle** handle) override;
  uint32_t Read(FileHandle* handle, void* buffer, uint32_t count) override;
  int32_t Close(FileHandle* handle) override;
  int32_t Unmount() override { return FileResultOk; }

 private:
  const std::vector<uint8_t>* Find(const char16_t* name) const;
  std::map<std::string, std::vector<uint8_t>> files_;
  std::set<FileHandle*> open_;
};
