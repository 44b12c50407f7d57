// Small helpers of the blitter tests: targets filled with known pixels, pictures made in memory, and the
// per-channel reference operations the expected pictures are computed with.
#pragma once

#include <algorithm>
#include <concepts>
#include <cstring>
#include <vector>

#include "velmar/core/mem_alloc.h"
#include "velmar/gfx/blit/blit.h"
#include "velmar/gfx/image.h"
#include "velmar/gfx/sprite.h"

namespace blit_test {

inline int Red(uint32_t p) { return int(p >> 11) & 31; }
inline int Green(uint32_t p) { return int(p >> 5) & 63; }
inline int Blue(uint32_t p) { return int(p) & 31; }
inline uint16_t Pack(int r, int g, int b) { return uint16_t((r << 11) | (g << 5) | b); }

// floor((d (32 - a) + s a) / 32) per channel; levels of 32 and above give s.
inline uint16_t RefBlend(uint32_t d, uint32_t s, int a) {
  if (a >= 32) return uint16_t(s);
  auto mix = [a](int dc, int sc) { return (dc * (32 - a) + sc * a) / 32; };
  return Pack(mix(Red(d), Red(s)), mix(Green(d), Green(s)), mix(Blue(d), Blue(s)));
}

inline uint16_t RefLighten(uint32_t d, uint32_t s) {
  if (s == 0) return uint16_t(d);
  const int r = std::min((Red(d) >> 1) + (Red(s) >> 1), 15);
  const int g = std::min((Green(d) >> 1) + (Green(s) >> 1), 31);
  const int b = std::min((Blue(d) >> 1) + (Blue(s) >> 1), 15);
  return Pack(r << 1, g << 1, b << 1);
}

inline uint16_t RefDarken(uint32_t d, uint32_t s) {
  if (s == 0) return uint16_t(d);
  const int r = std::max((Red(d) >> 1) - (Red(s) >> 1), 0);
  const int g = std::max((Green(d) >> 1) - (Green(s) >> 1), 0);
  const int b = std::max(Blue(d) - (Blue(s) & 0x1E), 0) & 0x1E;
  return Pack(r << 1, g << 1, b);
}

// A target of w x h pixels; pixel (x, y) starts as the given function of x and y.
struct Canvas {
  int32_t w;
  int32_t h;
  std::vector<uint16_t> px;
  DrawTarget target;

  template <class F>
    requires std::invocable<F, int32_t, int32_t>
  Canvas(int32_t width, int32_t height, F fill) : w(width), h(height), px(size_t(width) * height) {
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) px[size_t(y) * w + x] = uint16_t(fill(x, y));
    target = DrawTarget{16, 2, w * 2, reinterpret_cast<uint8_t*>(px.data()), 0, 0, w, h};
  }
  Canvas(int32_t width, int32_t height, uint16_t value)
      : Canvas(width, height, [value](int32_t, int32_t) { return value; }) {}

  uint16_t At(int32_t x, int32_t y) const { return px[size_t(y) * w + x]; }
  const DrawTarget* Target() const { return &target; }
  // The whole canvas, no origin offset.
  BlitClip All() const { return BlitClip{0, 0, 0, 0, w, h}; }
};

inline BlitClip ClipRect(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t ox = 0,
                         int32_t oy = 0) {
  return BlitClip{ox, oy, top, left, right, bottom};
}

// A plain image of w x h pixels made in memory (owned by the engine allocator, like a loaded one).
inline Image* MakeImage(int32_t w, int32_t h, const std::vector<uint16_t>& pixels,
                        const std::vector<uint8_t>* alpha = nullptr) {
  Image* image = new Image;
  image->width = w;
  image->height = h;
  image->pixels = static_cast<Rgb565*>(MemAlloc(uint32_t(pixels.size() * 2)));
  std::memcpy(image->pixels, pixels.data(), pixels.size() * 2);
  if (alpha != nullptr) {
    image->alpha = static_cast<uint8_t*>(MemAlloc(uint32_t(alpha->size())));
    std::memcpy(image->alpha, alpha->data(), alpha->size());
  }
  return image;
}

// A sprite showing the whole image (one frame) at (x, y) with the given flags and alpha. Without caches
// the sprite owns the image and deletes it with itself.
inline void AttachTo(Sprite* sprite, Image* image, uint32_t flags = 0, int32_t x = 0, int32_t y = 0,
                     uint8_t alpha = AlphaOpaque) {
  sprite->AttachImage(image);
  sprite->flags = flags;
  sprite->x = x;
  sprite->y = y;
  sprite->alpha = alpha;
}

}  // namespace blit_test
