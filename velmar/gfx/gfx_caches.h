// The engine's two resource caches: gImageCache for pictures and gSpriteDefCache for sprite
// descriptions, with what the generic cache (velmar/resource/resource_cache.h) needs of each kind.
#pragma once

#include <cstdint>

#include "velmar/resource/resource_cache.h"

struct Image;
struct SpriteDef;

typedef ResourceCache<Image> ImageCache;
typedef ResourceCache<SpriteDef> SpriteDefCache;

// Created by EngineStartup, destroyed by EngineShutdown; null outside a run (a cache that is
// destroyed clears the global that points to it). The image cache is made first, so that the
// descriptions, which hold pictures, are purged before the pictures.
extern ImageCache* gImageCache;
extern SpriteDefCache* gSpriteDefCache;

// A picture decodes with its load flags; for sprite descriptions the flags are only part of the key.
Image* LoadCachedResource(ImageCache* cache, FileHandle* handle, uint32_t flags);
SpriteDef* LoadCachedResource(SpriteDefCache* cache, FileHandle* handle, uint32_t flags);
// An image runs its destructor; a sprite description first releases its own image to gImageCache.
void TearDownCachedResource(Image* image);
void TearDownCachedResource(SpriteDef* def);
void ForgetCache(ImageCache* cache);
void ForgetCache(SpriteDefCache* cache);

extern template class ResourceCache<Image>;
extern template class ResourceCache<SpriteDef>;
