#include "velmar/files/disk_source.h"

#include "velmar/core/strings.h"
#include "velmar/files/disk_file.h"
#include "velmar/system/resolve_path.h"

namespace {
DiskFile* HandleFile(FileHandle* handle) { return static_cast<DiskFile*>(handle->sourceData); }
}  // namespace

int32_t DiskSource::ReadWholeFile(const char16_t* name, uint8_t** data, uint32_t* size) {
  char16_t path[ResolvedPathCapacity];
  ResolvePath(name, path);
  DiskFile* file = DiskFileOpenRead(path);
  if (file == nullptr) return FileResultFailed;
  uint32_t length = 0;
  // A zero-length file counts as unreadable, so the archive is asked next.
  if (!DiskFileSize(file, &length) || length == 0 || length > 0xFFFFFFFFu - 2) {
    DiskFileClose(file);
    return FileResultFailed;
  }
  uint8_t* buffer = static_cast<uint8_t*>(MemAlloc(length + 2));
  if (DiskFileRead(file, buffer, length) != length) {
    MemFree(buffer);
    DiskFileClose(file);
    return FileResultFailed;
  }
  DiskFileClose(file);
  buffer[length] = 0;
  buffer[length + 1] = 0;
  *data = buffer;
  *size = length;
  return FileResultOk;
}

namespace {

// Names tried for the temporary file of one save before it gives up.
constexpr uint32_t TempNameAttempts = 64;

// "<path>.<serial>.tmp"
void TempName(char16_t* out, const char16_t* path, uint32_t length, uint32_t serial) {
  for (uint32_t i = 0; i < length; ++i) out[i] = path[i];
  char16_t digits[12];
  uint32_t n = 0;
  do {
    digits[n++] = static_cast<char16_t>(u'0' + serial % 10);
    serial /= 10;
  } while (serial != 0);
  out[length++] = u'.';
  while (n > 0) out[length++] = digits[--n];
  static const char16_t suffix[] = u".tmp";
  for (uint32_t i = 0; i < 5; ++i) out[length + i] = suffix[i];
}

}  // namespace

int32_t DiskSource::WriteWholeFile(const char16_t* name, const void* data, uint32_t size) {
  char16_t path[ResolvedPathCapacity];
  char16_t temp[ResolvedPathCapacity + 16];
  ResolvePath(name, path);
  uint32_t length = WideLength(path);
  if (length == 0) return FileResultFailed;
  // Temporary files of earlier saves of this file that a crash left behind are this source's own: they go
  // first, so that they cannot pile up until no name is left. Only regular files of exactly these names
  // are removed; a link (and what it leads to), a folder or anything else in their place stays.
  for (uint32_t serial = 0; serial < TempNameAttempts; ++serial) {
    TempName(temp, path, length, serial);
    DiskFileRemoveExact(temp);
  }
  // The new contents go to a new temporary file first; only a complete, closed copy replaces the old
  // file. A name that something else holds (a folder, a link) is passed over.
  DiskFile* file = nullptr;
  for (uint32_t attempt = 0; attempt < TempNameAttempts && file == nullptr; ++attempt) {
    TempName(temp, path, length, attempt);
    file = DiskFileCreateNew(temp);
    // Nothing holds the name and still it could not be made: the folder takes no new file.
    if (file == nullptr && !DiskFileExists(temp)) return FileResultFailed;
  }
  if (file == nullptr) return FileResultFailed;
  bool ok = size == 0 || (data != nullptr && DiskFileWrite(file, data, size) == size);
  // The new contents reach the disk before they take the old file's name: a power cut after the rename
  // finds the new file whole, never an empty or stale one in place of the old.
  ok = ok && DiskFileFlush(file);
  ok = DiskFileClose(file) && ok;
  if (!ok || !DiskFileRename(temp, path)) {
    DiskFileRemove(temp);
    return FileResultFailed;
  }
  return FileResultOk;
}

int32_t DiskSource::Probe(const char16_t* name) {
  char16_t path[ResolvedPathCapacity];
  ResolvePath(name, path);
  DiskFile* file = DiskFileOpenRead(path);
  if (file != nullptr) {
    DiskFileClose(file);
    return FileResultOk;
  }
  return DiskFileExists(path) ? FileResultReadError : FileResultNotFound;
}

int32_t DiskSource::Open(const char16_t* name, FileHandle** handle) {
  *handle = nullptr;
  char16_t path[ResolvedPathCapacity];
  ResolvePath(name, path);
  DiskFile* file = DiskFileOpenRead(path);
  if (file == nullptr) return FileResultFailed;
  uint32_t length = 0;
  // An empty loose file is passed over here as by the whole-file read, so both see the archive's.
  if (!DiskFileSize(file, &length) || length == 0) {
    DiskFileClose(file);
    return FileResultFailed;
  }
  FileHandle* h = new FileHandle();
  h->position = 0;
  h->size = length;
  h->sourceIndex = 0;
  h->sourceData = file;
  h->serial = 0;
  h->name[0] = 0;
  *handle = h;
  return FileResultOk;
}

uint32_t DiskSource::Read(FileHandle* handle, void* buffer, uint32_t count) {
  if (handle == nullptr || handle->sourceData == nullptr || handle->position >= handle->size) return 0;
  uint32_t left = handle->size - handle->position;
  uint32_t n = count < left ? count : left;
  uint32_t got = DiskFileRead(HandleFile(handle), buffer, n);
  handle->position += got;
  return got;
}

int32_t DiskSource::Close(FileHandle* handle) {
  if (handle == nullptr) return FileResultFailed;
  if (handle->sourceData != nullptr) DiskFileClose(HandleFile(handle));
  delete handle;
  return FileResultOk;
}
