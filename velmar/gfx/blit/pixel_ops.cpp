// The dynamic choice between lightening and darkening, made once per draw call.
#include "velmar/gfx/blit/pixel_ops.h"

uint32_t ChooseDynamicBlend(const DrawTarget* target, const Rect& rect) {
  const int32_t w = rect.right - rect.left;
  const int32_t h = rect.bottom - rect.top;
  if (w <= 0 || h <= 0) return BLT_DARKEN;
  const int32_t rowWords = target->bytesPerRow / 2;
  const Rgb565* row = reinterpret_cast<const Rgb565*>(target->pixels) + rect.top * rowWords +
                      rect.left * (target->bytesPerPixel / 2);
  // 64 bits: a whole back buffer of white sums to about 58 million, but an image target can be larger.
  uint64_t sum = 0;
  for (int32_t y = 0; y < h; ++y, row += rowWords) {
    uint32_t rowSum = 0;
    for (int32_t x = 0; x < w; ++x) {
      const uint32_t p = row[x];
      rowSum += ((p >> 8) & 0xF8) + ((p >> 3) & 0xFC) + ((p << 3) & 0xF8);
    }
    sum += rowSum;
  }
  const uint64_t average = sum / (3ull * uint64_t(w) * uint64_t(h));
  return average < 128 ? BLT_LIGHTEN : BLT_DARKEN;
}
