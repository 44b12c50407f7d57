// Generated pictures as the asset tests read them: 8-bit colours decoded from the engine's 16-bit pixels
// (-1 for the colour key), the distance between two colours, and the relative luminance and contrast
// ratio the eye judges light against dark by.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "velmar/gfx/image.h"

struct Picture {
  int w = 0, h = 0;
  std::vector<int32_t> pixels;
  int32_t At(int x, int y) const { return x < 0 || y < 0 || x >= w || y >= h ? -1 : pixels[y * w + x]; }
  bool Opaque(int x, int y) const { return At(x, y) >= 0; }
};

inline int32_t Expand565(Rgb565 v) {
  int32_t r = (v >> 11) & 31, g = (v >> 5) & 63, b = v & 31;
  return (r << 19) | (g << 10) | (b << 3);
}

// Sum of the channels' differences.
inline int Distance(int32_t a, int32_t b) {
  int d = 0;
  for (int shift = 0; shift <= 16; shift += 8) d += std::abs(((a >> shift) & 0xFF) - ((b >> shift) & 0xFF));
  return d;
}

// Relative luminance of a colour (sRGB channels made linear, weighted as the eye sees them), and the
// contrast ratio of two colours: 1 for equal colours up to 21 for black on white.
inline double Luminance(int32_t c) {
  double sum = 0;
  const double weights[3] = {0.0722, 0.7152, 0.2126};  // blue, green, red (low byte first)
  for (int i = 0; i < 3; ++i) {
    double v = ((c >> (8 * i)) & 0xFF) / 255.0;
    v = v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    sum += weights[i] * v;
  }
  return sum;
}
inline double Contrast(int32_t a, int32_t b) {
  double la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}
