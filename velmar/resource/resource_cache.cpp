#include "velmar/resource/resource_cache.h"

#include <cassert>

#include "velmar/core/strings.h"
#include "velmar/files/file_system.h"
#include "velmar/gfx/image.h"
#include "velmar/gfx/sprite_def.h"
#include "velmar/system/fatal_error.h"

ImageCache* gImageCache = nullptr;
SpriteDefCache* gSpriteDefCache = nullptr;
int32_t gResourceCacheBusy = 0;

namespace {

// The records of the last resources the caches destroyed stay allocated (their contents are
// already destroyed) until later destructions push them out. While a record is held here no new
// object can be given its address, so a release of that address is for certain a second release of
// a dead resource: it is ignored instead of destroying freed memory again.
constexpr int32_t QuarantineCapacity = 64;
void* sQuarantine[QuarantineCapacity];
int32_t sQuarantineNext = 0;

void Quarantine(void* record) {
  MemFree(sQuarantine[sQuarantineNext]);
  sQuarantine[sQuarantineNext] = record;
  sQuarantineNext = (sQuarantineNext + 1) % QuarantineCapacity;
}

bool IsQuarantined(const void* resource) {
  for (const void* record : sQuarantine) {
    if (record == resource) return true;
  }
  return false;
}

Image* LoadResource(ImageCache* cache, FileHandle* handle, uint32_t flags) {
  return LoadImage(cache, handle, flags);
}

// For sprite descriptions the flags are only part of the key.
SpriteDef* LoadResource(SpriteDefCache* cache, FileHandle* handle, uint32_t flags) {
  (void)flags;
  return LoadSpriteDef(cache, handle);
}

// Clears the global that points to a cache being destroyed, so that nothing (a purge left pending,
// for one) reaches it afterwards.
void ForgetGlobal(ImageCache* cache) {
  if (gImageCache == cache) gImageCache = nullptr;
}
void ForgetGlobal(SpriteDefCache* cache) {
  if (gSpriteDefCache == cache) gSpriteDefCache = nullptr;
}

// Keeps gResourceCacheBusy raised for a scope.
struct BusyScope {
  BusyScope() { ++gResourceCacheBusy; }
  ~BusyScope() { --gResourceCacheBusy; }
};

}  // namespace

void DestroyCachedResource(Image* image) {
  image->~Image();
  Quarantine(image);
}

void DestroyCachedResource(SpriteDef* def) {
  def->Destroy();
  def->~SpriteDef();
  Quarantine(def);
}

template <typename T>
ResourceCache<T>::ResourceCache() : fileSystem(nullptr), keep(0) {}

template <typename T>
ResourceCache<T>::~ResourceCache() {
  ForgetGlobal(this);
  BusyScope busy;
  entries.Clear();
  resources.Clear();
}

template <typename T>
int32_t ResourceCache<T>::Find(const char16_t* name, uint32_t flags) const {
  if (name == nullptr) return -1;
  for (int32_t i = 0; i < entries.count; ++i) {
    const CacheEntry* entry = entries.data[i];
    // The exact first character rules out most entries before the case-insensitive comparison.
    if (entry->name != nullptr && entry->name[0] == name[0] && entry->flags == flags &&
        WideCompareNoCase(entry->name, name) == 0) {
      return i;
    }
  }
  return -1;
}

template <typename T>
T* ResourceCache<T>::Acquire(const char16_t* name, uint32_t flags, int32_t mustExist) {
  if (name == nullptr) return nullptr;
  int32_t index = Find(name, flags);
  if (index >= 0) {
    ++entries.data[index]->refCount;
    return resources.data[index];
  }
  FileHandle* handle = fileSystem != nullptr ? fileSystem->Open(name) : nullptr;
  if (handle == nullptr) {
    if (mustExist) FatalFileError(name);
    return nullptr;
  }
  T* resource = LoadResource(this, handle, flags);
  fileSystem->Close(handle);
  if (resource == nullptr) return nullptr;
  CacheEntry* entry = new CacheEntry(MemWStrDup(name), flags, 1);
  BusyScope busy;
  resources.Add(resource);
  entries.Add(entry);
  return resource;
}

template <typename T>
int32_t ResourceCache<T>::Register(T* resource) {
  if (resource == nullptr) return -1;
  CacheEntry* entry = new CacheEntry(nullptr, 0, 1);
  BusyScope busy;
  resources.Add(resource);
  return entries.Add(entry);
}

template <typename T>
void ResourceCache<T>::AddRef(T* resource) {
  int32_t index = IndexOf(resource);
  if (index >= 0 && index < entries.count) ++entries.data[index]->refCount;
}

template <typename T>
void ResourceCache<T>::Release(T* resource) {
  if (resource == nullptr) return;
  int32_t index = IndexOf(resource);
  if (index < 0) {
    if (IsQuarantined(resource)) {
      assert(!"resource released after the cache destroyed it");
      return;
    }
    OwnsCachedResources::Destroy(resource);
    return;
  }
  // Between the clear of the entries and that of the resources (the game's shutdown clears the two
  // lists one after the other) a resource has no entry; the clear of its list destroys it.
  if (index >= entries.count) return;
  CacheEntry* entry = entries.data[index];
  if (entry->refCount <= 0) {
    // Kept at 0 for a later purge: nobody holds a reference that could be given back.
    assert(!"resource released more often than acquired");
    return;
  }
  if (--entry->refCount > 0) return;
  if (entry->name != nullptr && keep != 0 && entry->name[0] != u'@') return;
  RemoveAndDestroy(index);
}

template <typename T>
void ResourceCache<T>::PurgeUnused() {
  int32_t index = 0;
  while (index < entries.count) {
    if (entries.data[index]->refCount == 0) {
      RemoveAndDestroy(index);
    } else {
      ++index;
    }
  }
}

// The index of a resource by pointer, or -1.
template <typename T>
int32_t ResourceCache<T>::IndexOf(const T* resource) const {
  for (int32_t i = 0; i < resources.count; ++i) {
    if (resources.data[i] == resource) return i;
  }
  return -1;
}

// Takes the resource out of both lists first and destroys it afterwards, so that what the
// destruction does (a description releases its image) always sees consistent lists.
template <typename T>
void ResourceCache<T>::RemoveAndDestroy(int32_t index) {
  T* resource = resources.data[index];
  {
    BusyScope busy;
    resources.data[index] = nullptr;  // the owning list skips null: nothing destroyed here
    resources.RemoveAt(index);
    entries.RemoveAt(index);
  }
  OwnsCachedResources::Destroy(resource);
}

template class ResourceCache<Image>;
template class ResourceCache<SpriteDef>;
