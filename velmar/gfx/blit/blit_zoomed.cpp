// The zooming blitters: nearest source pixel, and the four-sample average for sprites with an alpha plane.
// Both walk the source with a 1/1024-pixel accumulator that grows by the source step s per target pixel.
//
// Bounds: with the zoomed size zw = (zoom w + 512) >> 10 computed without wrapping, the last target
// column k = zw - 1 maps to ((zw - 1) s) >> 10 < w, so nearest samples always lie inside the frame. The
// second sample column and row of the four-sample zoom can lie one past the frame's edge; they are clamped
// to the last column and row.
#include "velmar/gfx/blit/blit.h"

#include <cstring>

#include "velmar/gfx/blit/blit_frame.h"
#include "velmar/gfx/blit/blit_rows.h"
#include "velmar/gfx/blit/blit_sprite_frame.h"
#include "velmar/gfx/image.h"
#include "velmar/gfx/sprite.h"

namespace {

// The placed and clipped rectangle of a zoomed sprite. 0 when nothing is drawn.
int PlaceZoomed(const Sprite* sprite, const BlitFrame& frame, uint32_t zoom, const BlitClip* clip,
                BlitPlacement* p) {
  const uint64_t zw = (uint64_t(zoom) * uint64_t(frame.w) + 512) >> 10;
  const uint64_t zh = (uint64_t(zoom) * uint64_t(frame.h) + 512) >> 10;
  return PlaceAndClip(sprite->x, sprite->y, sprite->flags, int64_t(zw), int64_t(zh), clip, p);
}

struct ZoomDraw {
  const DrawTarget* target;
  const BlitFrame& frame;
  const BlitPlacement& p;
  uint64_t s;
  uint32_t layerAlpha;

  template <PixelOp Op, bool Key>
  void Run() const {
    const PixelRule<Op, Key> rule{layerAlpha};
    Rgb565* d = TargetPixel(target, p.x0, p.y0);
    const int32_t dStep = TargetRowWords(target);
    const int32_t n = p.x1 - p.x0;
    const uint64_t c0 = (uint64_t(p.x0 - p.x) * s) >> 10;
    uint64_t previousRow = ~uint64_t(0);
    for (int32_t ty = p.y0; ty < p.y1; ++ty, d += dStep) {
      const uint64_t r = (uint64_t(ty - p.y) * s) >> 10;
      const ptrdiff_t first = ptrdiff_t(r) * frame.stride + ptrdiff_t(c0);
      const Rgb565* src = frame.pixels + first;
      if constexpr (Op == PixelOp::Copy && !Key) {
        // A plain copy of a source row already drawn is the row above, again.
        if (r == previousRow) {
          CopyRow(d, d - dStep, n);
          continue;
        }
        previousRow = r;
        int32_t k = 0;
        uint64_t acc = 0;
        for (; k + 4 <= n; k += 4, acc += 4 * s) {
          const uint64_t four = uint64_t(src[acc >> 10]) | uint64_t(src[(acc + s) >> 10]) << 16 |
                                uint64_t(src[(acc + 2 * s) >> 10]) << 32 | uint64_t(src[(acc + 3 * s) >> 10]) << 48;
          std::memcpy(d + k, &four, 8);
        }
        for (; k < n; ++k, acc += s) d[k] = src[acc >> 10];
      } else if constexpr (PixelRule<Op, Key>::kUsesPlane) {
        const uint8_t* a = frame.alpha + first;
        uint64_t acc = 0;
        for (int32_t k = 0; k < n; ++k, acc += s) {
          const size_t col = size_t(acc >> 10);
          d[k] = rule(d[k], src[col], a[col]);
        }
      } else {
        uint64_t acc = 0;
        for (int32_t k = 0; k < n; ++k, acc += s) d[k] = rule(d[k], src[acc >> 10], 0);
      }
    }
  }
};

}  // namespace

void BlitSpriteZoomed(SpriteLayer*, const DrawTarget* target, Sprite* sprite, const BlitClip* clip) {
  const Image* image = sprite->GetImage();
  if (image == nullptr) return;
  const uint32_t zoom = uint32_t(sprite->zoom);
  // No run-length path here: reading codes as pixels would draw garbage. An RL sprite at 100 % is the
  // unscaled picture and goes to the RL blitter; at any other zoom it is not drawn.
  if (image->IsRl()) {
    if (zoom == uint32_t(ZoomOne)) BlitRlSprite(target, sprite, clip);
    return;
  }
  if ((sprite->flags & ALPHA_PIXEL) && !image->HasAlphaPlane()) sprite->flags &= ~uint32_t(ALPHA_PIXEL);
  if (zoom == 0) return;
  BlitFrame frame;
  if (!SpriteFrame(sprite, image, &frame)) return;
  BlitPlacement p;
  if (!PlaceZoomed(sprite, frame, zoom, clip, &p)) return;
  const uint32_t mode = sprite->flags & DrawModeMask;
  if ((mode & ALPHA_PIXEL) && frame.alpha == nullptr) return;
  DispatchScaledMode(mode, ZoomDraw{target, frame, p, 0x100000u / zoom, sprite->alpha});
}

namespace {

template <bool Both>
void DrawZoomedHq(const DrawTarget* target, const BlitFrame& frame, const BlitPlacement& p, uint64_t s,
                  uint32_t layerAlpha) {
  Rgb565* d = TargetPixel(target, p.x0, p.y0);
  const int32_t dStep = TargetRowWords(target);
  const int32_t n = p.x1 - p.x0;
  const uint64_t c0 = (uint64_t(p.x0 - p.x) * s) >> 10;
  const uint64_t hr = s >> 11, hc = s >> 1;
  const uint64_t lastCol = uint64_t(frame.w - 1), lastRow = uint64_t(frame.h - 1);
  for (int32_t ty = p.y0; ty < p.y1; ++ty, d += dStep) {
    const uint64_t r = (uint64_t(ty - p.y) * s) >> 10;
    const uint64_t r2 = r + hr < lastRow ? r + hr : lastRow;
    const Rgb565* upper = frame.pixels + ptrdiff_t(r) * frame.stride;
    const Rgb565* lower = frame.pixels + ptrdiff_t(r2) * frame.stride;
    const uint8_t* upperA = frame.alpha + ptrdiff_t(r) * frame.stride;
    const uint8_t* lowerA = frame.alpha + ptrdiff_t(r2) * frame.stride;
    uint64_t pos = 0;
    for (int32_t k = 0; k < n; ++k, pos += s) {
      const uint64_t colA = c0 + (pos >> 10);
      uint64_t colB = c0 + ((pos + hc) >> 10);
      if (colB > lastCol) colB = lastCol;
      const uint32_t p0 = upper[colA], p2 = upper[colB], p3 = lower[colA], p1 = lower[colB];
      uint32_t color;
      if (p1 == ColorKey || p2 == ColorKey || p3 == ColorKey) {
        color = p0;
      } else {
        const uint32_t b = ((p0 & 0x1F) + (p1 & 0x1F) + (p2 & 0x1F) + (p3 & 0x1F) + 2) >> 2;
        const uint32_t g = (((p0 >> 5) & 0x3F) + ((p1 >> 5) & 0x3F) + ((p2 >> 5) & 0x3F) + ((p3 >> 5) & 0x3F)) >> 2;
        const uint32_t red = ((p0 >> 11) + (p1 >> 11) + (p2 >> 11) + (p3 >> 11)) >> 2;
        color = (red << 11) | (g << 5) | b;
      }
      uint32_t a0 = upperA[colA], a2 = upperA[colB], a3 = lowerA[colA], a1 = lowerA[colB];
      if constexpr (Both) {
        a0 = CombineAlpha(a0, layerAlpha);
        a1 = CombineAlpha(a1, layerAlpha);
        a2 = CombineAlpha(a2, layerAlpha);
        a3 = CombineAlpha(a3, layerAlpha);
      }
      d[k] = BlendPixel(d[k], Rgb565(color), (a0 + a1 + a2 + a3 + 2) >> 2);
    }
  }
}

}  // namespace

void BlitSpriteZoomedHq(SpriteLayer*, const DrawTarget* target, Sprite* sprite, const BlitClip* clip) {
  const Image* image = sprite->GetImage();
  // No run-length path, and an RL image has no alpha plane, which the four-sample zoom needs.
  if (image == nullptr || image->IsRl()) return;
  if ((sprite->flags & ALPHA_PIXEL) && !image->HasAlphaPlane()) sprite->flags &= ~uint32_t(ALPHA_PIXEL);
  const uint32_t zoom = uint32_t(sprite->zoom);
  const uint32_t mode = sprite->flags & DrawModeMask;
  if (mode != 0x0002 && mode != 0x0003) return;
  BlitFrame frame;
  if (!SpriteFrame(sprite, image, &frame) || frame.alpha == nullptr) return;
  BlitPlacement p;
  if (!PlaceZoomed(sprite, frame, zoom, clip, &p)) return;
  const uint64_t s = zoom == 0 ? 1024 : 0x100000u / zoom;
  if (mode == 0x0002) DrawZoomedHq<false>(target, frame, p, s, sprite->alpha);
  else DrawZoomedHq<true>(target, frame, p, s, sprite->alpha);
}
