#include "velmar/core/mem_fatal.h"

#include <cstdio>

#include "device/debug_output.h"
#include "device/message_box.h"
#include "device/process.h"
#include "velmar/core/strings.h"

void MemDebugText(const char* text) {
  char16_t wide[128];
  NarrowToWideBounded(wide, 128, text);
  OutputDebugStringW(wide);
}

// Temporary: the device's memory status is not available yet.
uint32_t MemAvailablePhysical() { return 0; }

void MemFatalNotEnoughMemory(int32_t site) {
  char text[64];
  std::snprintf(text, sizeof text, "Not enough memory at %d", static_cast<int>(site));
  char16_t wide[64];
  NarrowToWideBounded(wide, 64, text);
  MessageBoxW(nullptr, wide, u"Error", MB_OK);
  ExitProcess(0);
}
