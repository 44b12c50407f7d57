// Named, reference-counted caches of loaded resources. A file is loaded once per name and load
// flags and shared by everyone who acquires it; the last release destroys it. The engine keeps two
// instances: gImageCache for pictures and gSpriteDefCache for sprite descriptions.
#pragma once

#include <cstdint>

#include "velmar/core/grow_array.h"
#include "velmar/core/mem_alloc.h"

class FileSystem;
struct FileHandle;
struct Image;
struct SpriteDef;

// What the cache knows of one resource; entry i of a cache describes resource i.
struct CacheEntry : MemObject {
  char16_t* name;    // owned copy of the name as requested; null for a registered in-memory resource
  uint32_t flags;    // load flags, part of the key
  int32_t refCount;

  CacheEntry(char16_t* ownedName, uint32_t loadFlags, int32_t count)
      : name(ownedName), flags(loadFlags), refCount(count) {}
  ~CacheEntry() { MemFree(name); }
  CacheEntry(const CacheEntry&) = delete;
  CacheEntry& operator=(const CacheEntry&) = delete;
};

// Destroying a cached resource: an image runs its destructor and is freed; a sprite description
// first releases its own image to gImageCache. Every resource the caches destroy goes through here,
// also when a list is cleared.
void DestroyCachedResource(Image* image);
void DestroyCachedResource(SpriteDef* def);

// Ownership kind of the resource lists.
struct OwnsCachedResources {
  template <typename T>
  static void Destroy(T* resource) {
    DestroyCachedResource(resource);
  }
};

template <typename T>
class ResourceCache : public MemObject {
 public:
  ResourceCache();
  // Clears the entries, then the resources (destroying every resource still held).
  ~ResourceCache();
  ResourceCache(const ResourceCache&) = delete;
  ResourceCache& operator=(const ResourceCache&) = delete;

  // Index of the entry for name and flags, or -1. The first character must match exactly, the rest
  // without regard to case.
  int32_t Find(const char16_t* name, uint32_t flags) const;
  // The shared resource for name and flags, loaded on first use. A file that must exist and that
  // no file source has ends the program; a file that does not decode gives null.
  T* Acquire(const char16_t* name, uint32_t flags, int32_t mustExist);
  // Takes in a resource made in memory (no name, count 1) so that Release works the same for it.
  int32_t Register(T* resource);
  // One more reference to a resource of this cache; nothing for any other pointer.
  void AddRef(T* resource);
  // Drops one reference; at 0 the resource is destroyed, or kept until PurgeUnused when keep is set
  // and it has a name that does not begin with '@'. A resource this cache does not hold is
  // destroyed directly; null is ignored. Releasing again a resource that was recently destroyed
  // through a cache is ignored (and asserts in debug builds).
  void Release(T* resource);
  // Destroys, in index order, every resource that nobody references.
  void PurgeUnused();

  FileSystem* fileSystem;
  // Parallel owning lists: entries[i] describes resources[i].
  GrowArray<T*, OwnsCachedResources> resources;
  GrowArray<CacheEntry*, OwnsObjects> entries;
  // When set, a named resource whose count drops to 0 stays loaded until the next purge. Names
  // beginning with '@' are never kept.
  int32_t keep;

 private:
  int32_t IndexOf(const T* resource) const;
  void RemoveAndDestroy(int32_t index);
};

typedef ResourceCache<Image> ImageCache;
typedef ResourceCache<SpriteDef> SpriteDefCache;

// Created by EngineStartup, destroyed by EngineShutdown; null outside a run (a cache that is
// destroyed clears the global that points to it).
extern ImageCache* gImageCache;
extern SpriteDefCache* gSpriteDefCache;

// Above 0 while a cache changes its lists. An allocation failure meanwhile must not purge at once
// (the purge would remove entries under the operation that is adding one); it leaves the purge to
// MemoryReserve::Maintain.
extern int32_t gResourceCacheBusy;
