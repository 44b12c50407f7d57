// Row kernels of the unscaled blitter and the lane forms of the pixel operations, written once over a lane
// width: Lanes8 (16 bytes, the portable vector extensions: SSE2 on x86-64, NEON on ARM) and Lanes16
// (32 bytes, instantiated only inside functions compiled for AVX2). Each kernel is chosen once per draw;
// inside a row nothing branches per pixel.
//
// The lane forms are the scalar rules rewritten per channel in 16-bit lanes, exact for every input:
// - blend: floor((d (32 - a) + s a) / 32) per channel, taken as d + floor((s - d) a / 32): one signed
//   multiply per channel, its floor taken by an arithmetic shift, a high multiply or a mask (see
//   BlendLanes); a = 0, a = 32 and s = d give d, s and s by the same arithmetic;
// - lighten: a saturating add of the channel's upper bits (red 12-15, green 6-10, blue 1-4);
// - darken: a saturating subtract of the same bits.
//
// Rows at least one group wide end with a group that overlaps the one before it. Every rule is a function
// of the original target pixel, so that last group is computed from the target as it was before the row
// was drawn (loaded first) and rewrites the overlap with the values it already has.
#pragma once

#include <cstring>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

#include "velmar/core/wide_lanes.h"
#include "velmar/gfx/blit/blit_frame.h"


// N pixels in 16-bit lanes, or N32 values in 32-bit lanes of the same width.
struct Lanes8 {
  static constexpr int32_t N = 8, N32 = 4;
  typedef uint16_t U16 __attribute__((vector_size(16)));
  typedef int16_t I16 __attribute__((vector_size(16)));
  typedef uint32_t U32 __attribute__((vector_size(16)));
  typedef int32_t I32 __attribute__((vector_size(16)));
};

struct Lanes16 {
  static constexpr int32_t N = 16, N32 = 8;
  typedef uint16_t U16 __attribute__((vector_size(32)));
  typedef int16_t I16 __attribute__((vector_size(32)));
  typedef uint32_t U32 __attribute__((vector_size(32)));
  typedef int32_t I32 __attribute__((vector_size(32)));
};

typedef Lanes8::U16 BlitU16x8;

// The signed 16-bit lanes of the same width.
template <class V> struct SignedLanes;
template <> struct SignedLanes<Lanes8::U16> { typedef Lanes8::I16 T; };
template <> struct SignedLanes<Lanes16::U16> { typedef Lanes16::I16 T; };

template <class V>
VELMAR_LANES_INLINE V LoadLanes(const void* p) {
  V v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

template <class V>
VELMAR_LANES_INLINE void StoreLanes(void* p, V v) {
  std::memcpy(p, &v, sizeof v);
}

template <class L>
VELMAR_LANES_INLINE typename L::U16 LoadAlphaLanes(const uint8_t* p) {
  // The bytes interleaved with zeros are their 16-bit values (little-endian lanes): one widening load. The
  // eight bytes of the 16-byte lanes are loaded as one 64-bit value into the low half of a vector register,
  // never through an 8-byte vector (which compilers assemble byte by byte on the stack).
  typedef uint8_t B __attribute__((vector_size(16)));
  if constexpr (L::N == 8) {
    typedef uint64_t Q __attribute__((vector_size(16)));
    uint64_t bytes;
    std::memcpy(&bytes, p, sizeof bytes);
    const B v = (B)Q{bytes, 0}, z{};
    return (typename L::U16)__builtin_shufflevector(v, z, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23);
  } else {
    const B v = LoadLanes<B>(p), z{};
    return (typename L::U16)__builtin_shufflevector(v, z, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23, 8,
                                                    24, 9, 25, 10, 26, 11, 27, 12, 28, 13, 29, 14, 30, 15, 31);
  }
}

// Every lane x, by one broadcast. (V{} + x is built lane by lane, one insert each, where the compiler
// keeps x in a general register inside a run loop; the 32-bit pattern broadcasts in one step.)
template <class V>
VELMAR_LANES_INLINE V SplatLanes(uint16_t x) {
  typedef uint32_t W __attribute__((vector_size(sizeof(V))));
  return (V)(W{} + uint32_t(x) * 0x10001u);
}

// mask lanes are all ones or all zeros.
template <class V>
VELMAR_LANES_INLINE V SelectLanes(V mask, V ifSet, V ifClear) {
  return (ifSet & mask) | (ifClear & ~mask);
}

// Levels held to 32; they come from bytes, at most scaled by a sprite alpha (below 2^15), so the signed
// minimum that every vector unit has does it in one step (named on x86, where the compiler would build
// it from a comparison and a select).
template <class L>
VELMAR_LANES_INLINE typename L::U16 CapAlphaLanes(typename L::U16 a) {
  typedef typename L::I16 S;
  const S level = (S)a, opaque = S{} + 32;
#if defined(VELMAR_X86_LANES) && !defined(__clang__)
  // (clang has no builtin of this name; it finds the minimum in the select below by itself.)
  if constexpr (L::N == 16) {
    return (typename L::U16)__builtin_ia32_pminsw256(level, opaque);
  } else {
    return (typename L::U16)_mm_min_epi16((__m128i)level, (__m128i)opaque);
  }
#else
  return (typename L::U16)(level < opaque ? level : opaque);
#endif
}

// The blend of d towards a source given as its three channels already weighted: sr = red * a (red in
// bits 0-4), sg = (green bits 5-10) * a, sb = blue * a; wd = 32 - a.
template <class V>
VELMAR_LANES_INLINE V BlendWeighted(V d, V wd, V sr, V sg, V sb) {
  const V g = (((d & 0x07E0) * wd + sg) >> 5) & 0x07E0;
  const V b = ((d & 0x001F) * wd + sb) >> 5;
  const V r = (((d >> 11) * wd + sr) << 6) & 0xF800;
  return r | g | b;
}

// The high halves of the signed products, floor(x y / 65536): one instruction on every vector unit, which
// the vector extensions cannot express. The 32-byte form is reached only from functions compiled for the
// wide kernels, where its builtin is expanded after inlining.
template <class S>
VELMAR_LANES_INLINE S MulHighLanes(S x, S y) {
#if defined(VELMAR_X86_LANES)
  if constexpr (sizeof(S) == 16) return (S)_mm_mulhi_epi16((__m128i)x, (__m128i)y);
#endif
#if defined(VELMAR_X86_LANES) && !defined(__clang__)
  // (clang checks a builtin's target where it is written, not where it is inlined: it takes the widening
  // form below, which the build with VELMAR_GENERIC_LANES runs in both widths.)
  if constexpr (sizeof(S) == 32) return __builtin_ia32_pmulhw256(x, y);
#endif
  typedef int32_t W __attribute__((vector_size(2 * sizeof(S))));
  return __builtin_convertvector((__builtin_convertvector(x, W) * __builtin_convertvector(y, W)) >> 16, S);
}

// Per-lane BlendPixel with levels a in 0..32, as d + floor((s - d) a / 32) per channel (the same value:
// 32 d is a multiple of 32). Each channel's change is a signed multiple of the channel's lowest bit and
// the blended channel stays in range, so the three changes add onto d without carrying into each other.
// - red, from the channels moved to bits 0-4: (s - d) a 64 has floor((s - d) a / 32) in bits 11-15,
//   which the 16-bit product keeps;
// - green, in place (a multiple of 32, at most 2016 either way): the high half of (s - d) a 64 is
//   floor((s - d) a / 32) of the channel, moved back to bit 5;
// - blue, in place: (s - d) a, at most 992 either way, shifted right arithmetically.
template <class V>
VELMAR_LANES_INLINE V BlendLanes(V d, V s, V a) {
  typedef typename SignedLanes<V>::T S;
  const V a64 = a << 6;
  // Unsigned: the product wraps, and only its bits 11-15 are kept.
  const V r = (((s >> 11) - (d >> 11)) * a64) & 0xF800;
  const V g = (V)MulHighLanes((S)(s & 0x07E0) - (S)(d & 0x07E0), (S)a64) << 5;
  const V b = (V)((((S)(s & 0x001F) - (S)(d & 0x001F)) * (S)a) >> 5);
  return d + r + g + b;
}

// Each channel of s times a / 32, truncated (a in 0..32): BlendPixel (0, s, a).
template <class V>
VELMAR_LANES_INLINE V ScaleLanes(V s, V a) {
  const V g = (((s & 0x07E0) * a) >> 5) & 0x07E0;
  const V b = ((s & 0x001F) * a) >> 5;
  const V r = (((s >> 11) * a) << 6) & 0xF800;
  return r | g | b;
}

template <class V>
VELMAR_LANES_INLINE V LightenLanes(V d, V s) {
  const V xr = d & 0xF000, rs = xr + (s & 0xF000);
  const V r = rs | ((V)(rs < xr) & 0xF000);
  // Green and blue in one sum: a carry lands in the guard bit above each (0x800, 0x20) and saturates it.
  const V t = (d & 0x07DE) + (s & 0x07DE), c = t & 0x0820;
  const V gb = (t | (c - (c >> 5))) & 0x07DE;
  return SelectLanes((V)(s == 0), d, r | gb);
}

template <class V>
VELMAR_LANES_INLINE V DarkenLanes(V d, V s) {
  const V xr = d & 0xF000, yr = s & 0xF000;
  const V r = (xr - yr) & (V)(xr >= yr);
  // Green and blue in one difference: a borrow clears the guard bit above each (0x800, 0x20), and a
  // cleared guard clears its channel.
  const V t = (d | 0x0820) - (s & 0x07DE), m = ~t & 0x0820;
  const V gb = t & ~(m - (m >> 5)) & 0x07DE;
  return SelectLanes((V)(s == 0), d, r | gb);
}

// The constants of one draw mode for one draw.
template <class L, PixelOp Op, bool Key>
struct GroupRule {
  typedef typename L::U16 V;
  V layer, spriteAlpha;

  explicit GroupRule(uint32_t layerAlpha)
      : layer(V{} + uint16_t(OpaqueCapped(layerAlpha))),
        // CombineAlpha: (p * l) >> 5, which is 0 when either is 0; l is the uncapped sprite alpha (at
        // most 255), so the product fits in 16 bits.
        spriteAlpha(V{} + uint16_t(layerAlpha & 0xFF)) {}

  // One group: target lanes dv, source lanes sv, plane levels at a (read by the plane modes only).
  VELMAR_LANES_INLINE V operator()(V dv, V sv, const uint8_t* a) const {
    V out;
    if constexpr (Op == PixelOp::Copy) {
      out = sv;
    } else if constexpr (Op == PixelOp::BlendLayer) {
      out = BlendLanes(dv, sv, layer);
    } else if constexpr (Op == PixelOp::BlendPlane || Op == PixelOp::BlendBoth) {
      V level = LoadAlphaLanes<L>(a);
      if constexpr (Op == PixelOp::BlendBoth) level = (level * spriteAlpha) >> 5;
      level = CapAlphaLanes<L>(level);
      out = BlendLanes(dv, sv, level);
    } else if constexpr (Op == PixelOp::Lighten) {
      out = LightenLanes(dv, sv);
    } else if constexpr (Op == PixelOp::LightenLayer) {
      out = LightenLanes(dv, ScaleLanes(sv, layer));
    } else {
      out = DarkenLanes(dv, sv);
    }
    if constexpr (Key) out = SelectLanes((V)(sv == ColorKey), dv, out);
    return out;
  }
};

// rows rows of n pixels, n at least L::N; d, s and a advance by their steps from row to row.
template <class L, PixelOp Op, bool Key>
VELMAR_LANES_INLINE void BlitRectLanes(Rgb565* d, int32_t dStep, const Rgb565* s, const uint8_t* a, int32_t sStep,
                                       int32_t n, int32_t rows, uint32_t layerAlpha) {
  typedef typename L::U16 V;
  constexpr int32_t N = L::N;
  constexpr bool plane = PixelRule<Op, Key>::kUsesPlane;
  const GroupRule<L, Op, Key> rule(layerAlpha);
  // Without a plane a is null, and stays so: no offset is ever applied to it.
  for (int32_t row = 0; row < rows; ++row, d += dStep, s += sStep, a += plane ? sStep : 0) {
    const V lastD = LoadLanes<V>(d + n - N);
    for (int32_t i = 0; i < n - N; i += N) {
      StoreLanes(d + i, rule(LoadLanes<V>(d + i), LoadLanes<V>(s + i), plane ? a + i : nullptr));
    }
    StoreLanes(d + n - N, rule(lastD, LoadLanes<V>(s + n - N), plane ? a + n - N : nullptr));
  }
}

// rows rows of n pixels of any width by the rule of Op (with the colour key when Key): groups of L::N,
// then of 8, then pixel by pixel.
template <class L, PixelOp Op, bool Key>
VELMAR_LANES_INLINE void BlitRectAnyWidth(Rgb565* d, int32_t dStep, const Rgb565* s, const uint8_t* a, int32_t sStep,
                                          int32_t n, int32_t rows, uint32_t layerAlpha) {
  if (n >= L::N) {
    BlitRectLanes<L, Op, Key>(d, dStep, s, a, sStep, n, rows, layerAlpha);
  } else if (n >= Lanes8::N) {
    BlitRectLanes<Lanes8, Op, Key>(d, dStep, s, a, sStep, n, rows, layerAlpha);
  } else {
    const PixelRule<Op, Key> rule{layerAlpha};
    constexpr bool plane = PixelRule<Op, Key>::kUsesPlane;
    for (int32_t row = 0; row < rows; ++row, d += dStep, s += sStep, a += plane ? sStep : 0) {
      for (int32_t i = 0; i < n; ++i) d[i] = rule(d[i], s[i], plane ? a[i] : 0);
    }
  }
}

// Copies of rows of 8 to 511 pixels in lanes, without a library call per row: most sprites and dirty
// cells are that narrow. The last group of eight may overlap the one before it, which rewrites the same
// values; images and targets never share memory, so source and target need no overlap handling.
inline void CopyRowLanes(Rgb565* d, const Rgb565* s, int32_t n) {
  for (int32_t i = 0; i < n - 8; i += 8) StoreLanes(d + i, LoadLanes<BlitU16x8>(s + i));
  StoreLanes(d + n - 8, LoadLanes<BlitU16x8>(s + n - 8));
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

