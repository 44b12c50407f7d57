/*
 * Turns differences and zoom factors into integer steps and sizes; both step functions go through
 * UiTruncate, because casting an out-of-range double to int32_t is undefined.
 */
#include "velmar/ui/ui_blend_math.h"

#include <cmath>

#include "velmar/gfx/sprite.h"

int32_t UiTruncate(double value) {
  if (std::isnan(value)) return 0;
  value = std::trunc(value);
  if (value >= 2147483647.0) return 2147483647;
  if (value <= -2147483648.0) return static_cast<int32_t>(-2147483647 - 1);
  return static_cast<int32_t>(value);
}

Fixed16 UiBlendStep(int64_t difference, int32_t frames) {
  float step = static_cast<float>(difference) / static_cast<float>(frames);
  return UiTruncate(static_cast<double>(step) * 65536.0);
}

Fixed16 UiBlendWholeStep(int64_t difference, int32_t frames) {
  // A difference of 10 over 4 frames is 2.5, cut to 2 and returned as 131072; UiBlendStep keeps
  // the fraction and returns 163840.
  float step = static_cast<float>(difference) / static_cast<float>(frames);
  return UiWrapMul65536(UiTruncate(static_cast<double>(step)));
}

void UiZoomedSize(const Sprite* sprite, int32_t* outW, int32_t* outH) {
  // A zoom of 1024 leaves the size unchanged; 512 halves it.
  int64_t zw = (static_cast<int64_t>(sprite->w) * sprite->zoom) >> 10;
  int64_t zh = (static_cast<int64_t>(sprite->h) * sprite->zoom) >> 10;
  *outW = static_cast<int32_t>(zw);
  *outH = static_cast<int32_t>(zh);
}
