/*
 * Puts a thin layer over the device's file calls, turning their zero-for-success codes into bools.
 * A DiskFile is the device's stream under another pointer type, so each successful open needs one
 * DiskFileClose.
 */
#include "velmar/files/disk_file.h"

#include "device/files.h"

namespace {
DeviceFile* AsFile(DiskFile* f) { return reinterpret_cast<DeviceFile*>(f); }
}  // namespace

DiskFile* DiskFileOpenRead(const char16_t* path) {
  return path[0] == 0 ? nullptr : reinterpret_cast<DiskFile*>(FileOpenW(path, "rb"));
}

DiskFile* DiskFileCreateNew(const char16_t* path) {
  return path[0] == 0 ? nullptr : reinterpret_cast<DiskFile*>(FileOpenW(path, "wbx"));
}

bool DiskFileExists(const char16_t* path) { return path[0] != 0 && FileExistsW(path) != 0; }

// Measures by seeking to the end, then rewinds, so the next read starts at byte 0 and any earlier
// position is lost.
bool DiskFileSize(DiskFile* file, uint32_t* size) {
  DeviceFile* f = AsFile(file);
  if (FileSeek(f, 0, FILE_SEEK_END) != 0) return false;
  int32_t end = FileTell(f);
  // A negative end must stop here: cast to unsigned, -1 would become a length of 4294967295.
  if (end < 0 || FileSeek(f, 0, FILE_SEEK_SET) != 0) return false;
  *size = static_cast<uint32_t>(end);
  return true;
}

bool DiskFileSeek(DiskFile* file, uint32_t offset) {
  // The device takes a signed offset; 0x80000000 would turn negative in the cast below.
  if (offset > 0x7FFFFFFFu) return false;
  return FileSeek(AsFile(file), static_cast<int32_t>(offset), FILE_SEEK_SET) == 0;
}

uint32_t DiskFileRead(DiskFile* file, void* buffer, uint32_t count) { return FileRead(AsFile(file), buffer, count); }

uint32_t DiskFileWrite(DiskFile* file, const void* buffer, uint32_t count) {
  return FileWrite(AsFile(file), buffer, count);
}

bool DiskFileFlush(DiskFile* file) { return FileFlush(AsFile(file)) == 0; }

bool DiskFileClose(DiskFile* file) { return FileClose(AsFile(file)) == 0; }

bool DiskFileRename(const char16_t* from, const char16_t* to) { return FileRename(from, to) == 0; }

bool DiskFileRemove(const char16_t* path) { return FileDelete(path) == 0; }

bool DiskFileRemoveExact(const char16_t* path) { return path[0] != 0 && FileDeleteExact(path) == 0; }
