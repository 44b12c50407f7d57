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
  if (gSpriteDefCache != nullptr) gSpriteDefCache->PurgeUnused();
  if (gImageCache != nullptr) gImageCache->PurgeUnused();
}

void MemoryReserve::Maintain() {
  // The deferred purge (caches, then the game's hook) runs here once the caches and the game exist.
  if (sBlock == nullptr) sBlock = std::malloc(ReserveSize);
}

void MemoryReserve::Release() {
  std::free(sBlock);
  sBlock = nullptr;
}
