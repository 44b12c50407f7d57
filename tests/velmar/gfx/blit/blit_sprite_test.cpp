// The unscaled blitter: its table of draw modes over every combination of mode bits, placement with
// anchors and clipping, frames of a striped image, and the flag side effects.
#include <gtest/gtest.h>

#include "tests/support/lane_widths.h"

#include "tests/velmar/gfx/blit/blit_test_util.h"

using namespace blit_test;

namespace {

// The frame: 27 x 3 (a group of sixteen wide lanes and one overlapping it; three groups of eight portable
// lanes and one overlapping them), with the colour key, black and white among
// its pixels, and plane alphas 0, 16 and 32 among others.
constexpr int32_t FrameW = 27, FrameH = 3;

uint16_t SourcePixel(int32_t x, int32_t y) {
  if (x == 3 && y == 1) return ColorKey;
  if (x == 9 && y == 0) return ColorKey;
  if (x == 5 && y == 2) return 0x0000;
  if (x == 6 && y == 2) return 0xFFFF;
  return uint16_t(0x1357 * (x + 1) + 0x2F1B * (y + 3));
}

uint8_t PlaneAlpha(int32_t x, int32_t y) {
  static const uint8_t levels[] = {0, 16, 32, 5, 31, 16, 1, 32, 0, 24};
  return levels[(x + 3 * y) % 10];
}

std::vector<uint16_t> FramePixels() {
  std::vector<uint16_t> p;
  for (int32_t y = 0; y < FrameH; ++y)
    for (int32_t x = 0; x < FrameW; ++x) p.push_back(SourcePixel(x, y));
  return p;
}

std::vector<uint8_t> FrameAlpha() {
  std::vector<uint8_t> a;
  for (int32_t y = 0; y < FrameH; ++y)
    for (int32_t x = 0; x < FrameW; ++x) a.push_back(PlaneAlpha(x, y));
  return a;
}

// The draw-mode table, applied to one pixel. mode is flags AND DrawModeMask after the draw's adjustments.
uint16_t ExpectedPixel(uint32_t mode, uint16_t d, uint16_t s, int planeAlpha, int spriteAlpha) {
  const bool key = s == ColorKey;
  const int combined = (planeAlpha != 0 && spriteAlpha != 0) ? (planeAlpha * spriteAlpha) >> 5 : 0;
  switch (mode) {
    case 0x0000: return s;
    case 0x0001: return RefBlend(d, s, spriteAlpha);
    case 0x0002: return RefBlend(d, s, planeAlpha);
    case 0x0003: return RefBlend(d, s, combined);
    case 0x0010: return key ? d : s;
    case 0x0011: return key ? d : RefBlend(d, s, spriteAlpha);
    case 0x0012: return key ? d : RefBlend(d, s, planeAlpha);
    case 0x0013: return key ? d : RefBlend(d, s, combined);
    case 0x1000: return RefLighten(d, s);
    case 0x1001: {
      uint16_t scaled = s;
      if (!(spriteAlpha & 0x20)) {
        if (s == 0 || spriteAlpha == 0) return d;
        scaled = RefBlend(0, s, spriteAlpha);
        if (scaled == 0) return d;
      }
      return RefLighten(d, scaled);
    }
    case 0x1010: return key ? d : RefLighten(d, s);
    case 0x2000: return RefDarken(d, s);
    case 0x2010: return key ? d : RefDarken(d, s);
    default: return d;
  }
}

// The average of the three channels widened to 8 bits over a rectangle.
uint32_t Average8(const Canvas& c, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  uint64_t sum = 0, n = 0;
  for (int32_t y = y0; y < y1; ++y)
    for (int32_t x = x0; x < x1; ++x, ++n) {
      const uint16_t p = c.At(x, y);
      sum += (Red(p) << 3) + (Green(p) << 2) + (Blue(p) << 3);
    }
  return uint32_t(sum / (3 * n));
}

TEST(BlitSprite, EveryCombinationOfModeBitsFollowsTheTable) {
  ForEachLaneWidth([&] {
    // The bits that decide the mode, the ignored ALPHA_AUTO and an unnamed bit inside the mask.
    const uint32_t bits[] = {ALPHA_LAYER, ALPHA_PIXEL, ALPHA_SEMI, TRANS_COLOR, BLT_LIGHTEN, BLT_DARKEN,
                             BLT_DYNAMIC, FLIP_HORIZONTAL, ROTATE_90, ALPHA_AUTO, 0x40};
    const int bitCount = int(sizeof bits / sizeof bits[0]);
    const int32_t px = 2, py = 1;
    int drawnModes = 0;
    for (bool withPlane : {true, false}) {
      const std::vector<uint16_t> pixels = FramePixels();
      const std::vector<uint8_t> alpha = FrameAlpha();
      for (int background = 0; background < 2; ++background) {
        // A dark and a bright background, so that the dynamic choice goes both ways.
        auto fill = [background](int32_t x, int32_t y) {
          const uint16_t v = uint16_t(0x0841 * ((x * 7 + y * 3) % 13));
          return background == 0 ? v : uint16_t(~v);
        };
        for (int spriteAlpha : {0, 16, 32}) {
          for (uint32_t combo = 0; combo < (1u << bitCount); ++combo) {
            uint32_t flags = 0;
            for (int b = 0; b < bitCount; ++b)
              if (combo & (1u << b)) flags |= bits[b];
            Canvas canvas(32, 6, fill);
            const Canvas before = canvas;
            Sprite sprite;
            AttachTo(&sprite, MakeImage(FrameW, FrameH, pixels, withPlane ? &alpha : nullptr), flags, px, py,
                     uint8_t(spriteAlpha));
            const BlitClip clip = canvas.All();
            BlitSprite(nullptr, canvas.Target(), &sprite, &clip);

            uint32_t kept = flags;
            if ((kept & ALPHA_PIXEL) && !withPlane) kept &= ~uint32_t(ALPHA_PIXEL);
            ASSERT_EQ(sprite.flags, kept) << std::hex << flags;
            uint32_t f = kept;
            bool skip = false;
            if (f & ALPHA_LAYER) {
              if (spriteAlpha == 0) skip = true;
              if (spriteAlpha == 32) f &= ~uint32_t(ALPHA_LAYER);
            }
            if (f & BLT_DYNAMIC) {
              f &= ~uint32_t(BLT_DYNAMIC);
              f |= Average8(before, px, py, px + FrameW, py + FrameH) < 128 ? BLT_LIGHTEN : BLT_DARKEN;
            }
            const uint32_t mode = f & 0x00FFF0F7;
            bool changed = false;
            for (int32_t y = 0; y < canvas.h; ++y) {
              for (int32_t x = 0; x < canvas.w; ++x) {
                const uint16_t d = before.At(x, y);
                uint16_t want = d;
                const int32_t sx = x - px, sy = y - py;
                if (!skip && sx >= 0 && sx < FrameW && sy >= 0 && sy < FrameH) {
                  want = ExpectedPixel(mode, d, SourcePixel(sx, sy), withPlane ? PlaneAlpha(sx, sy) : 0, spriteAlpha);
                }
                ASSERT_EQ(canvas.At(x, y), want) << std::hex << "flags " << flags << " mode " << mode << " alpha "
                                                 << std::dec << spriteAlpha << " at " << x << "," << y;
                changed |= canvas.At(x, y) != d;
              }
            }
            drawnModes += changed;
          }
        }
      }
    }
    EXPECT_GT(drawnModes, 0);
  });
}

TEST(BlitSprite, EveryTargetValueUnderEveryDrawnModeFollowsTheTable) {
  ForEachLaneWidth([&] {
    // A 256 x 256 target holding each of the 65536 pixel values once, under a picture of scattered colours,
    // colour keys, black, white and plane levels 0..40 (those above 32 are opaque).
    constexpr int32_t Side = 256;
    std::vector<uint16_t> pixels;
    std::vector<uint8_t> alpha;
    for (uint32_t i = 0; i < Side * Side; ++i) {
      const uint32_t h = (i * 2654435761u) >> 13;
      pixels.push_back(h % 11 == 0 ? ColorKey : h % 13 == 0 ? 0x0000 : h % 17 == 0 ? 0xFFFF : uint16_t(h));
      alpha.push_back(uint8_t((i * 7 + i / Side) % 41));
    }
    struct Case { uint32_t mode; int spriteAlpha; };
    std::vector<Case> cases;
    for (uint32_t mode : {0x0000u, 0x0002u, 0x0010u, 0x0012u, 0x1000u, 0x1010u, 0x2000u, 0x2010u}) cases.push_back({mode, 32});
    for (uint32_t mode : {0x0001u, 0x0003u, 0x0011u, 0x0013u, 0x1001u})
      for (int a : {1, 7, 16, 31}) cases.push_back({mode, a});
    for (const Case& c : cases) {
      Canvas canvas(Side, Side, [](int32_t x, int32_t y) { return y * Side + x; });
      Sprite sprite;
      AttachTo(&sprite, MakeImage(Side, Side, pixels, &alpha), c.mode, 0, 0, uint8_t(c.spriteAlpha));
      const BlitClip clip = canvas.All();
      BlitSprite(nullptr, canvas.Target(), &sprite, &clip);
      for (uint32_t i = 0; i < Side * Side; ++i) {
        const uint16_t want = ExpectedPixel(c.mode, uint16_t(i), pixels[i], alpha[i], c.spriteAlpha);
        ASSERT_EQ(canvas.px[i], want) << std::hex << "mode " << c.mode << " target " << i << " source " << pixels[i]
                                      << std::dec << " plane " << int(alpha[i]) << " sprite alpha " << c.spriteAlpha;
      }
    }
  });
}

// A 5 x 4 frame whose pixels name their own position, drawn with anchors into clips cutting each side.
struct PlaceCase {
  uint32_t anchors;
  int32_t x, y;  // sprite position
  int32_t ox, oy;  // clip origin
  int32_t left, top, right, bottom;
  int32_t expectX, expectY;  // where the frame's top-left pixel lands
};

TEST(BlitSprite, AnchorsAndClippingOnEverySide) {
  ForEachLaneWidth([&] {
    const PlaceCase cases[] = {
        {0, 3, 2, 0, 0, 0, 0, 12, 10, 3, 2},
        {GRAB_RIGHT, 8, 2, 0, 0, 0, 0, 12, 10, 3, 2},
        {GRAB_BOTTOM, 3, 6, 0, 0, 0, 0, 12, 10, 3, 2},
        {GRAB_HCENTER, 10, 2, 0, 0, 0, 0, 12, 10, 8, 2},  // 5 wide at x = 10: columns 8..12
        {GRAB_VCENTER, 3, 5, 0, 0, 0, 0, 12, 10, 3, 3},
        {GRAB_CENTER, 5, 5, 0, 0, 0, 0, 12, 10, 3, 3},
        {GRAB_RIGHT | GRAB_HCENTER, 3, 2, 0, 0, 0, 0, 12, 10, 3, 2},  // both bits: no horizontal anchor
        {GRAB_BOTTOM | GRAB_VCENTER, 3, 2, 0, 0, 0, 0, 12, 10, 3, 2},
        {0, -2, -1, 0, 0, 0, 0, 12, 10, -2, -1},  // partly left of and above the target
        {0, 1, 1, 0, 0, 2, 2, 12, 10, 1, 1},      // clip cuts left and top
        {0, 9, 7, 0, 0, 0, 0, 11, 9, 9, 7},       // clip cuts right and bottom
        {0, 4, 3, 0, 0, 5, 4, 7, 6, 4, 3},        // clip inside the frame on all four sides
        {0, 13, 12, 10, 10, 0, 0, 12, 10, 3, 2},  // origin subtracted
        {GRAB_RIGHT, 0, 0, -4, -4, 0, 0, 12, 10, -1, 4},
        {0, 20, 2, 0, 0, 0, 0, 12, 10, 20, 2},    // wholly outside
        {0, 3, 2, 0, 0, 6, 0, 6, 10, 3, 2},       // empty clip
    };
    std::vector<uint16_t> pixels;
    for (int32_t y = 0; y < 4; ++y)
      for (int32_t x = 0; x < 5; ++x) pixels.push_back(uint16_t(0x1000 + y * 16 + x));
    for (const PlaceCase& c : cases) {
      Canvas canvas(12, 10, 0xAAAA);
      Sprite sprite;
      AttachTo(&sprite, MakeImage(5, 4, pixels), c.anchors, c.x, c.y);
      const BlitClip clip = ClipRect(c.left, c.top, c.right, c.bottom, c.ox, c.oy);
      BlitSprite(nullptr, canvas.Target(), &sprite, &clip);
      for (int32_t y = 0; y < canvas.h; ++y) {
        for (int32_t x = 0; x < canvas.w; ++x) {
          const int32_t sx = x - c.expectX, sy = y - c.expectY;
          const bool inside = sx >= 0 && sx < 5 && sy >= 0 && sy < 4 && x >= c.left && x < c.right && y >= c.top &&
                              y < c.bottom;
          ASSERT_EQ(canvas.At(x, y), inside ? uint16_t(0x1000 + sy * 16 + sx) : 0xAAAA)
              << "case at " << c.x << "," << c.y << " anchors " << std::hex << c.anchors << std::dec << " pixel " << x
              << "," << y;
        }
      }
    }
  });
}

TEST(BlitSprite, CopiesRowsOfEveryWidth) {
  ForEachLaneWidth([&] {
    // Plain copies take different paths by row width (pixel by pixel, lanes, library copy, one block when
    // frame and target rows are contiguous); each must copy exactly its rectangle.
    for (int32_t w : {1, 7, 8, 9, 15, 16, 17, 31, 32, 33, 100, 511, 512, 600}) {
      for (int32_t extra : {0, 5}) {
        std::vector<uint16_t> pixels;
        for (int32_t i = 0; i < w * 3; ++i) pixels.push_back(uint16_t(i * 7 + 1));
        Canvas canvas(w + extra, 5, 0xAAAA);
        Sprite sprite;
        AttachTo(&sprite, MakeImage(w, 3, pixels), 0, extra > 0 ? 2 : 0, 1);
        const BlitClip clip = canvas.All();
        BlitSprite(nullptr, canvas.Target(), &sprite, &clip);
        const int32_t x0 = extra > 0 ? 2 : 0;
        for (int32_t y = 0; y < 5; ++y)
          for (int32_t x = 0; x < canvas.w; ++x) {
            const bool inside = x >= x0 && x < x0 + w && y >= 1 && y < 4;
            ASSERT_EQ(canvas.At(x, y), inside ? uint16_t(((y - 1) * w + x - x0) * 7 + 1) : 0xAAAA) << w << " " << x;
          }
      }
    }
  });
}

TEST(BlitSprite, DrawsTheCurrentFrameOfAStripedImage) {
  // Three frames of 6 x 2 stacked vertically; every pixel names its frame, row and column.
  std::vector<uint16_t> pixels;
  for (int32_t frame = 0; frame < 3; ++frame)
    for (int32_t y = 0; y < 2; ++y)
      for (int32_t x = 0; x < 6; ++x) pixels.push_back(uint16_t(frame << 12 | y << 8 | x));
  for (int32_t frame = 0; frame < 3; ++frame) {
    Canvas canvas(8, 4, 0xFFFF);
    Sprite sprite;
    AttachTo(&sprite, MakeImage(6, 6, pixels), 0, 1, 1);
    sprite.h = 2;
    sprite.frameOffset = frame * 6 * 2;
    const BlitClip clip = canvas.All();
    BlitSprite(nullptr, canvas.Target(), &sprite, &clip);
    for (int32_t y = 0; y < 4; ++y)
      for (int32_t x = 0; x < 8; ++x) {
        const bool inside = x >= 1 && x < 7 && y >= 1 && y < 3;
        ASSERT_EQ(canvas.At(x, y), inside ? uint16_t(frame << 12 | (y - 1) << 8 | (x - 1)) : 0xFFFF) << frame;
      }
  }
}

TEST(BlitSprite, AFrameOutsideItsImageDrawsNothing) {
  // A frame offset or size that a broken description could produce must not read past the pixels.
  struct Case { int32_t w, h, offset; };
  const Case cases[] = {{4, 4, 4}, {4, 5, 0}, {5, 4, 0}, {4, 4, -1}, {4, 1, 13}, {0, 4, 0}};
  for (const Case& c : cases) {
    Canvas canvas(8, 8, 0x1234);
    Sprite sprite;
    AttachTo(&sprite, MakeImage(4, 4, std::vector<uint16_t>(16, 0xBEEF)));
    sprite.w = c.w;
    sprite.h = c.h;
    sprite.frameOffset = c.offset;
    const BlitClip clip = canvas.All();
    BlitSprite(nullptr, canvas.Target(), &sprite, &clip);
    EXPECT_EQ(std::count(canvas.px.begin(), canvas.px.end(), 0x1234), 64) << c.w << "x" << c.h << "@" << c.offset;
  }
}

TEST(BlitSprite, FlagSideEffects) {
  // ALPHA_PIXEL without a plane is lost for good; the frame is then copied.
  {
    Canvas canvas(4, 4, 0x0000);
    Sprite sprite;
    AttachTo(&sprite, MakeImage(2, 2, {1, 2, 3, 4}), ALPHA_PIXEL);
    const BlitClip clip = canvas.All();
    BlitSprite(nullptr, canvas.Target(), &sprite, &clip);
    EXPECT_EQ(sprite.flags, 0u);
    EXPECT_EQ(canvas.At(1, 1), 4);
  }
  // The marker value of the alpha plane is no plane either.
  {
    Canvas canvas(4, 4, 0x0000);
    Sprite sprite;
    Image* image = MakeImage(2, 2, {1, 2, 3, 4});
    image->alpha = ImageAlphaMarker();
    AttachTo(&sprite, image, ALPHA_PIXEL | TRANS_COLOR);
    const BlitClip clip = canvas.All();
    BlitSprite(nullptr, canvas.Target(), &sprite, &clip);
    EXPECT_EQ(sprite.flags, uint32_t(TRANS_COLOR));
    EXPECT_EQ(canvas.At(0, 0), 1);
  }
  // Alpha 0 under ALPHA_LAYER: nothing drawn, BLT_DYNAMIC still set.
  {
    Canvas canvas(4, 4, 0x0000);
    Sprite sprite;
    AttachTo(&sprite, MakeImage(2, 2, {1, 2, 3, 4}), ALPHA_LAYER | BLT_DYNAMIC, 0, 0, 0);
    const BlitClip clip = canvas.All();
    BlitSprite(nullptr, canvas.Target(), &sprite, &clip);
    EXPECT_EQ(sprite.flags, uint32_t(ALPHA_LAYER | BLT_DYNAMIC));
    EXPECT_EQ(std::count(canvas.px.begin(), canvas.px.end(), 0), 16);
  }
}

TEST(BlitSprite, DynamicChoiceIsMadePerDrawCall) {
  // A sprite across a dark and a bright half, drawn in two clip rectangles, lightens one and darkens the
  // other; with ALPHA_LAYER below 32 the bright half gets lighten-with-alpha's darken row: nothing.
  for (uint8_t alpha : {uint8_t(32), uint8_t(16)}) {
    Canvas canvas(8, 2, [](int32_t x, int32_t) { return x < 4 ? 0x2104 : 0xDEFB; });
    const Canvas before = canvas;
    Sprite sprite;
    AttachTo(&sprite, MakeImage(8, 2, std::vector<uint16_t>(16, 0x4208)), BLT_DYNAMIC | ALPHA_LAYER, 0, 0, alpha);
    const BlitClip left = ClipRect(0, 0, 4, 2), right = ClipRect(4, 0, 8, 2);
    BlitSprite(nullptr, canvas.Target(), &sprite, &left);
    BlitSprite(nullptr, canvas.Target(), &sprite, &right);
    EXPECT_EQ(sprite.flags, uint32_t(BLT_DYNAMIC | ALPHA_LAYER));
    const uint16_t lightSource = alpha == 32 ? 0x4208 : RefBlend(0, 0x4208, alpha);
    EXPECT_EQ(canvas.At(1, 0), RefLighten(0x2104, lightSource));
    EXPECT_EQ(canvas.At(6, 1), alpha == 32 ? RefDarken(0xDEFB, 0x4208) : before.At(6, 1));
  }
}

}  // namespace
