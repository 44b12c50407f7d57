#include "velmar/platform/win32/ce/resolve_path.h"

#include <unistd.h>

#include "velmar/core/strings.h"

namespace {
// Temporary: the executable's path until the device layer's module file name is in place.
uint32_t ModuleFileName(char16_t* out, uint32_t capacity) {
  char path[ResolvedPathCapacity];
  ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n < 0) n = 0;
  path[n] = 0;
  return NarrowToWideBounded(out, capacity, path);
}
}  // namespace

char16_t* ResolvePath(const char16_t* name, char16_t* out) {
  out[0] = 0;
  if (name[0] == u'/' || name[0] == u'\\') {
    if (WideCopyBounded(out, ResolvedPathCapacity, name) >= ResolvedPathCapacity) out[0] = 0;
    return out;
  }
  char16_t module[ResolvedPathCapacity];
  uint32_t length = ModuleFileName(module, ResolvedPathCapacity);
  if (length >= ResolvedPathCapacity) return out;
  // The directory is everything up to and including the last separator.
  uint32_t directory = 0;
  for (uint32_t i = 0; i < length; ++i) {
    if (module[i] == u'\\' || module[i] == u'/') directory = i + 1;
  }
  uint32_t nameLength = WideLength(name);
  if (directory + nameLength >= ResolvedPathCapacity) return out;
  for (uint32_t i = 0; i < directory; ++i) out[i] = module[i];
  for (uint32_t i = 0; i <= nameLength; ++i) out[directory + i] = name[i];
  return out;
}
