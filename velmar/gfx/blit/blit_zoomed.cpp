// The zooming blitters: nearest source pixel, and the four-sample average for sprites with an alpha plane.
// Both walk the source with a 1/1024-pixel accumulator that grows by the source step s per target pixel.
//
// Bounds: with the zoomed size zw = (zoom w + 512) >> 10 computed without wrapping, the last target
// column k = zw - 1 maps to ((zw - 1) s) >> 10 < w, so nearest samples always lie inside the frame. The
// second sample column and row of the four-sample zoom can lie one past the frame's edge; they are clamped
// to the last column and row.
#include "velmar/gfx/blit/blit.h"

#include <cstring>
#include <utility>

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

// The four-sample zoom without a branch per pixel: the samples' channels are summed spread over one 32-bit
// word (blue bits 0-6, green 10-17, red 21-27: four sums cannot carry into each other), the colour key
// picks the first sample by a conditional move, and the blend is the exact spread blend, which already gives
// d at level 0 and s at level 32 or when s equals d. The sample columns are the same in every row; they are
// worked out once per strip of ColumnsPerStrip target pixels.
constexpr int32_t ColumnsPerStrip = 256;

template <bool Both>
void DrawZoomedHq(const DrawTarget* target, const BlitFrame& frame, const BlitPlacement& p, uint64_t s,
                  uint32_t layerAlpha) {
  Rgb565* dRow = TargetPixel(target, p.x0, p.y0);
  const int32_t dStep = TargetRowWords(target);
  const int32_t n = p.x1 - p.x0;
  const uint64_t c0 = (uint64_t(p.x0 - p.x) * s) >> 10;
  const uint64_t hr = s >> 11, hc = s >> 1;
  const uint64_t lastCol = uint64_t(frame.w - 1), lastRow = uint64_t(frame.h - 1);
  const uint32_t l = layerAlpha;
  uint32_t colA[ColumnsPerStrip], colB[ColumnsPerStrip];
  for (int32_t strip = 0; strip < n; strip += ColumnsPerStrip) {
    const int32_t count = n - strip < ColumnsPerStrip ? n - strip : ColumnsPerStrip;
    uint64_t pos = uint64_t(strip) * s;
    for (int32_t k = 0; k < count; ++k, pos += s) {
      const uint64_t b = c0 + ((pos + hc) >> 10);
      colA[k] = uint32_t(c0 + (pos >> 10));
      colB[k] = uint32_t(b > lastCol ? lastCol : b);
    }
    Rgb565* d = dRow + strip;
    for (int32_t ty = p.y0; ty < p.y1; ++ty, d += dStep) {
      const uint64_t r = (uint64_t(ty - p.y) * s) >> 10;
      const uint64_t r2 = r + hr < lastRow ? r + hr : lastRow;
      const Rgb565* upper = frame.pixels + ptrdiff_t(r) * frame.stride;
      const Rgb565* lower = frame.pixels + ptrdiff_t(r2) * frame.stride;
      const uint8_t* upperA = frame.alpha + ptrdiff_t(r) * frame.stride;
      const uint8_t* lowerA = frame.alpha + ptrdiff_t(r2) * frame.stride;
      for (int32_t k = 0; k < count; ++k) {
        const uint32_t ca = colA[k], cb = colB[k];
        const uint32_t p0 = upper[ca], p2 = upper[cb], p3 = lower[ca], p1 = lower[cb];
        const uint32_t sum = SpreadPixel(p0) + SpreadPixel(p1) + SpreadPixel(p2) + SpreadPixel(p3);
        const uint32_t averaged = (((sum & 0x3FF) + 2) >> 2) | ((((sum >> 10) & 0x3FF) >> 2) << 10) |
                                  ((sum >> 23) << 21);
        const uint32_t keyed = uint32_t(p1 == ColorKey) | uint32_t(p2 == ColorKey) | uint32_t(p3 == ColorKey);
        const uint32_t color = averaged ^ ((averaged ^ SpreadPixel(p0)) & (0u - keyed));
        uint32_t a0 = upperA[ca], a2 = upperA[cb], a3 = lowerA[ca], a1 = lowerA[cb];
        if constexpr (Both) {
          // CombineAlpha: (p * l) >> 5, which is 0 when either is 0.
          a0 = (a0 * l) >> 5;
          a1 = (a1 * l) >> 5;
          a2 = (a2 * l) >> 5;
          a3 = (a3 * l) >> 5;
        }
        const uint32_t level = OpaqueCapped((a0 + a1 + a2 + a3 + 2) >> 2);
        d[k] = BlendSpread(SpreadPixel(d[k]), color, level);
      }
    }
  }
}

// Above 50 % (s < 2048) both rows of samples are one row (hr = 0) and the second column is the first or
// the next one, so each target pixel shows either a single source pixel (its colour, its level) or the
// pair of a column and its right neighbour: colour blue (b0 + b2 + 1) >> 1, green and red (c0 + c2) >> 1,
// or the first pixel's when either is the key; level (a0 + a2 + 1) >> 1. For each source row sampled,
// the singles and pairs of the strip's columns are worked out in lanes, each target pixel picks its entry,
// and the blend runs in lanes; target rows that sample the same source row keep their picks.
constexpr int32_t NearSpan = 2 * ColumnsPerStrip + 2;  // source columns a strip can sample at s < 2048

// A sample's level: the plane's, scaled by the sprite alpha in the mode with both (CombineAlpha).
template <bool Both, class T>
VELMAR_LANES_INLINE T NearLevel(const T& a, uint32_t layerAlpha) {
  if constexpr (Both) return T((a * uint16_t(layerAlpha & 0xFF)) >> 5);
  return a;
}

// Singles of columns [0, span) and pairs of columns [0, pairs) of one source row into the tables: entry i
// the single of column i, entry NearSpan + i its pair. Levels are left uncapped, as their sums need.
template <class L, bool Both>
VELMAR_LANES_INLINE void NearEntries(const Rgb565* row, const uint8_t* alpha, int32_t span, int32_t pairs,
                                     uint32_t layerAlpha, uint16_t* colors, uint16_t* levels) {
  typedef typename L::U16 V;
  constexpr int32_t N = L::N;
  if (span >= N) {
    for (int32_t i = 0;; i = i + N < span - N ? i + N : span - N) {
      StoreLanes(colors + i, LoadLanes<V>(row + i));
      StoreLanes(levels + i, NearLevel<Both>(LoadAlphaLanes<L>(alpha + i), layerAlpha));
      if (i == span - N) break;
    }
  } else {
    for (int32_t i = 0; i < span; ++i) {
      colors[i] = row[i];
      levels[i] = uint16_t(NearLevel<Both>(uint32_t(alpha[i]), layerAlpha));
    }
  }
  auto pair = [](auto p0, auto p2, auto a0, auto a2) __attribute__((always_inline)) {
    const auto b = ((p0 & 0x1F) + (p2 & 0x1F) + 1) >> 1;
    const auto g = (((p0 & 0x07E0) + (p2 & 0x07E0)) >> 1) & 0x07E0;
    const auto r = (((p0 >> 11) + (p2 >> 11)) >> 1) << 11;
    return std::make_pair((r | g | b), (a0 + a2 + 1) >> 1);
  };
  if (pairs >= N) {
    for (int32_t i = 0;; i = i + N < pairs - N ? i + N : pairs - N) {
      const V p0 = LoadLanes<V>(row + i), p2 = LoadLanes<V>(row + i + 1);
      const V a0 = NearLevel<Both>(LoadAlphaLanes<L>(alpha + i), layerAlpha);
      const V a2 = NearLevel<Both>(LoadAlphaLanes<L>(alpha + i + 1), layerAlpha);
      const auto [averaged, level] = pair(p0, p2, a0, a2);
      const V keyed = (V)(p0 == ColorKey) | (V)(p2 == ColorKey);
      StoreLanes(colors + NearSpan + i, SelectLanes(keyed, p0, V(averaged)));
      StoreLanes(levels + NearSpan + i, V(level));
      if (i == pairs - N) break;
    }
  } else {
    for (int32_t i = 0; i < pairs; ++i) {
      const uint32_t p0 = row[i], p2 = row[i + 1];
      const auto [averaged, level] = pair(p0, p2, NearLevel<Both>(uint32_t(alpha[i]), layerAlpha), NearLevel<Both>(uint32_t(alpha[i + 1]), layerAlpha));
      colors[NearSpan + i] = uint16_t(p0 == ColorKey || p2 == ColorKey ? p0 : averaged);
      levels[NearSpan + i] = uint16_t(level);
    }
  }
}

template <class L, bool Both>
VELMAR_LANES_INLINE void DrawZoomedHqNear(const DrawTarget* target, const BlitFrame& frame, const BlitPlacement& p,
                                          uint64_t s, uint32_t layerAlpha) {
  typedef typename L::U16 V;
  constexpr int32_t N = L::N;
  Rgb565* dRow = TargetPixel(target, p.x0, p.y0);
  const int32_t dStep = TargetRowWords(target);
  const int32_t n = p.x1 - p.x0;
  const uint64_t c0 = (uint64_t(p.x0 - p.x) * s) >> 10, hc = s >> 1;
  const uint64_t lastCol = uint64_t(frame.w - 1);
  uint16_t pick[ColumnsPerStrip], lineColor[ColumnsPerStrip], lineLevel[ColumnsPerStrip];
  uint16_t colors[2 * NearSpan], levels[2 * NearSpan];
  for (int32_t strip = 0; strip < n; strip += ColumnsPerStrip) {
    const int32_t count = n - strip < ColumnsPerStrip ? n - strip : ColumnsPerStrip;
    const uint64_t first = c0 + ((uint64_t(strip) * s) >> 10);
    uint64_t pos = uint64_t(strip) * s;
    for (int32_t k = 0; k < count; ++k, pos += s) {
      const uint64_t a = c0 + (pos >> 10), b = c0 + ((pos + hc) >> 10);
      pick[k] = uint16_t((a - first) + (b > a && b <= lastCol ? NearSpan : 0));
    }
    const int32_t span = int32_t(c0 + (((uint64_t(strip) + uint64_t(count - 1)) * s) >> 10) - first) + 1;
    const int32_t pairs = span < int32_t(lastCol - first) ? span : int32_t(lastCol - first);
    Rgb565* d = dRow + strip;
    uint64_t previous = ~uint64_t(0);
    for (int32_t ty = p.y0; ty < p.y1; ++ty, d += dStep) {
      const uint64_t r = (uint64_t(ty - p.y) * s) >> 10;
      if (r != previous) {
        previous = r;
        const ptrdiff_t at = ptrdiff_t(r) * frame.stride + ptrdiff_t(first);
        NearEntries<L, Both>(frame.pixels + at, frame.alpha + at, span, pairs, layerAlpha, colors, levels);
        for (int32_t k = 0; k < count; ++k) {
          lineColor[k] = colors[pick[k]];
          lineLevel[k] = uint16_t(OpaqueCapped(levels[pick[k]]));
        }
      }
      if (count >= N) {
        const V last = LoadLanes<V>(d + count - N);
        for (int32_t k = 0;; k += N) {
          const bool end = k >= count - N;
          if (end) k = count - N;
          const V level = LoadLanes<V>(lineLevel + k);
          const V dv = end ? last : LoadLanes<V>(d + k);
          StoreLanes(d + k, BlendLanes(dv, LoadLanes<V>(lineColor + k), level));
          if (end) break;
        }
      } else {
        for (int32_t k = 0; k < count; ++k) {
          d[k] = BlendSpread(SpreadPixel(d[k]), SpreadPixel(lineColor[k]), lineLevel[k]);
        }
      }
    }
  }
}

#if defined(VELMAR_WIDE_LANES)
template <bool Both>
VELMAR_WIDE_TARGET void DrawZoomedHqNearWide(const DrawTarget* target, const BlitFrame& frame, const BlitPlacement& p,
                                             uint64_t s, uint32_t layerAlpha) {
  DrawZoomedHqNear<Lanes16, Both>(target, frame, p, s, layerAlpha);
}
#endif

template <bool Both>
void DrawZoomedHqAnyStep(const DrawTarget* target, const BlitFrame& frame, const BlitPlacement& p, uint64_t s,
                         uint32_t layerAlpha) {
  if (s >= 2048) {
    DrawZoomedHq<Both>(target, frame, p, s, layerAlpha);
    return;
  }
#if defined(VELMAR_WIDE_LANES)
  if (gWideLanes) {
    DrawZoomedHqNearWide<Both>(target, frame, p, s, layerAlpha);
    return;
  }
#endif
  DrawZoomedHqNear<Lanes8, Both>(target, frame, p, s, layerAlpha);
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
  if (mode == 0x0002) DrawZoomedHqAnyStep<false>(target, frame, p, s, sprite->alpha);
  else DrawZoomedHqAnyStep<true>(target, frame, p, s, sprite->alpha);
}
