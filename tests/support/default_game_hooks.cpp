// The engine calls three hooks that the game defines. Test programs that do not bring their own get these
// do-nothing versions; a test that defines a hook itself overrides the weak one here.
#include "velmar/system/game_hooks.h"

__attribute__((weak)) int32_t GameStartup() { return 1; }
__attribute__((weak)) int32_t GameShutdown() { return 1; }
__attribute__((weak)) void GameOnCachePurge() {}
