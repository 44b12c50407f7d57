// Named, reference-counted caches of loaded resources. A file is loaded once per name and load
// flags and shared by everyone who acquires it; the last release destroys it. The engine keeps two
// instances: gImageCache for pictures and gSpriteDefCache for sprite descriptions.
#pragma once

#include <cstdint>

class FileSystem;
struct FileHandle;
struct Image;
struct SpriteDef;

// What the cache knows of one resource; entry i of a cache describes resource i.
struct CacheEntry {
  char16_t* name;    // owned copy of the name as requested; null for a registered in-memory resource
  uint32_t flags;    // load flags, part of the key
  int32_t refCount;
};

template <typename T>
class ResourceCache {
 public:
  ResourceCache();
  ~ResourceCache();

  // Index of the entry for name and flags, or -1. The first character must match exactly, the rest
  // without regard to case.
  int32_t Find(const char16_t* name, uint32_t flags) const;
  // The shared resource for name and flags, loaded on first use. A file that must exist and that
  // no file source has ends the program; a file that does not decode gives null.
  T* Acquire(const char16_t* name, uint32_t flags, int32_t mustExist);
  // Takes in a resource made in memory (no name, count 1) so that Release works the same for it.
  int32_t Register(T* resource);
  void AddRef(T* resource);
  // Drops one reference; at 0 the resource is destroyed (or kept until PurgeUnused, see keep).
  void Release(T* resource);
  // Destroys, in index order, every resource that nobody references.
  void PurgeUnused();

  FileSystem* fileSystem;
  // When set, a named resource whose count drops to 0 stays loaded until the next purge. Names
  // beginning with '@' are never kept.
  int32_t keep;
};

typedef ResourceCache<Image> ImageCache;
typedef ResourceCache<SpriteDef> SpriteDefCache;

// Created by EngineStartup, destroyed by EngineShutdown; null outside a run.
extern ImageCache* gImageCache;
extern SpriteDefCache* gSpriteDefCache;
