/*
 * Serves files from a map of names to bytes, filled by Put, through the engine's file source
 * calls. Names are stored and looked up with forward slashes. Open gives out a handle that points
 * at the map's own vector, so a file must not be replaced or removed while a handle on it is open.
 */
#include "tests/support/memory_file_source.h"

#include <cstring>

#include "velmar/core/mem_alloc.h"

namespace {

std::string Normalised(const std::string& name) {
  std::string out = name;
  for (char& c : out) {
    if (c == '\\') c = '/';
  }
  return out;
}

}  // namespace

MemoryFileSource::~MemoryFileSource() {
  for (FileHandle* h : open_) delete h;
}

void MemoryFileSource::Put(const std::string& name, const std::vector<uint8_t>& data) {
  files_[Normalised(name)] = data;
}

void MemoryFileSource::Remove(const std::string& name) { files_.erase(Normalised(name)); }

void MemoryFileSource::Put(const std::string& name, const std::string& text) {
  files_[Normalised(name)] = std::vector<uint8_t>(text.begin(), text.end());
}

std::string MemoryFileSource::Text(const std::string& name) const {
  auto it = files_.find(Normalised(name));
  return it == files_.end() ? std::string() : std::string(it->second.begin(), it->second.end());
}

const std::vector<uint8_t>* MemoryFileSource::Find(const char16_t* name) const {
  if (name == nullptr) return nullptr;
  std::string narrow;
  for (const char16_t* p = name; *p != 0; ++p) narrow += static_cast<char>(*p == u'\\' ? u'/' : *p);
  auto it = files_.find(narrow);
  return it == files_.end() ? nullptr : &it->second;
}

int32_t MemoryFileSource::ReadWholeFile(const char16_t* name, uint8_t** data, uint32_t* size) {
  const std::vector<uint8_t>* file = Find(name);
  if (file == nullptr) return FileResultNotFound;
  uint32_t n = static_cast<uint32_t>(file->size());
  // Two zero bytes follow the data, so text ends in a terminator for 8-bit or 16-bit characters.
  // They are not counted in the size: a 5-byte file gets a 7-byte buffer and reports 5. The caller
  // frees it with MemFree.
  uint8_t* out = static_cast<uint8_t*>(MemAlloc(n + 2));
  if (n > 0) std::memcpy(out, file->data(), n);
  out[n] = 0;
  out[n + 1] = 0;
  *data = out;
  *size = n;
  return FileResultOk;
}

int32_t MemoryFileSource::Open(const char16_t* name, FileHandle** handle) {
  *handle = nullptr;
  const std::vector<uint8_t>* file = Find(name);
  if (file == nullptr) return FileResultFailed;
  FileHandle* h = new FileHandle();
  h->position = 0;
  h->size = static_cast<uint32_t>(file->size());
  h->sourceIndex = 0;
  h->sourceData = const_cast<std::vector<uint8_t>*>(file);
  h->serial = 0;
  h->name[0] = 0;
  *handle = h;
  open_.insert(h);
  ++openHandles;
  return FileResultOk;
}

uint32_t MemoryFileSource::Read(FileHandle* handle, void* buffer, uint32_t count) {
  const std::vector<uint8_t>* file = static_cast<const std::vector<uint8_t>*>(handle->sourceData);
  // Position stays at or below size because n is clamped, so this cannot wrap. With size 10,
  // position 8 and count 4, it reads 2 bytes, then 0 on the next call.
  uint32_t left = handle->size - handle->position;
  uint32_t n = count < left ? count : left;
  if (n > 0) std::memcpy(buffer, file->data() + handle->position, n);
  handle->position += n;
  return n;
}

int32_t MemoryFileSource::Close(FileHandle* handle) {
  // The set is checked before the delete, so a handle already closed fails here and openHandles
  // keeps its count.
  if (open_.erase(handle) == 0) return FileResultFailed;
  delete handle;
  --openHandles;
  return FileResultOk;
}
