/*
 * Serves files out of a zip archive through a single ZipReader, which has one current entry and at
 * most one open entry. Whole-file reads and streamed handles share that open entry, so starting
 * either one ends a stream already in progress. Each handle keeps the reader's serial from its
 * opening, which lets Read and Close notice this. Without a mounted reader, lookups fail and reads
 * deliver nothing.
 */
#include "velmar/files/zip_source.h"

#include "velmar/core/strings.h"
#include "velmar/system/resolve_path.h"

namespace {
// Narrows a wide name for the archive; false when it is too long to be an entry name.
bool NarrowName(const char16_t* name, char* out) {
  return name != nullptr && WideToNarrowBounded(name, out, FileNameCapacity) < FileNameCapacity;
}
}  // namespace

ZipSource::~ZipSource() {
  // Unmount leaves mReader null, so a source unmounted before its deletion does not close the
  // reader twice.
  if (mReader != nullptr) ZipReader::Close(mReader);
  MemFree(mPath);
}

int32_t ZipSource::Mount(int32_t variant) {
  (void)variant;
  // The old reader goes first, so a failed remount leaves the source with no archive, not the
  // previous one.
  if (mReader != nullptr) {
    ZipReader::Close(mReader);
    mReader = nullptr;
  }
  if (mPath == nullptr) return FileResultFailed;
  mReader = ZipReader::Open(mPath);
  return mReader != nullptr ? FileResultOk : FileResultFailed;
}

int32_t ZipSource::ReadWholeFile(const char16_t* name, uint8_t** data, uint32_t* size) {
  char narrow[FileNameCapacity];
  if (mReader == nullptr || !NarrowName(name, narrow) || ZipReader::Locate(mReader, narrow) != ZipOk) {
    return FileResultNotFound;
  }
  // Locate made this the current entry, the one that both CurrentInfo and OpenEntry refer to.
  uint32_t length = mReader->CurrentInfo().uncompressedSize;
  if (length > 0xFFFFFFFFu - 2) return FileResultReadError;  // size + 2 must not wrap
  if (ZipReader::OpenEntry(mReader) != ZipOk) return FileResultReadError;
  uint8_t* buffer = static_cast<uint8_t*>(MemAlloc(length + 2));
  uint32_t got = 0;
  while (got < length) {
    int32_t n = ZipReader::ReadEntry(mReader, buffer + got, length - got);
    // Zero means the data ended early and a negative value is an error code; both leave got short
    // of length, which is rejected below.
    if (n <= 0) break;
    got += static_cast<uint32_t>(n);
  }
  // CloseEntry stands first in the condition so that the entry is closed even when the read came
  // up short.
  if (ZipReader::CloseEntry(mReader) != ZipOk || got != length) {
    MemFree(buffer);
    return FileResultReadError;
  }
  buffer[length] = 0;
  buffer[length + 1] = 0;
  *data = buffer;
  *size = length;
  return FileResultOk;
}

int32_t ZipSource::WriteWholeFile(const char16_t* name, const void* data, uint32_t size) {
  (void)name;
  (void)data;
  (void)size;
  return FileResultOk;
}

int32_t ZipSource::Unmount() {
  if (mReader != nullptr) {
    ZipReader::Close(mReader);
    mReader = nullptr;
  }
  return FileResultOk;
}

int32_t ZipSource::Open(const char16_t* name, FileHandle** handle) {
  *handle = nullptr;
  char narrow[FileNameCapacity];
  if (mReader == nullptr || !NarrowName(name, narrow) || ZipReader::Locate(mReader, narrow) != ZipOk) {
    return FileResultFailed;
  }
  // Opening before allocating the handle leaves nothing to free on failure.
  if (ZipReader::OpenEntry(mReader) != ZipOk) return FileResultReadError;
  FileHandle* h = new FileHandle();
  h->position = 0;
  h->size = mReader->CurrentInfo().uncompressedSize;
  h->sourceIndex = 0;
  h->sourceData = nullptr;
  // Taken after OpenEntry, which advances the count: if this handle gets 1 and another opening
  // makes it 2, this handle reads 0 bytes from then on.
  h->serial = mReader->OpenSerial();
  h->name[0] = 0;
  *handle = h;
  return FileResultOk;
}

uint32_t ZipSource::Read(FileHandle* handle, void* buffer, uint32_t count) {
  // A handle whose entry is no longer the open one (another was opened since) reads nothing.
  if (handle == nullptr || mReader == nullptr || !mReader->IsEntryOpen() || handle->serial != mReader->OpenSerial() ||
      handle->position >= handle->size) {
    return 0;
  }
  // Cannot wrap, since position >= size was turned away above. With size 100, position 90 and
  // count 64, only 10 bytes are requested.
  uint32_t left = handle->size - handle->position;
  uint32_t n = count < left ? count : left;
  int32_t got = ZipReader::ReadEntry(mReader, buffer, n);
  if (got <= 0) return 0;  // only bytes actually delivered are reported
  handle->position += static_cast<uint32_t>(got);
  return static_cast<uint32_t>(got);
}

int32_t ZipSource::Close(FileHandle* handle) {
  if (handle == nullptr) return FileResultFailed;
  // Only the handle's own entry is closed, never one opened after it.
  if (mReader != nullptr && mReader->IsEntryOpen() && handle->serial == mReader->OpenSerial()) {
    ZipReader::CloseEntry(mReader);
  }
  // The handle is freed even when its entry was superseded or the archive unmounted.
  delete handle;
  return FileResultOk;
}

int32_t DataArchive::Mount(int32_t variant) {
  char16_t path[ResolvedPathCapacity];
  ResolvePath(variant == 1 ? u"data_local.zip" : u"data.zip", path);
  // The base Mount opens whatever mPath holds, so the path must be replaced before that call;
  // freeing the old copy allows repeated mounts.
  MemFree(mPath);
  mPath = MemWStrDup(path);
  return ZipSource::Mount(variant);
}
