// The tile puzzle's six pictures. The levels cut them into tiles of 64, 48 or 32 pixels; the player can
// only put back a tile that shows something of its own, so each picture is composed as a scene whose
// own parts reach into every 32-pixel cell: a cloud bank, a fence, a path, the waves, the planks of a
// table. The small things of a scene (a window, a buoy, a jar) are its details: each is drawn once, at
// its own place, and none touches another.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/assets/asset_parts.h"

using namespace Palette;

void PuzzleScene::Add(int x, int y, const Canvas& look) {
  picture.Blit(look, x, y);
  details.push_back({x, y, look});
}

namespace {

constexpr double Pi = 3.14159265358979;

int Round(double v) { return static_cast<int>(std::lround(v)); }

// A small deterministic hash, so that rows of waves, stars and planks never repeat at a tile's period.
uint32_t Hash(uint32_t a, uint32_t b) {
  uint32_t h = a * 73856093u ^ b * 19349663u;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  return h;
}

// A cloud: lumps of different sizes along its width, a shaded underside below a lit top.
void Cloud(Canvas& c, int x, int y, int w, int seed, uint32_t light = White, uint32_t shade = 0xC4D4EA) {
  const int lumps = std::max(2, w / 14);
  for (int pass = 0; pass < 2; ++pass) {
    const uint32_t colour = pass == 0 ? shade : light;
    const int lift = pass == 0 ? 0 : 3;
    c.FillEllipse(x + w / 2, y + 10 - lift, w / 2, 5, colour);
    for (int i = 0; i < lumps; ++i) {
      int cx = x + 6 + i * (w - 12) / (lumps - 1);
      int r = 5 + static_cast<int>(Hash(seed, i) % 5);
      c.FillCircle(cx, y + 8 - lift - static_cast<int>(Hash(i, seed) % 4), r - pass, colour);
    }
  }
}

// --- 1: the house in the country ---

Canvas Window(int w, int h, bool curtains, bool shutters) {
  Canvas p(w + (shutters ? 10 : 0), h + 5);
  const int x0 = shutters ? 5 : 0;
  if (shutters) {
    for (int side : {0, x0 + w})
      for (int y = 0; y < h; ++y) p.FillRect(side, y, 5, 1, y % 3 ? 0x2E8B3A : DarkGreen);
  }
  p.FillRect(x0, 0, w, h, Ink);
  p.VerticalGradient(x0 + 2, 2, w - 4, h - 4, Sky, 0xE0F4FF);
  p.FillRect(x0 + w / 2 - 1, 2, 2, h - 4, White);
  p.FillRect(x0 + 2, h / 2 - 1, w - 4, 2, White);
  if (curtains) {
    p.FillTriangle(x0 + 2, 2, x0 + 7, 2, x0 + 2, h - 4, Pink);
    p.FillTriangle(x0 + w - 3, 2, x0 + w - 8, 2, x0 + w - 3, h - 4, Pink);
  }
  // The flower box under the sill.
  p.FillRect(x0 - 1, h, w + 2, 5, Brown);
  if (curtains)
    for (int i = 0; i < 4; ++i) p.FillCircle(x0 + 3 + i * (w - 6) / 3, h - 1, 2, i % 2 ? Red : Yellow);
  return p;
}

PuzzleScene SceneHouse() {
  PuzzleScene s;
  s.picture = Canvas(192, 192);
  Canvas& c = s.picture;
  c.VerticalGradient(0, 0, 192, 130, 0x3A8EE6, 0xBFE6FF);
  // The sun and its rays, top right.
  for (int i = 0; i < 12; ++i) {
    double a = i * Pi / 6 + 0.2;
    c.Line(162 + Round(std::cos(a) * 21), 26 + Round(std::sin(a) * 21), 162 + Round(std::cos(a) * 31),
           26 + Round(std::sin(a) * 31), 0xFFE680, 2);
  }
  c.FillCircle(162, 26, 17, Orange);
  c.FillCircle(162, 26, 15, Yellow);
  // A cloud bank along the top and a smaller one below it.
  Cloud(c, 0, 8, 54, 1);
  Cloud(c, 44, 2, 46, 2);
  Cloud(c, 84, 12, 30, 3);
  Cloud(c, 12, 44, 58, 4);
  // Hills far and near.
  c.FillEllipse(40, 136, 90, 44, 0x6FBF5A);
  c.FillEllipse(170, 150, 100, 40, 0x4FA64A);
  c.FillRect(0, 148, 192, 44, 0x3E9E46);
  // The house: chimney with smoke, roof of tile rows, walls.
  c.FillRect(112, 58, 11, 30, 0x9A4A30);
  for (int y = 60; y < 88; y += 5) c.FillRect(112, y, 11, 1, 0x6A2A18);
  for (int i = 0; i < 4; ++i)
    c.FillCircle(114 - i * 2, 48 - i * 11, 4 + i, MixColour(0xB8B8C8, White, i * 50));
  c.FillRect(50, 94, 82, 60, 0xF4E3C1);
  c.FillRect(50, 148, 82, 6, 0xC8A878);
  for (int y = 100; y < 148; y += 8) c.FillRect(50, y, 82, 1, 0xE2CFA6);
  c.FillTriangle(42, 98, 140, 98, 91, 52, 0xC83828);
  for (int y = 60; y < 98; y += 7) {
    int half = (y - 52) * 49 / 46;
    c.FillRect(91 - half, y, half * 2, 1, 0x8A2418);
    for (int x = 91 - half + ((y / 7) % 2) * 4; x < 91 + half; x += 9) c.FillRect(x, y - 6, 1, 6, 0x9A2A1C);
  }
  c.FillRect(42, 96, 98, 3, 0x6A1A10);
  // The tree on the right, with its apples.
  c.FillRect(160, 96, 11, 58, 0x7A4A22);
  for (int y = 100; y < 152; y += 6) c.Line(162 + (y / 6) % 3, y, 164 + (y / 6) % 3, y + 4, 0x4A2A12);
  c.FillCircle(166, 86, 22, DarkGreen);
  c.FillCircle(152, 76, 14, 0x2E8B3A);
  c.FillCircle(180, 72, 13, 0x2E8B3A);
  c.FillCircle(166, 62, 15, Green);
  c.FillCircle(160, 58, 6, 0x6FCF5A);
  for (auto [ax, ay] : std::vector<std::pair<int, int>>{{150, 84}, {172, 70}, {182, 90}, {160, 98}, {176, 102}})
    c.FillCircle(ax, ay, 2, Red);
  // The path from the door down to the fence, with flat stones.
  c.FillTriangle(84, 154, 100, 154, 124, 192, 0xE0C890);
  c.FillTriangle(84, 154, 60, 192, 124, 192, 0xE0C890);
  c.Line(84, 154, 60, 192, 0xA8905A, 2);
  c.Line(100, 154, 124, 192, 0xA8905A, 2);
  const int stones[5][3] = {{92, 160, 5}, {86, 170, 6}, {98, 176, 7}, {80, 184, 8}, {106, 187, 6}};
  for (const auto& st : stones) c.FillEllipse(st[0], st[1], st[2], 2, 0xB8A070);
  // The fence across the meadow, open where the path passes.
  for (int x = 2; x < 192; x += 13) {
    if (x > 52 && x < 126) continue;
    c.FillRect(x, 164, 5, 24, 0xF0E4C8);
    c.FillTriangle(x, 164, x + 4, 164, x + 2, 160, 0xF0E4C8);
    c.FillRect(x + 4, 165, 1, 23, 0xA89878);
  }
  for (int y : {169, 180}) {
    c.FillRect(0, y, 58, 3, 0xE8D8B0);
    c.FillRect(126, y, 66, 3, 0xE8D8B0);
    c.FillRect(0, y + 3, 58, 1, 0x8A7A5A);
    c.FillRect(126, y + 3, 66, 1, 0x8A7A5A);
  }
  // Details: the windmill on the far hill, the windows, the door, the vane, the bush, the flowers, the
  // mailbox.
  {
    Canvas mill(40, 54);
    mill.FillTriangle(14, 52, 26, 52, 20, 14, 0xE8E0D0);
    mill.FillTriangle(15, 52, 20, 52, 20, 14, 0xC8C0B0);
    mill.FillRect(18, 42, 4, 10, Brown);
    for (int i = 0; i < 4; ++i) {
      double a = i * Pi / 2 + 0.5;
      mill.Line(20, 16, 20 + Round(std::cos(a) * 18), 16 + Round(std::sin(a) * 18), 0x5A4A3A, 2);
      mill.Line(20 + Round(std::cos(a) * 6), 16 + Round(std::sin(a) * 6), 20 + Round(std::cos(a + 0.3) * 17),
                16 + Round(std::sin(a + 0.3) * 17), 0xF8F0E0, 2);
    }
    mill.FillCircle(20, 16, 2, Ink);
    s.Add(0, 66, mill);
  }
  s.Add(56, 106, Window(20, 18, true, false));
  s.Add(103, 106, Window(18, 18, false, true));
  {
    Canvas door(18, 30);
    door.FillRoundRect(0, 0, 18, 30, 3, 0x6A3A1A);
    door.FillRect(2, 3, 14, 27, Brown);
    door.FrameRect(4, 5, 10, 9, 1, 0x6A3A1A);
    door.FrameRect(4, 17, 10, 10, 1, 0x6A3A1A);
    door.FillCircle(13, 16, 1, Yellow);
    s.Add(82, 124, door);
  }
  {
    Canvas attic(14, 14);
    attic.FillCircle(7, 7, 6, Ink);
    attic.FillCircle(7, 7, 4, 0xFFE9A0);
    attic.FillRect(6, 2, 2, 10, Ink);
    s.Add(84, 72, attic);
  }
  {
    Canvas vane(20, 18);
    vane.FillRect(9, 4, 2, 14, Ink);
    vane.Line(2, 6, 17, 6, Ink, 1);
    vane.FillTriangle(14, 3, 19, 6, 14, 9, Ink);
    vane.FillEllipse(6, 3, 4, 3, 0x303040);
    vane.FillTriangle(1, 1, 4, 3, 1, 5, Red);
    s.Add(81, 34, vane);
  }
  {
    Canvas bush(22, 18);
    bush.FillEllipse(11, 11, 10, 7, DarkGreen);
    bush.FillEllipse(8, 8, 6, 5, 0x2E8B3A);
    bush.FillEllipse(15, 9, 5, 4, Green);
    for (auto [bx, by] : std::vector<std::pair<int, int>>{{5, 12}, {11, 6}, {16, 13}, {9, 14}}) bush.Set(bx, by, Purple);
    s.Add(33, 136, bush);
  }
  {
    Canvas bed(26, 26);
    const uint32_t heads[3] = {Red, Yellow, Purple};
    for (int i = 0; i < 3; ++i) {
      int x = 4 + i * 8, top = 4 + (i * 5) % 9;
      bed.Line(x, top, x + (i - 1), 25, DarkGreen, 2);
      bed.FillEllipse(x + 3, top + 10, 3, 2, Green);
      for (int k = 0; k < 5; ++k) bed.FillCircle(x + Round(std::cos(k * 1.2566) * 3), top + Round(std::sin(k * 1.2566) * 3), 2, heads[i]);
      bed.FillCircle(x, top, 1, i == 1 ? Orange : Yellow);
    }
    s.Add(4, 140, bed);
  }
  {
    Canvas mailbox(18, 30);
    mailbox.FillRect(7, 10, 4, 20, 0x6A4A2A);
    mailbox.FillRoundRect(0, 0, 16, 11, 4, Blue);
    mailbox.FillRect(2, 4, 10, 2, 0x1A4A90);
    mailbox.FillRect(14, 1, 2, 7, Red);
    s.Add(140, 142, mailbox);
  }
  return s;
}

// --- 2: the sailing boat at sunset ---

PuzzleScene SceneBoat() {
  PuzzleScene s;
  s.picture = Canvas(192, 192);
  Canvas& c = s.picture;
  c.VerticalGradient(0, 0, 192, 112, 0xE86A4A, 0xFFE0A0);
  c.FillCircle(96, 112, 30, 0xFFD060);
  c.FillCircle(96, 112, 24, 0xFFF0A0);
  // Long streaks of cloud across the whole sky, lit from below.
  const int streaks[10][4] = {{-10, 10, 70, 4},  {60, 6, 80, 3},  {150, 14, 60, 4}, {20, 30, 90, 4}, {130, 36, 70, 3},
                             {-20, 54, 60, 3},   {80, 56, 46, 3}, {150, 66, 50, 3}, {10, 80, 50, 2}, {118, 84, 44, 2}};
  for (const auto& st : streaks) {
    c.FillEllipse(st[0] + st[2] / 2, st[1], st[2] / 2, st[3], 0xB04A5A);
    c.FillEllipse(st[0] + st[2] / 2 + 4, st[1] + st[3] - 1, st[2] / 2 - 8, 1, 0xFFB080);
  }
  // The far coast: an island on the left, hills on the right.
  c.FillEllipse(22, 112, 34, 10, 0x5A3A4A);
  c.FillEllipse(170, 112, 40, 16, 0x6A4A5A);
  c.FillEllipse(140, 112, 22, 8, 0x5A3A4A);
  c.VerticalGradient(0, 112, 192, 80, 0x1E6FB8, 0x0A2E5C);
  // Waves: rows of light strokes, their places from a hash, and the sun's trail under the sun.
  for (int row = 0; row * 6 + 116 < 192; ++row) {
    int y = 116 + row * 6;
    for (int x = -10; x < 192;) {
      uint32_t h = Hash(row, x + 40);
      int len = 6 + static_cast<int>(h % 14) + row;
      c.FillRect(x, y, len, row > 8 ? 2 : 1, MixColour(0x6FB0F0, White, row < 3 ? 80 : 20));
      x += len + 6 + static_cast<int>((h >> 8) % 18);
    }
    int half = 26 - row * 2;
    if (half > 2) c.FillRect(96 - half + static_cast<int>(Hash(row, 7) % 5), y + 2, half * 2, 2, 0xFFD070);
  }
  // The boat: hull with a stripe and portholes, the mast, two sails with seams, a flag.
  c.FillTriangle(50, 132, 144, 132, 128, 154, 0x7A3A22);
  c.FillTriangle(50, 132, 68, 154, 128, 154, 0x7A3A22);
  c.FillRect(54, 136, 86, 3, White);
  for (int x = 74; x < 126; x += 14) c.FillCircle(x, 145, 3, 0xFFE9A0), c.Ring(x, 145, 4, 3, 0x3A1A10);
  c.FillRect(96, 40, 4, 92, Brown);
  c.FillTriangle(100, 46, 100, 126, 152, 126, White);
  c.FillTriangle(94, 54, 94, 126, 58, 126, 0xF0F0F0);
  for (int y = 62; y < 126; y += 12) {
    c.Line(100, y, 100 + (y - 46) * 52 / 80, y, 0xC8C8D0);
    c.Line(94 - (y - 54) * 36 / 72, y + 4, 94, y + 4, 0xC8C8D0);
  }
  c.FillTriangle(100, 28, 100, 40, 116, 34, Red);
  c.FillRect(96, 26, 4, 16, Brown);
  // Details: the lighthouse, the buoy, the rowing boat.
  {
    Canvas light(34, 60);
    light.FillTriangle(0, 4, 10, 8, 0, 12, 0xFFF4B0);
    light.FillTriangle(33, 4, 23, 8, 33, 12, 0xFFF4B0);
    light.FillTriangle(12, 58, 22, 58, 19, 12, White);
    light.FillTriangle(12, 58, 15, 12, 19, 12, White);
    for (int y = 20; y < 58; y += 12) light.FillRect(10, y, 14, 6, Red);
    light.FillTriangle(12, 58, 15, 12, 10, 58, KeyColour);
    light.FillTriangle(22, 58, 19, 12, 24, 58, KeyColour);
    light.FillRect(13, 4, 8, 8, Yellow);
    light.FillRect(12, 2, 10, 2, Ink);
    light.FillRect(14, 0, 6, 2, Red);
    s.Add(4, 50, light);
  }
  {
    Canvas buoy(20, 26);
    buoy.FillTriangle(3, 20, 16, 20, 10, 2, Red);
    buoy.FillRect(5, 10, 10, 4, White);
    buoy.FillRect(9, 0, 2, 4, Ink);
    buoy.FillCircle(10, 4, 2, Yellow);
    buoy.FillEllipse(10, 22, 9, 3, 0x8A1A1A);
    s.Add(12, 156, buoy);
  }
  {
    Canvas row(36, 24);
    row.FillTriangle(0, 12, 35, 12, 29, 20, 0xB8783A);
    row.FillTriangle(0, 12, 6, 20, 29, 20, 0xB8783A);
    row.FillRect(2, 12, 32, 2, 0x6A3A1A);
    row.FillCircle(17, 6, 3, 0xF2C08E);
    row.FillRect(14, 9, 7, 4, Green);
    row.Line(8, 4, 26, 22, 0xE0C890, 1);
    s.Add(146, 162, row);
  }
  return s;
}

// --- 3: the garden with flowers ---

PuzzleScene SceneFlower() {
  PuzzleScene s;
  s.picture = Canvas(192, 192);
  Canvas& c = s.picture;
  c.VerticalGradient(0, 0, 192, 120, 0x6FC0FF, 0xD8F4FF);
  Cloud(c, 2, 6, 50, 11);
  Cloud(c, 120, 14, 44, 12);
  Cloud(c, 56, 0, 40, 13);
  c.FillCircle(178, 10, 12, Yellow);
  // The picket fence behind the flowers, then the lawn and the bed of soil along the bottom.
  c.FillRect(0, 118, 192, 74, 0x5AB86A);
  for (int x = 0; x < 192; x += 12) {
    int h = 34 + static_cast<int>(Hash(x, 3) % 5);
    c.FillRect(x + 1, 124 - h + 20, 8, h, 0xF4F0E6);
    c.FillTriangle(x + 1, 124 - h + 20, x + 8, 124 - h + 20, x + 4, 124 - h + 15, 0xF4F0E6);
    c.FillRect(x + 8, 124 - h + 21, 1, h - 1, 0xB8B4A8);
  }
  c.FillRect(0, 96, 192, 4, 0xD8D4C8);
  c.FillRect(0, 114, 192, 4, 0xD8D4C8);
  c.FillRect(0, 164, 192, 28, 0x7A4A2A);
  for (int x = 0; x < 192; x += 3) {
    uint32_t h = Hash(x, 9);
    c.Line(x, 166, x + static_cast<int>(h % 5) - 2, 156 - static_cast<int>(h % 9), 0x3C9A4A);
    if (h % 7 == 0) c.FillEllipse(x, 176 + static_cast<int>(h % 12), 2, 1, 0x5A3418);
  }
  // The big flower: stem, leaves, petals around a seeded heart.
  c.Line(96, 100, 96, 168, DarkGreen, 6);
  c.FillEllipse(72, 146, 22, 8, Green);
  c.Line(54, 146, 90, 146, DarkGreen);
  c.FillEllipse(120, 130, 22, 8, Green);
  c.Line(102, 130, 138, 130, DarkGreen);
  for (int i = 0; i < 8; ++i) {
    double a = i * Pi / 4;
    int px = 96 + Round(std::cos(a) * 36), py = 80 + Round(std::sin(a) * 36);
    c.FillCircle(px, py, 21, i % 2 ? Pink : 0xFF3C7A);
    c.Line(96 + Round(std::cos(a) * 26), 80 + Round(std::sin(a) * 26), 96 + Round(std::cos(a) * 50),
           80 + Round(std::sin(a) * 50), 0xD02060);
  }
  c.FillCircle(96, 80, 23, Orange);
  c.FillCircle(96, 80, 20, Yellow);
  for (int r = 4; r < 20; r += 5)
    for (int k = 0; k < r; ++k) {
      double a = k * 2 * Pi / r + r;
      c.Set(96 + Round(std::cos(a) * r), 80 + Round(std::sin(a) * r), 0xB07010);
    }
  // A tulip on the left and a stalk of daisies on the right.
  c.Line(20, 70, 22, 166, DarkGreen, 3);
  c.FillEllipse(14, 120, 10, 4, Green);
  c.FillTriangle(8, 58, 32, 58, 20, 76, Red);
  c.FillTriangle(8, 58, 14, 44, 20, 58, Red);
  c.FillTriangle(20, 58, 26, 44, 32, 58, Red);
  c.FillTriangle(16, 58, 20, 42, 24, 58, 0xB01818);
  c.Line(174, 40, 170, 166, DarkGreen, 2);
  for (int i = 0; i < 3; ++i) {
    int cx = 172 + (i == 1 ? 10 : -6), cy = 40 + i * 30;
    if (i > 0) c.Line(171, cy + 10, cx, cy, DarkGreen, 2);
    for (int k = 0; k < 10; ++k) {
      double a = k * Pi / 5;
      c.Line(cx, cy, cx + Round(std::cos(a) * 8), cy + Round(std::sin(a) * 8), White, 2);
    }
    c.FillCircle(cx, cy, 3, Orange);
  }
  // Details: the bee, the ladybird on the leaf, the watering can, the snail.
  {
    Canvas bee(18, 14);
    bee.FillEllipse(5, 3, 4, 3, 0xE8F4FF);
    bee.FillEllipse(11, 3, 4, 3, 0xE8F4FF);
    bee.FillEllipse(8, 9, 7, 4, Yellow);
    bee.FillRect(6, 5, 2, 8, Ink);
    bee.FillRect(10, 5, 2, 8, Ink);
    bee.Set(15, 9, Ink);
    s.Add(138, 44, bee);
  }
  {
    Canvas lady(12, 10);
    lady.FillCircle(6, 5, 4, Red);
    lady.FillRect(6, 1, 1, 9, Ink);
    lady.FillCircle(6, 1, 2, Ink);
    lady.Set(4, 5, Ink);
    lady.Set(8, 6, Ink);
    s.Add(60, 134, lady);
  }
  {
    Canvas can(40, 30);
    can.FillRoundRect(8, 8, 22, 20, 4, Blue);
    can.FillRect(10, 12, 18, 2, 0x1A4A90);
    can.Ring(19, 8, 8, 6, 0x1A4A90);
    can.FillRect(8, 8, 22, 1, 0x6FA8F0);
    can.Line(28, 20, 38, 8, Blue, 3);
    can.FillRect(35, 5, 5, 4, 0x1A4A90);
    can.FillRect(0, 28, 40, 2, 0x5A3418);
    s.Add(130, 154, can);
  }
  {
    Canvas snail(26, 16);
    snail.FillEllipse(12, 14, 12, 2, 0xC8B890);
    snail.FillCircle(12, 8, 7, 0xC87A3A);
    snail.Ring(12, 8, 5, 4, 0x7A4A1A);
    snail.Ring(12, 8, 2, 1, 0x7A4A1A);
    snail.Line(22, 12, 25, 5, 0xC8B890);
    snail.Set(25, 4, Ink);
    s.Add(34, 170, snail);
  }
  return s;
}

// --- 4: the city at night ---

PuzzleScene SceneCity() {
  PuzzleScene s;
  s.picture = Canvas(192, 192);
  Canvas& c = s.picture;
  c.VerticalGradient(0, 0, 192, 192, 0x0A0A2A, 0x3A2A6A);
  // A field of stars of a pixel, brighter and dimmer, thinning towards the glow of the city.
  const uint32_t starColours[4] = {0xC8C8E8, White, 0xFFF0B0, 0xA8C8FF};
  for (uint32_t i = 0; i < 1400; ++i) {
    uint32_t h = Hash(i, 77);
    int x = static_cast<int>(h % 192), y = static_cast<int>((h >> 8) % 140);
    if ((h >> 20) % 150 < static_cast<uint32_t>(y)) continue;
    c.Set(x, y, starColours[(h >> 16) % 4]);
    if ((h >> 28) == 0) c.Set(x + 1, y, starColours[(h >> 18) % 4]);
  }
  // The crescent moon behind a thin cloud: its dark part a faint disc a shade above the night sky around
  // it, the lit part where the disc of the earth's shadow does not reach; the stars shine around the
  // moon, not through it.
  for (int y = 16; y <= 56; ++y)
    for (int x = 126; x <= 166; ++x) {
      const int dx = x - 146, dy = y - 36, sx = x - 156, sy = y - 30;
      if (dx * dx + dy * dy > 20 * 20) continue;
      if (sx * sx + sy * sy > 18 * 18)
        c.Set(x, y, 0xFFF4C0);
      else
        c.SetDithered(x, y, MixColour(0x0A0A2A, 0x3A2A6A, y * 256 / 191), 0xFFF4C0, 0.06);
    }
  c.FillEllipse(128, 50, 30, 3, 0x5A5A8A);
  c.FillEllipse(40, 24, 34, 3, 0x2A2A5A);
  const int heights[6] = {82, 120, 64, 100, 140, 90};
  for (int b = 0; b < 6; ++b) {
    int x = b * 32, h = heights[b];
    uint32_t wall = b % 2 ? 0x2A2A40 : 0x3A3A58;
    c.FillRect(x, 192 - h, 30, h, wall);
    c.FillRect(x, 192 - h, 30, 2, 0x5A5A7A);
    for (int wy = 192 - h + 8; wy < 170; wy += 12)
      for (int wx = x + 4; wx < x + 26; wx += 8) {
        // Lit or dark by a hash of the window's place: no two stretches of a wall look the same.
        const uint32_t lights[3] = {0x50506A, Yellow, 0xFFF4C0};
        c.FillRect(wx, wy, 4, 6, lights[Hash(wx, wy) % 3]);
      }
  }
  // The street along the bottom, with its kerb and the dashes of the lane.
  c.FillRect(0, 172, 192, 20, 0x202030);
  c.FillRect(0, 172, 192, 2, 0x6A6A80);
  for (int x = 4; x < 192; x += 22) c.FillRect(x + static_cast<int>(Hash(x, 5) % 5), 184, 12, 2, 0xD8D860);
  // Details: the antenna, the water tower, the sign, the street lamps, the car.
  {
    Canvas antenna(12, 28);
    antenna.FillRect(5, 2, 2, 26, 0x8A8AA0);
    antenna.Line(1, 10, 10, 10, 0x8A8AA0);
    antenna.Line(2, 16, 9, 16, 0x8A8AA0);
    antenna.FillCircle(6, 2, 2, Red);
    s.Add(138, 24, antenna);
  }
  {
    Canvas tank(26, 28);
    tank.FillRoundRect(3, 0, 20, 16, 4, 0x7A5A4A);
    for (int x = 6; x < 22; x += 4) tank.FillRect(x, 2, 1, 13, 0x5A3A2A);
    tank.Line(5, 16, 2, 27, 0x5A5A6A, 2);
    tank.Line(20, 16, 23, 27, 0x5A5A6A, 2);
    tank.Line(4, 22, 22, 22, 0x5A5A6A);
    s.Add(67, 100, tank);
  }
  {
    Canvas sign(28, 16);
    sign.FillRect(0, 0, 28, 12, Pink);
    sign.FillRect(2, 2, 24, 8, 0x4A0A3A);
    for (int i = 0; i < 4; ++i) sign.FillRect(4 + i * 6, 4, 4, 4, i % 2 ? Cyan : Pink);
    sign.FillRect(6, 12, 2, 4, 0x5A5A6A);
    sign.FillRect(20, 12, 2, 4, 0x5A5A6A);
    s.Add(98, 76, sign);
  }
  {
    Canvas lamps(180, 22);
    for (int x : {8, 96, 168}) {
      lamps.FillRect(x, 4, 2, 18, 0x8A8AA0);
      lamps.FillRect(x - 2, 2, 7, 3, 0x8A8AA0);
      lamps.FillEllipse(x + 1, 6, 4, 2, 0xFFE9A0);
    }
    s.Add(0, 152, lamps);
  }
  {
    Canvas car(34, 14);
    car.FillRoundRect(0, 5, 34, 7, 3, Red);
    car.FillRoundRect(7, 0, 18, 7, 3, Red);
    car.FillRect(10, 2, 5, 4, 0x8FD3FF);
    car.FillRect(17, 2, 5, 4, 0x8FD3FF);
    car.FillCircle(8, 12, 2, Ink);
    car.FillCircle(26, 12, 2, Ink);
    car.FillRect(31, 7, 3, 2, Yellow);
    s.Add(42, 176, car);
  }
  return s;
}

// --- 5: hot-air balloons over the fields ---

PuzzleScene SceneBalloons() {
  PuzzleScene s;
  s.picture = Canvas(192, 192);
  Canvas& c = s.picture;
  c.VerticalGradient(0, 0, 192, 150, 0x4FA8F8, 0xE0F6FF);
  c.FillCircle(18, 18, 14, Yellow);
  for (int i = 0; i < 8; ++i) {
    double a = i * Pi / 4 + 0.4;
    c.Line(18 + Round(std::cos(a) * 17), 18 + Round(std::sin(a) * 17), 18 + Round(std::cos(a) * 24),
           18 + Round(std::sin(a) * 24), 0xFFE680, 2);
  }
  Cloud(c, 130, 4, 60, 21);
  Cloud(c, 0, 96, 44, 22);
  Cloud(c, 90, 118, 60, 23);
  Cloud(c, 122, 40, 36, 24);
  Cloud(c, 156, 104, 36, 25);
  Cloud(c, 164, 70, 30, 26);
  // The land below: far hills, a patchwork of fields with their furrows, a river and a road.
  c.FillRect(0, 150, 192, 42, 0x6AA85A);
  c.FillEllipse(60, 158, 90, 16, 0x7AB86A);
  c.FillEllipse(160, 160, 70, 14, 0x6AA85A);
  const uint32_t fields[6] = {0x8ACB3A, 0xE8C860, 0x5AA84A, 0xC8A050, 0x9AD06A, 0x7AB040};
  for (int f = 0; f < 6; ++f) {
    int x = f * 32 + static_cast<int>(Hash(f, 1) % 9) - 4;
    c.FillRect(x, 162, 40, 30, fields[f]);
    for (int k = 0; k < 30; k += 4) {
      int slope = f % 2 ? 1 : -1;
      c.Line(x, 162 + k, x + 40, 162 + k + slope * 6, ScaleColour(fields[f], 80));
    }
  }
  c.FillRect(0, 160, 192, 2, 0x5A8A3A);
  for (int y = 160; y < 192; ++y) c.FillRect(70 + (y - 160) * (y - 160) / 20, y, 8, 1, 0x4A8AD8);
  // Three balloons: panels in two colours, a seam between them, the ropes and the basket.
  struct Balloon {
    int x, y, r;
    uint32_t a, b;
  };
  const Balloon balloons[4] = {{176, 38, 9, Green, White},
                               {48, 56, 28, Red, Yellow},
                               {136, 92, 24, Purple, Cyan},
                               {96, 30, 20, Orange, White}};
  for (const Balloon& bl : balloons) {
    c.FillCircle(bl.x, bl.y, bl.r, bl.a);
    c.FillTriangle(bl.x - bl.r + 3, bl.y + bl.r / 2, bl.x + bl.r - 3, bl.y + bl.r / 2, bl.x, bl.y + bl.r + 10, bl.a);
    c.FillEllipse(bl.x, bl.y, bl.r / 3, bl.r, bl.b);
    c.FillRect(bl.x - bl.r, bl.y - 2, bl.r * 2, 4, MixColour(bl.a, bl.b, 128));
    for (int k = -1; k <= 1; k += 2)
      c.Line(bl.x + k * (bl.r * 2 / 3), bl.y - bl.r + 6, bl.x + k * (bl.r * 2 / 3), bl.y + bl.r / 2, ScaleColour(bl.a, 70));
    // Ropes and basket in proportion, so that the small balloon reads as one far away.
    const int drop = bl.r + bl.r * 16 / 28, bw = bl.r / 4, bh = bl.r * 10 / 28;
    c.Line(bl.x - bl.r / 2, bl.y + bl.r + 2, bl.x - bw + 1, bl.y + drop, Ink);
    c.Line(bl.x + bl.r / 2, bl.y + bl.r + 2, bl.x + bw - 1, bl.y + drop, Ink);
    c.FillRect(bl.x - bw, bl.y + drop, bw * 2, bh, Brown);
    c.FillRect(bl.x - bw, bl.y + drop + bh / 3, bw * 2, 1, 0x5A3418);
  }
  // Details: a rider in the first basket, the church and the tree below, the birds' flock.
  {
    Canvas rider(8, 8);
    rider.FillCircle(4, 3, 3, 0xF2C08E);
    rider.FillRect(1, 6, 7, 2, Blue);
    s.Add(44, 94, rider);
  }
  {
    Canvas church(22, 30);
    church.FillRect(2, 14, 18, 16, 0xF0E8D8);
    church.FillTriangle(0, 14, 21, 14, 10, 6, 0xA83828);
    church.FillRect(14, 2, 5, 14, 0xE0D8C8);
    church.FillTriangle(13, 2, 19, 2, 16, -4, 0xA83828);
    church.FillRect(8, 20, 5, 10, Brown);
    church.FillRect(15, 6, 3, 3, Ink);
    s.Add(150, 160, church);
  }
  {
    Canvas tree(18, 26);
    tree.FillRect(8, 14, 3, 12, 0x6A4A2A);
    tree.FillCircle(9, 9, 8, DarkGreen);
    tree.FillCircle(6, 6, 3, Green);
    s.Add(12, 160, tree);
  }
  {
    Canvas kite(15, 36);
    kite.FillTriangle(7, 0, 14, 8, 0, 8, Pink);
    kite.FillTriangle(0, 8, 14, 8, 7, 18, Purple);
    kite.Line(7, 18, 10, 35, Ink);
    kite.Line(8, 24, 11, 23, Red);
    kite.Line(9, 30, 6, 29, Yellow);
    s.Add(80, 84, kite);
  }
  return s;
}

// --- 6: the fruit bowl on the kitchen table ---

PuzzleScene SceneFruit() {
  PuzzleScene s;
  s.picture = Canvas(192, 192);
  Canvas& c = s.picture;
  c.VerticalGradient(0, 0, 192, 112, 0xFFF0D0, 0xF0C890);
  // The window on the left wall: a view of sky and a tree behind four panes, curtains at its sides.
  c.FillRect(8, 8, 72, 80, 0xFFFFFF);
  c.VerticalGradient(12, 12, 64, 72, 0x6FC0FF, 0xD8F4FF);
  c.FillEllipse(30, 84, 40, 14, 0x6FBF5A);
  c.FillCircle(58, 56, 14, 0x2E8B3A);
  c.FillRect(56, 66, 4, 16, Brown);
  Cloud(c, 14, 20, 34, 31);
  c.FillRect(42, 12, 4, 72, White);
  c.FillRect(12, 46, 64, 4, White);
  c.FillRect(4, 86, 80, 5, 0xC8A878);
  for (int side = 0; side < 2; ++side) {
    int x = side ? 70 : 0;
    c.FillRect(x, 2, 18, 84, 0xD84A5A);
    for (int k = 3; k < 18; k += 5) c.FillRect(x + k, 2, 1, 84, 0xA82A3A);
  }
  c.FillRect(0, 0, 92, 4, 0x8A5A2A);
  // The shelf and the rail on the right wall, with the ladle, the pan and the whisk hanging from it: the
  // wall's things, drawn before the table and the bowl that stand in front of them.
  c.FillRect(100, 50, 92, 4, 0x8A5A2A);
  c.FillRect(100, 54, 92, 2, 0x5A3418);
  c.FillRect(102, 64, 90, 2, 0x8C8C99);
  {
    Canvas tools(80, 40);
    tools.FillRect(6, 0, 2, 30, Grey);
    tools.FillEllipse(7, 32, 5, 4, Grey);
    tools.FillEllipse(7, 31, 3, 2, 0xD0D0DA);
    tools.FillRect(34, 0, 2, 14, 0x3C3C48);
    tools.FillCircle(35, 26, 12, 0x3C3C48);
    tools.FillCircle(35, 26, 9, 0x5A5A68);
    tools.FillRect(62, 0, 2, 18, 0xB88A4A);
    for (int k = 0; k < 4; ++k) tools.Line(63, 18, 58 + k * 3, 36, 0xC8C8D0);
    tools.FillEllipse(63, 34, 6, 4, 0xC8C8D0);
    tools.FillEllipse(63, 32, 3, 2, KeyColour);
    c.Blit(tools, 106, 66);
  }
  // The table: planks with their grain and knots, the front edge.
  c.FillRect(0, 112, 192, 80, 0x9A5A2A);
  c.FillRect(0, 112, 192, 6, 0x6A3A1A);
  for (int y = 130; y < 192; y += 16) c.FillRect(0, y, 192, 1, 0x5A2A10);
  for (int row = 0; row < 20; ++row) {
    int y = 120 + row * 3 + static_cast<int>(Hash(row, 2) % 2);
    int x = static_cast<int>(Hash(row, 3) % 120);
    c.FillRect(x, y, 20 + static_cast<int>(Hash(row, 4) % 50), 1, 0x7A4220);
  }
  for (auto [kx, ky] : std::vector<std::pair<int, int>>{{30, 150}, {150, 172}, {120, 140}}) c.Ring(kx, ky, 3, 1, 0x5A2A10);
  // The bowl and its fruit.
  c.FillEllipse(96, 136, 76, 30, 0xD0D8E8);
  c.FillEllipse(96, 128, 68, 10, 0xE8EEF8);
  c.FillCircle(60, 108, 22, Red);
  c.FillCircle(54, 100, 5, 0xFF8A80);
  c.FillCircle(100, 100, 24, Orange);
  for (int k = 0; k < 10; ++k) c.Set(92 + (k * 7) % 17, 92 + (k * 5) % 15, 0xC86A10);
  c.FillCircle(138, 110, 20, 0x8ACB3A);
  c.FillEllipse(134, 96, 6, 3, DarkGreen);
  for (int i = 0; i < 6; ++i) c.FillCircle(80 + (i % 3) * 10, 80 + (i / 3) * 10, 6, Purple), c.Set(78 + (i % 3) * 10, 78 + (i / 3) * 10, 0xC8A0F0);
  c.Line(90, 74, 94, 66, Brown, 2);
  c.FillEllipse(96, 140, 70, 12, 0xB0B8C8);
  c.FillRect(40, 150, 112, 2, 0x9098A8);
  c.FillEllipse(64, 142, 14, 2, 0xF4F8FF);
  // Details: the clock, the calendar, the jars on the shelf, the cup, the board with the bread.
  {
    Canvas clock(24, 24);
    clock.FillCircle(11, 11, 11, Ink);
    clock.FillCircle(11, 11, 9, White);
    for (int h = 0; h < 12; ++h) clock.Set(11 + Round(std::cos(h * Pi / 6) * 7), 11 + Round(std::sin(h * Pi / 6) * 7), Ink);
    clock.Line(11, 11, 11, 5, Ink, 2);
    clock.Line(11, 11, 16, 14, Red);
    s.Add(108, 2, clock);
  }
  {
    Canvas cal(24, 30);
    cal.FillRect(0, 2, 24, 28, White);
    cal.FillRect(0, 2, 24, 8, Red);
    cal.FillRect(5, 0, 2, 4, Ink);
    cal.FillRect(17, 0, 2, 4, Ink);
    for (int k = 0; k < 12; ++k) cal.FillRect(2 + (k % 4) * 6, 13 + (k / 4) * 6, 3, 3, k == 6 ? Red : Grey);
    s.Add(160, 6, cal);
  }
  {
    Canvas jars(60, 22);
    jars.FillRoundRect(0, 6, 14, 16, 3, 0xE8A040);
    jars.FillRect(1, 3, 12, 4, Red);
    jars.FillRect(3, 11, 8, 5, White);
    jars.FillRoundRect(22, 0, 12, 22, 4, 0x7AC0E0);
    jars.FillRect(24, 8, 8, 10, 0xF0E8D8);
    jars.FillRect(23, 0, 10, 3, Grey);
    jars.FillCircle(48, 15, 7, 0x8A4FD8);
    jars.FillRect(45, 3, 6, 6, 0x8A4FD8);
    jars.FillRect(44, 1, 8, 3, 0x3C3C48);
    s.Add(104, 28, jars);
  }
  {
    Canvas cup(26, 24);
    cup.FillRoundRect(2, 6, 16, 16, 3, White);
    cup.Ring(19, 13, 5, 3, White);
    cup.FillRect(2, 10, 16, 3, Blue);
    cup.FillEllipse(10, 22, 11, 2, 0xD0D8E8);
    cup.Line(8, 4, 10, 0, 0xE0E0E8);
    cup.Line(12, 4, 14, 0, 0xE0E0E8);
    cup.Outline(0x5A5A68);
    s.Add(160, 154, cup);
  }
  {
    Canvas board(50, 26);
    board.FillRoundRect(0, 6, 46, 18, 4, 0xC89A5A);
    board.FillCircle(44, 15, 4, 0xC89A5A);
    board.FillCircle(44, 15, 2, 0x9A5A2A);
    board.FillRoundRect(4, 0, 26, 16, 7, 0xD88A3A);
    for (int x = 9; x < 28; x += 6) board.Line(x, 3, x + 3, 8, 0xF0C070);
    board.FillRect(30, 10, 12, 2, 0xC8C8D0);
    board.FillRect(32, 12, 10, 2, 0x3C3C48);
    s.Add(4, 160, board);
  }
  return s;
}

}  // namespace

PuzzleScene PuzzleSceneOf(int index) {
  static PuzzleScene (*const scenes[PuzzlePictureCount])() = {SceneHouse, SceneBoat,     SceneFlower,
                                                              SceneCity,  SceneBalloons, SceneFruit};
  return scenes[((index % PuzzlePictureCount) + PuzzlePictureCount) % PuzzlePictureCount]();
}

Canvas PuzzlePicture(int index) { return PuzzleSceneOf(index).picture; }
