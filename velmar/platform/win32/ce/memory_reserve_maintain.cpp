// The deferred half of the memory reserve: the purge that an allocation failure asked for and the
// refill of the reserve, run between steps of the main loop.
#include <cstdlib>

#include "velmar/platform/win32/ce/memory_reserve.h"
#include "velmar/resource/resource_cache.h"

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
