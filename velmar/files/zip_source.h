// The archive sources: ZipSource reads one ZIP archive through ZipReader; DataArchive is the asset
// archive "data.zip" beside the executable. Wide names are narrowed (low byte of each character)
// before the archive is asked. A missing or unreadable archive behaves as an empty one.
#pragma once

#include "velmar/files/file_source.h"
#include "velmar/files/zip_reader.h"

class ZipSource : public FileSource {
 public:
  ~ZipSource() override;
  // Re-opens the archive from the stored path.
  int32_t Mount(int32_t variant) override;
  int32_t ReadWholeFile(const char16_t* name, uint8_t** data, uint32_t* size) override;
  // The archive is read-only: reports success and writes nothing.
  int32_t WriteWholeFile(const char16_t* name, const void* data, uint32_t size) override;
  int32_t Unmount() override;
  int32_t Reserved5() override { return 0; }
  int32_t Reserved6() override { return 0; }
  // Opening an entry ends the previous entry's stream: a handle can be read only until the next
  // archive handle is opened; after that it reads nothing.
  int32_t Open(const char16_t* name, FileHandle** handle) override;
  uint32_t Read(FileHandle* handle, void* buffer, uint32_t count) override;
  int32_t Close(FileHandle* handle) override;

  // Uses an already open reader (owned from now on); for tests.
  void Attach(ZipReader* reader) { mReader = reader; }
  ZipReader* Reader() const { return mReader; }

 protected:
  ZipSource() = default;
  ZipReader* mReader = nullptr;
  char16_t* mPath = nullptr;  // owned
  uint32_t mSpare = 0;
};

class DataArchive : public ZipSource {
 public:
  DataArchive() = default;
  ~DataArchive() override {}
  // Resolves "data_local.zip" for variant 1, "data.zip" otherwise, and opens it: FileResultOk when
  // the archive opened, FileResultFailed otherwise.
  int32_t Mount(int32_t variant) override;
};
