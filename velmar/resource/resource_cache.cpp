/*
 * Holds up to 64 destroyed records in a ring: a new one frees the oldest and takes its slot, so
 * the 65th call frees the first.
 */
#include "velmar/resource/resource_cache.h"

namespace {

constexpr int32_t QuarantineCapacity = 64;
void* sQuarantine[QuarantineCapacity];
int32_t sQuarantineNext = 0;

}  // namespace

void QuarantineCachedRecord(void* record) {
  MemFree(sQuarantine[sQuarantineNext]);
  sQuarantine[sQuarantineNext] = record;
  sQuarantineNext = (sQuarantineNext + 1) % QuarantineCapacity;
}

bool IsQuarantinedCachedRecord(const void* record) {
  for (const void* held : sQuarantine) {
    if (held == record) return true;
  }
  return false;
}
