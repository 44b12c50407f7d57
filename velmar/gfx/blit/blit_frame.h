// What the blitters share below the sprite level: the frame being drawn as raw parameters, placement with
// the anchor bits and clipping, and the per-pixel rules of the draw modes. The sprite-level entry points
// only fill a BlitFrame and write the flags back, so the loops never touch Sprite or Image.
#pragma once

#include "velmar/core/types.h"
#include "velmar/gfx/blit/pixel_ops.h"
#include "velmar/gfx/draw_target.h"

// One frame of a plain (not run-length) image.
struct BlitFrame {
  const Rgb565* pixels;  // the frame's top-left pixel
  const uint8_t* alpha;  // the alpha level of that pixel, or null without an alpha plane
  int32_t stride;        // pixels from one row to the next (the image width)
  int32_t w;             // frame size
  int32_t h;
};

// The clipped rectangle of a draw and the placed top-left corner of the (possibly zoomed) frame.
struct BlitPlacement {
  int32_t x;
  int32_t y;
  int32_t x0;
  int32_t y0;
  int32_t x1;
  int32_t y1;
};

// Places a drawn size of w x h at the sprite position (anchors applied) and clips it. All comparisons are
// signed and done in 64 bits, so positions near the int32 limits neither wrap nor overflow. 0 when empty.
inline int PlaceAndClip(int32_t spriteX, int32_t spriteY, uint32_t flags, int64_t w, int64_t h,
                        const BlitClip* clip, BlitPlacement* out) {
  int64_t x = int64_t(spriteX) - clip->originX;
  int64_t y = int64_t(spriteY) - clip->originY;
  const uint32_t hb = flags & (GRAB_RIGHT | GRAB_HCENTER);
  if (hb == GRAB_RIGHT) x -= w;
  else if (hb == GRAB_HCENTER) x -= w / 2;
  const uint32_t vb = flags & (GRAB_BOTTOM | GRAB_VCENTER);
  if (vb == GRAB_BOTTOM) y -= h;
  else if (vb == GRAB_VCENTER) y -= h / 2;
  const int64_t x0 = x > clip->left ? x : int64_t(clip->left);
  const int64_t y0 = y > clip->top ? y : int64_t(clip->top);
  const int64_t x1 = x + w < clip->right ? x + w : int64_t(clip->right);
  const int64_t y1 = y + h < clip->bottom ? y + h : int64_t(clip->bottom);
  if (x1 <= x0 || y1 <= y0) return 0;
  // The clipped rectangle lies inside the clip, so it fits in 32 bits; the corner may lie far outside.
  if (x < INT32_MIN || y < INT32_MIN || x > INT32_MAX || y > INT32_MAX) return 0;
  *out = {int32_t(x), int32_t(y), int32_t(x0), int32_t(y0), int32_t(x1), int32_t(y1)};
  return 1;
}

// The target's pixel (tx, ty).
inline Rgb565* TargetPixel(const DrawTarget* target, int32_t tx, int32_t ty) {
  return reinterpret_cast<Rgb565*>(target->pixels) + (ty * target->bytesPerRow) / 2 +
         (tx * target->bytesPerPixel) / 2;
}

inline int32_t TargetRowWords(const DrawTarget* target) { return target->bytesPerRow / 2; }

// A level used in a blend: 32 and above are opaque.
inline uint32_t OpaqueCapped(uint32_t a) { return a > 32 ? 32 : a; }

// Each channel of s scaled by a / 32, truncated: BlendPixel (0, s, a).
inline Rgb565 ScalePixel(Rgb565 s, uint32_t a) { return BlendPixel(0, s, a); }

// The rules of the draw modes, as the zoomed and turned blitters apply them to one pixel at a time.
enum class PixelOp { Copy, BlendLayer, BlendPlane, BlendBoth, Lighten, LightenLayer, Darken };

template <PixelOp Op, bool Key>
struct PixelRule {
  static constexpr bool kUsesPlane = Op == PixelOp::BlendPlane || Op == PixelOp::BlendBoth;
  uint32_t layerAlpha;

  // d with source s whose plane alpha is pa (0 when the mode reads no plane).
  Rgb565 operator()(Rgb565 d, Rgb565 s, uint32_t pa) const {
    if constexpr (Key) {
      if (s == ColorKey) return d;
    }
    if constexpr (Op == PixelOp::Copy) {
      return s;
    } else if constexpr (Op == PixelOp::BlendLayer) {
      return BlendPixel(d, s, layerAlpha);
    } else if constexpr (Op == PixelOp::BlendPlane) {
      return BlendPixel(d, s, pa);
    } else if constexpr (Op == PixelOp::BlendBoth) {
      return BlendPixel(d, s, CombineAlpha(pa, layerAlpha));
    } else if constexpr (Op == PixelOp::Lighten) {
      return LightenPixel(d, s);
    } else if constexpr (Op == PixelOp::LightenLayer) {
      return LightenPixel(d, layerAlpha >= 32 ? s : ScalePixel(s, layerAlpha));
    } else {
      return DarkenPixel(d, s);
    }
  }
};

// Calls f.template Run<Op, Key>() for a draw mode the zoomed and turned blitters draw (the unscaled table
// without darkening, and without the colour key on the plane-alpha and lightening rows); 0 when the mode
// is not drawn.
template <class F>
int DispatchScaledMode(uint32_t mode, F&& f) {
  switch (mode) {
    case 0x0000: f.template Run<PixelOp::Copy, false>(); return 1;
    case 0x0001: f.template Run<PixelOp::BlendLayer, false>(); return 1;
    case 0x0002: f.template Run<PixelOp::BlendPlane, false>(); return 1;
    case 0x0003: f.template Run<PixelOp::BlendBoth, false>(); return 1;
    case 0x0010: f.template Run<PixelOp::Copy, true>(); return 1;
    case 0x0011: f.template Run<PixelOp::BlendLayer, true>(); return 1;
    case 0x1000: f.template Run<PixelOp::Lighten, false>(); return 1;
    case 0x1001: f.template Run<PixelOp::LightenLayer, false>(); return 1;
    default: return 0;
  }
}
