#include "velmar/core/wide_lanes.h"

bool WideLanesSupported() {
#if defined(VELMAR_WIDE_LANES)
  // Also called from static initialisation, before the runtime's own processor check may have run.
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
#else
  return false;
#endif
}

bool gWideLanes = WideLanesSupported();

bool UseWideLanes(bool on) {
  gWideLanes = on && WideLanesSupported();
  return gWideLanes;
}
