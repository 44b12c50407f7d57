#include "velmar/system/memory_reserve.h"

#include <cstdlib>

#include "velmar/resource/resource_cache.h"
#include "velmar/system/game_hooks.h"

void* MemoryReserve::sBlock = nullptr;
int32_t MemoryReserve::sPurgePending = 0;

void MemoryReserve::OnAllocFailure() {
  sPurgePending = 1;
  if (sBlock != nullptr) {
    // The allocator's retry can use these 512 KB; the purge and the refill wait for Maintain.
    std::free(sBlock);
    sBlock = nullptr;
    return;
  }
  // A cache in the middle of changing its lists is not purged under its feet; the purge stays
  // pending for Maintain.
  if (gResourceCacheBusy > 0) return;
  // Descriptions first: destroying one releases its picture to the image cache.
  if (gSpriteDefCache != nullptr) gSpriteDefCache->PurgeUnused();
  if (gImageCache != nullptr) gImageCache->PurgeUnused();
}

void MemoryReserve::Maintain() {
  if (sPurgePending != 0) {
    // Only caches that exist are purged: after EngineShutdown (and before the next EngineStartup)
    // there is nothing to purge and no game to tell.
    bool purged = false;
    if (gSpriteDefCache != nullptr) {
      gSpriteDefCache->PurgeUnused();
      purged = true;
    }
    if (gImageCache != nullptr) {
      gImageCache->PurgeUnused();
      purged = true;
    }
    if (purged) GameOnCachePurge();
    sPurgePending = 0;
  }
  if (sBlock == nullptr) sBlock = std::malloc(ReserveSize);
}

void MemoryReserve::Release() {
  std::free(sBlock);
  sBlock = nullptr;
}
