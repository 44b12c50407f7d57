// The zooming blitters: nearest-pixel zoom and the four-sample zoom.
#include <gtest/gtest.h>

#include <utility>

#include "tests/support/lane_widths.h"

#include "tests/velmar/gfx/blit/blit_test_util.h"

using namespace blit_test;

namespace {

// Pixels that name their own column and row.
uint16_t Named(int32_t x, int32_t y) { return uint16_t(0x0400 + (y << 5) + x); }

std::vector<uint16_t> NamedPixels(int32_t w, int32_t h) {
  std::vector<uint16_t> p;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) p.push_back(Named(x, y));
  return p;
}

// The drawn area of a canvas: the bounding box of pixels that differ from the background.
Rect Changed(const Canvas& c, uint16_t background) {
  Rect r{c.w, c.h, 0, 0};
  for (int32_t y = 0; y < c.h; ++y)
    for (int32_t x = 0; x < c.w; ++x)
      if (c.At(x, y) != background) {
        r.left = std::min(r.left, x);
        r.top = std::min(r.top, y);
        r.right = std::max(r.right, x + 1);
        r.bottom = std::max(r.bottom, y + 1);
      }
  return r;
}

TEST(BlitSpriteZoomed, DoubleZoomDrawsTwoByTwoBlocks) {
  ForEachLaneWidth([&] {
    Canvas canvas(20, 12, 0xFFFF);
    Sprite sprite;
    AttachTo(&sprite, MakeImage(6, 4, NamedPixels(6, 4)), 0, 3, 2);
    sprite.zoom = 2048;
    const BlitClip clip = canvas.All();
    BlitSpriteZoomed(nullptr, canvas.Target(), &sprite, &clip);
    for (int32_t y = 0; y < 12; ++y)
      for (int32_t x = 0; x < 20; ++x) {
        const bool inside = x >= 3 && x < 15 && y >= 2 && y < 10;
        ASSERT_EQ(canvas.At(x, y), inside ? Named((x - 3) / 2, (y - 2) / 2) : 0xFFFF) << x << "," << y;
      }
  });
}

TEST(BlitSpriteZoomed, HalfZoomTakesEverySecondPixelFromTheClippedCorner) {
  ForEachLaneWidth([&] {
    // Clipped at (4, 3): target (4, 3) is one target pixel right of and below the frame corner at (3, 2),
    // so sampling starts at source (2, 2) and steps by two.
    Canvas canvas(12, 10, 0xFFFF);
    Sprite sprite;
    AttachTo(&sprite, MakeImage(10, 8, NamedPixels(10, 8)), 0, 3, 2);
    sprite.zoom = 512;
    const BlitClip clip = ClipRect(4, 3, 12, 10);
    BlitSpriteZoomed(nullptr, canvas.Target(), &sprite, &clip);
    for (int32_t y = 0; y < 10; ++y)
      for (int32_t x = 0; x < 12; ++x) {
        const bool inside = x >= 4 && x < 8 && y >= 3 && y < 6;
        ASSERT_EQ(canvas.At(x, y), inside ? Named(2 * (x - 3), 2 * (y - 2)) : 0xFFFF) << x << "," << y;
      }
  });
}

TEST(BlitSpriteZoomed, ZoomedSizeAndAnchors) {
  struct Case { int32_t zoom; uint32_t anchors; int32_t x; Rect expected; };
  const Case cases[] = {
      {1536, 0, 2, {2, 1, 17, 4}},            // 10 wide at 150 %: 15 wide; 2 rows: 3
      {256, 0, 2, {2, 1, 5, 2}},              // 25 %: 3 wide, (256 * 2 + 512) >> 10 = 1 row
      {2048, GRAB_RIGHT, 30, {10, 1, 30, 5}},  // the zoomed width anchors the right edge
      {2048, GRAB_HCENTER, 20, {10, 1, 30, 5}},
      {1024, 0, 2, {2, 1, 12, 3}},
  };
  std::vector<uint16_t> pixels(10 * 2, 0x1234);
  for (const Case& c : cases) {
    Canvas canvas(40, 8, 0xFFFF);
    Sprite sprite;
    AttachTo(&sprite, MakeImage(10, 2, pixels), c.anchors, c.x, 1);
    sprite.zoom = c.zoom;
    const BlitClip clip = canvas.All();
    BlitSpriteZoomed(nullptr, canvas.Target(), &sprite, &clip);
    const Rect r = Changed(canvas, 0xFFFF);
    EXPECT_EQ(r.left, c.expected.left) << c.zoom;
    EXPECT_EQ(r.top, c.expected.top) << c.zoom;
    EXPECT_EQ(r.right, c.expected.right) << c.zoom;
    EXPECT_EQ(r.bottom, c.expected.bottom) << c.zoom;
  }
}

TEST(BlitSpriteZoomed, ModesOutsideItsTableDrawNothing) {
  // Dynamic, darkening, colour key with the plane or lightening, and zoom 0 leave the target alone.
  const uint32_t flagSets[] = {BLT_DYNAMIC, BLT_DARKEN, BLT_DARKEN | TRANS_COLOR, TRANS_COLOR | ALPHA_PIXEL,
                               BLT_LIGHTEN | TRANS_COLOR, ALPHA_SEMI, FLIP_VERTICAL, 0};
  std::vector<uint8_t> alpha(16, 16);
  for (uint32_t flags : flagSets) {
    Canvas canvas(12, 12, 0x4321);
    Sprite sprite;
    AttachTo(&sprite, MakeImage(4, 4, std::vector<uint16_t>(16, 0x1111), &alpha), flags, 1, 1);
    sprite.zoom = flags == 0 ? 0 : 2048;
    const BlitClip clip = canvas.All();
    BlitSpriteZoomed(nullptr, canvas.Target(), &sprite, &clip);
    EXPECT_EQ(std::count(canvas.px.begin(), canvas.px.end(), 0x4321), 144) << std::hex << flags;
  }
}

TEST(BlitSpriteZoomed, ModesOfItsTableMatchTheRuleAtEachZoom) {
  ForEachLaneWidth([&] {
    // Every listed mode at several zooms, against the nearest-sample mapping and the per-channel rules.
    const uint32_t modes[] = {0x0000, 0x0001, 0x0002, 0x0003, 0x0010, 0x0011, 0x1000, 0x1001};
    const int32_t zooms[] = {300, 512, 1000, 1536, 2048, 3333};
    const int32_t w = 7, h = 5;
    std::vector<uint16_t> pixels;
    std::vector<uint8_t> alpha;
    for (int32_t i = 0; i < w * h; ++i) {
      pixels.push_back(i % 6 == 2 ? ColorKey : uint16_t(0x3C1D * (i + 1)));
      alpha.push_back(uint8_t((i * 11) % 33));
    }
    for (uint32_t mode : modes) {
      for (int32_t zoom : zooms) {
        Canvas canvas(30, 24, [](int32_t x, int32_t y) { return uint16_t(0x0C63 * (x + 2 * y)); });
        const Canvas before = canvas;
        Sprite sprite;
        AttachTo(&sprite, MakeImage(w, h, pixels, &alpha), mode | RZ_ZOOMED, 1, 2, 20);
        sprite.zoom = zoom;
        const BlitClip clip = ClipRect(2, 3, 28, 22);
        BlitSpriteZoomed(nullptr, canvas.Target(), &sprite, &clip);
        const uint32_t zw = (uint32_t(zoom) * w + 512) >> 10, zh = (uint32_t(zoom) * h + 512) >> 10;
        const uint32_t s = 0x100000 / uint32_t(zoom);
        for (int32_t y = 0; y < canvas.h; ++y)
          for (int32_t x = 0; x < canvas.w; ++x) {
            uint16_t want = before.At(x, y);
            if (x >= 2 && x < 28 && y >= 3 && y < 22 && x >= 1 && x < 1 + int32_t(zw) && y >= 2 &&
                y < 2 + int32_t(zh)) {
              // The column is first column + the step sum, truncated separately.
              const uint32_t c = (((2 - 1) * s) >> 10) + (((x - 2) * s) >> 10), r = ((y - 2) * s) >> 10;
              const uint16_t src = pixels[r * w + c];
              const int pa = alpha[r * w + c];
              const int la = 20;
              const uint16_t d = want;
              switch (mode) {
                case 0x0000: want = src; break;
                case 0x0001: want = RefBlend(d, src, la); break;
                case 0x0002: want = RefBlend(d, src, pa); break;
                case 0x0003: want = RefBlend(d, src, (pa * la) >> 5); break;
                case 0x0010: want = src == ColorKey ? d : src; break;
                case 0x0011: want = src == ColorKey ? d : RefBlend(d, src, la); break;
                case 0x1000: want = RefLighten(d, src); break;
                case 0x1001: want = RefLighten(d, RefBlend(0, src, la)); break;
              }
            }
            ASSERT_EQ(canvas.At(x, y), want) << std::hex << "mode " << mode << std::dec << " zoom " << zoom << " at "
                                             << x << "," << y;
          }
      }
    }
  });
}

TEST(BlitSpriteZoomed, ExtremeZoomsStayInsideTheFrame) {
  ForEachLaneWidth([&] {
    // Tiny, huge, negative (read as a huge unsigned zoom) and odd zooms on a frame at the very end of its
    // image: the sanitizers catch any read past it.
    const int32_t zooms[] = {1, 3, 1023, 1025, 99999, 0x7FFFFFFF, -1, -1024};
    for (int32_t zoom : zooms) {
      Canvas canvas(50, 40, 0x0000);
      Sprite sprite;
      AttachTo(&sprite, MakeImage(5, 9, NamedPixels(5, 9)), 0, 0, 0);
      sprite.h = 3;
      sprite.frameOffset = 2 * 5 * 3;
      sprite.zoom = zoom;
      const BlitClip clip = canvas.All();
      BlitSpriteZoomed(nullptr, canvas.Target(), &sprite, &clip);
      for (uint16_t p : canvas.px) ASSERT_TRUE(p == 0 || (p >= Named(0, 6) && p <= Named(4, 8))) << zoom;
    }
  });
}

// The four-sample colour: blue rounded, green and red truncated.
uint16_t Average4(uint16_t p0, uint16_t p1, uint16_t p2, uint16_t p3) {
  const int b = (Blue(p0) + Blue(p1) + Blue(p2) + Blue(p3) + 2) / 4;
  const int g = (Green(p0) + Green(p1) + Green(p2) + Green(p3)) / 4;
  const int r = (Red(p0) + Red(p1) + Red(p2) + Red(p3)) / 4;
  return Pack(r, g, b);
}

TEST(BlitSpriteZoomedHq, HalfZoomAveragesTwoByTwoWithRounding) {
  ForEachLaneWidth([&] {
    // At 50 %, target (k, j) averages source columns 2k, 2k + 1 of rows 2j, 2j + 1.
    const int32_t w = 8, h = 4;
    std::vector<uint16_t> pixels;
    std::vector<uint8_t> alpha;
    for (int32_t i = 0; i < w * h; ++i) {
      pixels.push_back(Pack((i * 7) % 32, (i * 13) % 64, (i * 5 + 1) % 32));
      alpha.push_back(uint8_t((i * 9) % 33));
    }
    for (uint32_t mode : {0x0002u, 0x0003u}) {
      Canvas canvas(6, 4, 0x8410);
      Sprite sprite;
      AttachTo(&sprite, MakeImage(w, h, pixels, &alpha), mode | RZ_HQZOOMED, 1, 1, 24);
      sprite.zoom = 512;
      const BlitClip clip = canvas.All();
      BlitSpriteZoomedHq(nullptr, canvas.Target(), &sprite, &clip);
      for (int32_t j = 0; j < 2; ++j)
        for (int32_t k = 0; k < 4; ++k) {
          const int32_t i0 = 2 * j * w + 2 * k, i2 = i0 + 1, i3 = i0 + w, i1 = i3 + 1;
          auto level = [&](int32_t i) { return mode == 2 ? int(alpha[i]) : (alpha[i] * 24) >> 5; };
          const int a = (level(i0) + level(i1) + level(i2) + level(i3) + 2) / 4;
          const uint16_t color = Average4(pixels[i0], pixels[i1], pixels[i2], pixels[i3]);
          ASSERT_EQ(canvas.At(1 + k, 1 + j), RefBlend(0x8410, color, a)) << mode << " " << k << "," << j;
        }
      EXPECT_EQ(canvas.At(0, 0), 0x8410);
      EXPECT_EQ(canvas.At(5, 3), 0x8410);
    }
  });
}

TEST(BlitSpriteZoomedHq, EveryZoomMatchesTheFourSampleRule) {
  ForEachLaneWidth([&] {
    // A 37 x 23 frame inside a wider image (its last column is not the image's), with keys, black, white and
    // levels 0..40; drawn at zooms on both sides of 50 % and 100 %, whole and clipped, in both modes. A
    // frame of 600 x 3 gives drawn rows of more than 256 pixels at the zooms from 50 %.
    for (auto [w, h] : {std::pair<int32_t, int32_t>{37, 23}, std::pair<int32_t, int32_t>{600, 3}}) {
      const int32_t stride = w + 4, offset = 2 * stride + 3;
      std::vector<uint16_t> pixels;
      std::vector<uint8_t> alpha;
      for (int32_t i = 0; i < stride * (h + 3); ++i) {
        const uint32_t v = (uint32_t(i) * 2654435761u) >> 11;
        pixels.push_back(v % 7 == 0 ? ColorKey : v % 19 == 0 ? 0xFFFF : v % 23 == 0 ? 0x0000 : uint16_t(v));
        alpha.push_back(uint8_t((v >> 5) % 41));
      }
      for (uint32_t zoom : {300u, 511u, 512u, 513u, 700u, 768u, 1000u, 1100u, 1536u, 2048u, 3000u, 7000u}) {
        for (uint32_t mode : {0x0002u, 0x0003u}) {
          for (bool clipped : {false, true}) {
            const uint64_t s = 0x100000u / zoom, hr = s >> 11, hc = s >> 1;
            const int32_t zw = int32_t((zoom * w + 512) >> 10), zh = int32_t((zoom * h + 512) >> 10);
            const int32_t x = 3, y = 2;
            Canvas canvas(zw + 8, zh + 6, [](int32_t cx, int32_t cy) { return uint16_t(0x3186 * (cx + 3 * cy)); });
            const Canvas before = canvas;
            Sprite sprite;
            AttachTo(&sprite, MakeImage(stride, h + 3, pixels, &alpha), mode | RZ_HQZOOMED, x, y, 20);
            sprite.w = w;
            sprite.h = h;
            sprite.frameOffset = offset;
            sprite.zoom = zoom;
            const BlitClip clip = clipped ? ClipRect(x + zw / 3, y + 1, x + zw - 2, y + zh / 2) : canvas.All();
            BlitSpriteZoomedHq(nullptr, canvas.Target(), &sprite, &clip);
            for (int32_t ty = 0; ty < canvas.h; ++ty) {
              for (int32_t tx = 0; tx < canvas.w; ++tx) {
                uint16_t want = before.At(tx, ty);
                const bool inClip = tx >= clip.left && tx < clip.right && ty >= clip.top && ty < clip.bottom;
                if (inClip && tx >= x && tx < x + zw && ty >= y && ty < y + zh) {
                  const int32_t x0 = std::max(x, clip.left);
                  const uint64_t c0 = (uint64_t(x0 - x) * s) >> 10, k = uint64_t(tx - x0), pk = k * s;
                  const uint64_t r = (uint64_t(ty - y) * s) >> 10, r2 = std::min<uint64_t>(r + hr, h - 1);
                  const uint64_t ca = c0 + (pk >> 10), cb = std::min<uint64_t>(c0 + ((pk + hc) >> 10), w - 1);
                  auto at = [&](uint64_t row, uint64_t col) { return size_t(offset + row * stride + col); };
                  const size_t i0 = at(r, ca), i2 = at(r, cb), i3 = at(r2, ca), i1 = at(r2, cb);
                  const bool keyed = pixels[i1] == ColorKey || pixels[i2] == ColorKey || pixels[i3] == ColorKey;
                  const uint16_t color = keyed ? pixels[i0] : Average4(pixels[i0], pixels[i1], pixels[i2], pixels[i3]);
                  auto level = [&](size_t i) { return mode == 2 ? int(alpha[i]) : (alpha[i] * 20) >> 5; };
                  want = RefBlend(want, color, (level(i0) + level(i1) + level(i2) + level(i3) + 2) / 4);
                }
                ASSERT_EQ(canvas.At(tx, ty), want) << w << " x " << h << " zoom " << zoom << " mode " << mode
                                                   << " clipped " << clipped << " at " << tx << "," << ty;
              }
            }
          }
        }
      }
    }
  });
}

TEST(BlitSpriteZoomedHq, KeyedNeighbourGivesTheFirstSampleButAveragedAlpha) {
  ForEachLaneWidth([&] {
    // At 75 % the step is 1365 / 1024 and the second sample lies hc = 682 / 1024 to the right: target 1
    // samples column 1 twice (2047 >> 10), target 2 columns 2 and 3 (2730 and 3412). Column 3 is keyed.
    const std::vector<uint16_t> pixels = {0x1111, 0x2222, 0x3333, ColorKey};
    const std::vector<uint8_t> alpha = {32, 8, 8, 24};
    Canvas canvas(4, 1, 0x0000);
    Sprite sprite;
    AttachTo(&sprite, MakeImage(4, 1, pixels, &alpha), ALPHA_PIXEL, 0, 0);
    sprite.zoom = 768;
    const BlitClip clip = canvas.All();
    BlitSpriteZoomedHq(nullptr, canvas.Target(), &sprite, &clip);
    EXPECT_EQ(canvas.At(0, 0), 0x1111);
    EXPECT_EQ(canvas.At(1, 0), RefBlend(0, 0x2222, 8));
    EXPECT_EQ(canvas.At(2, 0), RefBlend(0, 0x3333, (8 + 24 + 8 + 24 + 2) / 4));
    EXPECT_EQ(canvas.At(3, 0), 0x0000);  // 4 wide at 75 %: 3 target columns
  });
}

TEST(BlitSpriteZoomedHq, SamplesAtTheLastColumnAndRowAreClamped) {
  ForEachLaneWidth([&] {
    // A 5 x 5 frame at the end of its image at 50 %: the last target pixel would take its second column
    // and row one past the frame; they are clamped to the last ones.
    const int32_t w = 5, h = 5;
    std::vector<uint16_t> pixels;
    std::vector<uint8_t> alpha;
    for (int32_t i = 0; i < w * h; ++i) {
      pixels.push_back(Pack(i % 32, (2 * i) % 64, (31 - i) % 32));
      alpha.push_back(uint8_t(32 - i % 8));
    }
    Canvas canvas(3, 3, 0x0000);
    Sprite sprite;
    AttachTo(&sprite, MakeImage(w, h, pixels, &alpha), ALPHA_PIXEL, 0, 0);
    sprite.zoom = 512;
    const BlitClip clip = canvas.All();
    BlitSpriteZoomedHq(nullptr, canvas.Target(), &sprite, &clip);
    const int32_t last = 4 * w + 4;
    const int a = (4 * alpha[last] + 2) / 4;
    EXPECT_EQ(canvas.At(2, 2), RefBlend(0, Average4(pixels[last], pixels[last], pixels[last], pixels[last]), a));
    const int32_t i0 = 4 * w + 2;  // bottom row, column pair 2, 3; the second row clamps to row 4
    const int a1 = (2 * alpha[i0] + 2 * alpha[i0 + 1] + 2) / 4;
    EXPECT_EQ(canvas.At(1, 2), RefBlend(0, Average4(pixels[i0], pixels[i0 + 1], pixels[i0 + 1], pixels[i0]), a1));
  });
}

TEST(BlitSpriteZoomedHq, DrawsOnlyPlaneModes) {
  // Without an alpha plane nothing is drawn and ALPHA_PIXEL is cleared; other modes draw nothing.
  {
    Canvas canvas(8, 8, 0x5555);
    Sprite sprite;
    AttachTo(&sprite, MakeImage(4, 4, std::vector<uint16_t>(16, 0x1111)), ALPHA_PIXEL | RZ_HQZOOMED, 0, 0);
    sprite.zoom = 2048;
    const BlitClip clip = canvas.All();
    BlitSpriteZoomedHq(nullptr, canvas.Target(), &sprite, &clip);
    EXPECT_EQ(sprite.flags, uint32_t(RZ_HQZOOMED));
    EXPECT_EQ(std::count(canvas.px.begin(), canvas.px.end(), 0x5555), 64);
  }
  std::vector<uint8_t> alpha(16, 32);
  for (uint32_t flags : {0u, uint32_t(ALPHA_LAYER), uint32_t(TRANS_COLOR | ALPHA_PIXEL), uint32_t(BLT_LIGHTEN)}) {
    Canvas canvas(8, 8, 0x5555);
    Sprite sprite;
    AttachTo(&sprite, MakeImage(4, 4, std::vector<uint16_t>(16, 0x1111), &alpha), flags, 0, 0);
    sprite.zoom = 2048;
    const BlitClip clip = canvas.All();
    BlitSpriteZoomedHq(nullptr, canvas.Target(), &sprite, &clip);
    EXPECT_EQ(std::count(canvas.px.begin(), canvas.px.end(), 0x5555), 64) << flags;
  }
}

}  // namespace
