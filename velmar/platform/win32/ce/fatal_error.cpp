#include "velmar/platform/win32/ce/fatal_error.h"

#include <cstdlib>

int32_t gWindowInactive = 0;

// Temporary bodies until the device layer's message box and exit are in place.
void FatalFileError(const char16_t* fileName) {
  (void)fileName;
  gWindowInactive = 1;
  std::abort();
}

void FatalAssert(const char16_t* sourceFile, int32_t line, const char16_t* text, const char* detailA,
                 const char* detailB) {
  (void)sourceFile;
  (void)line;
  (void)text;
  (void)detailA;
  (void)detailB;
  gWindowInactive = 1;
  std::abort();
}
