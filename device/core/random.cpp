/*
 * Steps one shared 32-bit linear congruential state and returns its bits 16 to 30.
 */
#include "device/random.h"

namespace {
uint32_t gRandState = 1;
}

int32_t PlatformRand() {
  gRandState = gRandState * 214013u + 2531011u;
  return static_cast<int32_t>((gRandState >> 16) & 0x7FFF);
}

void PlatformSrand(uint32_t seed) { gRandState = seed; }
