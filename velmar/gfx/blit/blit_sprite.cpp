// The unscaled blitter: the full table of draw modes, one row kernel per mode chosen once per call.
#include "velmar/gfx/blit/blit.h"

#include <cstring>

#include "velmar/gfx/blit/blit_frame.h"
#include "velmar/gfx/blit/blit_rows.h"
#include "velmar/gfx/blit/blit_sprite_frame.h"
#include "velmar/gfx/image.h"
#include "velmar/gfx/sprite.h"

namespace {

#if defined(VELMAR_WIDE_LANES)
// rows rows of n pixels in the lanes of the wide kernels.
template <PixelOp Op, bool Key>
VELMAR_WIDE_TARGET void BlitRectWide(Rgb565* d, int32_t dStep, const Rgb565* s, const uint8_t* a, int32_t sStep,
                                     int32_t n, int32_t rows, uint32_t layerAlpha) {
  BlitRectAnyWidth<Lanes16, Op, Key>(d, dStep, s, a, sStep, n, rows, layerAlpha);
}
#endif

template <PixelOp Op, bool Key>
void BlitRectPortable(Rgb565* d, int32_t dStep, const Rgb565* s, const uint8_t* a, int32_t sStep, int32_t n,
                      int32_t rows, uint32_t layerAlpha) {
  BlitRectAnyWidth<Lanes8, Op, Key>(d, dStep, s, a, sStep, n, rows, layerAlpha);
}

template <PixelOp Op, bool Key>
void BlitRows(const DrawTarget* target, const BlitFrame& frame, const BlitPlacement& p, uint32_t layerAlpha) {
  Rgb565* d = TargetPixel(target, p.x0, p.y0);
  const int32_t dStep = TargetRowWords(target);
  const ptrdiff_t first = ptrdiff_t(p.y0 - p.y) * frame.stride + (p.x0 - p.x);
  const Rgb565* s = frame.pixels + first;
  const uint8_t* a = PixelRule<Op, Key>::kUsesPlane ? frame.alpha + first : nullptr;
  const int32_t n = p.x1 - p.x0, rows = p.y1 - p.y0;
  if constexpr (Op == PixelOp::Copy && !Key) {
    // A frame as wide as both the image and the target is one block; rows long enough for the library
    // copy to pay off take it row by row.
    if (n == frame.stride && n == dStep) {
      std::memcpy(d, s, size_t(n) * size_t(rows) * 2);
      return;
    }
    if (n >= 512) {
      for (int32_t row = 0; row < rows; ++row, d += dStep, s += frame.stride) std::memcpy(d, s, size_t(n) * 2);
      return;
    }
  }
#if defined(VELMAR_WIDE_LANES)
  if (gWideLanes) {
    BlitRectWide<Op, Key>(d, dStep, s, a, frame.stride, n, rows, layerAlpha);
    return;
  }
#endif
  BlitRectPortable<Op, Key>(d, dStep, s, a, frame.stride, n, rows, layerAlpha);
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
