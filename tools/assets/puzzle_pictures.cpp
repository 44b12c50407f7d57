// The tile puzzle's six pictures. The levels cut them into tiles of 64, 48 or 32 pixels; the player
// can only put back a tile that shows something of its own, so after the main drawing every 32-pixel
// cell without detail gets a small motif of the picture's theme (birds, fish, stars, ...), each cell a
// different one at a different place. Every tile of 48 or 64 pixels holds a whole 32-pixel cell.
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/assets/asset_parts.h"

using namespace Palette;

namespace {

Canvas PictureHouse() {
  Canvas c(192, 192);
  c.VerticalGradient(0, 0, 192, 120, 0x3A8EE6, 0xBFE6FF);
  c.FillCircle(150, 34, 18, Yellow);
  c.FillEllipse(40, 150, 110, 50, Green);
  c.FillEllipse(170, 160, 100, 44, DarkGreen);
  c.FillRect(0, 160, 192, 32, 0x2E8B3A);
  c.FillRect(56, 96, 70, 58, 0xF4E3C1);
  c.FillTriangle(48, 98, 134, 98, 91, 58, Red);
  c.FillRect(84, 124, 16, 30, Brown);
  c.FillRect(62, 108, 16, 14, Sky);
  c.FillRect(106, 108, 16, 14, Sky);
  c.FillRect(150, 110, 8, 40, Brown);
  c.FillCircle(154, 100, 18, DarkGreen);
  c.FillCircle(146, 92, 10, Green);
  return c;
}

Canvas PictureBoat() {
  Canvas c(192, 192);
  c.VerticalGradient(0, 0, 192, 110, 0xFF9A5A, 0xFFE0A0);
  c.FillCircle(96, 104, 26, 0xFFD060);
  c.VerticalGradient(0, 110, 192, 82, 0x1E6FB8, 0x0A2E5C);
  for (int y = 118; y < 192; y += 10) c.FillRect((y * 37) % 150, y, 30, 2, 0x6FB0F0);
  c.FillTriangle(60, 130, 140, 130, 124, 150, 0x7A3A22);
  c.FillTriangle(60, 130, 76, 150, 124, 150, 0x7A3A22);
  c.FillRect(98, 50, 4, 80, Brown);
  c.FillTriangle(102, 54, 102, 124, 150, 124, White);
  c.FillTriangle(96, 62, 96, 124, 62, 124, 0xF0F0F0);
  for (int i = 0; i < 3; ++i) {
    c.Line(30 + i * 20, 30 + i * 8, 36 + i * 20, 26 + i * 8, Ink);
    c.Line(36 + i * 20, 26 + i * 8, 42 + i * 20, 30 + i * 8, Ink);
  }
  return c;
}

Canvas PictureFlower() {
  Canvas c(192, 192);
  c.VerticalGradient(0, 0, 192, 192, 0xB8F0C0, 0x5AB86A);
  c.Line(96, 100, 96, 192, DarkGreen, 6);
  c.FillEllipse(70, 150, 22, 9, Green);
  c.FillEllipse(122, 134, 22, 9, Green);
  for (int i = 0; i < 8; ++i) {
    double a = i * 3.14159 / 4;
    c.FillCircle(96 + static_cast<int>(std::cos(a) * 36), 84 + static_cast<int>(std::sin(a) * 36), 22,
                 i % 2 ? Pink : 0xFF3C7A);
  }
  c.FillCircle(96, 84, 24, Yellow);
  c.FillCircle(90, 78, 8, 0xFFF0A0);
  return c;
}

Canvas PictureCity() {
  Canvas c(192, 192);
  c.VerticalGradient(0, 0, 192, 192, 0x0A0A2A, 0x3A2A6A);
  for (int i = 0; i < 30; ++i) c.Set((i * 53) % 192, (i * 29) % 100, White);
  c.FillCircle(146, 40, 20, 0xFFF4C0);
  c.FillCircle(156, 34, 18, 0x0E0E30);
  const int heights[6] = {80, 120, 64, 100, 140, 90};
  for (int b = 0; b < 6; ++b) {
    int x = b * 32, h = heights[b];
    uint32_t wall = b % 2 ? 0x2A2A40 : 0x3A3A58;
    c.FillRect(x, 192 - h, 30, h, wall);
    for (int wy = 192 - h + 8; wy < 186; wy += 12)
      for (int wx = x + 4; wx < x + 26; wx += 8) {
        // Lit or dark by a hash of the window's place: no two stretches of a wall look the same.
        uint32_t hash = static_cast<uint32_t>(wx) * 73856093u ^ static_cast<uint32_t>(wy) * 19349663u;
        hash ^= hash >> 15;
        hash *= 0x2C1B3C6Du;
        hash ^= hash >> 12;
        const uint32_t lights[3] = {0x50506A, Yellow, 0xFFF4C0};
        c.FillRect(wx, wy, 4, 6, lights[hash % 3]);
      }
  }
  return c;
}

Canvas PictureBalloons() {
  Canvas c(192, 192);
  c.VerticalGradient(0, 0, 192, 192, 0x4FA8F8, 0xE0F6FF);
  c.FillEllipse(40, 160, 40, 12, White);
  c.FillEllipse(150, 30, 34, 10, White);
  const uint32_t colours[3] = {Red, Yellow, Purple};
  const int xs[3] = {50, 132, 96}, ys[3] = {70, 96, 40};
  for (int i = 0; i < 3; ++i) {
    int r = 26 - i * 4;
    c.FillCircle(xs[i], ys[i], r, colours[i]);
    c.FillRect(xs[i] - r / 3, ys[i] - r, r * 2 / 3, r * 2, MixColour(colours[i], White, 90));
    c.Line(xs[i] - r + 4, ys[i] + r - 6, xs[i] - 6, ys[i] + r + 14, Ink);
    c.Line(xs[i] + r - 4, ys[i] + r - 6, xs[i] + 6, ys[i] + r + 14, Ink);
    c.FillRect(xs[i] - 7, ys[i] + r + 14, 14, 10, Brown);
  }
  return c;
}

Canvas PictureFruit() {
  Canvas c(192, 192);
  c.VerticalGradient(0, 0, 192, 120, 0xFFF0D0, 0xF0C890);
  c.FillRect(0, 120, 192, 72, 0x9A5A2A);
  c.FillRect(0, 120, 192, 6, 0x6A3A1A);
  c.FillEllipse(96, 136, 76, 30, 0xD0D8E8);
  c.FillCircle(60, 108, 22, Red);
  c.FillCircle(100, 100, 24, Orange);
  c.FillCircle(138, 110, 20, 0x8ACB3A);
  for (int i = 0; i < 6; ++i) c.FillCircle(80 + (i % 3) * 10, 80 + (i / 3) * 10, 6, Purple);
  c.FillEllipse(96, 140, 70, 12, 0xB0B8C8);
  c.Line(60, 86, 64, 78, Brown, 2);
  return c;
}

// Sum of the channel differences of two colours.
int ColourDistance(uint32_t a, uint32_t b) {
  int d = 0;
  for (int shift = 0; shift <= 16; shift += 8)
    d += std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF));
  return d;
}

// Pixels of the cell that differ clearly from their right or lower neighbour.
int EdgePixels(const Canvas& c, int x0, int y0, int size) {
  int edges = 0;
  for (int y = y0; y < y0 + size; ++y)
    for (int x = x0; x < x0 + size; ++x) {
      uint32_t here = c.Get(x, y);
      bool edge = (x + 1 < x0 + size && ColourDistance(here, c.Get(x + 1, y)) > 60) ||
                  (y + 1 < y0 + size && ColourDistance(here, c.Get(x, y + 1)) > 60);
      edges += edge ? 1 : 0;
    }
  return edges;
}

enum class Motif { Bird, Cloud, Butterfly, Flower, Fish, Star, Pebble, Leaf, Kite, Tile };

// One motif of about 14 x 12 pixels with its top-left corner at (x, y); `variant` changes its colour and
// shape a little, so that no two cells look alike.
void DrawMotif(Canvas& c, Motif motif, int x, int y, int variant) {
  const uint32_t colours[6] = {Red, Blue, Purple, Orange, Pink, Yellow};
  const uint32_t colour = colours[variant % 6];
  switch (motif) {
    case Motif::Bird: {
      int wing = 2 + variant % 3;
      c.Line(x, y + wing, x + 6, y + 6, Ink, 2);
      c.Line(x + 6, y + 6, x + 12, y + wing - 1, Ink, 2);
      break;
    }
    case Motif::Cloud:
      c.FillEllipse(x + 7, y + 8, 7, 3 + variant % 2, White);
      c.FillCircle(x + 4 + variant % 4, y + 5, 3, White);
      c.FillCircle(x + 9, y + 4, 4, MixColour(White, Sky, 40));
      break;
    case Motif::Butterfly:
      c.FillEllipse(x + 3, y + 4, 3, 4, colour);
      c.FillEllipse(x + 11, y + 4, 3, 4, colour);
      c.FillEllipse(x + 4, y + 9, 2, 3, MixColour(colour, White, 120));
      c.FillEllipse(x + 10, y + 9, 2, 3, MixColour(colour, White, 120));
      c.FillRect(x + 7, y + 2, 1, 10, Ink);
      break;
    case Motif::Flower:
      c.Line(x + 7, y + 6, x + 7, y + 13, DarkGreen, 2);
      for (int i = 0; i < 5; ++i)
        c.FillCircle(x + 7 + static_cast<int>(std::lround(std::cos(i * 1.2566 + variant) * 3)),
                     y + 5 + static_cast<int>(std::lround(std::sin(i * 1.2566 + variant) * 3)), 2, colour);
      c.FillCircle(x + 7, y + 5, 1, Yellow);
      break;
    case Motif::Fish:
      c.FillEllipse(x + 6, y + 6, 6, 3, colour);
      c.FillTriangle(x + 11, y + 6, x + 15, y + 2, x + 15, y + 10, colour);
      c.Set(x + 3, y + 5, Ink);
      break;
    case Motif::Star: {
      uint32_t glow = variant % 2 ? White : 0xFFF4C0;
      int r = 2 + variant % 3;
      c.FillRect(x + 7 - r, y + 6, r * 2 + 1, 1, glow);
      c.FillRect(x + 7, y + 6 - r, 1, r * 2 + 1, glow);
      c.FillRect(x + 6, y + 5, 3, 3, glow);
      break;
    }
    case Motif::Pebble:
      c.FillEllipse(x + 7, y + 8, 6, 3, MixColour(Grey, White, 40 * (variant % 3)));
      c.FillEllipse(x + 5, y + 7, 2, 1, White);
      break;
    case Motif::Leaf:
      c.FillEllipse(x + 7, y + 6, 6, 3, variant % 2 ? DarkGreen : 0x6FC040);
      c.Line(x + 1, y + 6, x + 13, y + 6, Ink);
      break;
    case Motif::Kite:
      c.FillTriangle(x + 7, y, x + 13, y + 5, x + 1, y + 5, colour);
      c.FillTriangle(x + 1, y + 5, x + 13, y + 5, x + 7, y + 11, MixColour(colour, White, 110));
      c.Line(x + 7, y + 11, x + 3 + variant % 5, y + 15, Ink);
      break;
    case Motif::Tile:
      c.FrameRect(x, y, 14, 12, 2, MixColour(colour, Brown, 128));
      c.FillRect(x + 4, y + 4, 6, 4, MixColour(colour, White, 90));
      break;
  }
}

// Motifs of each picture: one list for the upper half of the picture, one for the lower.
struct Theme {
  std::vector<Motif> upper, lower;
};

// Adds a motif to every 32-pixel cell that has too little to see, in a place and of a kind that change
// from cell to cell.
void AddDetail(Canvas& c, const Theme& theme, int seed) {
  constexpr int CellSize = 32;
  for (int row = 0; row < c.Height() / CellSize; ++row)
    for (int col = 0; col < c.Width() / CellSize; ++col) {
      int x0 = col * CellSize, y0 = row * CellSize;
      const std::vector<Motif>& motifs = y0 < c.Height() / 2 ? theme.upper : theme.lower;
      // Small motifs (a star) may need company: up to three, in different corners of the cell.
      for (int n = 0; n < 3 && EdgePixels(c, x0, y0, CellSize) < 2 * CellSize; ++n) {
        int k = row * 6 + col + seed + n * 17;
        Motif motif = motifs[static_cast<size_t>(k * 5 + row) % motifs.size()];
        int dx = n == 1 ? 14 : 0, dy = n == 2 ? 14 : 0;
        DrawMotif(c, motif, x0 + 2 + (k * 5 + dx) % 15, y0 + 2 + (k * 7 + dy) % 15, k);
      }
    }
}

}  // namespace

Canvas PuzzlePicture(int index) {
  static Canvas (*const pictures[PuzzlePictureCount])() = {PictureHouse,    PictureBoat,    PictureFlower,
                                                           PictureCity,     PictureBalloons, PictureFruit};
  static const Theme themes[PuzzlePictureCount] = {
      {{Motif::Bird, Motif::Cloud, Motif::Butterfly}, {Motif::Flower, Motif::Butterfly, Motif::Pebble}},
      {{Motif::Bird, Motif::Cloud}, {Motif::Fish, Motif::Fish, Motif::Star}},
      {{Motif::Butterfly, Motif::Leaf, Motif::Flower}, {Motif::Leaf, Motif::Butterfly, Motif::Pebble}},
      {{Motif::Star, Motif::Star, Motif::Bird}, {Motif::Star, Motif::Tile}},
      {{Motif::Bird, Motif::Kite, Motif::Cloud}, {Motif::Kite, Motif::Bird, Motif::Butterfly}},
      {{Motif::Tile, Motif::Butterfly}, {Motif::Leaf, Motif::Pebble, Motif::Tile}},
  };
  Canvas c = pictures[index % PuzzlePictureCount]();
  AddDetail(c, themes[index % PuzzlePictureCount], index * 11);
  return c;
}
