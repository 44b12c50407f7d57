// The run-length blitter: draws straight from an RL image's row codes, clipping on the left by walking the
// codes without touching the target and on the right by stopping at the first code past the edge.
//
// Codes come from a file, so nothing in them is trusted: a row is read only up to its recorded length
// and never past the buffer, palette entries beyond the palette are treated as transparent, and rows
// beyond the stored ones are not drawn.
#include "velmar/gfx/blit/blit.h"

#include <algorithm>
#include <cstring>

#include "velmar/gfx/blit/blit_frame.h"
#include "velmar/gfx/blit/blit_rows.h"
#include "velmar/gfx/image.h"
#include "velmar/gfx/sprite.h"

namespace {

enum class RlOp { Copy, BlendLayer, BlendEntry, BlendBoth, Lighten, Darken };

// The palette and per-entry alpha levels of an image, checked to lie inside its buffer.
struct RlPalette {
  const uint8_t* colors;  // paletteCount little-endian Rgb565 values
  const uint8_t* alphas;  // paletteCount levels, or null
  uint32_t count;
};

// How a run of one colour is drawn: copied, blended with one level, lightened or darkened.
enum class RunFill { Copy, Blend, Lighten, Darken };

// n pixels (n >= 1) of colour s at level (1..31, blends only) in lanes of L; rows of at least one group end
// with a group that overlaps the one before it, computed from the target as it was.
template <class L, RunFill Fill>
VELMAR_LANES_INLINE void FillRunLanes(Rgb565* d, int64_t n, Rgb565 s, uint32_t level) {
  typedef typename L::U16 V;
  constexpr int64_t N = L::N;
  if (n < N) {
    if constexpr (L::N > Lanes8::N) {
      if (n >= Lanes8::N) {
        FillRunLanes<Lanes8, Fill>(d, n, s, level);
        return;
      }
    }
    const uint32_t sTerm = SpreadPixel(s) * level, dWeight = 32 - level;
    for (int64_t i = 0; i < n; ++i) {
      if constexpr (Fill == RunFill::Copy) d[i] = s;
      else if constexpr (Fill == RunFill::Lighten) d[i] = LightenPixel(d[i], s);
      else if constexpr (Fill == RunFill::Darken) d[i] = DarkenPixel(d[i], s);
      else {
        const uint32_t u = (SpreadPixel(d[i]) * dWeight + sTerm) >> 5;
        d[i] = static_cast<Rgb565>((u & 0x1F) | ((((u >> 5) & 0x1F0000) | (u & 0xFC00)) >> 5));
      }
    }
    return;
  }
  const V sv = SplatLanes<V>(s), wd = SplatLanes<V>(uint16_t(32 - level));
  const V sr = SplatLanes<V>(uint16_t((s >> 11) * level)), sg = SplatLanes<V>(uint16_t((s & 0x07E0) * level));
  const V sb = SplatLanes<V>(uint16_t((s & 0x001F) * level));
  auto op = [&](const V& dv) __attribute__((always_inline)) {
    if constexpr (Fill == RunFill::Copy) return sv;
    else if constexpr (Fill == RunFill::Lighten) return LightenLanes(dv, sv);
    else if constexpr (Fill == RunFill::Darken) return DarkenLanes(dv, sv);
    else return BlendWeighted(dv, wd, sr, sg, sb);
  };
  const V last = LoadLanes<V>(d + n - N);
  for (int64_t i = 0; i < n - N; i += N) StoreLanes(d + i, op(LoadLanes<V>(d + i)));
  StoreLanes(d + n - N, op(last));
}

template <RlOp Op>
struct RlPainter {
  RlPalette palette;
  uint32_t spriteAlpha;

  // Colour and level of entry e; 0 when the entry lies outside the palette (drawn as transparent).
  int Entry(uint32_t e, Rgb565* color, uint32_t* level) const {
    if (e >= palette.count) return 0;
    // One 16-bit load: the entries are little-endian, as the processors this runs on.
    uint16_t v;
    std::memcpy(&v, palette.colors + 2 * e, 2);
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    v = __builtin_bswap16(v);
#endif
    *color = v;
    if constexpr (Op == RlOp::BlendLayer) {
      *level = spriteAlpha;
    } else if constexpr (Op == RlOp::BlendEntry) {
      *level = palette.alphas[e];
    } else if constexpr (Op == RlOp::BlendBoth) {
      *level = (uint32_t(palette.alphas[e]) * spriteAlpha) / 32;
    } else {
      *level = AlphaOpaque;
    }
    return 1;
  }

  static Rgb565 Apply(Rgb565 d, Rgb565 s, uint32_t level) {
    if constexpr (Op == RlOp::Copy) {
      return s;
    } else if constexpr (Op == RlOp::Lighten) {
      return LightenPixel(d, s);
    } else if constexpr (Op == RlOp::Darken) {
      return DarkenPixel(d, s);
    } else {
      return BlendPixel(d, s, level);
    }
  }

  // n pixels of one entry; the colour and the level are worked out once for the run, the run drawn in lanes.
  template <class L>
  VELMAR_LANES_INLINE void Run(Rgb565* d, int64_t n, uint32_t e) const {
    Rgb565 s;
    uint32_t level;
    if (n <= 0 || !Entry(e, &s, &level)) return;
    if constexpr (Op == RlOp::Copy) {
      FillRunLanes<L, RunFill::Copy>(d, n, s, level);
    } else if constexpr (Op == RlOp::Lighten) {
      FillRunLanes<L, RunFill::Lighten>(d, n, s, level);
    } else if constexpr (Op == RlOp::Darken) {
      FillRunLanes<L, RunFill::Darken>(d, n, s, level);
    } else if (level >= 32) {
      FillRunLanes<L, RunFill::Copy>(d, n, s, level);
    } else if (level != 0) {
      FillRunLanes<L, RunFill::Blend>(d, n, s, level);
    }
  }

  void One(Rgb565* d, uint32_t e) const {
    Rgb565 s;
    uint32_t level;
    if (Entry(e, &s, &level)) *d = Apply(*d, s, level);
  }
};

// The number of leading codes of [c, c + limit) that are single pixels or code 0 (every byte below 254),
// eight bytes at a time: a byte b is 254 or 255 exactly when (b AND 0x7F) + 2 reaches bit 7 with bit 7
// of b set, and the sums cannot carry into the next byte.
inline int64_t PlainCodes(const uint8_t* c, int64_t limit) {
  int64_t i = 0;
  for (; i + 8 <= limit; i += 8) {
    uint64_t x;
    std::memcpy(&x, c + i, 8);
    const uint64_t high = ((x & 0x7F7F7F7F7F7F7F7Full) + 0x0202020202020202ull) & x & 0x8080808080808080ull;
    if (high != 0) return i + (__builtin_ctzll(high) >> 3);  // the codes are little-endian in x
  }
  while (i < limit && c[i] < 254) ++i;
  return i;
}

// Where the codes left of the clip end: the first code at or right of it, its column relative to the clip
// (0 to 255), and the entry of a run that reaches across the clip (-1 when there is none); pos -1 when the
// row's codes end before the clip or in the middle of a code. Small enough to come back in two registers.
// One function for both lane widths: the walk draws nothing, and the same machine code walks in both.
struct HiddenCodes {
  const uint8_t* c;
  int32_t pos, entry;
};

__attribute__((noinline)) HiddenCodes WalkHiddenCodes(const uint8_t* c, const uint8_t* end, int64_t pos) {
  int64_t entry = -1;
  // Runs and skips, while three bytes remain: the code's length and size are picked without a branch, so
  // that pictures of runs walk their hidden part at the pace of the loads.
  while (pos < 0 && end - c >= 3) {
    const uint8_t code = c[0];
    if (code < 254) {
      const int64_t plain = PlainCodes(c, std::min<int64_t>(-pos, end - c));
      c += plain;
      pos += plain;
      entry = -1;
      continue;
    }
    const bool run = code == 254;
    entry = run ? c[1] : -1;
    pos += run ? c[2] : c[1];
    c += run ? 3 : 2;
  }
  while (pos < 0 && c < end) {
    // Single pixels left of the clip cost one byte each: skip them in bulk.
    const int64_t plain = PlainCodes(c, std::min<int64_t>(-pos, end - c));
    c += plain;
    pos += plain;
    entry = -1;
    if (pos >= 0 || c >= end) break;
    const uint8_t code = *c++;
    if (code == 254) {
      if (end - c < 2) return HiddenCodes{c, -1, -1};
      entry = c[0];
      pos += c[1];
      c += 2;
    } else {
      if (end - c < 1) return HiddenCodes{c, -1, -1};
      pos += *c++;  // what is left of a skip past x0 stays transparent
    }
  }
  return HiddenCodes{c, pos < 0 ? -1 : int32_t(pos), int32_t(entry)};
}

// One row's codes [c, end) for a frame whose left edge is at column x, drawn into the target row d
// (column x0 of the target) up to column x1.
template <class L, RlOp Op>
VELMAR_LANES_INLINE void DrawRlRowLanes(const RlPainter<Op>& painter, const uint8_t* c, const uint8_t* end, int64_t x,
                                        int64_t x0, int64_t x1, Rgb565* d) {
  // pos: the column of the next code, relative to x0.
  int64_t pos = x - x0;
  const int64_t width = x1 - x0;
  if (pos < 0) {
    const HiddenCodes hidden = WalkHiddenCodes(c, end, pos);
    if (hidden.pos < 0) return;
    c = hidden.c;
    pos = hidden.pos;
    // The part of a run right of the clip.
    if (pos > 0 && hidden.entry >= 0) painter.template Run<L>(d, pos < width ? pos : width, uint32_t(hidden.entry));
  }
  // The visible part, while three bytes remain: a run or skip code is read without testing what remains.
  while (pos < width && end - c >= 3) {
    const uint8_t code = c[0];
    if (code < 254) {
      const int64_t plain = PlainCodes(c, std::min<int64_t>(width - pos, end - c));
      for (int64_t i = 0; i < plain; ++i) {
        if (c[i] != 0) painter.One(d + pos + i, c[i]);
      }
      c += plain;
      pos += plain;
      continue;
    }
    const bool run = code == 254;
    const int64_t n = run ? c[2] : c[1];
    if (run) painter.template Run<L>(d + pos, (pos + n < width ? pos + n : width) - pos, c[1]);
    pos += n;
    c += run ? 3 : 2;
  }
  while (pos < width && c < end) {
    const int64_t plain = PlainCodes(c, std::min<int64_t>(width - pos, end - c));
    for (int64_t i = 0; i < plain; ++i) {
      if (c[i] != 0) painter.One(d + pos + i, c[i]);
    }
    c += plain;
    pos += plain;
    if (pos >= width || c >= end) break;
    const uint8_t code = *c++;
    if (code == 254) {
      if (end - c < 2) return;
      const uint8_t e = c[0], n = c[1];
      c += 2;
      painter.template Run<L>(d + pos, (pos + n < width ? pos + n : width) - pos, e);
      pos += n;
    } else {
      if (end - c < 1) return;
      pos += *c++;
    }
  }
}

// The end of the last stored row's codes, from its entry in the row length table (the table lies between
// the palette part and the first row's codes). 0 when the table is malformed.
int LastRowEnd(const Image* image, uint32_t tableStart, uint32_t* out) {
  const uint8_t* data = image->RlData();
  const uint32_t tableEnd = image->rowOffsets[0] < image->dataSize ? image->rowOffsets[0] : image->dataSize;
  uint32_t at = tableStart, length = 0;
  for (int32_t row = 0; row < image->height; ++row) {
    if (at >= tableEnd) return 0;
    if (data[at] != 255) {
      length = data[at];
      at += 1;
    } else {
      if (tableEnd - at < 3) return 0;
      length = (uint32_t(data[at + 1]) << 8) | data[at + 2];
      at += 3;
    }
  }
  const uint64_t end = uint64_t(image->rowOffsets[image->height - 1]) + length;
  *out = end < image->dataSize ? uint32_t(end) : image->dataSize;
  return 1;
}

// The rows of the placement, in lanes of L.
template <class L, RlOp Op>
VELMAR_LANES_INLINE void DrawRlRows(const DrawTarget* target, const Image* image, const RlPainter<Op>& painter,
                                    uint32_t tableStart, int32_t firstRow, const BlitPlacement& p) {
  const int32_t stored = image->height;
  uint32_t lastEnd = 0;
  bool lastKnown = false;
  Rgb565* d = TargetPixel(target, p.x0, p.y0);
  const int32_t dStep = TargetRowWords(target);
  for (int32_t ty = p.y0; ty < p.y1; ++ty, d += dStep) {
    const int64_t row = int64_t(firstRow) + (ty - p.y);
    if (row >= stored) return;
    uint32_t start = image->rowOffsets[row], end;
    if (row + 1 < stored) {
      end = image->rowOffsets[row + 1];
    } else {
      if (!lastKnown && !LastRowEnd(image, tableStart, &lastEnd)) return;
      lastKnown = true;
      end = lastEnd;
    }
    if (end > image->dataSize) end = image->dataSize;
    if (start >= end) continue;
    const uint8_t* data = image->RlData();
    DrawRlRowLanes<L>(painter, data + start, data + end, p.x, p.x0, p.x1, d);
  }
}

#if defined(VELMAR_WIDE_LANES)
// The whole draw is one call in the wide kernels: a call per row would cost each row the wide function's
// entry and exit, as much as the walk of a row's hidden codes.
template <RlOp Op>
VELMAR_WIDE_TARGET void DrawRlRowsWide(const DrawTarget* target, const Image* image, const RlPainter<Op>& painter,
                                       uint32_t tableStart, int32_t firstRow, const BlitPlacement& p) {
  DrawRlRows<Lanes16>(target, image, painter, tableStart, firstRow, p);
}
#endif

// The same in the portable lanes, as a function of its own like the wide one: inlined into the draw's mode
// switch, the six modes' row loops would share one body and its registers.
template <RlOp Op>
__attribute__((noinline)) void DrawRlRowsPortable(const DrawTarget* target, const Image* image,
                                                  const RlPainter<Op>& painter, uint32_t tableStart, int32_t firstRow,
                                                  const BlitPlacement& p) {
  DrawRlRows<Lanes8>(target, image, painter, tableStart, firstRow, p);
}

// The draw in the lanes chosen at start.
template <RlOp Op>
void DrawRl(const DrawTarget* target, const Image* image, const RlPalette& palette, uint32_t spriteAlpha,
            uint32_t tableStart, int32_t firstRow, const BlitPlacement& p) {
  const RlPainter<Op> painter{palette, spriteAlpha};
#if defined(VELMAR_WIDE_LANES)
  if (gWideLanes) {
    DrawRlRowsWide<Op>(target, image, painter, tableStart, firstRow, p);
    return;
  }
#endif
  DrawRlRowsPortable<Op>(target, image, painter, tableStart, firstRow, p);
}

}  // namespace

void BlitRlSprite(const DrawTarget* target, Sprite* sprite, const BlitClip* clip) {
  const Image* image = sprite->GetImage();
  if (image == nullptr || !image->IsRl()) return;
  const bool entryAlpha = (image->flags & ImageFlagRlAlpha) != 0;
  if (entryAlpha) sprite->flags |= ALPHA_PIXEL;  // for good
  // A double-size image has twice the rows and columns of its codes and no rows or offsets for the
  // lower half; drawing it by these rules would read rows that do not exist, so it is not drawn.
  if (image->flags & ImageFlagDoubleSize) return;
  if (image->pixels == nullptr || image->rowOffsets == nullptr || image->width <= 0 || image->height <= 0) {
    return;
  }
  const uint32_t count = image->paletteCount;
  const uint64_t paletteBytes = uint64_t(count) * (entryAlpha ? 3 : 2);
  if (paletteBytes > image->dataSize) return;
  const RlPalette palette{image->RlData(), entryAlpha ? image->RlData() + 2 * count : nullptr, count};

  uint32_t flags = sprite->flags;
  if (sprite->w <= 0 || sprite->h <= 0 || sprite->frameOffset < 0) return;
  BlitPlacement p;
  if (!PlaceAndClip(sprite->x, sprite->y, flags, sprite->w, sprite->h, clip, &p)) return;
  if (flags & BLT_DYNAMIC) {
    flags = (flags & ~uint32_t(BLT_DYNAMIC)) | ChooseDynamicBlend(target, Rect{p.x0, p.y0, p.x1, p.y1});
  }
  if (!entryAlpha) flags &= ~uint32_t(ALPHA_PIXEL);
  uint32_t mode = flags & DrawModeMask;
  // The codes carry their own transparency: the colour key adds nothing, except with both alphas.
  if (mode == 0x0010 || mode == 0x0011 || mode == 0x0012) mode &= ~uint32_t(TRANS_COLOR);
  const int32_t firstRow = sprite->frameOffset / image->width;
  const uint32_t alpha = sprite->alpha;
  const uint32_t table = uint32_t(paletteBytes);
  switch (mode) {
    case 0x0000: DrawRl<RlOp::Copy>(target, image, palette, alpha, table, firstRow, p); break;
    case 0x0001: DrawRl<RlOp::BlendLayer>(target, image, palette, alpha, table, firstRow, p); break;
    case 0x0002: DrawRl<RlOp::BlendEntry>(target, image, palette, alpha, table, firstRow, p); break;
    case 0x0003: DrawRl<RlOp::BlendBoth>(target, image, palette, alpha, table, firstRow, p); break;
    case 0x1000: DrawRl<RlOp::Lighten>(target, image, palette, alpha, table, firstRow, p); break;
    case 0x2000: DrawRl<RlOp::Darken>(target, image, palette, alpha, table, firstRow, p); break;
    default: break;
  }
}
