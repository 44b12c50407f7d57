// The turning blitter: inverse mapping from each target pixel of the turned box back to the frame, walking
// 16.16 source coordinates by constant steps, with a per-row estimate of how many pixels lie before the
// source is reached.
//
// The target box is the bounding box of the frame's corners turned by the same table cosine c and sine
// e that give the steps, in 64-bit integers: its half extents are
//   (|w c| + |h e|) zoom / 2^27 across and (|w e| + |h c|) zoom / 2^27 down,
// each truncated toward zero (w c / 2 is the turned half width in 16.16, zoom / 1024 the scale), so the
// box is [px - ex, px + ex) x [py - ey, py + ey) about the sprite position.
//
// Source coordinates are kept in 64 bits: large frames at small zooms would overflow 32 bits.
#include "velmar/gfx/blit/blit.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "velmar/core/wide_lanes.h"
#include "velmar/gfx/blit/blit_frame.h"
#include "velmar/gfx/blit/blit_rows.h"
#include "velmar/gfx/blit/blit_sprite_frame.h"
#include "velmar/gfx/fixed_sin.h"
#include "velmar/gfx/image.h"
#include "velmar/gfx/sprite.h"

namespace {

constexpr Fixed16 Degrees90 = 0x5A0000;
constexpr Fixed16 Degrees180 = 0xB40000;

// v / 65536 truncated toward zero, without a division.
inline int64_t TruncFixed(int64_t v) { return (v + ((v >> 63) & 0xFFFF)) >> 16; }

// floor(sum * zoom / 2^27) for sum < 2^40, without overflowing 64 bits.
inline int64_t ScaleExtent(uint64_t sum, uint32_t zoom) {
  return int64_t((sum >> 27) * zoom + (((sum & ((1u << 27) - 1)) * zoom) >> 27));
}

// The pixel count before the source comes inside along one axis, estimated with one division (zero when
// it is inside on that axis or does not move along it).
inline int64_t SkipEstimate(int64_t t, int64_t coord, int64_t half, int64_t step) {
  if (step == 0) return 0;
  if (t < -half) return 1 - (((coord + half * 65536) / 256) * (0x1000000 / step)) / 65536;
  if (t > half) return (((half * 65536 - coord) / 256) * (0x1000000 / step)) / 65536 + 1;
  return 0;
}

// floor(a / b) and ceil(a / b) for b > 0.
inline int64_t FloorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
inline int64_t CeilDiv(int64_t a, int64_t b) { return -FloorDiv(-a, b); }

// The pixels k of a row (from 0) whose coordinate c + k step lies strictly between -limit and limit:
// [*first, *end), empty when *end <= *first. The row is a straight line through a convex region, so they
// are one run.
inline void InsideRun(int64_t c, int64_t step, int64_t limit, int64_t* first, int64_t* end) {
  if (step == 0) {
    const bool inside = c > -limit && c < limit;
    *first = 0;
    *end = inside ? INT64_MAX : 0;
    return;
  }
  if (step < 0) {
    c = -c;
    step = -step;
  }
  *first = FloorDiv(-limit - c, step) + 1;
  *end = CeilDiv(limit - c, step);
}

// Source indices of a chunk of one run, relative to the frame centre, worked out in 32-bit lanes: inside a
// run |u| < hw 65536 and |v| < hh 65536, which fit 32 bits for frames below 32768 pixels a side. Lanes
// past the run wrap harmlessly in unsigned arithmetic; their indices are never used.
constexpr int32_t RotoChunk = 64;

template <class L>
VELMAR_LANES_INLINE void RotoIndexes(uint32_t u, uint32_t v, uint32_t du, uint32_t dv, uint32_t stride, int32_t count,
                                     int32_t* out) {
  typedef typename L::U32 U32;
  typedef typename L::I32 I32;
  constexpr int32_t N = L::N32;
  U32 step{};
  for (int32_t i = 0; i < N; ++i) step[i] = uint32_t(i);
  U32 uv = u + step * du, vv = v + step * dv;
  for (int32_t k = 0; k < count; k += N, uv += N * du, vv += N * dv) {
    const I32 su = (I32)uv, sv = (I32)vv;
    const I32 tu = (su + ((su >> 31) & 0xFFFF)) >> 16, tv = (sv + ((sv >> 31) & 0xFFFF)) >> 16;  // toward zero
    const U32 at = (U32)tv * stride + (U32)tu;
    std::memcpy(out + k, &at, sizeof at);
  }
}

#if defined(VELMAR_WIDE_LANES)
VELMAR_WIDE_TARGET void RotoIndexesWide(uint32_t u, uint32_t v, uint32_t du, uint32_t dv, uint32_t stride,
                                        int32_t count, int32_t* out) {
  RotoIndexes<Lanes16>(u, v, du, dv, stride, count, out);
}
#endif

inline void RotoChunkIndexes(int64_t u, int64_t v, int64_t du, int64_t dv, int32_t stride, int32_t count, int32_t* out) {
#if defined(VELMAR_WIDE_LANES)
  if (gWideLanes) {
    RotoIndexesWide(uint32_t(u), uint32_t(v), uint32_t(du), uint32_t(dv), uint32_t(stride), count, out);
    return;
  }
#endif
  RotoIndexes<Lanes8>(uint32_t(u), uint32_t(v), uint32_t(du), uint32_t(dv), uint32_t(stride), count, out);
}

struct RotoDraw {
  const DrawTarget* target;
  const BlitFrame& frame;
  const BlitPlacement& box;  // x, y: the sprite position px, py; x0..y1: the clipped box
  int64_t dudx, dvdx, dudy, dvdy;
  uint32_t layerAlpha;

  template <PixelOp Op, bool Key>
  void Run() const {
    const PixelRule<Op, Key> rule{layerAlpha};
    const int64_t hw = frame.w / 2, hh = frame.h / 2;
    if (hw == 0 || hh == 0) return;  // no source column or row lies strictly inside
    const int64_t uLimit = hw * 65536, vLimit = hh * 65536;
    const bool narrow = hw < 32768 && hh < 32768;
    // The centre of the frame: source (tu, tv) is column hw + tu, row hh + tv.
    const Rgb565* centre = frame.pixels + hh * frame.stride + hw;
    const uint8_t* centreA = frame.alpha ? frame.alpha + hh * frame.stride + hw : nullptr;
    Rgb565* dRow = TargetPixel(target, box.x0, box.y0);
    const int32_t dStep = TargetRowWords(target);
    int64_t uRow = int64_t(box.x0 - box.x) * dudx + int64_t(box.y0 - box.y) * dudy;
    int64_t vRow = int64_t(box.x0 - box.x) * dvdx + int64_t(box.y0 - box.y) * dvdy;
    for (int32_t ty = box.y0; ty < box.y1; ++ty, dRow += dStep, uRow += dudy, vRow += dvdy) {
      int64_t u = uRow, v = vRow;
      int64_t count = box.x1 - box.x0;
      Rgb565* d = dRow;
      int64_t skip = SkipEstimate(TruncFixed(u), u, hw, dudx);
      const int64_t skipV = SkipEstimate(TruncFixed(v), v, hh, dvdx);
      if (skipV > skip) skip = skipV;
      if (skip > 0) {
        if (skip > count) skip = count;
        u += skip * dudx;
        v += skip * dvdx;
        d += skip;
        count -= skip;
      }
      // The source is inside exactly on the run where both coordinates are; stepping up to it and drawing
      // while inside is drawing the part of that run after the skip.
      int64_t uFirst, uEnd, vFirst, vEnd;
      InsideRun(u, dudx, uLimit, &uFirst, &uEnd);
      InsideRun(v, dvdx, vLimit, &vFirst, &vEnd);
      const int64_t start = std::max<int64_t>({uFirst, vFirst, 0});
      const int64_t end = std::min<int64_t>({uEnd, vEnd, count});
      if (end <= start) continue;
      u += start * dudx;
      v += start * dvdx;
      d += start;
      if (narrow) {
        int32_t at[RotoChunk + 8];
        for (int64_t k = start; k < end; k += RotoChunk) {
          const int32_t m = end - k < RotoChunk ? int32_t(end - k) : RotoChunk;
          RotoChunkIndexes(u, v, dudx, dvdx, frame.stride, m, at);
          for (int32_t j = 0; j < m; ++j) {
            if constexpr (PixelRule<Op, Key>::kUsesPlane) d[j] = rule(d[j], centre[at[j]], centreA[at[j]]);
            else d[j] = rule(d[j], centre[at[j]], 0);
          }
          u += m * dudx;
          v += m * dvdx;
          d += m;
        }
        continue;
      }
      for (int64_t k = start; k < end; ++k, ++d, u += dudx, v += dvdx) {
        const ptrdiff_t at = ptrdiff_t(TruncFixed(v)) * frame.stride + ptrdiff_t(TruncFixed(u));
        if constexpr (PixelRule<Op, Key>::kUsesPlane) *d = rule(*d, centre[at], centreA[at]);
        else *d = rule(*d, centre[at], 0);
      }
    }
  }
};

}  // namespace

void BlitSpriteRotoZoomed(SpriteLayer*, const DrawTarget* target, Sprite* sprite, const BlitClip* clip) {
  const Image* image = sprite->GetImage();
  // No run-length path: reading codes as pixels would draw garbage, so a turned RL sprite is not drawn.
  if (image == nullptr || image->IsRl()) return;
  if ((sprite->flags & ALPHA_PIXEL) && !image->HasAlphaPlane()) sprite->flags &= ~uint32_t(ALPHA_PIXEL);
  const uint32_t zoom = uint32_t(sprite->zoom);
  if (zoom == 0) return;  // checked before the inverse zoom divides by it
  BlitFrame frame;
  if (!SpriteFrame(sprite, image, &frame)) return;
  const uint32_t mode = sprite->flags & DrawModeMask;
  if ((mode & ALPHA_PIXEL) && frame.alpha == nullptr) return;

  // Angles wrap rather than overflow when 90 or 180 degrees are added.
  const int64_t c = FixedSin(Fixed16(uint32_t(sprite->angle) + uint32_t(Degrees90)));
  const int64_t m = FixedSin(Fixed16(uint32_t(sprite->angle) + uint32_t(Degrees180)));
  const int64_t e = FixedSin(sprite->angle);
  const int64_t i8 = int64_t(0x4000000u / zoom) >> 8;
  const int64_t dudx = (c / 256) * i8, dvdx = (e / 256) * i8, dudy = (m / 256) * i8, dvdy = (c / 256) * i8;

  const uint64_t w = uint64_t(frame.w), h = uint64_t(frame.h);
  const uint64_t ac = uint64_t(c < 0 ? -c : c), ae = uint64_t(e < 0 ? -e : e);
  const int64_t ex = ScaleExtent(w * ac + h * ae, zoom);
  const int64_t ey = ScaleExtent(w * ae + h * ac, zoom);
  const int64_t px = int64_t(sprite->x) - clip->originX, py = int64_t(sprite->y) - clip->originY;
  const int64_t x0 = px - ex > clip->left ? px - ex : int64_t(clip->left);
  const int64_t y0 = py - ey > clip->top ? py - ey : int64_t(clip->top);
  const int64_t x1 = px + ex < clip->right ? px + ex : int64_t(clip->right);
  const int64_t y1 = py + ey < clip->bottom ? py + ey : int64_t(clip->bottom);
  if (x1 <= x0 || y1 <= y0) return;
  // The clipped box lies in the clip; the sprite position may not fit 32 bits after the origin.
  if (px < INT32_MIN || px > INT32_MAX || py < INT32_MIN || py > INT32_MAX) return;
  const BlitPlacement box{int32_t(px), int32_t(py), int32_t(x0), int32_t(y0), int32_t(x1), int32_t(y1)};
  DispatchScaledMode(mode, RotoDraw{target, frame, box, dudx, dvdx, dudy, dvdy, sprite->alpha});
}
