// DisplaySurface::Present and the copy loops behind it.
#include "velmar/platform/win32/ce/presentation.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace {

inline uint16_t Load16(const uint8_t* p) {
  uint16_t v;
  std::memcpy(&v, p, 2);
  return v;
}

inline void Store16(uint8_t* p, uint16_t v) { std::memcpy(p, &v, 2); }

inline void Store32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }

// Steps known only at run time.
struct RuntimeSteps {
  ptrdiff_t sx, sy, dx, dy;
};

// Steps built into the loop, for the layouts that matter most.
template <int32_t SX, int32_t SY, int32_t DX, int32_t DY>
struct FixedSteps {
  static constexpr ptrdiff_t sx = SX, sy = SY, dx = DX, dy = DY;
};

// The turned copy: tiles of PresentTileSize destination pixels, tile columns left to right, the tiles of a
// column top to bottom; inside a tile each destination column is walked from top to bottom, so that the
// source and the destination accesses both stay within a small area.
template <class Steps>
void CopyTiles(const uint8_t* source, uint8_t* destination, const Rect& rect, const Steps& st) {
  for (int32_t tileX = rect.left; tileX < rect.right; tileX += PresentTileSize) {
    const int32_t endX = std::min(tileX + PresentTileSize, rect.right);
    for (int32_t tileY = rect.top; tileY < rect.bottom; tileY += PresentTileSize) {
      const int32_t endY = std::min(tileY + PresentTileSize, rect.bottom);
      for (int32_t x = tileX; x < endX; ++x) {
        const uint8_t* s = source + x * st.sx + tileY * st.sy;
        uint8_t* d = destination + x * st.dx + tileY * st.dy;
        for (int32_t y = tileY; y < endY; ++y) {
          Store16(d, Load16(s));
          s += st.sy;
          d += st.dy;
        }
      }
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
  const int32_t sx = source.xStep, sy = source.yStep, dx = destination.xStep, dy = destination.yStep;
  if (sx == 640 && sy == -2 && dx == 640 && dy == -2) {
    CopyTiles(source.base, destination.base, rect, FixedSteps<640, -2, 640, -2>{});
  } else if (sx == 640 && sy == -2 && dx == -2 && dy == -480) {
    CopyTiles(source.base, destination.base, rect, FixedSteps<640, -2, -2, -480>{});
  } else if (sx == -640 && sy == 2 && dx == 2 && dy == 480) {
    CopyTiles(source.base, destination.base, rect, FixedSteps<-640, 2, 2, 480>{});
  } else {
    CopyTiles(source.base, destination.base, rect, RuntimeSteps{sx, sy, dx, dy});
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

void PresentSqueezed(const Rgb565* pixels, int32_t pitch, int32_t width, const PixelView& destination,
                     const Rect& rect) {
  const Rect r = WidenForSqueeze(rect, width);
  if (r.top >= r.bottom || r.left >= r.right) return;
  const ptrdiff_t dx = destination.xStep, dy = destination.yStep;
  for (int32_t y = r.top; y < r.bottom; ++y) {
    const Rgb565* row = reinterpret_cast<const Rgb565*>(reinterpret_cast<const uint8_t*>(pixels) +
                                                         static_cast<ptrdiff_t>(y) * pitch);
    uint8_t* out = destination.base + y * dy;
    for (int32_t x = r.left; x + 3 < r.right; x += 4) {
      const uint32_t p0 = row[x], p1 = row[x + 1], p2 = row[x + 2], p3 = row[x + 3];
      int32_t red[3], green[3], blue[3];
      SqueezeChannel(p0 >> 11, p1 >> 11, p2 >> 11, p3 >> 11, red);
      SqueezeChannel((p0 >> 5) & 63, (p1 >> 5) & 63, (p2 >> 5) & 63, (p3 >> 5) & 63, green);
      SqueezeChannel(p0 & 31, p1 & 31, p2 & 31, p3 & 31, blue);
      const ptrdiff_t column = 3 * x / 4;
      for (int j = 0; j < 3; ++j) {
        Store16(out + (column + j) * dx, static_cast<uint16_t>(red[j] << 11 | green[j] << 5 | blue[j]));
      }
    }
  }
}

void PresentDoubled(const Rgb565* pixels, const Rgb565* cache, uint8_t* frame, const Rect& rect,
                    int32_t orientation) {
  const int32_t left = std::max(rect.left, 0), top = std::max(rect.top, 0);
  const int32_t right = std::min(rect.right, BackBufferWidth), bottom = std::min(rect.bottom, BackBufferHeight);
  for (int32_t y = top; y < bottom; ++y) {
    const Rgb565* row = pixels + y * BackBufferWidth;
    const Rgb565* old = cache + y * BackBufferWidth;
    for (int32_t x = left; x < right; ++x) {
      const uint32_t p = row[x];
      if (p == old[x]) continue;
      const uint32_t word = p | p << 16;
      ptrdiff_t deviceRow, deviceColumn;
      if (orientation == OrientationClockwise) {
        deviceRow = 2 * (BackBufferWidth - 1 - x);
        deviceColumn = 2 * y;
      } else {
        deviceRow = 2 * x;
        deviceColumn = 2 * (BackBufferHeight - 1 - y);
      }
      uint8_t* at = frame + deviceRow * DoubledRowBytes + deviceColumn * 2;
      Store32(at, word);
      Store32(at + DoubledRowBytes, word);
    }
  }
}
