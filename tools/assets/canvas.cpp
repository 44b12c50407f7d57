/*
 * Draws shapes into a pixel array in memory and converts the result to a BMP. The shapes work out
 * which pixels they cover and pass them to Set, which drops those outside, so callers may draw
 * partly off the picture. KeyColour is an ordinary pixel value that Outline and Blit read as
 * transparent, and Get returns it for places outside. Gradients go through SetDithered, so their
 * colours are rounded to 5-6-5 levels, while flat shapes keep the exact colour given.
 */
#include "tools/assets/canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "tools/format_writers/bmp_writer.h"

uint32_t MixColour(uint32_t a, uint32_t b, int t) {
  t = std::clamp(t, 0, 256);
  uint32_t out = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    int ca = static_cast<int>((a >> shift) & 0xFF), cb = static_cast<int>((b >> shift) & 0xFF);
    // The weights add up to 256, so the shift by 8 divides by their sum and t = 256 gives b
    // exactly. Mixing 232 with 255 at t = 110 gives 61922 >> 8 = 241.
    out |= static_cast<uint32_t>((ca * (256 - t) + cb * t) >> 8) << shift;
  }
  return out;
}

uint32_t ScaleColour(uint32_t c, int percent) {
  uint32_t out = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    int v = static_cast<int>((c >> shift) & 0xFF) * percent / 100;
    out |= static_cast<uint32_t>(std::clamp(v, 0, 255)) << shift;
  }
  return out;
}

Canvas::Canvas(int width, int height, uint32_t fill)
    : mWidth(width), mHeight(height), mPixels(static_cast<size_t>(width) * height, fill) {}

uint32_t Canvas::Get(int x, int y) const {
  if (x < 0 || y < 0 || x >= mWidth || y >= mHeight) return KeyColour;
  return mPixels[static_cast<size_t>(y) * mWidth + x];
}

void Canvas::Set(int x, int y, uint32_t colour) {
  if (x < 0 || y < 0 || x >= mWidth || y >= mHeight) return;
  mPixels[static_cast<size_t>(y) * mWidth + x] = colour;
}

void Canvas::Fill(uint32_t colour) { std::fill(mPixels.begin(), mPixels.end(), colour); }

void Canvas::FillRect(int x, int y, int w, int h, uint32_t colour) {
  for (int yy = y; yy < y + h; ++yy)
    for (int xx = x; xx < x + w; ++xx) Set(xx, yy, colour);
}

namespace {

// The 4 x 4 ordered-dither thresholds, 0..15.
constexpr int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

// One 8-bit channel value (with its fraction) rounded up or down to a multiple of the step by the
// threshold, so that the engine's truncation to 5 or 6 bits keeps it and the area average stays exact.
uint32_t DitherChannel(double value, int step, int threshold) {
  // The threshold adds between 1/32 and 31/32 of a level before rounding down. For value 100 and
  // step 8 the level is 12.5: thresholds 0 to 7 give 96 and 8 to 15 give 104, so a 4 x 4 block
  // averages 100.
  int level = static_cast<int>(std::floor(value / step + (threshold + 0.5) / 16.0));
  // The top level is 256 - step, as 256 would spill into the next channel: 255 with step 8 always
  // ends at 248.
  return static_cast<uint32_t>(std::clamp(level * step, 0, 256 - step));
}

}  // namespace

void Canvas::SetDithered(int x, int y, uint32_t a, uint32_t b, double t) {
  // Adding 4 before the second remainder keeps the index in 0..3 for negative coordinates, since
  // Set clips only later: -1 becomes 3. The pattern follows canvas position, so neighbouring
  // gradients share one grid.
  int threshold = kBayer[((y % 4) + 4) % 4][((x % 4) + 4) % 4];
  uint32_t out = 0;
  const int steps[3] = {8, 4, 8};  // blue, green, red: 5, 6 and 5 bits
  for (int c = 0; c < 3; ++c) {
    double ca = (a >> (c * 8)) & 0xFF, cb = (b >> (c * 8)) & 0xFF;
    out |= DitherChannel(ca + (cb - ca) * t, steps[c], threshold) << (c * 8);
  }
  Set(x, y, out);
}

void Canvas::VerticalGradient(int x, int y, int w, int h, uint32_t top, uint32_t bottom) {
  // Dividing by h - 1 makes the last row exactly the bottom colour: 5 rows use 0, 0.25, 0.5, 0.75
  // and 1. A single row takes the top colour and avoids dividing by zero.
  for (int i = 0; i < h; ++i)
    for (int xx = x; xx < x + w; ++xx) SetDithered(xx, y + i, top, bottom, h > 1 ? static_cast<double>(i) / (h - 1) : 0);
}

void Canvas::HorizontalGradient(int x, int y, int w, int h, uint32_t left, uint32_t right) {
  for (int i = 0; i < w; ++i)
    for (int yy = y; yy < y + h; ++yy) SetDithered(x + i, yy, left, right, w > 1 ? static_cast<double>(i) / (w - 1) : 0);
}

void Canvas::FrameRect(int x, int y, int w, int h, int thickness, uint32_t colour) {
  // The border grows inwards from the given rectangle. The corners are painted twice in the same
  // colour, which does no harm.
  FillRect(x, y, w, thickness, colour);
  FillRect(x, y + h - thickness, w, thickness, colour);
  FillRect(x, y, thickness, h, colour);
  FillRect(x + w - thickness, y, thickness, h, colour);
}

void Canvas::FillRoundRect(int x, int y, int w, int h, int radius, uint32_t colour) {
  // Limits the radius to half the shorter side so that opposite corners cannot overlap.
  radius = std::min({radius, w / 2, h / 2});
  for (int yy = 0; yy < h; ++yy) {
    for (int xx = 0; xx < w; ++xx) {
      int dx = 0, dy = 0;
      if (xx < radius) dx = radius - xx;
      if (xx >= w - radius) dx = xx - (w - radius - 1);
      if (yy < radius) dy = radius - yy;
      if (yy >= h - radius) dy = yy - (h - radius - 1);
      // Outside the corner squares at least one distance is 0 and the pixel is filled. With radius
      // 6 the top row has dy = 6 and starts at column 6; the next has dy = 5, leaves 11 for dx
      // squared, and starts at column 3.
      if (dx * dx + dy * dy <= radius * radius) Set(x + xx, y + yy, colour);
    }
  }
}

void Canvas::FillCircle(int cx, int cy, int r, uint32_t colour) { FillEllipse(cx, cy, r, r, colour); }

void Canvas::FillEllipse(int cx, int cy, int rx, int ry, uint32_t colour) {
  if (rx <= 0 || ry <= 0) return;
  // The small allowance above 1 keeps the tips from being single pixels. For radius 4 the limit is
  // 1.125, so (4, 1) at 17/16 is drawn and each tip is three pixels wide.
  for (int y = -ry; y <= ry; ++y)
    for (int x = -rx; x <= rx; ++x)
      if (static_cast<double>(x) * x / (rx * rx) + static_cast<double>(y) * y / (ry * ry) <= 1.0 + 0.5 / std::max(rx, ry))
        Set(cx + x, cy + y, colour);
}

void Canvas::Ring(int cx, int cy, int outer, int inner, uint32_t colour) {
  for (int y = -outer; y <= outer; ++y)
    for (int x = -outer; x <= outer; ++x) {
      int d = x * x + y * y;
      // Both radii are inclusive and there is no allowance as in FillEllipse, so at outer radius 4
      // the point (4, 1) is left out.
      if (d <= outer * outer && d >= inner * inner) Set(cx + x, cy + y, colour);
    }
}

void Canvas::FillTriangle(int x0, int y0, int x1, int y1, int x2, int y2, uint32_t colour) {
  int minX = std::min({x0, x1, x2}), maxX = std::max({x0, x1, x2});
  int minY = std::min({y0, y1, y2}), maxY = std::max({y0, y1, y2});
  auto edge = [](int ax, int ay, int bx, int by, int px, int py) {
    return static_cast<long>(bx - ax) * (py - ay) - static_cast<long>(by - ay) * (px - ax);
  };
  for (int y = minY; y <= maxY; ++y)
    for (int x = minX; x <= maxX; ++x) {
      long a = edge(x0, y0, x1, y1, x, y), b = edge(x1, y1, x2, y2, x, y), c = edge(x2, y2, x0, y0, x, y);
      // Each value tells on which side of an edge the pixel lies. Accepting all non-negative or
      // all non-positive lets the corners come in either turning order, and 0 includes the edges.
      // For corners (0,0), (4,0), (0,4), the pixel (1,1) gives 4, 8 and 4.
      if ((a >= 0 && b >= 0 && c >= 0) || (a <= 0 && b <= 0 && c <= 0)) Set(x, y, colour);
    }
}

void Canvas::Line(int x0, int y0, int x1, int y1, uint32_t colour, int thickness) {
  // Stepping along the longer axis moves at most one pixel per step in either direction, so the
  // line has no gaps. Equal end points give 0 steps and draw one dot, hence the checks before
  // dividing.
  int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
  for (int i = 0; i <= steps; ++i) {
    int x = steps ? x0 + (x1 - x0) * i / steps : x0;
    int y = steps ? y0 + (y1 - y0) * i / steps : y0;
    if (thickness <= 1)
      Set(x, y, colour);
    else
      FillRect(x - thickness / 2, y - thickness / 2, thickness, thickness, colour);
  }
}

void Canvas::Outline(uint32_t colour) {
  // Results go to a copy while neighbours are read from the unchanged picture; otherwise fresh
  // outline pixels would count as opaque and the outline would spread. Shapes touching the
  // picture's border get no outline there, so leave a pixel of margin.
  std::vector<uint32_t> out = mPixels;
  for (int y = 0; y < mHeight; ++y)
    for (int x = 0; x < mWidth; ++x) {
      if (Get(x, y) != KeyColour) continue;
      bool near = false;
      for (int dy = -1; dy <= 1 && !near; ++dy)
        for (int dx = -1; dx <= 1 && !near; ++dx)
          if ((dx || dy) && Get(x + dx, y + dy) != KeyColour) near = true;
      if (near) out[static_cast<size_t>(y) * mWidth + x] = colour;
    }
  mPixels = std::move(out);
}

void Canvas::Blit(const Canvas& source, int x, int y) {
  for (int yy = 0; yy < source.mHeight; ++yy)
    for (int xx = 0; xx < source.mWidth; ++xx) {
      uint32_t c = source.Get(xx, yy);
      if (c != KeyColour) Set(x + xx, y + yy, c);
    }
}

Canvas Canvas::Crop(int x, int y, int w, int h) const {
  Canvas out(w, h);
  for (int yy = 0; yy < h; ++yy)
    for (int xx = 0; xx < w; ++xx) out.Set(xx, yy, Get(x + xx, y + yy));
  return out;
}

std::vector<uint8_t> Canvas::ToBmp() const {
  BmpSpec spec;
  spec.width = mWidth;
  spec.height = mHeight;
  spec.bitCount = 24;
  // Transparent pixels are written as plain magenta, since 24 bits leave no room for alpha.
  spec.pixels.assign(mPixels.begin(), mPixels.end());
  return WriteBmp(spec);
}

Canvas StackFrames(const std::vector<Canvas>& frames) {
  if (frames.empty()) return Canvas();
  int w = frames[0].Width(), h = frames[0].Height();
  Canvas out(w, h * static_cast<int>(frames.size()));
  // Frame i starts at row i * h, so three frames 30 high start at rows 0, 30 and 60. A taller
  // frame would draw into the next one's rows.
  for (size_t i = 0; i < frames.size(); ++i) out.Blit(frames[i], 0, h * static_cast<int>(i));
  return out;
}
