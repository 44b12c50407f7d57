// The shared pixel operations against per-channel references written out here.
#include <gtest/gtest.h>

#include <vector>

#include "velmar/gfx/blit/pixel_ops.h"

namespace {

int Red(uint32_t p) { return int(p >> 11) & 31; }
int Green(uint32_t p) { return int(p >> 5) & 63; }
int Blue(uint32_t p) { return int(p) & 31; }
uint16_t Pack(int r, int g, int b) { return uint16_t((r << 11) | (g << 5) | b); }

// floor((d (32 - a) + s a) / 32) per channel.
uint16_t ReferenceBlend(uint32_t d, uint32_t s, int a) {
  auto mix = [a](int dc, int sc) { return (dc * (32 - a) + sc * a) / 32; };
  return Pack(mix(Red(d), Red(s)), mix(Green(d), Green(s)), mix(Blue(d), Blue(s)));
}

// Lighten adds the upper 4/5/4 bits of each channel, saturating; the lowest channel bits come out 0.
uint16_t ReferenceLighten(uint32_t d, uint32_t s) {
  if (s == 0) return uint16_t(d);
  const int r = std::min((Red(d) >> 1) + (Red(s) >> 1), 15);
  const int g = std::min((Green(d) >> 1) + (Green(s) >> 1), 31);
  const int b = std::min((Blue(d) >> 1) + (Blue(s) >> 1), 15);
  return Pack(r << 1, g << 1, b << 1);
}

uint16_t ReferenceDarken(uint32_t d, uint32_t s) {
  if (s == 0) return uint16_t(d);
  const int r = std::max((Red(d) >> 1) - (Red(s) >> 1), 0);
  const int g = std::max((Green(d) >> 1) - (Green(s) >> 1), 0);
  const int b = std::max(Blue(d) - (Blue(s) & 0x1E), 0) & 0x1E;
  return Pack(r << 1, g << 1, b);
}

TEST(BlendPixel, MatchesTheFloorFormulaOverEveryTarget) {
  const uint16_t sources[] = {0x0000, 0xFFFF, 0xF81F, 0x07E0, 0x8410, 0x1234, 0xA5A5, 0x0821};
  for (int a : {0, 1, 5, 8, 16, 17, 31, 32}) {
    for (uint16_t s : sources) {
      for (uint32_t d = 0; d < 65536; ++d) {
        ASSERT_EQ(BlendPixel(uint16_t(d), s, a), ReferenceBlend(d, s, a)) << "d " << d << " s " << s << " a " << a;
      }
    }
  }
}

TEST(BlendPixel, KnownVectorsAndOpaqueLevels) {
  EXPECT_EQ(BlendPixel(0x0000, 0xFFFF, 16), 0x7BEF);
  EXPECT_EQ(BlendPixel(0xFFFF, 0x0000, 16), 0x7BEF);
  EXPECT_EQ(BlendPixel(0x001F, 0xF800, 8), 0x3817);
  // Levels with bit 0x20 give the source; so does any level above 32, which no reader produces.
  for (uint32_t a : {32u, 33u, 40u, 63u, 64u, 200u, 255u}) EXPECT_EQ(BlendPixel(0x1234, 0xABCD, a), 0xABCD) << a;
  EXPECT_EQ(BlendPixel(0x1234, 0xABCD, 0), 0x1234);
}

TEST(CombineAlpha, ScalesThePlaneBySpriteAlpha) {
  struct Case { uint32_t plane, sprite, expected; };
  const Case cases[] = {{0, 32, 0}, {32, 0, 0}, {32, 32, 32}, {16, 16, 8}, {31, 31, 30}, {1, 31, 0}, {20, 8, 5}};
  for (const Case& c : cases) EXPECT_EQ(CombineAlpha(c.plane, c.sprite), c.expected) << c.plane << "," << c.sprite;
}

TEST(LightenPixel, MatchesPerChannelSaturatingAdd) {
  std::vector<uint16_t> sources;
  for (uint32_t s = 0; s < 65536; s += 257) sources.push_back(uint16_t(s));
  for (uint16_t s : {0x0001, 0x0821, 0xF7DE, 0xFFFF, 0x8410, 0x001E, 0x07C0, 0xF000}) sources.push_back(s);
  for (uint16_t s : sources) {
    for (uint32_t d = 0; d < 65536; ++d) ASSERT_EQ(LightenPixel(uint16_t(d), s), ReferenceLighten(d, s)) << d << " " << s;
  }
  EXPECT_EQ(LightenPixel(0x8410, 0x8410), 0xF7DE);
  EXPECT_EQ(LightenPixel(0x0001, 0x0001), 0x0000);
  EXPECT_EQ(LightenPixel(0x1234, 0xFFFF), 0xF7DE);
  EXPECT_EQ(LightenPixel(0x0821, 0x0000), 0x0821);  // low channel bits survive a zero source
}

TEST(DarkenPixel, MatchesPerChannelSaturatingSubtract) {
  std::vector<uint16_t> sources;
  for (uint32_t s = 0; s < 65536; s += 257) sources.push_back(uint16_t(s));
  for (uint16_t s : {0x0001, 0x0821, 0xF7DE, 0xFFFF, 0x8410, 0x001F, 0x07E0, 0xF800}) sources.push_back(s);
  for (uint16_t s : sources) {
    for (uint32_t d = 0; d < 65536; ++d) ASSERT_EQ(DarkenPixel(uint16_t(d), s), ReferenceDarken(d, s)) << d << " " << s;
  }
  EXPECT_EQ(DarkenPixel(0xFFFF, 0xFFFF), 0x0000);
  EXPECT_EQ(DarkenPixel(0x0821, 0x0000), 0x0821);
}

// A 6 x 4 target filled with one value, and a 2 x 2 rectangle of another at (3, 1).
struct DynamicCase {
  uint16_t outside, inside;
  uint32_t expected;
};

TEST(ChooseDynamicBlend, AveragesOnlyTheGivenRectangle) {
  const DynamicCase cases[] = {
      {0x0000, 0x8410, BLT_DARKEN},   // average exactly 128
      {0xFFFF, 0x7BEF, BLT_LIGHTEN},  // average 121
      {0x0000, 0xFFFF, BLT_DARKEN},
      {0xFFFF, 0x0000, BLT_LIGHTEN},
  };
  for (const DynamicCase& c : cases) {
    std::vector<uint16_t> pixels(6 * 4, c.outside);
    for (int y = 1; y < 3; ++y)
      for (int x = 3; x < 5; ++x) pixels[y * 6 + x] = c.inside;
    const DrawTarget target{16, 2, 12, reinterpret_cast<uint8_t*>(pixels.data()), 0, 0, 6, 4};
    EXPECT_EQ(ChooseDynamicBlend(&target, Rect{3, 1, 5, 3}), c.expected) << std::hex << c.inside;
  }
}

// The lowest bit of every channel counts: four pixels whose channels, widened to 8 bits (red 5 and blue 5
// bits times 8, green 6 bits times 4), sum to exactly 4 x 3 x 128; losing any channel's lowest bit
// (odd red 17 in one pixel, odd green 33 and odd blue 15 in two) would drop the average to 127.
TEST(ChooseDynamicBlend, EveryBitOfEachChannelCounts) {
  auto pixel = [](int r5, int g6, int b5) { return static_cast<uint16_t>(r5 << 11 | g6 << 5 | b5); };
  // 16*8 + 33*4 + 15*8 = 380 twice, 16*8 + 32*4 + 16*8 = 384, 17*8 + 32*4 + 16*8 = 392: 1536 in all.
  std::vector<uint16_t> pixels = {pixel(16, 33, 15), pixel(16, 33, 15), pixel(16, 32, 16), pixel(17, 32, 16)};
  const DrawTarget target{16, 2, 4, reinterpret_cast<uint8_t*>(pixels.data()), 0, 0, 2, 2};
  EXPECT_EQ(ChooseDynamicBlend(&target, Rect{0, 0, 2, 2}), BLT_DARKEN);
  pixels[3] = pixel(16, 32, 16);  // 8 less: average 127
  EXPECT_EQ(ChooseDynamicBlend(&target, Rect{0, 0, 2, 2}), BLT_LIGHTEN);
}

}  // namespace
