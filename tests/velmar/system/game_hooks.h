#pragma once

#include <cstdint>

// How often GameOnCachePurge ran.
extern int32_t gCachePurgeHookCalls;
