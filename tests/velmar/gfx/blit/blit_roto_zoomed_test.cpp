// The turning blitter: the target box, the inverse mapping with the strict inside test, and the modes.
#include <gtest/gtest.h>

#include "tests/support/lane_widths.h"

#include <cmath>

#include "tests/velmar/gfx/blit/blit_test_util.h"
#include "velmar/gfx/fixed_sin.h"

using namespace blit_test;

namespace {

// Degrees as 16.16 fixed point, with any remainder cut toward zero: Deg(90) is 0x5A0000, and
// Deg(33.3) becomes 2182348.
constexpr Fixed16 Deg(double degrees) { return Fixed16(degrees * 65536); }

// A pixel value that tells where it came from: y starts at bit 6, so values are distinct while x
// stays below 64. Named(10, 5) is 0x0800 + 320 + 10 = 0x094A. The sizes used in these tests never
// reach 0xFFFF, so that value can stand for background.
uint16_t Named(int32_t x, int32_t y) { return uint16_t(0x0800 + (y << 6) + x); }

// Row by row without padding, so pixel (x, y) sits at index y * w + x, the same index
// ReferenceRoto computes.
std::vector<uint16_t> NamedPixels(int32_t w, int32_t h) {
  std::vector<uint16_t> p;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) p.push_back(Named(x, y));
  return p;
}

// The expected picture, pixel by pixel without the row walk: the box from the corner extents in floating
// point, each source position from the step products, inside when strictly within the half sizes.
template <class Rule>
void ReferenceRoto(Canvas* canvas, int32_t w, int32_t h, const std::vector<uint16_t>& pixels, Fixed16 angle,
                   uint32_t zoom, int32_t px, int32_t py, const BlitClip& clip, Rule rule) {
  // Shifting the sine by 90 and 180 degrees gives the cosine and the negated sine, so c, m and e
  // are cos, -sin and sin in 16.16.
  const int64_t c = FixedSin(angle + Deg(90)), m = FixedSin(angle + Deg(180)), e = FixedSin(angle);
  // The inverse zoom with 8 fraction bits: zoom 1024 gives 256 and zoom 2048 gives 128. The
  // division means zoom must not be 0 here.
  const int64_t i8 = int64_t(0x4000000u / zoom) >> 8;
  // Each factor is cut to 8 fraction bits before multiplying, so the product is 16.16 again. The
  // cut loses precision, and it must stay in this order for positions near a pixel edge to agree
  // with the blitter. At 90 degrees and zoom 1024, dvdx is 65536 and dudy is -65536: a step right
  // moves one source row down, a step down moves one column left.
  const int64_t dudx = (c / 256) * i8, dvdx = (e / 256) * i8, dudy = (m / 256) * i8, dvdy = (c / 256) * i8;
  // Removes the 1024 of the zoom and the 65536 of the sines, then halves, so ex and ey are
  // distances from the centre. A 20 x 10 picture at angle 0 and zoom 2048 gives 20 and 10.
  const long double scale = (long double)zoom / 1024.0L / 65536.0L / 2.0L;
  const int64_t ex = int64_t(std::floor((w * std::fabs((long double)c) + h * std::fabs((long double)e)) * scale));
  const int64_t ey = int64_t(std::floor((w * std::fabs((long double)e) + h * std::fabs((long double)c)) * scale));
  const int64_t hw = w / 2, hh = h / 2;
  // px and py are target coordinates with the clip's origin already taken off. Both ranges are
  // half open, so the box covers 2 * ey rows before clipping.
  for (int64_t ty = std::max<int64_t>(py - ey, clip.top); ty < std::min<int64_t>(py + ey, clip.bottom); ++ty)
    for (int64_t tx = std::max<int64_t>(px - ex, clip.left); tx < std::min<int64_t>(px + ex, clip.right); ++tx) {
      const int64_t u = (tx - px) * dudx + (ty - py) * dudy, v = (tx - px) * dvdx + (ty - py) * dvdy;
      // Division rounds toward zero where a right shift would round down: -32768 becomes 0, not
      // -1.
      const int64_t tu = u / 65536, tv = v / 65536;
      // Strict on both sides: with w = 20, tu runs from -9 to 9 and reads columns 1 to 19. A width
      // or height of 1 has half size 0, so nothing passes.
      if (-hw < tu && tu < hw && -hh < tv && tv < hh) {
        uint16_t& d = canvas->px[size_t(ty) * canvas->w + size_t(tx)];
        // The rule also gets the source index, so that it can look up per-pixel data such as alpha
        // levels.
        d = rule(d, pixels[size_t((hh + tv) * w + hw + tu)], size_t((hh + tv) * w + hw + tu));
      }
    }
}

TEST(BlitSpriteRotoZoomed, QuarterTurnOfATwentyByTen) {
  ForEachLaneWidth([&] {
    // At 90 degrees the box is 10 wide and 20 tall about the position; target (px + j, py + i) shows
    // source column 10 - i of row 5 + j, and the frame's column 0 and row 0 never appear.
    Canvas canvas(40, 40, 0xFFFF);
    Sprite sprite;
    // The grab flags are set, yet the expected box stays centred on (20, 20).
    AttachTo(&sprite, MakeImage(20, 10, NamedPixels(20, 10)), GRAB_RIGHT | GRAB_BOTTOM, 20, 20);
    sprite.angle = Deg(90);
    const BlitClip clip = canvas.All();
    BlitSpriteRotoZoomed(nullptr, canvas.Target(), &sprite, &clip);
    for (int32_t y = 0; y < 40; ++y)
      for (int32_t x = 0; x < 40; ++x) {
        const int32_t j = x - 20, i = y - 20;
        // Half sizes 10 and 5 swap axes after the turn: i is bounded by the width and j by the
        // height. At i = 9 the source column is 1, at i = -9 it is 19.
        const bool inside = j >= -4 && j <= 4 && i >= -9 && i <= 9;
        // A failed ASSERT returns from the lambda only, not from the whole test.
        ASSERT_EQ(canvas.At(x, y), inside ? Named(10 - i, 5 + j) : 0xFFFF) << x << "," << y;
      }
  });
}

TEST(BlitSpriteRotoZoomed, DoubleZoomAtAngleZeroDrawsTheCentreWider) {
  ForEachLaneWidth([&] {
    // Box 40 x 20; positions between -1 and 1 read the centre column and row, so those show three times.
    Canvas canvas(60, 40, 0xFFFF);
    Sprite sprite;
    AttachTo(&sprite, MakeImage(20, 10, NamedPixels(20, 10)), 0, 30, 20);
    sprite.zoom = 2048;
    const BlitClip clip = canvas.All();
    BlitSpriteRotoZoomed(nullptr, canvas.Target(), &sprite, &clip);
    for (int32_t y = 0; y < 40; ++y)
      for (int32_t x = 0; x < 60; ++x) {
        const int32_t tu = (x - 30) / 2, tv = (y - 20) / 2;  // truncated toward zero
        // The box starts at x = 10, but there tu is -10 and fails the strict test; x = 11 gives
        // -19 / 2 = -9, which is column 1.
        const bool inside = x >= 10 && x < 50 && y >= 10 && y < 30 && tu > -10 && tu < 10 && tv > -5 && tv < 5;
        ASSERT_EQ(canvas.At(x, y), inside ? Named(10 + tu, 5 + tv) : 0xFFFF) << x << "," << y;
      }
  });
}

TEST(BlitSpriteRotoZoomed, OffAxisAnglesMatchThePixelByPixelMapping) {
  ForEachLaneWidth([&] {
    // The braces of clip give the origin first, then left, top, right and bottom. A case that
    // leaves out side gets a 64 x 64 target.
    struct Case { double degrees; uint32_t zoom; int32_t w, h; BlitClip clip; int32_t side = 64; };
    const Case cases[] = {
        {30, 1024, 20, 10, {0, 0, 0, 0, 64, 64}},    {45, 1024, 20, 20, {0, 0, 0, 0, 64, 64}},
        {45, 1500, 17, 9, {0, 0, 0, 0, 64, 64}},     {30, 700, 31, 12, {0, 0, 0, 0, 64, 64}},
        {137.5, 1024, 24, 8, {0, 0, 0, 0, 64, 64}},  {-60, 2048, 12, 12, {0, 0, 0, 0, 64, 64}},
        {200.3, 900, 25, 15, {0, 0, 0, 0, 64, 64}},  {315, 3000, 8, 6, {0, 0, 0, 0, 64, 64}},
        {30, 1024, 20, 10, {5, -3, 20, 25, 40, 33}},  // clipped on every side, with an origin
        {1, 1024, 30, 4, {0, 0, 0, 0, 64, 64}},      {359.9, 512, 30, 30, {0, 0, 0, 0, 64, 64}},
        // Rows of more than one chunk of indices, in a larger target.
        {10, 1536, 100, 60, {0, 0, 0, 0, 200, 200}, 200}, {-75, 2500, 50, 40, {0, 0, 0, 0, 200, 200}, 200},
        {181, 1900, 90, 90, {0, 0, 7, 3, 190, 170}, 200},
    };
    for (const Case& c : cases) {
      const std::vector<uint16_t> pixels = NamedPixels(c.w, c.h);
      const int32_t mid = c.side / 2;
      Canvas canvas(c.side, c.side, 0xFFFF);
      Canvas expected = canvas;
      Sprite sprite;
      // The origin is added to the position here and taken off by the blitter, so the picture
      // lands on mid, which is what the reference receives.
      AttachTo(&sprite, MakeImage(c.w, c.h, pixels), 0, mid + c.clip.originX, mid + c.clip.originY);
      sprite.angle = Deg(c.degrees);
      sprite.zoom = int32_t(c.zoom);
      BlitSpriteRotoZoomed(nullptr, canvas.Target(), &sprite, &c.clip);
      ReferenceRoto(&expected, c.w, c.h, pixels, sprite.angle, c.zoom, mid, mid, c.clip,
                    [](uint16_t, uint16_t s, size_t) { return s; });
      int drawn = 0;
      for (int32_t y = 0; y < c.side; ++y)
        for (int32_t x = 0; x < c.side; ++x) {
          ASSERT_EQ(canvas.At(x, y), expected.At(x, y)) << c.degrees << " deg zoom " << c.zoom << " at " << x << "," << y;
          drawn += canvas.At(x, y) != 0xFFFF;
        }
      // Two untouched canvases would also compare equal, so each case must draw at least one
      // pixel.
      EXPECT_GT(drawn, 0) << c.degrees;
    }
  });
}

TEST(BlitSpriteRotoZoomed, ModesOfItsTable) {
  ForEachLaneWidth([&] {
    const int32_t w = 14, h = 9;
    std::vector<uint16_t> pixels;
    std::vector<uint8_t> alpha;
    for (int32_t i = 0; i < w * h; ++i) {
      // The width 14 is a multiple of 7, so the key colour forms stripes in columns 3 and 10.
      // Modes without the key must treat it as an ordinary colour.
      pixels.push_back(i % 7 == 3 ? ColorKey : uint16_t(0x2D4B * (i + 3)));
      // 5 and 33 share no factor, so the 126 pixels run through all levels from 0 to 32.
      alpha.push_back(uint8_t((i * 5) % 33));
    }
    // Being a constant, it can be read by lambdas that capture nothing, and only such lambdas
    // convert to the function pointer in ModeCase.
    const int la = 12;
    // A null rule means that the mode draws nothing and the background must survive. In mode 3 the
    // two alphas multiply: a pixel level of 16 gives (16 * 12) >> 5 = 6.
    struct ModeCase { uint32_t mode; uint16_t (*rule)(uint16_t d, uint16_t s, int pa); };
    const ModeCase modes[] = {
        {0x0000, [](uint16_t, uint16_t s, int) { return s; }},
        {0x0001, [](uint16_t d, uint16_t s, int) { return RefBlend(d, s, la); }},
        {0x0002, [](uint16_t d, uint16_t s, int pa) { return RefBlend(d, s, pa); }},
        {0x0003, [](uint16_t d, uint16_t s, int pa) { return RefBlend(d, s, (pa * la) >> 5); }},
        {0x0010, [](uint16_t d, uint16_t s, int) { return s == ColorKey ? d : s; }},
        {0x0011, [](uint16_t d, uint16_t s, int) { return s == ColorKey ? d : RefBlend(d, s, la); }},
        {0x1000, [](uint16_t d, uint16_t s, int) { return RefLighten(d, s); }},
        {0x1001, [](uint16_t d, uint16_t s, int) { return RefLighten(d, RefBlend(0, s, la)); }},
        {0x2000, nullptr},
        {BLT_DYNAMIC, nullptr},
        {0x0012, nullptr},
    };
    for (const ModeCase& mc : modes) {
      Canvas canvas(40, 40, [](int32_t x, int32_t y) { return uint16_t(0x1863 * (x + y)); });
      // Copied before the draw, because the rules blend with the original background.
      Canvas expected = canvas;
      Sprite sprite;
      AttachTo(&sprite, MakeImage(w, h, pixels, &alpha), mc.mode | RZ_ROTOZOOMED, 20, 20, la);
      sprite.angle = Deg(33.3);
      sprite.zoom = 1300;
      const BlitClip clip = canvas.All();
      BlitSpriteRotoZoomed(nullptr, canvas.Target(), &sprite, &clip);
      if (mc.rule != nullptr) {
        ReferenceRoto(&expected, w, h, pixels, sprite.angle, 1300, 20, 20, clip,
                      [&](uint16_t d, uint16_t s, size_t i) { return mc.rule(d, s, alpha[i]); });
      }
      ASSERT_EQ(canvas.px, expected.px) << std::hex << mc.mode;
    }
  });
}

TEST(BlitSpriteRotoZoomed, ZeroAndExtremeZoomsAndAnglesDrawSafely) {
  ForEachLaneWidth([&] {
    // These inputs are not compared with ReferenceRoto, which divides by the zoom and adds to the
    // angle.
    struct Case { int32_t zoom; Fixed16 angle; int32_t w, h; };
    const Case cases[] = {
        {0, Deg(30), 20, 10},          {1, Deg(30), 20, 10},          {-1, Deg(45), 20, 10},
        {0x7FFFFFFF, Deg(10), 20, 10}, {1024, 0x7FFFFFFF, 20, 10},    {1024, INT32_MIN, 20, 10},
        {1024, Deg(30), 1, 1},         {100000, Deg(77), 3, 200},     {5, Deg(-45), 200, 3},
    };
    for (const Case& c : cases) {
      Canvas canvas(50, 50, 0x0000);
      Sprite sprite;
      std::vector<uint16_t> pixels(size_t(c.w) * c.h, 0x7777);
      AttachTo(&sprite, MakeImage(c.w, c.h, pixels), 0, 25, 25);
      sprite.zoom = c.zoom;
      sprite.angle = c.angle;
      const BlitClip clip = canvas.All();
      BlitSpriteRotoZoomed(nullptr, canvas.Target(), &sprite, &clip);
      // The picture has one colour, so any value other than that or the background cannot be one
      // of its pixels.
      for (uint16_t p : canvas.px) ASSERT_TRUE(p == 0 || p == 0x7777) << c.zoom;
      // Zoom 0 must leave all 50 * 50 pixels alone, and so must the 1 x 1 picture, whose half
      // sizes are 0.
      if (c.zoom == 0 || c.w == 1) {
        EXPECT_EQ(std::count(canvas.px.begin(), canvas.px.end(), 0), 2500) << c.zoom;
      }
    }
  });
}

}  // namespace

namespace {

TEST(ScaledBlitters, LayerAlphaZeroChangesNoPixel) {
  // No early stop here: each pixel goes through its rule, which at alpha 0 keeps the target.
  std::vector<uint8_t> alpha(12 * 8, 32);
  for (uint32_t flags : {uint32_t(ALPHA_LAYER), uint32_t(ALPHA_LAYER | ALPHA_PIXEL), uint32_t(ALPHA_LAYER | TRANS_COLOR),
                         uint32_t(ALPHA_LAYER | BLT_LIGHTEN)}) {
    for (int blitter = 0; blitter < 3; ++blitter) {
      // A grey pattern whose brightest value is 0x0841 * 31 = 0xFFDF, so a white source pixel that
      // got through would show anywhere.
      Canvas canvas(30, 30, [](int32_t x, int32_t y) { return uint16_t(0x0841 * (x ^ y)); });
      const Canvas before = canvas;
      Sprite sprite;
      AttachTo(&sprite, MakeImage(12, 8, std::vector<uint16_t>(12 * 8, 0xFFFF), &alpha), flags, 15, 15, 0);
      sprite.zoom = 1536;
      sprite.angle = Deg(20);
      const BlitClip clip = canvas.All();
      if (blitter == 0) BlitSpriteZoomed(nullptr, canvas.Target(), &sprite, &clip);
      if (blitter == 1) BlitSpriteZoomedHq(nullptr, canvas.Target(), &sprite, &clip);
      if (blitter == 2) BlitSpriteRotoZoomed(nullptr, canvas.Target(), &sprite, &clip);
      EXPECT_EQ(canvas.px, before.px) << std::hex << flags << " blitter " << blitter;
    }
  }
}

}  // namespace
