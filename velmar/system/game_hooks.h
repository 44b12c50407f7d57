// The three hooks through which the engine calls the game. The game defines them; the engine only calls.
#pragma once

#include <cstdint>

// Called by EngineStartup once the file system and the caches exist: creates the display surface, the
// game object and its screens and changes to the first screen. Non-zero = success.
int32_t GameStartup();
// Called by EngineShutdown: closes the display and deletes the game with every screen.
int32_t GameShutdown();
// Called after cached resources nobody referenced were purged for memory.
void GameOnCachePurge();
