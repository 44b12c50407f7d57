#include "velmar/resource/resource_cache.h"

ImageCache* gImageCache = nullptr;
SpriteDefCache* gSpriteDefCache = nullptr;
int32_t gResourceCacheBusy = 0;

// First bodies until the image and sprite description types are in place.
void DestroyCachedResource(Image* image) { (void)image; }
void DestroyCachedResource(SpriteDef* def) { (void)def; }

// First bodies: nothing is loaded or kept yet.
template <typename T>
ResourceCache<T>::ResourceCache() : fileSystem(nullptr), keep(0) {}

template <typename T>
ResourceCache<T>::~ResourceCache() {}

template <typename T>
int32_t ResourceCache<T>::Find(const char16_t* name, uint32_t flags) const {
  (void)name;
  (void)flags;
  return -1;
}

template <typename T>
T* ResourceCache<T>::Acquire(const char16_t* name, uint32_t flags, int32_t mustExist) {
  (void)name;
  (void)flags;
  (void)mustExist;
  return nullptr;
}

template <typename T>
int32_t ResourceCache<T>::Register(T* resource) {
  (void)resource;
  return -1;
}

template <typename T>
void ResourceCache<T>::AddRef(T* resource) {
  (void)resource;
}

template <typename T>
void ResourceCache<T>::Release(T* resource) {
  (void)resource;
}

template <typename T>
void ResourceCache<T>::PurgeUnused() {}

template class ResourceCache<Image>;
template class ResourceCache<SpriteDef>;
