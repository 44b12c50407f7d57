// Named, reference-counted caches of loaded resources. A file is loaded once per name and load
// flags and shared by everyone who acquires it; the last release destroys it. A cache registers a
// purge with the memory reserve for its lifetime, so that a shortage of memory destroys what nobody
// references.
//
// The cache is a template over the kind of resource it holds; it knows nothing of pictures or sprite
// descriptions. Beside each kind of resource the folder that defines it declares, before it
// instantiates the cache with velmar/resource/resource_cache_impl.h:
//   T* LoadCachedResource(ResourceCache<T>* cache, FileHandle* handle, uint32_t flags);
//       decodes an open file, or gives null;
//   void TearDownCachedResource(T* resource);
//       destroys what the resource holds and runs its destructor; its record stays allocated;
//   void ForgetCache(ResourceCache<T>* cache);
//       clears any global that points to a cache being destroyed.
// The engine's two instances are gImageCache and gSpriteDefCache (velmar/gfx/gfx_caches.h).
#pragma once

#include <cstdint>

#include "velmar/core/grow_array.h"
#include "velmar/core/mem_alloc.h"
#include "velmar/system/memory_reserve.h"

class FileSystem;
struct FileHandle;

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

// The records of the last resources the caches destroyed stay allocated (their contents are
// already destroyed) until later destructions push them out. While a record is held here no new
// object can be given its address, so a release of that address is for certain a second release of
// a dead resource: it is ignored instead of destroying freed memory again.
void QuarantineCachedRecord(void* record);
bool IsQuarantinedCachedRecord(const void* record);

// Destroying a cached resource: what the resource holds is torn down (a sprite description first
// releases its own image to gImageCache), and its record is quarantined. Every resource the caches
// destroy goes through here, also when a list is cleared.
template <typename T>
void DestroyCachedResource(T* resource) {
  TearDownCachedResource(resource);
  QuarantineCachedRecord(resource);
}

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
  // Registers the cache's purge (PurgeUnused) with the memory reserve.
  ResourceCache();
  // Withdraws the purge, then clears the entries, then the resources (destroying every resource still
  // held).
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
  static void RunPurge(void* cache);
  int32_t IndexOf(const T* resource) const;
  void RemoveAndDestroy(int32_t index);

  MemoryPurge purge_;
};

// Holds the memory reserve's purges for a scope: while a cache changes its lists, an allocation failure
// must not purge at once (the purge would remove entries under the operation that is adding one); it
// leaves the purge to MemoryReserve::Maintain.
struct CachePurgeHold {
  CachePurgeHold() { MemoryReserve::HoldPurges(); }
  ~CachePurgeHold() { MemoryReserve::ResumePurges(); }
  CachePurgeHold(const CachePurgeHold&) = delete;
  CachePurgeHold& operator=(const CachePurgeHold&) = delete;
};
