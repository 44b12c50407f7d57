// Sprite tools: zoomed size, last frame, splitting pictures, random ranges and game-key bits.
#include "velmar/gfx/sprite_tools.h"

#include "device/random.h"
#include "gfx_fixture.h"

namespace {

class SpriteToolsTest : public GfxTest {};

// Encodes the position in the pixel value, so a shifted or swapped copy shows up. The largest
// picture here is 320 x 240, whose last pixel gives 319 * 131 + 239 * 7 + 1 = 43463, so nothing
// wraps in 16 bits.
Rgb565 Pattern(int x, int y) { return static_cast<Rgb565>(x * 131 + y * 7 + 1); }
// The modulo keeps the values in 0 to 32, the range of alpha levels.
uint8_t AlphaPattern(int x, int y) { return static_cast<uint8_t>((x + 3 * y) % 33); }

TEST_F(SpriteToolsTest, ScaledSizeTruncates) {
  Sprite s;
  UseDef(&s, MakeDef(MakeImage(10, 7, Pattern), 0));
  // Zoom 1024 is full size. At 256 the 10 x 7 picture comes to 2.5 x 1.75, which must give 2 x 1;
  // at 1536 the height 10.5 gives 10.
  const int32_t cases[][3] = {{1024, 10, 7}, {1536, 15, 10}, {256, 2, 1}, {2048, 20, 14}, {0, 0, 0}};
  for (const auto& c : cases) {
    s.zoom = c[0];
    // Starting at -1 proves that zoom 0 really writes zeros.
    int32_t w = -1, h = -1;
    ScaledSpriteSize(&s, &w, &h);
    EXPECT_EQ(w, c[1]) << c[0];
    EXPECT_EQ(h, c[2]) << c[0];
  }
}

TEST_F(SpriteToolsTest, LastFrameIndex) {
  Sprite stripes, whole, one, tall;
  UseDef(&stripes, MakeDef(MakeImage(4, 64, Pattern), 16));
  UseDef(&whole, MakeDef(MakeImage(4, 64, Pattern), 0));
  // A frame height of 1 counts as an undivided picture, so the expected index is 0 and not 63.
  UseDef(&one, MakeDef(MakeImage(4, 64, Pattern), 1));
  // 10 / 16 is 0 whole frames; the index must stay at 0 and not become -1.
  UseDef(&tall, MakeDef(MakeImage(4, 10, Pattern), 16));
  EXPECT_EQ(LastFrameIndex(&stripes), 3);
  EXPECT_EQ(LastFrameIndex(&whole), 0);
  EXPECT_EQ(LastFrameIndex(&one), 0);
  EXPECT_EQ(LastFrameIndex(&tall), 0);
}

TEST_F(SpriteToolsTest, HalvesTopAndBottom) {
  Sprite capture;
  UseDef(&capture, MakeDef(MakeImage(320, 240, Pattern), 0));
  capture.flags = TRANS_COLOR;
  Sprite top, bottom;
  SplitImageHalves(&capture, &top, &bottom, SplitTopBottom);
  ASSERT_EQ(top.w, 320);
  ASSERT_EQ(top.h, 120);
  ASSERT_EQ(bottom.w, 320);
  ASSERT_EQ(bottom.h, 120);
  EXPECT_EQ(top.flags, static_cast<uint32_t>(TRANS_COLOR));
  EXPECT_EQ(top.GetImage()->alpha, nullptr);
  for (int y = 0; y < 120; ++y) {
    for (int x = 0; x < 320; ++x) {
      ASSERT_EQ(top.GetImage()->pixels[y * 320 + x], Pattern(x, y));
      ASSERT_EQ(bottom.GetImage()->pixels[y * 320 + x], Pattern(x, y + 120));
    }
  }
}

TEST_F(SpriteToolsTest, HalvesLeftAndRightDropTheOddColumnAndCarryAlpha) {
  Sprite source;
  UseDef(&source, MakeDef(MakeImage(7, 5, Pattern, AlphaPattern), 0));
  Sprite left, right;
  // 7 / 2 leaves 3 columns for each half: left takes 0 to 2, right takes 3 to 5, and column 6
  // lands in neither.
  SplitImageHalves(&source, &left, &right, SplitLeftRight);
  ASSERT_EQ(left.w, 3);
  ASSERT_EQ(left.h, 5);
  ASSERT_NE(right.GetImage()->alpha, nullptr);
  for (int y = 0; y < 5; ++y) {
    for (int x = 0; x < 3; ++x) {
      EXPECT_EQ(left.GetImage()->pixels[y * 3 + x], Pattern(x, y));
      EXPECT_EQ(right.GetImage()->pixels[y * 3 + x], Pattern(x + 3, y));
      EXPECT_EQ(left.GetImage()->alpha[y * 3 + x], AlphaPattern(x, y));
      EXPECT_EQ(right.GetImage()->alpha[y * 3 + x], AlphaPattern(x + 3, y));
    }
  }
  // Missing targets or an unknown mode change nothing.
  Sprite untouched;
  SplitImageHalves(&source, &untouched, nullptr, SplitLeftRight);
  SplitImageHalves(&source, &untouched, &left, 3);
  EXPECT_EQ(untouched.description, nullptr);
}

TEST_F(SpriteToolsTest, QuartersOfTheCurrentFrame) {
  // Two 9 x 7 frames; the quarters come from frame 1.
  Sprite source;
  UseDef(&source, MakeDef(MakeImage(9, 14, Pattern, AlphaPattern), 7));
  source.SetFrame(1);
  source.SetPosition(50, 60, 4);
  source.flags = ALPHA_PIXEL;
  Sprite q0, q1, q2, q3;
  Sprite* quarters[4] = {&q0, &q1, &q2, &q3};
  SplitSpriteQuarters(&source, quarters);
  // Offsets inside the frame, in the order top left, top right, bottom left, bottom right. 9 / 2 =
  // 4 and 7 / 2 = 3, so column 8 and row 6 are dropped.
  const int px[4] = {0, 4, 0, 4}, py[4] = {0, 0, 3, 3};
  for (int q = 0; q < 4; ++q) {
    Sprite* s = quarters[q];
    ASSERT_EQ(s->w, 4);
    ASSERT_EQ(s->h, 3);
    EXPECT_EQ(s->x, 50 + px[q]);
    EXPECT_EQ(s->y, 60 + py[q]);
    EXPECT_EQ(s->z, 4u);
    EXPECT_EQ(s->flags, static_cast<uint32_t>(ALPHA_PIXEL));
    for (int y = 0; y < 3; ++y) {
      for (int x = 0; x < 4; ++x) {
        // The 7 skips the rows of frame 0.
        EXPECT_EQ(s->GetImage()->pixels[y * 4 + x], Pattern(px[q] + x, 7 + py[q] + y)) << q;
        EXPECT_EQ(s->GetImage()->alpha[y * 4 + x], AlphaPattern(px[q] + x, 7 + py[q] + y)) << q;
      }
    }
  }
}

TEST_F(SpriteToolsTest, RandomRange) {
  // With the bounds reversed the first argument comes back.
  for (int i = 0; i < 100; ++i) EXPECT_EQ(RandomRange(5, 3), 5u);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(RandomRange(9, 9), 9u);
  std::vector<int> seen(4, 0);
  // Both bounds are inclusive, so four values are possible; with even draws, 400 tries practically
  // cannot miss one.
  for (int i = 0; i < 400; ++i) {
    uint32_t v = RandomRange(10, 13);
    ASSERT_GE(v, 10u);
    ASSERT_LE(v, 13u);
    seen[v - 10] = 1;
  }
  for (int s : seen) EXPECT_TRUE(s);
  // The whole unsigned range: no modulo by zero.
  PlatformSrand(7);
  uint32_t expected = static_cast<uint32_t>(PlatformRand()) + 100u;
  // The same seed replays the same draw, so the result can be compared with the raw number.
  PlatformSrand(7);
  EXPECT_EQ(RandomRange(100, 0xFFFFFFFFu - 0), expected);
  PlatformSrand(7);
  uint32_t raw = static_cast<uint32_t>(PlatformRand());
  PlatformSrand(7);
  // The span 0xFFFFFFFF - 0 + 1 wraps to 0 in 32 bits; the draw must then come back unchanged.
  EXPECT_EQ(RandomRange(0, 0xFFFFFFFFu), raw);
}

TEST_F(SpriteToolsTest, GameKeyBit) {
  EXPECT_EQ(GameKeyBit(0), 1u);
  // 0x8000 is 1 << 15, the highest key that has a bit.
  EXPECT_EQ(GameKeyBit(GameKeyBackspace), 0x8000u);
  EXPECT_EQ(GameKeyBit(16), 0u);
  EXPECT_EQ(GameKeyBit(-1), 0u);
  // A shift by 31 would still fit in 32 bits, but keys from 16 up must give no bit.
  EXPECT_EQ(GameKeyBit(31), 0u);
}

}  // namespace
