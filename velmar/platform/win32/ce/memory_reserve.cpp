#include "velmar/platform/win32/ce/memory_reserve.h"

#include <cstdlib>

#include "velmar/resource/resource_cache.h"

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

// Maintain lives in memory_reserve_maintain.cpp: it calls the game's hook, and the allocator, which
// every program links, must not pull that in.

void MemoryReserve::Release() {
  std::free(sBlock);
  sBlock = nullptr;
}
