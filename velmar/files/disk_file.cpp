#include "velmar/files/disk_file.h"

#include <cstdio>

#include "velmar/core/strings.h"

// Temporary bodies over stdio until the device layer's files by 16-bit names are in place.
namespace {
bool Narrow(const char16_t* path, char* out, uint32_t capacity) {
  return WideToNarrowBounded(path, out, capacity) < capacity;
}
std::FILE* AsFile(DiskFile* f) { return reinterpret_cast<std::FILE*>(f); }
}  // namespace

DiskFile* DiskFileOpenRead(const char16_t* path) {
  char p[1024];
  if (!Narrow(path, p, sizeof p)) return nullptr;
  return reinterpret_cast<DiskFile*>(std::fopen(p, "rb"));
}

DiskFile* DiskFileOpenWrite(const char16_t* path) {
  char p[1024];
  if (!Narrow(path, p, sizeof p)) return nullptr;
  return reinterpret_cast<DiskFile*>(std::fopen(p, "wb"));
}

bool DiskFileSize(DiskFile* file, uint32_t* size) {
  std::FILE* f = AsFile(file);
  if (std::fseek(f, 0, SEEK_END) != 0) return false;
  long end = std::ftell(f);
  if (end < 0 || static_cast<unsigned long>(end) > 0xFFFFFFFFul) return false;
  if (std::fseek(f, 0, SEEK_SET) != 0) return false;
  *size = static_cast<uint32_t>(end);
  return true;
}

bool DiskFileSeek(DiskFile* file, uint32_t offset) {
  return std::fseek(AsFile(file), static_cast<long>(offset), SEEK_SET) == 0;
}

uint32_t DiskFileRead(DiskFile* file, void* buffer, uint32_t count) {
  return static_cast<uint32_t>(std::fread(buffer, 1, count, AsFile(file)));
}

uint32_t DiskFileWrite(DiskFile* file, const void* buffer, uint32_t count) {
  return static_cast<uint32_t>(std::fwrite(buffer, 1, count, AsFile(file)));
}

bool DiskFileClose(DiskFile* file) { return std::fclose(AsFile(file)) == 0; }

bool DiskFileRename(const char16_t* from, const char16_t* to) {
  char a[1024], b[1024];
  if (!Narrow(from, a, sizeof a) || !Narrow(to, b, sizeof b)) return false;
  return std::rename(a, b) == 0;
}

bool DiskFileRemove(const char16_t* path) {
  char p[1024];
  if (!Narrow(path, p, sizeof p)) return false;
  return std::remove(p) == 0;
}
