// Fade and background layers: the fade against its per-channel formula for every pixel value, the level
// steps, and the background fills.
#include "velmar/gfx/background_layer.h"
#include "velmar/gfx/fade_layer.h"

#include <utility>
#include <vector>

#include "gfx_fixture.h"
#include "tests/support/lane_widths.h"
#include "velmar/gfx/scene.h"

namespace {

// floor((L * k + (32 - L) * p) / 32) on each channel, unpacked and packed by hand.
Rgb565 FadeFormula(Rgb565 p, Rgb565 k, int L) {
  // From the top a pixel holds 5 bits of red, 6 of green and 5 of blue. With p 0xFFFF, k 0 and L
  // 16, red is 16 * 31 / 32 = 15 and green 16 * 63 / 32 = 31, the halves being cut off.
  int pr = p >> 11, pg = (p >> 5) & 63, pb = p & 31;
  int kr = k >> 11, kg = (k >> 5) & 63, kb = k & 31;
  // For L from 0 to 32 no term is negative, so integer division is the floor. The weights add up
  // to 32, so a result never outgrows its field and the packing needs no masks.
  int r = (L * kr + (32 - L) * pr) / 32;
  int g = (L * kg + (32 - L) * pg) / 32;
  int b = (L * kb + (32 - L) * pb) / 32;
  return static_cast<Rgb565>((r << 11) | (g << 5) | b);
}

class FadeTest : public GfxTest {};

TEST_F(FadeTest, EveryPixelValueMatchesTheFormula) {
  ForEachLaneWidth([&] {
    // Every pixel value at least once: a 256 x 256 scene, one of 251 x 262 whose rows end partway through
    // a group of lanes, and scenes of rows narrower than a group of either width.
    const Rgb565 colors[] = {0x0000, 0x4008, 0xFFFF, 0xF81F, 0x07E0, 0x1234};
    const int levels[] = {1, 2, 8, 15, 16, 17, 24, 31, 32};
    // Each size holds at least 65536 pixels, for instance 13 * 5042 = 65546, so the index alone
    // supplies every value.
    const std::pair<int32_t, int32_t> sizes[] = {{256, 256}, {251, 262}, {13, 5042}, {7, 9363}};
    for (auto [w, h] : sizes) {
      for (Rgb565 color : colors) {
        for (int level : levels) {
          Canvas canvas(w, h);
          for (int32_t i = 0; i < w * h; ++i) canvas.pixels[i] = static_cast<Rgb565>(i);
          Scene scene;
          scene.SetSize(w, h);
          FadeLayer* fade = new FadeLayer();
          scene.AddLayer(fade, 0);
          fade->SetColor(color);
          // Nothing is invalidated by hand; Render draws only dirty cells, so the test counts on
          // the set-up calls having marked the whole scene.
          fade->SetLevel(level);
          DrawTarget t = canvas.Target();
          scene.Render(&t);
          for (int32_t i = 0; i < w * h; ++i) {
            ASSERT_EQ(canvas.pixels[i], FadeFormula(static_cast<Rgb565>(i), color, level))
                << "pixel " << i << " of " << w << " x " << h << " colour " << color << " level " << level;
          }
        }
      }
    }
  });
}

TEST_F(FadeTest, EdgeCases) {
  // Level 0 leaves everything as it was; white at 16 towards black halves every channel.
  Canvas canvas(16, 16, 0xFFFF);
  Scene scene;
  scene.SetSize(16, 16);
  FadeLayer* fade = new FadeLayer();
  scene.AddLayer(fade, 0);
  DrawTarget t = canvas.Target();
  scene.Render(&t);
  EXPECT_EQ(canvas.At(3, 3), 0xFFFF);
  fade->SetLevel(16);
  scene.Render(&t);
  EXPECT_EQ(canvas.At(3, 3), static_cast<Rgb565>((15 << 11) | (31 << 5) | 15));
  fade->SetColor(0x4008);
  // At 32 the old pixel has weight 0, so the exact colour comes out whatever the previous render
  // left.
  fade->SetLevel(32);
  scene.Render(&t);
  EXPECT_EQ(canvas.At(15, 15), 0x4008);
}

TEST_F(FadeTest, StepLevelIsHeldToItsRangeAndInvalidatesOnlyOnChange) {
  Scene scene;
  scene.SetSize(320, 240);
  FadeLayer* fade = new FadeLayer();
  scene.AddLayer(fade, 0);
  fade->SetLevel(2);
  scene.ResetDirty();
  // 2 - 4 is held at 0, which is still a change: the call returns 1 and marks all 32 columns.
  EXPECT_EQ(fade->StepLevel(-4), 1);
  EXPECT_EQ(fade->level, 0);
  EXPECT_EQ(scene.dirtyGrid.rows[0], 0xFFFFFFFFu);
  scene.ResetDirty();
  EXPECT_EQ(fade->StepLevel(-4), 0);
  EXPECT_TRUE(scene.dirtyGrid.IsClean());
  EXPECT_EQ(fade->StepLevel(40), 1);
  EXPECT_EQ(fade->level, 32);
  EXPECT_EQ(fade->StepLevel(1), 0);
}

TEST_F(FadeTest, FadesOnlyWithinTheClip) {
  ForEachLaneWidth([&] {
    Canvas canvas(64, 64, 0xFFFF);
    Scene scene;
    scene.SetSize(64, 64);
    FadeLayer* fade = new FadeLayer();
    scene.AddLayer(fade, 0);
    // Level 32 with the default black turns each faded pixel into 0, easy to tell from the white
    // canvas.
    fade->SetLevel(32);
    // Drops the marks left by the set-up, so that the one rectangle below is all that is dirty.
    scene.ResetDirty();
    scene.Invalidate(Rect{10, 10, 13, 11});  // cells of 2 x 2 pixels: (10, 10) - (14, 12)
    DrawTarget t = canvas.Target();
    scene.Render(&t);
    for (int y = 0; y < 64; ++y) {
      for (int x = 0; x < 64; ++x) {
        bool inside = x >= 10 && x < 14 && y >= 10 && y < 12;
        ASSERT_EQ(canvas.At(x, y), inside ? 0 : 0xFFFF) << x << "," << y;
      }
    }
  });
}

TEST_F(FadeTest, BackgroundFillsAndClears) {
  struct Case {
    Rgb565 color;
    Rect dirty;
  };
  const Case cases[] = {
      {0, {0, 0, 320, 240}},       // the whole width, cleared as one block
      {0, {25, 30, 70, 50}},       // row by row
      {0x001F, {0, 0, 320, 240}},  // blue rows
      {0x001F, {95, 17, 131, 64}},
  };
  for (const Case& c : cases) {
    Canvas canvas(320, 240, 0x7777);
    Scene scene;
    scene.SetSize(320, 240);
    BackgroundLayer* background = new BackgroundLayer();
    scene.AddLayer(background, 0);
    background->SetColor(c.color);
    scene.ResetDirty();
    scene.Invalidate(c.dirty);
    DirtyRectList list;
    // Dirty rectangles grow to whole cells of 10 x 8, so the expected area is read from the grid
    // and not from c.dirty: {25, 30, 70, 50} covers (20, 24) - (80, 56). The list is taken before
    // Render, so it cannot depend on what drawing does to the grid.
    scene.dirtyGrid.GetRects(&list, Rect{0, 0, 320, 240});
    DrawTarget t = canvas.Target();
    scene.Render(&t);
    for (int y = 0; y < 240; ++y) {
      for (int x = 0; x < 320; ++x) {
        bool inside = false;
        for (int i = 0; i < list.count; ++i) {
          const Rect& r = list.rects[i];
          inside |= x >= r.left && x < r.right && y >= r.top && y < r.bottom;
        }
        ASSERT_EQ(canvas.At(x, y), inside ? c.color : 0x7777) << x << "," << y;
      }
    }
  }
}

TEST_F(FadeTest, BackgroundColorChangeRedrawsItsRectangle) {
  Scene scene;
  scene.SetSize(320, 240);
  BackgroundLayer* background = new BackgroundLayer();
  scene.AddLayer(background, 0);
  background->SetSize(20, 8);
  scene.ResetDirty();
  background->SetColor(0x1234);
  // The edges at 20 and 8 count as covered: 20 / 10 = 2 and 8 / 8 = 1, so columns 0 to 2 (0x7) of
  // rows 0 and 1 are marked.
  EXPECT_EQ(scene.dirtyGrid.rows[0], 0x7u);
  EXPECT_EQ(scene.dirtyGrid.rows[1], 0x7u);
  EXPECT_EQ(scene.dirtyGrid.rows[2], 0u);
}

}  // namespace
