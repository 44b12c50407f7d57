#include "velmar/system/memory_reserve.h"

#include <cstdlib>

#include "velmar/system/game_hooks.h"

void* MemoryReserve::sBlock = nullptr;
int32_t MemoryReserve::sPurgePending = 0;
MemoryPurge* MemoryReserve::sPurges = nullptr;
int32_t MemoryReserve::sPurgeHold = 0;

void MemoryReserve::AddPurge(MemoryPurge* purge) {
  for (MemoryPurge* p = sPurges; p != nullptr; p = p->next) {
    if (p == purge) return;
  }
  purge->next = sPurges;
  sPurges = purge;
}

void MemoryReserve::RemovePurge(MemoryPurge* purge) {
  for (MemoryPurge** link = &sPurges; *link != nullptr; link = &(*link)->next) {
    if (*link == purge) {
      *link = purge->next;
      purge->next = nullptr;
      return;
    }
  }
}

// Runs every registered purge, newest first; false when none is registered.
bool MemoryReserve::RunPurges() {
  for (MemoryPurge* p = sPurges; p != nullptr; p = p->next) p->run(p->owner);
  return sPurges != nullptr;
}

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
  if (ArePurgesHeld()) return;
  RunPurges();
}

void MemoryReserve::Maintain() {
  if (sPurgePending != 0) {
    // Only registered purges run: after EngineShutdown (and before the next EngineStartup) no cache
    // exists, so there is nothing to purge and no game to tell.
    if (RunPurges()) GameOnCachePurge();
    sPurgePending = 0;
  }
  if (sBlock == nullptr) sBlock = std::malloc(ReserveSize);
}

void MemoryReserve::Release() {
  std::free(sBlock);
  sBlock = nullptr;
}
