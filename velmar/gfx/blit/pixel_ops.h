// The pixel operations every blitter shares. They are exact: a blend of one channel c with an alpha level
// a of 0..32 is floor((d_c * (32 - a) + s_c * a) / 32), and lighten and darken saturate per channel.
#pragma once

#include "velmar/core/types.h"
#include "velmar/gfx/draw_target.h"

// Spreads a pixel over a 32-bit word (blue bits 0-4, green 10-15, red 21-25) so that one multiply-add
// blends all three channels without carries between them.
inline uint32_t SpreadPixel(uint32_t p) {
  return (p & 0x001F) | ((p & 0x07E0) << 5) | ((p & 0xF800) << 10);
}

// Blend of the three spread channels with weights (32 - a) and a; a in 0..32.
inline Rgb565 BlendSpread(uint32_t spreadD, uint32_t spreadS, uint32_t a) {
  uint32_t u = (spreadD * (32 - a) + spreadS * a) >> 5;
  return static_cast<Rgb565>((u & 0x1F) | ((((u >> 5) & 0x1F0000) | (u & 0xFC00)) >> 5));
}

// Alpha blend of source s over target d with level a. Levels of 32 and above are opaque (readers and
// callers keep levels in 0..32; anything larger is treated as opaque rather than overflowing the weights).
inline Rgb565 BlendPixel(Rgb565 d, Rgb565 s, uint32_t a) {
  if (a >= 32) return s;
  if (s == d) return s;
  if (a == 0) return d;
  return BlendSpread(SpreadPixel(d), SpreadPixel(s), a);
}

// A plane alpha scaled by a sprite alpha.
inline uint32_t CombineAlpha(uint32_t plane, uint32_t sprite) {
  return (plane != 0 && sprite != 0) ? (plane * sprite) >> 5 : 0;
}

// Saturating add of the upper bits of each channel; the lowest bit of every channel of the result is 0.
inline Rgb565 LightenPixel(Rgb565 d, Rgb565 s) {
  if (s == 0) return d;
  uint32_t t = (uint32_t(d) & 0xF7DE) + (uint32_t(s) & 0xF7DE);
  if (t & 0x10820) {
    if (t & 0x10000) t |= 0xF000;
    if (t & 0x800) t |= 0x07C0;
    if (t & 0x20) t |= 0x001E;
  }
  return static_cast<Rgb565>(t & 0xF7DE);
}

// Saturating subtract of the upper bits of each channel; the lowest bit of every channel of the result is 0.
inline Rgb565 DarkenPixel(Rgb565 d, Rgb565 s) {
  if (s == 0) return d;
  uint32_t t = (uint32_t(d) | 0x10820) - (uint32_t(s) & 0xF7DE);
  if ((t & 0x10820) != 0x10820) {
    if (!(t & 0x10000)) t &= ~0xF000u;
    if (!(t & 0x800)) t &= ~0x07C0u;
    if (!(t & 0x20)) t &= ~0x001Eu;
  }
  return static_cast<Rgb565>(t & 0xF7DE);
}

// BLT_LIGHTEN over a dark rectangle of the target (average channel below 128), else BLT_DARKEN. The
// rectangle is in target coordinates and must lie inside the target.
uint32_t ChooseDynamicBlend(const DrawTarget* target, const Rect& rect);
