// Row kernels of the unscaled blitter: one kernel per draw mode, eight pixels at a time in 16-bit lanes
// (portable vector extensions: SSE2 on x86-64, NEON on ARM), the row's tail pixel by pixel with the same
// arithmetic as the scalar pixel operations.
//
// The lane forms are the scalar rules rewritten per channel:
// - blend: floor((d (32 - a) + s a) / 32) = d + floor((s - d) a / 32), one signed multiply per channel;
// - lighten: a saturating add of the channel's upper bits (red 12-15, green 6-10, blue 1-4);
// - darken: a saturating subtract of the same bits.
#pragma once

#include <cstring>

#include "velmar/gfx/blit/blit_frame.h"

typedef uint16_t BlitU16x8 __attribute__((vector_size(16)));
typedef int16_t BlitI16x8 __attribute__((vector_size(16)));
typedef uint8_t BlitU8x8 __attribute__((vector_size(8)));

inline BlitU16x8 LoadU16x8(const Rgb565* p) {
  BlitU16x8 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

inline void StoreU16x8(Rgb565* p, BlitU16x8 v) { std::memcpy(p, &v, sizeof v); }

inline BlitU16x8 LoadAlphaU16x8(const uint8_t* p) {
  BlitU8x8 v;
  std::memcpy(&v, p, sizeof v);
  return __builtin_convertvector(v, BlitU16x8);
}

// mask lanes are all ones or all zeros.
inline BlitU16x8 SelectU16x8(BlitU16x8 mask, BlitU16x8 ifSet, BlitU16x8 ifClear) {
  return (ifSet & mask) | (ifClear & ~mask);
}

inline BlitU16x8 CapAlphaU16x8(BlitU16x8 a) {
  const BlitU16x8 over = (BlitU16x8)(a > 32);
  return SelectU16x8(over, BlitU16x8{} + 32, a);
}

// Per-lane BlendPixel with levels already capped to 0..32.
inline BlitU16x8 BlendU16x8(BlitU16x8 d, BlitU16x8 s, BlitU16x8 a) {
  const BlitI16x8 sa = (BlitI16x8)a;
  const BlitI16x8 dr = (BlitI16x8)(d >> 11), sr = (BlitI16x8)(s >> 11);
  const BlitI16x8 dg = (BlitI16x8)((d >> 5) & 0x3F), sg = (BlitI16x8)((s >> 5) & 0x3F);
  const BlitI16x8 db = (BlitI16x8)(d & 0x1F), sb = (BlitI16x8)(s & 0x1F);
  const BlitU16x8 r = (BlitU16x8)(dr + (((sr - dr) * sa) >> 5));
  const BlitU16x8 g = (BlitU16x8)(dg + (((sg - dg) * sa) >> 5));
  const BlitU16x8 b = (BlitU16x8)(db + (((sb - db) * sa) >> 5));
  return (r << 11) | (g << 5) | b;
}

// Each channel of s times a / 32, truncated (a in 0..32).
inline BlitU16x8 ScaleU16x8(BlitU16x8 s, BlitU16x8 a) {
  const BlitU16x8 r = ((s >> 11) * a) >> 5;
  const BlitU16x8 g = (((s >> 5) & 0x3F) * a) >> 5;
  const BlitU16x8 b = ((s & 0x1F) * a) >> 5;
  return (r << 11) | (g << 5) | b;
}

inline BlitU16x8 LightenU16x8(BlitU16x8 d, BlitU16x8 s) {
  const BlitU16x8 xr = d & 0xF000, rs = xr + (s & 0xF000);
  const BlitU16x8 r = rs | ((BlitU16x8)(rs < xr) & 0xF000);
  const BlitU16x8 gs = (d & 0x07C0) + (s & 0x07C0), gm = gs & 0x0800;
  const BlitU16x8 g = (gs | (gm - (gm >> 5))) & 0x07C0;
  const BlitU16x8 bs = (d & 0x001E) + (s & 0x001E), bm = bs & 0x0020;
  const BlitU16x8 b = (bs | (bm - (bm >> 4))) & 0x001E;
  return SelectU16x8((BlitU16x8)(s == 0), d, r | g | b);
}

inline BlitU16x8 SaturatingSubU16x8(BlitU16x8 x, BlitU16x8 y) { return (x - y) & (BlitU16x8)(x >= y); }

inline BlitU16x8 DarkenU16x8(BlitU16x8 d, BlitU16x8 s) {
  const BlitU16x8 r = SaturatingSubU16x8(d & 0xF000, s & 0xF000);
  const BlitU16x8 g = SaturatingSubU16x8(d & 0x07C0, s & 0x07C0);
  const BlitU16x8 b = SaturatingSubU16x8(d & 0x001E, s & 0x001E);
  return SelectU16x8((BlitU16x8)(s == 0), d, r | g | b);
}

// Copies of rows of 8 to 511 pixels in lanes, without a library call per row: most sprites and dirty
// cells are that narrow. The last group of eight may overlap the one before it, which rewrites the same
// values; images and targets never share memory, so source and target need no overlap handling.
inline void CopyRowLanes(Rgb565* d, const Rgb565* s, int32_t n) {
  for (int32_t i = 0; i < n - 8; i += 8) StoreU16x8(d + i, LoadU16x8(s + i));
  StoreU16x8(d + n - 8, LoadU16x8(s + n - 8));
}

inline void CopyRow(Rgb565* d, const Rgb565* s, int32_t n) {
  if (n >= 512) {
    std::memcpy(d, s, size_t(n) * 2);
  } else if (n >= 8) {
    CopyRowLanes(d, s, n);
  } else {
    for (int32_t i = 0; i < n; ++i) d[i] = s[i];
  }
}

// One row of n pixels by the rule of Op (with the colour key when Key); a is the row's alpha plane (read
// only by the plane modes), layerAlpha the sprite alpha.
template <PixelOp Op, bool Key>
inline void BlitRow(Rgb565* d, const Rgb565* s, const uint8_t* a, int32_t n, uint32_t layerAlpha) {
  const PixelRule<Op, Key> rule{layerAlpha};
  if constexpr (Op == PixelOp::Copy && !Key) {
    CopyRow(d, s, n);
    return;
  } else {
    const BlitU16x8 la = BlitU16x8{} + uint16_t(OpaqueCapped(layerAlpha));
    int32_t i = 0;
    for (; i + 8 <= n; i += 8) {
      const BlitU16x8 dv = LoadU16x8(d + i);
      const BlitU16x8 sv = LoadU16x8(s + i);
      BlitU16x8 out;
      if constexpr (Op == PixelOp::Copy) {
        out = sv;
      } else if constexpr (Op == PixelOp::BlendLayer) {
        out = BlendU16x8(dv, sv, la);
      } else if constexpr (Op == PixelOp::BlendPlane) {
        out = BlendU16x8(dv, sv, CapAlphaU16x8(LoadAlphaU16x8(a + i)));
      } else if constexpr (Op == PixelOp::BlendBoth) {
        // CombineAlpha: (p * l) >> 5, which is 0 when either is 0; l is the uncapped sprite alpha
        // (at most 255), so the product fits in 16 bits.
        const BlitU16x8 l = BlitU16x8{} + uint16_t(layerAlpha & 0xFF);
        out = BlendU16x8(dv, sv, CapAlphaU16x8((LoadAlphaU16x8(a + i) * l) >> 5));
      } else if constexpr (Op == PixelOp::Lighten) {
        out = LightenU16x8(dv, sv);
      } else if constexpr (Op == PixelOp::LightenLayer) {
        out = LightenU16x8(dv, ScaleU16x8(sv, la));
      } else {
        out = DarkenU16x8(dv, sv);
      }
      if constexpr (Key) out = SelectU16x8((BlitU16x8)(sv == ColorKey), dv, out);
      StoreU16x8(d + i, out);
    }
    for (; i < n; ++i) d[i] = rule(d[i], s[i], PixelRule<Op, Key>::kUsesPlane ? a[i] : 0);
  }
}
