// The member definitions of ResourceCache, for the one file that instantiates the cache for a kind of
// resource (after declaring that kind's LoadCachedResource, TearDownCachedResource and ForgetCache; see
// resource_cache.h). Everyone else includes resource_cache.h only.
#pragma once

#include <cassert>

#include "velmar/core/strings.h"
#include "velmar/files/file_system.h"
#include "velmar/resource/resource_cache.h"
#include "velmar/system/fatal_error.h"

template <typename T>
ResourceCache<T>::ResourceCache() : fileSystem(nullptr), keep(0) {
  purge_.run = RunPurge;
  purge_.owner = this;
  purge_.next = nullptr;
  MemoryReserve::AddPurge(&purge_);
}

template <typename T>
ResourceCache<T>::~ResourceCache() {
  // Nothing (a purge left pending, for one) reaches the cache afterwards.
  MemoryReserve::RemovePurge(&purge_);
  ForgetCache(this);
  CachePurgeHold hold;
  entries.Clear();
  resources.Clear();
}

template <typename T>
void ResourceCache<T>::RunPurge(void* cache) {
  static_cast<ResourceCache<T>*>(cache)->PurgeUnused();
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
  T* resource = LoadCachedResource(this, handle, flags);
  fileSystem->Close(handle);
  if (resource == nullptr) return nullptr;
  CacheEntry* entry = new CacheEntry(MemWStrDup(name), flags, 1);
  CachePurgeHold hold;
  resources.Add(resource);
  entries.Add(entry);
  return resource;
}

template <typename T>
int32_t ResourceCache<T>::Register(T* resource) {
  if (resource == nullptr) return -1;
  CacheEntry* entry = new CacheEntry(nullptr, 0, 1);
  CachePurgeHold hold;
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
    if (IsQuarantinedCachedRecord(resource)) {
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
    CachePurgeHold hold;
    resources.data[index] = nullptr;  // the owning list skips null: nothing destroyed here
    resources.RemoveAt(index);
    entries.RemoveAt(index);
  }
  OwnsCachedResources::Destroy(resource);
}
