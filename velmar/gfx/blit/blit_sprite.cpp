// The unscaled blitter: the full table of draw modes, one row kernel per mode chosen once per call.
#include "velmar/gfx/blit/blit.h"

#include <cstring>

#include "velmar/gfx/blit/blit_frame.h"
#include "velmar/gfx/blit/blit_rows.h"
#include "velmar/gfx/blit/blit_sprite_frame.h"
#include "velmar/gfx/image.h"
#include "velmar/gfx/sprite.h"

namespace {

typedef uint16_t BlitU16x16 __attribute__((vector_size(32)));

// On x86-64 the plain copy of a rectangle also comes as an AVX2 clone, picked once at load time: 32-byte
// lanes halve the loads and stores of the short rows that dominate sprite drawing.
#if defined(__x86_64__)
#define BLIT_WIDE_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define BLIT_WIDE_CLONES
#endif

// rows rows of n pixels (8 to 511); the last group of sixteen may overlap the one before it.
BLIT_WIDE_CLONES void CopyRect(Rgb565* d, int32_t dStep, const Rgb565* s, int32_t sStep, int32_t n, int32_t rows) {
  for (int32_t row = 0; row < rows; ++row, d += dStep, s += sStep) {
    if (n >= 16) {
      BlitU16x16 v;
      for (int32_t i = 0; i < n - 16; i += 16) {
        std::memcpy(&v, s + i, 32);
        std::memcpy(d + i, &v, 32);
      }
      std::memcpy(&v, s + n - 16, 32);
      std::memcpy(d + n - 16, &v, 32);
    } else {
      CopyRowLanes(d, s, n);
    }
  }
}

template <PixelOp Op, bool Key>
void BlitRows(const DrawTarget* target, const BlitFrame& frame, const BlitPlacement& p, uint32_t layerAlpha) {
  Rgb565* d = TargetPixel(target, p.x0, p.y0);
  const int32_t dStep = TargetRowWords(target);
  const ptrdiff_t first = ptrdiff_t(p.y0 - p.y) * frame.stride + (p.x0 - p.x);
  const Rgb565* s = frame.pixels + first;
  const uint8_t* a = PixelRule<Op, Key>::kUsesPlane ? frame.alpha + first : nullptr;
  const int32_t n = p.x1 - p.x0;
  if constexpr (Op == PixelOp::Copy && !Key) {
    // A frame as wide as both the image and the target is one block.
    if (n == frame.stride && n == dStep) {
      std::memcpy(d, s, size_t(n) * size_t(p.y1 - p.y0) * 2);
      return;
    }
    // Rows too short for a library call each: the lane copy of the whole rectangle.
    if (n >= 8 && n < 512) {
      CopyRect(d, dStep, s, frame.stride, n, p.y1 - p.y0);
      return;
    }
  }
  for (int32_t row = p.y0; row < p.y1; ++row) {
    BlitRow<Op, Key>(d, s, a, n, layerAlpha);
    d += dStep;
    s += frame.stride;
    if constexpr (PixelRule<Op, Key>::kUsesPlane) a += frame.stride;
  }
}

}  // namespace

void DrawUnscaledFrame(const DrawTarget* target, const BlitFrame& frame, uint32_t flags, uint32_t spriteAlpha,
                       int32_t spriteX, int32_t spriteY, const BlitClip* clip) {
  BlitPlacement p;
  if (!PlaceAndClip(spriteX, spriteY, flags, frame.w, frame.h, clip, &p)) return;
  if (flags & ALPHA_LAYER) {
    if (spriteAlpha == 0) return;
    if (spriteAlpha == AlphaOpaque) flags &= ~uint32_t(ALPHA_LAYER);
  }
  if (flags & BLT_DYNAMIC) {
    flags = (flags & ~uint32_t(BLT_DYNAMIC)) | ChooseDynamicBlend(target, Rect{p.x0, p.y0, p.x1, p.y1});
  }
  const uint32_t mode = flags & DrawModeMask;
  // A plane mode without a plane cannot reach here (the caller clears ALPHA_PIXEL), but never read one.
  if ((mode & ALPHA_PIXEL) && frame.alpha == nullptr) return;
  switch (mode) {
    case 0x0000: BlitRows<PixelOp::Copy, false>(target, frame, p, spriteAlpha); break;
    case 0x0001: BlitRows<PixelOp::BlendLayer, false>(target, frame, p, spriteAlpha); break;
    case 0x0002: BlitRows<PixelOp::BlendPlane, false>(target, frame, p, spriteAlpha); break;
    case 0x0003: BlitRows<PixelOp::BlendBoth, false>(target, frame, p, spriteAlpha); break;
    case 0x0010: BlitRows<PixelOp::Copy, true>(target, frame, p, spriteAlpha); break;
    case 0x0011: BlitRows<PixelOp::BlendLayer, true>(target, frame, p, spriteAlpha); break;
    case 0x0012: BlitRows<PixelOp::BlendPlane, true>(target, frame, p, spriteAlpha); break;
    case 0x0013: BlitRows<PixelOp::BlendBoth, true>(target, frame, p, spriteAlpha); break;
    case 0x1000: BlitRows<PixelOp::Lighten, false>(target, frame, p, spriteAlpha); break;
    case 0x1001: BlitRows<PixelOp::LightenLayer, false>(target, frame, p, spriteAlpha); break;
    case 0x1010: BlitRows<PixelOp::Lighten, true>(target, frame, p, spriteAlpha); break;
    case 0x2000: BlitRows<PixelOp::Darken, false>(target, frame, p, spriteAlpha); break;
    case 0x2010: BlitRows<PixelOp::Darken, true>(target, frame, p, spriteAlpha); break;
    default: break;  // every other mode draws nothing
  }
}

void BlitSprite(SpriteLayer*, const DrawTarget* target, Sprite* sprite, const BlitClip* clip) {
  const Image* image = sprite->GetImage();
  if (image == nullptr) return;
  if (image->IsRl()) {
    BlitRlSprite(target, sprite, clip);
    return;
  }
  // Losing ALPHA_PIXEL without a plane is for good: later draws and readers of the flags see it gone.
  if ((sprite->flags & ALPHA_PIXEL) && !image->HasAlphaPlane()) sprite->flags &= ~uint32_t(ALPHA_PIXEL);
  BlitFrame frame;
  if (!SpriteFrame(sprite, image, &frame)) return;
  // The temporary changes of the draw (layer alpha 32, dynamic choice) stay local to it.
  DrawUnscaledFrame(target, frame, sprite->flags, sprite->alpha, sprite->x, sprite->y, clip);
}
