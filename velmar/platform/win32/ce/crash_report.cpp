#include "velmar/platform/win32/ce/crash_report.h"

// First bodies: nothing written yet.
int32_t LogException(uint32_t code, uintptr_t address, const void* context) {
  (void)code;
  (void)address;
  (void)context;
  return 1;
}

void WriteCrashReport() {}
