#include "velmar/system/resolve_path.h"

#include "device/process.h"
#include "velmar/core/strings.h"

char16_t* ResolvePath(const char16_t* name, char16_t* out) {
  out[0] = 0;
  if (name[0] == u'/' || name[0] == u'\\') {
    if (WideCopyBounded(out, ResolvedPathCapacity, name) >= ResolvedPathCapacity) out[0] = 0;
    return out;
  }
  // Read at every call: the game directory may change between runs.
  char16_t module[ResolvedPathCapacity];
  uint32_t length = GetModuleFileNameW(nullptr, module, ResolvedPathCapacity);
  if (length == 0 || length >= ResolvedPathCapacity) return out;
  // The directory is everything up to and including the last '\'.
  uint32_t directory = 0;
  for (uint32_t i = 0; i < length; ++i) {
    if (module[i] == u'\\') directory = i + 1;
  }
  uint32_t nameLength = WideLength(name);
  if (directory + nameLength >= ResolvedPathCapacity) return out;
  for (uint32_t i = 0; i < directory; ++i) out[i] = module[i];
  for (uint32_t i = 0; i <= nameLength; ++i) out[directory + i] = name[i];
  return out;
}
