// The copy loops of the presenter, on raw memory: every orientation into every frame-buffer layout, the
// 4-to-3 squeeze and the 2 x 2 doubling. Expected pixels come from the turning formulas written out here.
#include "velmar/platform/win32/ce/presentation.h"

#include <gtest/gtest.h>

#include "tests/support/lane_widths.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <tuple>
#include <vector>

namespace {

constexpr int W = BackBufferWidth, H = BackBufferHeight;
constexpr uint8_t kUntouched = 0xA5;

// A 16-bit frame buffer addressed by (xStep, yStep) in bytes with guard bands on both sides; every byte
// starts as kUntouched.
struct Frame {
  int width, height, xStep, yStep;
  std::vector<uint8_t> bytes;
  size_t origin;  // byte offset of pixel (0, 0)
  static constexpr size_t kGuard = 4096;

  Frame(int w, int h, int xs, int ys) : width(w), height(h), xStep(xs), yStep(ys) {
    const long spanX = static_cast<long>(w - 1) * xs, spanY = static_cast<long>(h - 1) * ys;
    const long low = std::min(0L, spanX) + std::min(0L, spanY);
    const long high = std::max(0L, spanX) + std::max(0L, spanY) + 2;
    // Rows (or columns) with padding: the extent covers it all.
    bytes.assign(kGuard + static_cast<size_t>(high - low) + kGuard, kUntouched);
    origin = kGuard + static_cast<size_t>(-low);
  }
  uint8_t* Base() { return bytes.data() + origin; }
  PixelView View() { return PixelView{16, xStep, yStep, Base()}; }
  size_t Offset(int x, int y) const {
    return origin + static_cast<long>(x) * xStep + static_cast<long>(y) * yStep;
  }
  uint16_t At(int x, int y) const {
    uint16_t v;
    std::memcpy(&v, bytes.data() + Offset(x, y), 2);
    return v;
  }
};

// The back buffer pixel that device pixel (x, y) shows.
void Shown(int orientation, int x, int y, int* bx, int* by) {
  if (orientation == OrientationClockwise) {
    *bx = W - 1 - y;
    *by = x;
  } else if (orientation == OrientationCounterClockwise) {
    *bx = y;
    *by = H - 1 - x;
  } else {
    *bx = x;
    *by = y;
  }
}

std::vector<Rgb565> Picture(uint32_t seed) {
  std::vector<Rgb565> p(W * H);
  std::mt19937 rng(seed);
  for (auto& v : p) {
    v = static_cast<Rgb565>(rng());
    if (v == (kUntouched | kUntouched << 8)) v ^= 1;  // never equal to an untouched pixel
  }
  return p;
}

struct Layout {
  const char* name;
  int xStep, yStep;  // bytes
};

// Portrait 240 x 320 frame buffers as GAPI reports them, and the landscape-native ones.
const Layout kTurnedLayouts[] = {
    {"portrait", 2, 480},          {"padded rows", 2, 512},       {"bottom up", 2, -480},
    {"mirrored rows", -2, 480},    {"half turned", -2, -480},     {"landscape native", -640, 2},
    {"landscape other way", 640, -2}, {"columns padded", 704, 2}, {"columns reversed", -704, -2},
};
// Unturned 320 x 240 frame buffers.
const Layout kUnturnedLayouts[] = {
    {"rows", 2, 640}, {"padded rows", 2, 768}, {"bottom up", 2, -640}, {"mirrored", -2, 640},
    {"columns", 480, 2}, {"columns reversed", -480, -2},
};

// Presents `rect` (back-buffer coordinates) and checks every byte of the frame: the mapped rectangle shows
// the turned picture, everything else (padding and guard bands included) is untouched.
void CheckRect(std::vector<Rgb565>& picture, int orientation, const Layout& layout, const Rect& rect,
               bool wholeFrame = false) {
  const bool turned = orientation != OrientationNone;
  Frame frame(turned ? H : W, turned ? W : H, layout.xStep, layout.yStep);
  std::vector<uint8_t> expected = frame.bytes;
  const Rect mapped = MapRectToDevice(rect, orientation, W, H);
  for (int y = 0; y < frame.height; ++y) {
    for (int x = 0; x < frame.width; ++x) {
      int bx, by;
      Shown(orientation, x, y, &bx, &by);
      if (bx >= rect.left && bx < rect.right && by >= rect.top && by < rect.bottom) {
        ASSERT_TRUE(x >= mapped.left && x < mapped.right && y >= mapped.top && y < mapped.bottom);
        std::memcpy(expected.data() + frame.Offset(x, y), &picture[by * W + bx], 2);
      }
    }
  }
  PresentRect(BackBufferView(picture.data(), W, H, W * 2, orientation), frame.View(), mapped, wholeFrame);
  ASSERT_EQ(frame.bytes, expected) << "orientation " << orientation << ", layout " << layout.name << ", rect ("
                                   << rect.left << ", " << rect.top << ", " << rect.right << ", " << rect.bottom
                                   << ")";
}

Rect RandomRect(std::mt19937& rng) {
  std::uniform_int_distribution<int> px(0, W), py(0, H);
  int l = px(rng), r = px(rng), t = py(rng), b = py(rng);
  if (l > r) std::swap(l, r);
  if (t > b) std::swap(t, b);
  return Rect{l, t, r, b};
}

}  // namespace

// Orientation x layout x random rectangles, with the edge rectangles that start or end at the borders and
// the tile boundaries (96 pixels) among them.
TEST(PresentRect, EveryOrientationAndLayoutShowsTheTurnedRectangleOnly) {
  ForEachLaneWidth([&] {
    std::vector<Rgb565> picture = Picture(7);
    std::mt19937 rng(1234);
    const Rect fixed[] = {{0, 0, W, H}, {0, 0, 1, 1}, {W - 1, H - 1, W, H}, {95, 95, 97, 193}, {1, 2, 319, 239},
                          {0, 100, W, 101}, {200, 0, 201, H}};
    for (int orientation : {OrientationNone, OrientationClockwise, OrientationCounterClockwise}) {
      const bool turned = orientation != OrientationNone;
      for (const Layout& layout : turned ? std::vector<Layout>(std::begin(kTurnedLayouts), std::end(kTurnedLayouts))
                                         : std::vector<Layout>(std::begin(kUnturnedLayouts),
                                                               std::end(kUnturnedLayouts))) {
        for (const Rect& r : fixed) CheckRect(picture, orientation, layout, r);
        for (int i = 0; i < 12; ++i) CheckRect(picture, orientation, layout, RandomRect(rng));
      }
    }
  });
}

TEST(PresentRect, EmptyRectanglesCopyNothing) {
  std::vector<Rgb565> picture = Picture(3);
  for (const Rect& r : {Rect{10, 10, 10, 20}, Rect{10, 20, 30, 20}, Rect{30, 10, 20, 20}, Rect{0, 5, 5, 0}}) {
    Frame frame(H, W, 2, 480);
    const std::vector<uint8_t> before = frame.bytes;
    PresentRect(BackBufferView(picture.data(), W, H, W * 2, OrientationCounterClockwise), frame.View(), r, true);
    EXPECT_EQ(frame.bytes, before);
  }
}

// With the whole-frame flag and a frame buffer laid out like the source view, the whole picture is one block.
TEST(PresentRect, WholeFrameBlockCopy) {
  const Layout same[] = {{"rows", 2, 640}, {"clockwise view", 640, -2}, {"counter-clockwise view", -640, 2}};
  const int orientations[] = {OrientationNone, OrientationClockwise, OrientationCounterClockwise};
  std::vector<Rgb565> picture = Picture(11);
  for (int i = 0; i < 3; ++i) CheckRect(picture, orientations[i], same[i], Rect{0, 0, W, H}, true);
}

// Back-buffer pixel (0, 0) lands in the top-right corner counter-clockwise and bottom-left clockwise.
TEST(PresentRect, CornerPixelPlacement) {
  std::vector<Rgb565> picture(W * H, 0);
  picture[0] = 0x1234;
  for (auto [orientation, x, y] : {std::tuple{OrientationCounterClockwise, H - 1, 0},
                                   std::tuple{OrientationClockwise, 0, W - 1}}) {
    Frame frame(H, W, 2, 480);
    PresentRect(BackBufferView(picture.data(), W, H, W * 2, orientation), frame.View(),
                MapRectToDevice(Rect{0, 0, W, H}, orientation, W, H), false);
    EXPECT_EQ(frame.At(x, y), 0x1234);
  }
}

TEST(Squeeze, WideningToGroupsOfFour) {
  struct Case {
    Rect in, out;
  };
  const Case cases[] = {
      {{5, 0, 7, 1}, {4, 0, 8, 1}},        {{4, 3, 8, 9}, {4, 3, 8, 9}},      {{0, 0, 1, 1}, {0, 0, 4, 1}},
      {{317, 0, 319, 2}, {316, 0, 320, 2}}, {{1, 0, 320, 240}, {0, 0, 320, 240}}, {{9, 0, 18, 1}, {8, 0, 20, 1}},
  };
  for (const Case& c : cases) {
    const Rect r = WidenForSqueeze(c.in, W);
    EXPECT_EQ(r.left, c.out.left);
    EXPECT_EQ(r.top, c.out.top);
    EXPECT_EQ(r.right, c.out.right);
    EXPECT_EQ(r.bottom, c.out.bottom);
  }
  // On a back buffer whose width is no multiple of 4 a widened rectangle is shifted back inside.
  const Rect shifted = WidenForSqueeze(Rect{316, 0, 318, 1}, 318);
  EXPECT_EQ(shifted.left, 314);
  EXPECT_EQ(shifted.right, 318);
}

// Values worked out by hand from the channel formulas, white included (it squeezes to 30, not 31).
TEST(Squeeze, ChannelValues) {
  struct Case {
    int c[4];
    int d[3];
  };
  const Case cases[] = {
      {{31, 31, 31, 31}, {30, 30, 30}}, {{63, 63, 63, 63}, {63, 63, 63}}, {{0, 0, 0, 0}, {0, 0, 0}},
      {{31, 0, 0, 0}, {23, 0, 0}},      {{0, 31, 0, 0}, {7, 15, 0}},      {{0, 0, 31, 0}, {0, 15, 7}},
      {{0, 0, 0, 63}, {0, 0, 47}},      {{8, 4, 2, 1}, {6, 2, 1}},
  };
  for (const Case& k : cases) {
    int d[3];
    SqueezeChannel(k.c[0], k.c[1], k.c[2], k.c[3], d);
    EXPECT_EQ(d[0], k.d[0]);
    EXPECT_EQ(d[1], k.d[1]);
    EXPECT_EQ(d[2], k.d[2]);
  }
  // Over every 5-bit group the results stay near the weighted means they stand for and inside the channel.
  for (int a = 0; a < 32; ++a)
    for (int b = 0; b < 32; ++b)
      for (int c = 0; c < 32; ++c)
        for (int e = 0; e < 32; ++e) {
          int d[3];
          SqueezeChannel(a, b, c, e, d);
          ASSERT_LE(std::abs(4 * d[0] - (3 * a + b)), 8);
          ASSERT_LE(std::abs(2 * d[1] - (b + c)), 4);
          ASSERT_LE(std::abs(4 * d[2] - (c + 3 * e)), 8);
          ASSERT_TRUE(d[0] <= 31 && d[1] <= 31 && d[2] <= 31);
        }
}

// Output j of a group of four channel values: 3/4 of the outer and 1/4 of the inner neighbour for the
// edges, half of each inner one for the middle, each share taken as whole sixty-fourths (thirds rounded
// down) of the value scaled by 16 (32 in the middle), as the device's squeeze does.
namespace {
int SqueezedByHand(const int c[4], int j) {
  auto third = [](int v) { return v / 3; };
  if (j == 0) return (48 * c[0] + 3 * third(16 * c[1])) / 64;
  if (j == 1) return (3 * third(32 * c[1]) + 3 * third(32 * c[2])) / 64;
  return (48 * c[3] + 3 * third(16 * c[2])) / 64;
}
}  // namespace

// A squeezed rectangle writes three destination pixels for each group of four, packed from the three
// channels, and nothing outside the widened columns.
TEST(Squeeze, WritesWidenedGroupsOnly) {
  std::vector<Rgb565> picture = Picture(5);
  for (const Layout& layout : {Layout{"rows", 2, 480}, Layout{"bottom up", 2, -480}, Layout{"mirrored", -2, 480}}) {
    Frame frame(240, 240, layout.xStep, layout.yStep);
    const Rect rect{5, 10, 7, 12};  // widened to 4..8: one group per row
    PresentSqueezed(picture.data(), W * 2, W, frame.View(), rect);
    for (int y = 0; y < 240; ++y) {
      for (int x = 0; x < 240; ++x) {
        uint16_t want = kUntouched | kUntouched << 8;
        if (y >= 10 && y < 12 && x >= 3 && x < 6) {
          const Rgb565* p = &picture[y * W + 4];
          const int j = x - 3;
          auto channel = [&](int shift, int mask) {
            int c[4];
            for (int k = 0; k < 4; ++k) c[k] = p[k] >> shift & mask;
            return SqueezedByHand(c, j);
          };
          want = static_cast<uint16_t>(channel(11, 31) << 11 | channel(5, 63) << 5 | channel(0, 31));
        }
        ASSERT_EQ(frame.At(x, y), want) << layout.name << " at " << x << ", " << y;
      }
    }
  }
  // A white picture squeezes to red and blue 30, green 63.
  std::vector<Rgb565> white(W * H, 0xFFFF);
  Frame frame(240, 240, 2, 480);
  PresentSqueezed(white.data(), W * 2, W, frame.View(), Rect{0, 0, W, H});
  for (int y = 0; y < 240; y += 17)
    for (int x = 0; x < 240; x += 13) ASSERT_EQ(frame.At(x, y), 30 << 11 | 63 << 5 | 30);
}

// The doubled picture: each back-buffer pixel that differs from the compare cache becomes a 2 x 2 block at
// the turned place of the 480 x 640 frame; equal pixels are not written.
TEST(Doubling, WritesOnlyChangedPixelsAsTwoByTwoBlocks) {
  ForEachLaneWidth([&] {
    std::vector<Rgb565> picture = Picture(9);
    std::mt19937 rng(99);
    // Scattered changes, every pixel changed, and changes in whole blocks beside unchanged ones.
    for (int changes : {0, 1, 2})
    for (const Rect& rect : {Rect{13, 7, 301, 230}, Rect{0, 0, W, H}, Rect{3, 5, 10, 240}})
    for (int orientation : {OrientationClockwise, OrientationCounterClockwise}) {
      std::vector<Rgb565> cache = picture;
      if (changes == 0) {
        for (int i = 0; i < 3000; ++i) cache[rng() % (W * H)] ^= 0x0101;  // these pixels changed
      } else {
        for (int i = 0; i < W * H; ++i)
          if (changes == 1 || (i / W / 8 + i % W / 8) % 3 == 0) cache[i] ^= 0x0101;
      }
      Frame frame(DoubledWidth, DoubledHeight, 2, DoubledRowBytes);
      PresentDoubled(picture.data(), cache.data(), frame.Base(), rect, orientation);
      for (int y = 0; y < DoubledHeight; ++y) {
        for (int x = 0; x < DoubledWidth; ++x) {
          int bx, by;
          Shown(orientation, x / 2, y / 2, &bx, &by);
          const bool changed = bx >= rect.left && bx < rect.right && by >= rect.top && by < rect.bottom &&
                               picture[by * W + bx] != cache[by * W + bx];
          ASSERT_EQ(frame.At(x, y), changed ? picture[by * W + bx] : (kUntouched | kUntouched << 8))
              << orientation << " changes " << changes << " rect " << rect.left << " at " << x << ", " << y;
        }
      }
      for (size_t i = 0; i < Frame::kGuard; ++i) {
        ASSERT_EQ(frame.bytes[i], kUntouched);
        ASSERT_EQ(frame.bytes[frame.bytes.size() - 1 - i], kUntouched);
      }
    }
  });
}
