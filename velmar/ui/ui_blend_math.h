// The arithmetic of element positions and blends: Fixed16 sums that wrap like the 32-bit registers they
// were made for (instead of overflowing), and blend steps computed in single precision.
#pragma once

#include <cstdint>

#include "velmar/core/types.h"

class Sprite;

inline Fixed16 UiWrapAdd(Fixed16 a, Fixed16 b) {
  return static_cast<Fixed16>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
inline Fixed16 UiWrapMul65536(int32_t pixels) {
  return static_cast<Fixed16>(static_cast<uint32_t>(pixels) << 16);
}
// Truncated toward zero and held to the 32-bit range.
int32_t UiTruncate(double value);
// (difference / frames) in single precision, widened, times 65536, truncated. frames > 0.
Fixed16 UiBlendStep(int64_t difference, int32_t frames);
// (difference / frames) in single precision truncated to a whole unit, times 65536. frames > 0.
Fixed16 UiBlendWholeStep(int64_t difference, int32_t frames);
// width * zoom >> 10 and height * zoom >> 10 of the sprite, without rounding.
void UiZoomedSize(const Sprite* sprite, int32_t* outW, int32_t* outH);
