/*
 * Gives the generic resource cache its loading, teardown and forgetting steps for pictures and
 * sprite descriptions, chosen by overload.
 */
#include "velmar/gfx/gfx_caches.h"

#include "velmar/gfx/image.h"
#include "velmar/gfx/sprite_def.h"
#include "velmar/resource/resource_cache_impl.h"

ImageCache* gImageCache = nullptr;
SpriteDefCache* gSpriteDefCache = nullptr;

Image* LoadCachedResource(ImageCache* cache, FileHandle* handle, uint32_t flags) {
  return LoadImage(cache, handle, flags);
}

SpriteDef* LoadCachedResource(SpriteDefCache* cache, FileHandle* handle, uint32_t flags) {
  (void)flags;
  return LoadSpriteDef(cache, handle);
}

// Frees the pixel buffers but not the Image object's own memory.
void TearDownCachedResource(Image* image) { image->~Image(); }

void TearDownCachedResource(SpriteDef* def) {
  def->Destroy();
  def->~SpriteDef();
}

void ForgetCache(ImageCache* cache) {
  // Destroying a cache that is not the current global leaves the global alone.
  if (gImageCache == cache) gImageCache = nullptr;
}

void ForgetCache(SpriteDefCache* cache) {
  if (gSpriteDefCache == cache) gSpriteDefCache = nullptr;
}

// Matches the extern declarations in the header.
template class ResourceCache<Image>;
template class ResourceCache<SpriteDef>;
