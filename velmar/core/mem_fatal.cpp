/*
 * Passes the allocator's messages to the debugger or a message box through fixed stack buffers, so
 * that reporting a failed allocation does not itself ask the pools for memory.
 */
#include "velmar/core/mem_fatal.h"

#include <cstdio>

#include "device/debug_output.h"
#include "device/device_facts.h"
#include "device/message_box.h"
#include "device/process.h"
#include "velmar/core/strings.h"

void MemDebugText(const char* text) {
  // Longer text is cut to 127 characters plus the terminator.
  char16_t wide[128];
  NarrowToWideBounded(wide, 128, text);
  OutputDebugStringW(wide);
}

uint32_t MemAvailablePhysical() {
  MEMORYSTATUS status = {};
  status.dwLength = sizeof status;
  GlobalMemoryStatus(&status);
  return status.dwAvailPhys;
}

void MemFatalNotEnoughMemory(int32_t site) {
  char text[64];
  std::snprintf(text, sizeof text, "Not enough memory at %d", static_cast<int>(site));
  char16_t wide[64];
  NarrowToWideBounded(wide, 64, text);
  MessageBoxW(nullptr, wide, u"Error", MB_OK);
  ExitProcess(0);
}
