// The game's hook that MemoryReserve::Maintain calls after a deferred purge, counted for the tests.
#include "tests/velmar/system/game_hooks.h"

int32_t gCachePurgeHookCalls = 0;

void GameOnCachePurge() { ++gCachePurgeHookCalls; }
