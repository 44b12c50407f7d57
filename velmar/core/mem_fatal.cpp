#include "velmar/core/mem_fatal.h"

#include <cstdio>
#include <cstdlib>

// Temporary bodies until the device layer's debugger output, memory status, message box and process
// exit are in place.
void MemDebugText(const char* text) { std::fputs(text, stderr); }

uint32_t MemAvailablePhysical() { return 0; }

void MemFatalNotEnoughMemory(int32_t site) {
  std::fprintf(stderr, "Not enough memory at %d\n", static_cast<int>(site));
  std::_Exit(0);
}
