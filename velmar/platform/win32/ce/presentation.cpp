// DisplaySurface::Present and the copy loops behind it.
#include "velmar/platform/win32/ce/presentation.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "device/gapi.h"
#include "device/structured_exceptions.h"
#include "velmar/core/wide_lanes.h"
#include "velmar/gfx/dirty_grid.h"
#include "velmar/platform/win32/ce/display_binding.h"
#include "velmar/system/fatal_error.h"

namespace {

inline uint16_t Load16(const uint8_t* p) {
  uint16_t v;
  std::memcpy(&v, p, 2);
  return v;
}

inline void Store16(uint8_t* p, uint16_t v) { std::memcpy(p, &v, 2); }

inline void Store32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }

// The generic turned copy, for any steps: tiles of PresentTileSize destination pixels, tile columns left to
// right, the tiles of a column top to bottom; inside a tile each destination column is walked from top to
// bottom, so that the source and the destination accesses both stay within a small area.
void CopyTilesGeneric(const PixelView& source, const PixelView& destination, const Rect& rect) {
  const ptrdiff_t sx = source.xStep, sy = source.yStep, dx = destination.xStep, dy = destination.yStep;
  for (int32_t tileX = rect.left; tileX < rect.right; tileX += PresentTileSize) {
    const int32_t endX = std::min(tileX + PresentTileSize, rect.right);
    for (int32_t tileY = rect.top; tileY < rect.bottom; tileY += PresentTileSize) {
      const int32_t endY = std::min(tileY + PresentTileSize, rect.bottom);
      for (int32_t x = tileX; x < endX; ++x) {
        const uint8_t* s = source.base + x * sx + tileY * sy;
        uint8_t* d = destination.base + x * dx + tileY * dy;
        for (int32_t y = tileY; y < endY; ++y) {
          Store16(d, Load16(s));
          s += sy;
          d += dy;
        }
      }
    }
  }
}

// Both views run along y through consecutive pixels (a landscape-native frame buffer read from a turned
// view): each destination column is one run, copied forwards or, when the directions differ, reversed.
void CopyColumns(const PixelView& source, const PixelView& destination, const Rect& rect) {
  const ptrdiff_t sx = source.xStep, sy = source.yStep, dx = destination.xStep, dy = destination.yStep;
  const int32_t n = rect.bottom - rect.top;
  for (int32_t x = rect.left; x < rect.right; ++x) {
    const uint8_t* s = source.base + x * sx + rect.top * sy;
    uint8_t* d = destination.base + x * dx + rect.top * dy;
    if (sy == dy) {
      // The run's lowest address is its first pixel when the steps are positive, its last otherwise.
      const ptrdiff_t low = sy > 0 ? 0 : (n - 1) * sy;
      std::memcpy(d + low, s + low, static_cast<size_t>(n) * 2);
    } else {
      const Rgb565* from = reinterpret_cast<const Rgb565*>(s + (sy > 0 ? 0 : (n - 1) * sy));
      Rgb565* to = reinterpret_cast<Rgb565*>(d + (dy > 0 ? 0 : (n - 1) * dy));
      for (int32_t i = 0; i < n; ++i) to[i] = from[n - 1 - i];
    }
  }
}

// Eight pixels in the portable vector code (one 16-byte register on every vector unit).
typedef uint16_t Pixels8 __attribute__((vector_size(16)));
typedef uint32_t Words4 __attribute__((vector_size(16)));
typedef uint64_t Halves2 __attribute__((vector_size(16)));

inline __attribute__((always_inline)) Pixels8 LoadPixels8(const void* p) {
  Pixels8 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

inline __attribute__((always_inline)) void StorePixels8(void* p, Pixels8 v) { std::memcpy(p, &v, sizeof v); }

// Transposes 8 rows of 8 pixels: afterwards r[j] lane k holds what r[k] lane j held. Three rounds of
// interleaves of 16-, 32- and 64-bit lanes, each one instruction on every vector unit (punpck on x86, zip
// on ARM). Forced inline, so that it compiles for the width of its caller.
inline __attribute__((always_inline)) void Transpose8x8(Pixels8 r[8]) {
  const auto lo16 = [](Pixels8 x, Pixels8 y) __attribute__((always_inline)) {
    return (Words4)__builtin_shufflevector(x, y, 0, 8, 1, 9, 2, 10, 3, 11);
  };
  const auto hi16 = [](Pixels8 x, Pixels8 y) __attribute__((always_inline)) {
    return (Words4)__builtin_shufflevector(x, y, 4, 12, 5, 13, 6, 14, 7, 15);
  };
  const auto lo32 = [](Words4 x, Words4 y) __attribute__((always_inline)) {
    return (Halves2)__builtin_shufflevector(x, y, 0, 4, 1, 5);
  };
  const auto hi32 = [](Words4 x, Words4 y) __attribute__((always_inline)) {
    return (Halves2)__builtin_shufflevector(x, y, 2, 6, 3, 7);
  };
  const auto lo64 = [](Halves2 x, Halves2 y) __attribute__((always_inline)) {
    return (Pixels8)__builtin_shufflevector(x, y, 0, 2);
  };
  const auto hi64 = [](Halves2 x, Halves2 y) __attribute__((always_inline)) {
    return (Pixels8)__builtin_shufflevector(x, y, 1, 3);
  };
  const Words4 a0 = lo16(r[0], r[1]), a1 = hi16(r[0], r[1]), a2 = lo16(r[2], r[3]), a3 = hi16(r[2], r[3]);
  const Words4 a4 = lo16(r[4], r[5]), a5 = hi16(r[4], r[5]), a6 = lo16(r[6], r[7]), a7 = hi16(r[6], r[7]);
  const Halves2 b0 = lo32(a0, a2), b1 = hi32(a0, a2), b2 = lo32(a1, a3), b3 = hi32(a1, a3);
  const Halves2 b4 = lo32(a4, a6), b5 = hi32(a4, a6), b6 = lo32(a5, a7), b7 = hi32(a5, a7);
  r[0] = lo64(b0, b4);
  r[1] = hi64(b0, b4);
  r[2] = lo64(b1, b5);
  r[3] = hi64(b1, b5);
  r[4] = lo64(b2, b6);
  r[5] = hi64(b2, b6);
  r[6] = lo64(b3, b7);
  r[7] = hi64(b3, b7);
}

// One block of n x n pixels of the quarter turn: `from` is the lowest address of the first source run (n
// pixels along destination y), further runs follow `columnStep` bytes apart; the transposed runs go to `to`,
// `rowStep` bytes apart.
void Block8(const uint8_t* from, uint8_t* to, ptrdiff_t columnStep, ptrdiff_t rowStep) {
  Pixels8 r[8];
#pragma GCC unroll 8
  for (int k = 0; k < 8; ++k) r[k] = LoadPixels8(from + k * columnStep);
  Transpose8x8(r);
#pragma GCC unroll 8
  for (int j = 0; j < 8; ++j) StorePixels8(to + j * rowStep, r[j]);
}

#if defined(VELMAR_WIDE_LANES)
// The same with 16 x 16 blocks, for processors with the wide kernels. Each register holds eight pixels of
// run k in its low half and eight of run k + 8 in its high half, so that one 8 x 8 transpose inside the
// halves gives whole destination runs, without moves across the halves.
VELMAR_WIDE_TARGET void Block16(const uint8_t* from, uint8_t* to, ptrdiff_t columnStep, ptrdiff_t rowStep) {
  __m256i r[2][8];
#pragma GCC unroll 2
  for (int half = 0; half < 2; ++half) {
#pragma GCC unroll 8
    for (int k = 0; k < 8; ++k) {
      const uint8_t* low = from + k * columnStep + 16 * half;
      const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(low));
      const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(low + 8 * columnStep));
      r[half][k] = _mm256_inserti128_si256(_mm256_castsi128_si256(first), second, 1);
    }
  }
#pragma GCC unroll 2
  for (int half = 0; half < 2; ++half) {
    __m256i* v = r[half];
    const __m256i a0 = _mm256_unpacklo_epi16(v[0], v[1]), a1 = _mm256_unpackhi_epi16(v[0], v[1]);
    const __m256i a2 = _mm256_unpacklo_epi16(v[2], v[3]), a3 = _mm256_unpackhi_epi16(v[2], v[3]);
    const __m256i a4 = _mm256_unpacklo_epi16(v[4], v[5]), a5 = _mm256_unpackhi_epi16(v[4], v[5]);
    const __m256i a6 = _mm256_unpacklo_epi16(v[6], v[7]), a7 = _mm256_unpackhi_epi16(v[6], v[7]);
    const __m256i b0 = _mm256_unpacklo_epi32(a0, a2), b1 = _mm256_unpackhi_epi32(a0, a2);
    const __m256i b2 = _mm256_unpacklo_epi32(a1, a3), b3 = _mm256_unpackhi_epi32(a1, a3);
    const __m256i b4 = _mm256_unpacklo_epi32(a4, a6), b5 = _mm256_unpackhi_epi32(a4, a6);
    const __m256i b6 = _mm256_unpacklo_epi32(a5, a7), b7 = _mm256_unpackhi_epi32(a5, a7);
    const __m256i out[8] = {_mm256_unpacklo_epi64(b0, b4), _mm256_unpackhi_epi64(b0, b4),
                            _mm256_unpacklo_epi64(b1, b5), _mm256_unpackhi_epi64(b1, b5),
                            _mm256_unpacklo_epi64(b2, b6), _mm256_unpackhi_epi64(b2, b6),
                            _mm256_unpacklo_epi64(b3, b7), _mm256_unpackhi_epi64(b3, b7)};
#pragma GCC unroll 8
    for (int j = 0; j < 8; ++j) {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + (8 * half + j) * rowStep), out[j]);
    }
  }
}
#endif

// Copies the part `r` of one tile in blocks of `size` pixels, and what does not fill a block in smaller
// ones; below 8 pixels pixel by pixel.
void CopyBlocks(const PixelView& source, const PixelView& destination, const Rect& r, int32_t size) {
#if defined(VELMAR_WIDE_LANES)
  if (size == 16 && !gWideLanes) size = 8;
#else
  if (size == 16) size = 8;
#endif
  if (size < 8) {
    CopyTilesGeneric(source, destination, r);
    return;
  }
  const ptrdiff_t sx = source.xStep, sy = source.yStep, dx = destination.xStep, dy = destination.yStep;
  const int32_t blockEndX = r.left + (r.right - r.left) / size * size;
  const int32_t blockEndY = r.top + (r.bottom - r.top) / size * size;
  // Runs start at their lowest address: lane k of a source run is destination column k of the block counted
  // from that end, lane j of a destination run row j.
  const ptrdiff_t columnStep = dx > 0 ? sx : -sx, rowStep = sy > 0 ? dy : -dy;
  for (int32_t x = r.left; x < blockEndX; x += size) {
    const ptrdiff_t lowX = dx > 0 ? x : x + size - 1;
    for (int32_t y = r.top; y < blockEndY; y += size) {
      const ptrdiff_t lowY = sy > 0 ? y : y + size - 1;
      const uint8_t* from = source.base + lowX * sx + lowY * sy;
      uint8_t* to = destination.base + lowY * dy + lowX * dx;
#if defined(VELMAR_WIDE_LANES)
      if (size == 16) {
        Block16(from, to, columnStep, rowStep);
        continue;
      }
#endif
      Block8(from, to, columnStep, rowStep);
    }
  }
  if (blockEndX < r.right) CopyBlocks(source, destination, Rect{blockEndX, r.top, r.right, r.bottom}, size / 2);
  if (blockEndY < r.bottom && r.left < blockEndX) {
    CopyBlocks(source, destination, Rect{r.left, blockEndY, blockEndX, r.bottom}, size / 2);
  }
}

// The quarter turn proper: the source runs along destination y through consecutive pixels and the
// destination along x (a turned back buffer onto a portrait frame buffer). Tiles as in the generic copy;
// inside a tile, square blocks are read as runs of the source and written as runs of the destination, so
// that every access moves 16 or 32 bytes.
void CopyTransposed(const PixelView& source, const PixelView& destination, const Rect& rect) {
  for (int32_t tileX = rect.left; tileX < rect.right; tileX += PresentTileSize) {
    const int32_t endX = std::min(tileX + PresentTileSize, rect.right);
    for (int32_t tileY = rect.top; tileY < rect.bottom; tileY += PresentTileSize) {
      CopyBlocks(source, destination, Rect{tileX, tileY, endX, std::min(tileY + PresentTileSize, rect.bottom)}, 16);
    }
  }
}

}  // namespace

void PresentRect(const PixelView& source, const PixelView& destination, const Rect& rect, bool wholeFrame) {
  if (rect.top >= rect.bottom || rect.left >= rect.right) return;
  const ptrdiff_t right = rect.right, bottom = rect.bottom;
  if (source.xStep == destination.xStep) {
    if (source.yStep == destination.yStep && wholeFrame) {
      // Identical layouts: the picture from the origin to (right, bottom) is one block in both, starting at
      // its lowest address.
      const ptrdiff_t ex = (right - 1) * source.xStep, ey = (bottom - 1) * source.yStep;
      const ptrdiff_t offset = std::min({ptrdiff_t{0}, ex, ey, ex + ey});
      std::memcpy(destination.base + offset, source.base + offset, static_cast<size_t>(right * bottom * 2));
      return;
    }
    if (source.xStep >= 1 && source.yStep > 0) {
      if (rect.left == 0 && rect.top == 0 && right == source.yStep / 2 && source.yStep == destination.yStep) {
        std::memcpy(destination.base, source.base, static_cast<size_t>(right * bottom * 2));
        return;
      }
      const size_t rowBytes = static_cast<size_t>(rect.right - rect.left) * 2;
      for (ptrdiff_t y = rect.top; y < bottom; ++y) {
        std::memcpy(destination.base + 2 * rect.left + y * destination.yStep,
                    source.base + 2 * rect.left + y * source.yStep, rowBytes);
      }
      return;
    }
  }
  const int32_t sy = source.yStep, dx = destination.xStep, dy = destination.yStep;
  if ((sy == 2 || sy == -2) && (dx == 2 || dx == -2)) {
    CopyTransposed(source, destination, rect);
  } else if ((sy == 2 || sy == -2) && (dy == 2 || dy == -2)) {
    CopyColumns(source, destination, rect);
  } else {
    CopyTilesGeneric(source, destination, rect);
  }
}

PixelView BackBufferView(Rgb565* pixels, int32_t width, int32_t height, int32_t pitch, int32_t orientation) {
  uint8_t* base = reinterpret_cast<uint8_t*>(pixels);
  switch (orientation) {
    case OrientationClockwise:
      return PixelView{16, pitch, -2, base + static_cast<ptrdiff_t>(width - 1) * 2};
    case OrientationCounterClockwise:
      return PixelView{16, -pitch, 2, base + static_cast<ptrdiff_t>(height - 1) * pitch};
    default:
      return PixelView{16, 2, pitch, base};
  }
}

Rect MapRectToDevice(const Rect& r, int32_t orientation, int32_t width, int32_t height) {
  switch (orientation) {
    case OrientationClockwise:
      return Rect{r.top, width - r.right, r.bottom, width - r.left};
    case OrientationCounterClockwise:
      return Rect{height - r.bottom, r.left, height - r.top, r.right};
    default:
      return r;
  }
}

Rect WidenForSqueeze(const Rect& rect, int32_t width) {
  Rect r = rect;
  r.left -= r.left & 3;
  r.right = r.left + ((r.right - r.left + 3) & ~3);
  if (r.right > width) {
    r.left -= r.right - width;
    r.right = width;
  }
  if (r.left < 0) r.left = 0;
  return r;
}

void SqueezeChannel(int32_t c0, int32_t c1, int32_t c2, int32_t c3, int32_t out[3]) {
  out[0] = ((16 * c0 + 16 * c1 / 3) * 3) >> 6;
  out[1] = ((32 * c1 / 3 + 32 * c2 / 3) * 3) >> 6;
  out[2] = ((16 * c3 + 16 * c2 / 3) * 3) >> 6;
}

namespace {

// One group of four source pixels to three, channel by channel.
inline void SqueezeGroup(const Rgb565* p, uint16_t out[3]) {
  const uint32_t p0 = p[0], p1 = p[1], p2 = p[2], p3 = p[3];
  int32_t red[3], green[3], blue[3];
  SqueezeChannel(p0 >> 11, p1 >> 11, p2 >> 11, p3 >> 11, red);
  SqueezeChannel((p0 >> 5) & 63, (p1 >> 5) & 63, (p2 >> 5) & 63, (p3 >> 5) & 63, green);
  SqueezeChannel(p0 & 31, p1 & 31, p2 & 31, p3 & 31, blue);
  for (int j = 0; j < 3; ++j) out[j] = static_cast<uint16_t>(red[j] << 11 | green[j] << 5 | blue[j]);
}

#if defined(VELMAR_X86_LANES)
// Eight groups at once: floor(v / 3) of the 16-bit lanes (v < 32768) is the high half of v * 21846.
inline __m128i Third(__m128i v) { return _mm_mulhi_epu16(v, _mm_set1_epi16(21846)); }
inline __m128i Times3Shr6(__m128i v) { return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(v, v), v), 6); }

void SqueezeChannels(__m128i c0, __m128i c1, __m128i c2, __m128i c3, __m128i d[3]) {
  d[0] = Times3Shr6(_mm_add_epi16(_mm_slli_epi16(c0, 4), Third(_mm_slli_epi16(c1, 4))));
  d[1] = Times3Shr6(_mm_add_epi16(Third(_mm_slli_epi16(c1, 5)), Third(_mm_slli_epi16(c2, 5))));
  d[2] = Times3Shr6(_mm_add_epi16(_mm_slli_epi16(c3, 4), Third(_mm_slli_epi16(c2, 4))));
}

// Squeezes 32 source pixels (8 groups) into 24 destination pixels in out.
void SqueezeEightGroups(const Rgb565* row, uint16_t out[24]) {
  const __m128i v0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row));
  const __m128i v1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + 8));
  const __m128i v2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + 16));
  const __m128i v3 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + 24));
  // Deal the pixels out by their place in the group: p[k] lane g is pixel 4g + k.
  const __m128i t0 = _mm_unpacklo_epi16(v0, v1), t1 = _mm_unpackhi_epi16(v0, v1);
  const __m128i t2 = _mm_unpacklo_epi16(v2, v3), t3 = _mm_unpackhi_epi16(v2, v3);
  const __m128i u0 = _mm_unpacklo_epi16(t0, t1), u1 = _mm_unpackhi_epi16(t0, t1);
  const __m128i u2 = _mm_unpacklo_epi16(t2, t3), u3 = _mm_unpackhi_epi16(t2, t3);
  const __m128i p[4] = {_mm_unpacklo_epi64(u0, u2), _mm_unpackhi_epi64(u0, u2), _mm_unpacklo_epi64(u1, u3),
                        _mm_unpackhi_epi64(u1, u3)};
  const __m128i five = _mm_set1_epi16(31), six = _mm_set1_epi16(63);
  __m128i r[4], g[4], b[4];
  for (int k = 0; k < 4; ++k) {
    r[k] = _mm_srli_epi16(p[k], 11);
    g[k] = _mm_and_si128(_mm_srli_epi16(p[k], 5), six);
    b[k] = _mm_and_si128(p[k], five);
  }
  __m128i dr[3], dg[3], db[3];
  SqueezeChannels(r[0], r[1], r[2], r[3], dr);
  SqueezeChannels(g[0], g[1], g[2], g[3], dg);
  SqueezeChannels(b[0], b[1], b[2], b[3], db);
  alignas(16) uint16_t d[3][8];
  for (int j = 0; j < 3; ++j) {
    const __m128i packed =
        _mm_or_si128(_mm_or_si128(_mm_slli_epi16(dr[j], 11), _mm_slli_epi16(dg[j], 5)), db[j]);
    _mm_store_si128(reinterpret_cast<__m128i*>(d[j]), packed);
  }
  for (int k = 0; k < 8; ++k) {
    out[3 * k] = d[0][k];
    out[3 * k + 1] = d[1][k];
    out[3 * k + 2] = d[2][k];
  }
}
#endif

}  // namespace

void PresentSqueezed(const Rgb565* pixels, int32_t pitch, int32_t width, const PixelView& destination,
                     const Rect& rect) {
  const Rect r = WidenForSqueeze(rect, width);
  if (r.top >= r.bottom || r.left >= r.right) return;
  const ptrdiff_t dx = destination.xStep, dy = destination.yStep;
  for (int32_t y = r.top; y < r.bottom; ++y) {
    const Rgb565* row = reinterpret_cast<const Rgb565*>(reinterpret_cast<const uint8_t*>(pixels) +
                                                         static_cast<ptrdiff_t>(y) * pitch);
    uint8_t* out = destination.base + y * dy;
    int32_t x = r.left;
#if defined(VELMAR_X86_LANES)
    for (; x + 32 <= r.right; x += 32) {
      uint16_t d[24];
      SqueezeEightGroups(row + x, d);
      const ptrdiff_t column = 3 * x / 4;
      if (dx == 2) {
        std::memcpy(out + column * 2, d, sizeof d);
      } else {
        for (int j = 0; j < 24; ++j) Store16(out + (column + j) * dx, d[j]);
      }
    }
#endif
    for (; x + 3 < r.right; x += 4) {
      uint16_t d[3];
      SqueezeGroup(row + x, d);
      const ptrdiff_t column = 3 * x / 4;
      for (int j = 0; j < 3; ++j) Store16(out + (column + j) * dx, d[j]);
    }
  }
}

namespace {

// Whether a band of rows differs from the cache anywhere in [left, right): a band without a changed pixel
// costs one comparison of its rows.
bool BandChanged(const Rgb565* pixels, const Rgb565* cache, int32_t left, int32_t right, int32_t top, int32_t bottom) {
  for (int32_t y = top; y < bottom; ++y) {
    if (std::memcmp(pixels + y * BackBufferWidth + left, cache + y * BackBufferWidth + left,
                    static_cast<size_t>(right - left) * 2) != 0) {
      return true;
    }
  }
  return false;
}

// The doubling of the rectangle [left, right) x [top, bottom) pixel by pixel.
void DoublePixels(const Rgb565* pixels, const Rgb565* cache, uint8_t* frame, int32_t left, int32_t top, int32_t right,
                  int32_t bottom, int32_t orientation) {
  // One back-buffer column is one pair of device rows; bands of 16 back-buffer rows fill 64 bytes of each
  // device row before the next column, so the frame is written a cache line at a time.
  constexpr int32_t kBand = 16;
  for (int32_t bandTop = top; bandTop < bottom; bandTop = (bandTop / kBand + 1) * kBand) {
    const int32_t bandBottom = std::min(bottom, (bandTop / kBand + 1) * kBand);
    if (!BandChanged(pixels, cache, left, right, bandTop, bandBottom)) continue;
    for (int32_t x = left; x < right; ++x) {
      uint8_t* column = orientation == OrientationClockwise
                            ? frame + 2 * (BackBufferWidth - 1 - x) * DoubledRowBytes
                            : frame + 2 * x * DoubledRowBytes;
      for (int32_t y = bandTop; y < bandBottom; ++y) {
        const uint32_t p = pixels[y * BackBufferWidth + x];
        if (p == cache[y * BackBufferWidth + x]) continue;
        const uint32_t word = p | p << 16;
        uint8_t* at = column + (orientation == OrientationClockwise ? 4 * y : 4 * (BackBufferHeight - 1 - y));
        Store32(at, word);
        Store32(at + DoubledRowBytes, word);
      }
    }
  }
}

// The 8 x 8 block at (x0, y0), its rows from the top (or from the bottom when `upwards`), and which of its
// pixels equal the cache's (lanes all ones); false when all do.
inline __attribute__((always_inline)) bool LoadBlock(const Rgb565* pixels, const Rgb565* cache, int32_t x0,
                                                     int32_t y0, bool upwards, Pixels8 p[8], Pixels8 same[8]) {
  Pixels8 all = ~Pixels8{};
#pragma GCC unroll 8
  for (int j = 0; j < 8; ++j) {
    const size_t at = static_cast<size_t>(y0 + (upwards ? 7 - j : j)) * BackBufferWidth + x0;
    p[j] = LoadPixels8(pixels + at);
    same[j] = (Pixels8)(p[j] == LoadPixels8(cache + at));
    all &= same[j];
  }
  const Halves2 h = (Halves2)all;
  return (h[0] & h[1]) != ~uint64_t{0};
}

// The doubling in 8 x 8 blocks in the portable vector code: the block's rows are compared with the cache
// and transposed, so that each back-buffer column becomes eight doubled words of one device row pair (each
// pixel interleaved with itself), stored whole when every pixel of the column changed and word by word
// otherwise. Clockwise the column's rows run along the device row, counter-clockwise against it: the rows
// are then taken from the bottom, so that the transposed lanes are in the device row's order either way.
// Bands of 16 rows fill 64 bytes of each device row before the next column. The extents are multiples of 8.
void DoubleBlocksLanes(const Rgb565* pixels, const Rgb565* cache, uint8_t* frame, int32_t left, int32_t top,
                       int32_t right, int32_t bottom, int32_t orientation) {
  const bool clockwise = orientation == OrientationClockwise;
  for (int32_t bandTop = top; bandTop < bottom; bandTop += 16) {
    const int32_t bandBottom = std::min(bottom, bandTop + 16);
    if (!BandChanged(pixels, cache, left, right, bandTop, bandBottom)) continue;
    for (int32_t x0 = left; x0 < right; x0 += 8) {
      for (int32_t y0 = bandTop; y0 < bandBottom; y0 += 8) {
        Pixels8 p[8], same[8];
        if (!LoadBlock(pixels, cache, x0, y0, !clockwise, p, same)) continue;
        Transpose8x8(p);
        Transpose8x8(same);
        // The device row pair of the block's column 0 and the step to the next column's.
        uint8_t* at = clockwise
                          ? frame + static_cast<ptrdiff_t>(2 * (BackBufferWidth - 1 - x0)) * DoubledRowBytes + 4 * y0
                          : frame + static_cast<ptrdiff_t>(2 * x0) * DoubledRowBytes +
                                4 * (BackBufferHeight - 1 - (y0 + 7));
        const ptrdiff_t next = clockwise ? -2 * DoubledRowBytes : 2 * DoubledRowBytes;
#pragma GCC unroll 8
        for (int i = 0; i < 8; ++i, at += next) {
          const Pixels8 v = p[i];
          const Pixels8 first = __builtin_shufflevector(v, v, 0, 0, 1, 1, 2, 2, 3, 3);
          const Pixels8 second = __builtin_shufflevector(v, v, 4, 4, 5, 5, 6, 6, 7, 7);
          const Halves2 kept = (Halves2)same[i];
          if ((kept[0] | kept[1]) == 0) {
            StorePixels8(at, first);
            StorePixels8(at + 16, second);
            StorePixels8(at + DoubledRowBytes, first);
            StorePixels8(at + DoubledRowBytes + 16, second);
          } else if ((kept[0] & kept[1]) != ~uint64_t{0}) {
            for (int j = 0; j < 8; ++j) {
              if (same[i][j] != 0) continue;
              const uint32_t word = uint32_t(v[j]) * 0x10001u;
              Store32(at + 4 * j, word);
              Store32(at + DoubledRowBytes + 4 * j, word);
            }
          }
        }
      }
    }
  }
}

#if defined(VELMAR_WIDE_LANES)
// The doubling in 8 x 8 blocks for processors with the wide kernels: the block's rows are compared with the
// cache and transposed, so that each back-buffer column becomes eight doubled words of one device row pair,
// stored whole when every pixel changed and through a mask of the changed words otherwise (a word is one
// back-buffer pixel, so the mask writes exactly the changed ones). Bands of 16 rows fill 64 bytes of each
// device row before the next column. The extents are multiples of 8.
VELMAR_WIDE_TARGET void DoubleBlocks(const Rgb565* pixels, const Rgb565* cache, uint8_t* frame, int32_t left,
                                     int32_t top, int32_t right, int32_t bottom, int32_t orientation) {
  const bool clockwise = orientation == OrientationClockwise;
  const __m256i reversed = _mm256_setr_epi32(7, 6, 5, 4, 3, 2, 1, 0);
  for (int32_t bandTop = top; bandTop < bottom; bandTop += 16) {
    const int32_t bandBottom = std::min(bottom, bandTop + 16);
    if (!BandChanged(pixels, cache, left, right, bandTop, bandBottom)) continue;
    for (int32_t x0 = left; x0 < right; x0 += 8) {
      for (int32_t y0 = bandTop; y0 < bandBottom; y0 += 8) {
        Pixels8 p[8], same[8];
        if (!LoadBlock(pixels, cache, x0, y0, false, p, same)) continue;  // nothing changed in the block
        Transpose8x8(p);
        Transpose8x8(same);
#pragma GCC unroll 8
        for (int i = 0; i < 8; ++i) {
          const int32_t x = x0 + i;
          __m256i words = _mm256_cvtepu16_epi32((__m128i)p[i]);
          words = _mm256_or_si256(words, _mm256_slli_epi32(words, 16));
          __m256i kept = _mm256_cvtepi16_epi32((__m128i)same[i]);
          uint8_t* at;
          if (clockwise) {
            at = frame + static_cast<ptrdiff_t>(2 * (BackBufferWidth - 1 - x)) * DoubledRowBytes + 4 * y0;
          } else {
            at = frame + static_cast<ptrdiff_t>(2 * x) * DoubledRowBytes + 4 * (BackBufferHeight - 1 - (y0 + 7));
            words = _mm256_permutevar8x32_epi32(words, reversed);
            kept = _mm256_permutevar8x32_epi32(kept, reversed);
          }
          if (_mm256_testz_si256(kept, kept)) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(at), words);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(at + DoubledRowBytes), words);
          } else if (!_mm256_testc_si256(kept, _mm256_set1_epi32(-1))) {
            const __m256i changed = _mm256_xor_si256(kept, _mm256_set1_epi32(-1));
            _mm256_maskstore_epi32(reinterpret_cast<int*>(at), changed, words);
            _mm256_maskstore_epi32(reinterpret_cast<int*>(at + DoubledRowBytes), changed, words);
          }
        }
      }
    }
  }
}
#endif

}  // namespace

void PresentDoubled(const Rgb565* pixels, const Rgb565* cache, uint8_t* frame, const Rect& rect,
                    int32_t orientation) {
  const int32_t left = std::max(rect.left, 0), top = std::max(rect.top, 0);
  const int32_t right = std::min(rect.right, BackBufferWidth), bottom = std::min(rect.bottom, BackBufferHeight);
  if (left >= right || top >= bottom) return;
  // Whole blocks in lanes; the strips right of and below them pixel by pixel.
  const int32_t blockRight = left + (right - left) / 8 * 8, blockBottom = top + (bottom - top) / 8 * 8;
#if defined(VELMAR_WIDE_LANES)
  if (gWideLanes) {
    DoubleBlocks(pixels, cache, frame, left, top, blockRight, blockBottom, orientation);
  } else {
    DoubleBlocksLanes(pixels, cache, frame, left, top, blockRight, blockBottom, orientation);
  }
#else
  DoubleBlocksLanes(pixels, cache, frame, left, top, blockRight, blockBottom, orientation);
#endif
  if (blockRight < right) DoublePixels(pixels, cache, frame, blockRight, top, right, bottom, orientation);
  if (blockBottom < bottom && left < blockRight) {
    DoublePixels(pixels, cache, frame, left, blockBottom, blockRight, bottom, orientation);
  }
}

namespace {

Rect Intersect(const Rect& a, const Rect& b) {
  return Rect{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
              std::min(a.bottom, b.bottom)};
}

// The frame's pixel (0, 0) for this present: the raw frame buffer, the fixed buffer of the fixed-portrait
// model, or GAPI's between begin and end draw.
uint8_t* BeginFrame() {
  if (gRawFrameBufferMode) return static_cast<uint8_t*>(gRawFrameBuffer.pFramePointer);
  if (gDeviceDisplayMode == DisplayModeFixedPortrait) return static_cast<uint8_t*>(GetFixedFrameBuffer());
  return static_cast<uint8_t*>(GXBeginDraw());
}

// The presenter's fatal report of a fault while the frame is written.
[[noreturn]] void ReportPresentFault() {
  FatalAssert(u"platform\\win32\\ce\\vlsurface_wince", 751, u"Exception in EndPaint", "", "");
}

// One present, run under the presenter's fault guard.
void PresentFrame(DisplaySurface* surface, DirtyGrid* grid) {
  uint8_t* frame = BeginFrame();
  Rgb565* const pixels = surface->pixels;
  const int32_t pitch = surface->pitch;
  const int32_t w = surface->width, h = surface->height;
  const int32_t o = gDeviceDisplayMode == DisplayModeFixedLandscape ? OrientationNone : EffectiveOrientation();
  const PixelView source = BackBufferView(pixels, w, h, pitch, o);
  PixelView destination;
  Rect deviceBounds;
  if (gRawFrameBufferMode) {
    destination = PixelView{16, gRawFrameBuffer.cxStride, gRawFrameBuffer.cyStride, frame};
    deviceBounds = Rect{0, 0, gRawFrameBuffer.cxPixels, gRawFrameBuffer.cyPixels};
  } else {
    destination = PixelView{16, gGapiProperties.cbxPitch, gGapiProperties.cbyPitch, frame};
    deviceBounds = Rect{0, 0, static_cast<int32_t>(gGapiProperties.cxWidth),
                        static_cast<int32_t>(gGapiProperties.cyHeight)};
  }

  // Beyond a third of the picture unturned, or two thirds turned, one whole copy is cheaper.
  const uint32_t area = static_cast<uint32_t>(grid->DirtyArea());
  const uint32_t whole = static_cast<uint32_t>(w * h);
  if (EffectiveOrientation() == OrientationNone && area > whole / 3) grid->MarkAll();
  if (area > 2 * whole / 3) grid->MarkAll();

  const bool doubling = gRawFrameBufferMode && w == BackBufferWidth && h == BackBufferHeight &&
                        gCompareCache != nullptr;
  if (doubling) {
    // Now and then every pixel is written again, whatever the cache says.
    if (++gPresentCount % 300 == 0) {
      std::memset(gCompareCache, 0x11, static_cast<size_t>(whole) * 2);
      grid->MarkAll();
    }
  }

  const Rect bounds{0, 0, w, h};
  DirtyRectList list;
  grid->GetRects(&list, bounds);
  if (list.count > 30) {
    grid->MarkAll();
    grid->GetRects(&list, bounds);
  }
  // Without a frame buffer (the display is gone) the first write would fault and end the program through
  // the guard's report; the same report is given before that write. With nothing to write, nothing happens.
  if (frame == nullptr && list.count > 0) ReportPresentFault();
  // The block copy of a whole frame starts at the origin, so only the whole picture may take it.
  const bool wholeFrame = list.count == 1 && list.rects[0].left == 0 && list.rects[0].top == 0 &&
                          list.rects[0].right * list.rects[0].bottom == w * h;

  for (int32_t i = 0; i < list.count; ++i) {
    const Rect& rect = list.rects[i];
    if (gSquareScreen) {
      // Unturned on square screens. Only as many groups of 4 columns as the frame has room for 3.
      Rect r = Intersect(rect, Rect{0, 0, deviceBounds.right / 3 * 4, deviceBounds.bottom});
      PresentSqueezed(pixels, pitch, w, destination, r);
    } else if (doubling && (o == OrientationClockwise || o == OrientationCounterClockwise)) {
      PresentDoubled(pixels, gCompareCache, frame, rect, o);
    } else {
      PresentRect(source, destination, Intersect(MapRectToDevice(rect, o, w, h), deviceBounds), wholeFrame);
    }
  }

  grid->Reset(bounds);
  if (!gRawFrameBufferMode) {
    if (gDeviceDisplayMode != DisplayModeFixedPortrait) GXEndDraw();
  } else if (doubling) {
    std::memcpy(gCompareCache, pixels, static_cast<size_t>(whole) * 2);
  }
}

struct PresentCall {
  DisplaySurface* surface;
  DirtyGrid* grid;
};

intptr_t RunPresent(void* argument) {
  const PresentCall* call = static_cast<const PresentCall*>(argument);
  PresentFrame(call->surface, call->grid);
  return 0;
}

int PresentExceptionFilter(const ExceptionInfo*) { return EXCEPTION_EXECUTE_HANDLER; }

// A fault while the frame is written ends the program with the presenter's own report.
intptr_t PresentExceptionHandler(void*) { ReportPresentFault(); }

}  // namespace

void DisplaySurface::Present(DirtyGrid* grid) {
  PresentCall call{this, grid};
  RunGuarded(RunPresent, &call, PresentExceptionFilter, PresentExceptionHandler);
}
