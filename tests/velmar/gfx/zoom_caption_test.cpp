/*
 * Drives a caption's zoom one Update at a time and checks its sprite's zoom and position, then
 * compares the text it renders with the font's own output. Zoom 1024 is full size, and steps are
 * 16.16 fixed point. The caption doesn't free a sprite it replaces, so the tests keep track of who
 * deletes which.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "device/headless/headless.h"
#include "tests/support/engine_files_fixture.h"
#include "tools/format_writers/font_writer.h"
#include "velmar/gfx/font.h"

#include "velmar/gfx/draw_target.h"
#include "velmar/gfx/image.h"
#include "velmar/gfx/sprite.h"
#include "velmar/gfx/sprite_layer.h"
#include "velmar/gfx/zoom_caption.h"

namespace {

// A caption over a blank 120 x 20 sprite (no files needed).
struct CaptionFixture {
  CaptionFixture() {
    auto* s = new Sprite();
    s->CreateBlank(120, 20);
    caption.AttachSprite(s);
  }
  // Also runs after a test has already deleted the sprite, so DeleteSprite has to accept a caption
  // without one.
  ~CaptionFixture() { caption.DeleteSprite(); }
  ZoomCaption caption;
};

TEST(ZoomCaption, GrowsFromAQuarterToFullSizeInTwelveUpdatesAboutItsCentre) {
  CaptionFixture f;
  ZoomCaption& caption = f.caption;
  EXPECT_EQ(caption.sprite->flags & RZ_ZOOMED, RZ_ZOOMED);
  caption.SetPosition(160, 120, 100);
  caption.SetZoom(256);
  caption.StartZoom(1024, 0x400000);  // 64 zoom units per update
  int32_t updates = 0;
  // The cap keeps a zoom that never finishes from hanging the test. The expected count is (1024 -
  // 256) / 64 = 12.
  while (caption.blending && updates < 100) {
    caption.Update();
    ++updates;
    EXPECT_EQ(caption.sprite->zoom, 256 + 64 * updates);
  }
  EXPECT_EQ(updates, 12);
  EXPECT_EQ(caption.sprite->zoom, 1024);
  // At full size the 120 x 20 sprite reaches half its size, 60 and 10, to the left of and above
  // the point.
  EXPECT_EQ(caption.sprite->x, 160 - 60);
  EXPECT_EQ(caption.sprite->y, 120 - 10);
  EXPECT_EQ(caption.sprite->z, 100u);
  caption.Update();  // the thirteenth does nothing
  EXPECT_EQ(caption.sprite->zoom, 1024);
}

TEST(ZoomCaption, NegativeStepsShrinkingAndATargetAlreadyReached) {
  // In the shrinking case the step is 256: 1024 goes to 768, and the next step would reach 512,
  // beyond the target, so it is held at 600.
  struct Case {
    int32_t from;
    uint32_t to;
    Fixed16 step;
    std::vector<int32_t> zooms;
  } cases[] = {
      {256, 512, -0x400000, {320, 384, 448, 512}},  // a negative step behaves like the positive one
      {1024, 600, 0x1000000, {768, 600}},           // shrinking lands exactly on the target
      {700, 700, 0x10000, {700}},                   // ends at the first update, setting the same zoom
  };
  for (const Case& c : cases) {
    CaptionFixture f;
    f.caption.SetZoom(c.from);
    f.caption.StartZoom(c.to, c.step);
    std::vector<int32_t> seen;
    while (f.caption.blending && seen.size() < 50) {
      f.caption.Update();
      seen.push_back(f.caption.sprite->zoom);
    }
    EXPECT_EQ(seen, c.zooms) << c.from << " to " << c.to;
  }
}

TEST(ZoomCaption, PlacementCentresTheZoomedSizeOnThePoint) {
  CaptionFixture f;
  f.caption.SetPosition(160, 120, 5);
  f.caption.SetZoom(512);
  // Zoom 512 halves the sprite to 60 x 10, so its corner lies 30 left of and 5 above the point.
  EXPECT_EQ(f.caption.sprite->x, 130);
  EXPECT_EQ(f.caption.sprite->y, 115);
  // Changing the field moves nothing by itself; Place applies it, and the point then becomes the
  // top left corner.
  f.caption.centred = 0;
  f.caption.Place();
  EXPECT_EQ(f.caption.sprite->x, 160);
  EXPECT_EQ(f.caption.sprite->y, 120);
}

TEST(ZoomCaption, DeleteSpriteTakesItOutOfItsLayer) {
  // Declared before the fixture so that it is destroyed after it, and the sprite can still leave
  // its layer if the assertion below ends the test early.
  SpriteLayer layer;
  CaptionFixture f;
  layer.AddSprite(f.caption.sprite, 0, 0, 0, 0, 0, 0);
  ASSERT_EQ(layer.Count(), 1);
  f.caption.DeleteSprite();
  EXPECT_EQ(layer.Count(), 0);
  EXPECT_EQ(f.caption.sprite, nullptr);
  f.caption.Show(true);  // nothing to show: harmless
  EXPECT_FALSE(f.caption.IsVisible());
}

// The caption's text is the font's own rendering of it (wrap and alignment passed on), drawn zoomed and
// shown; a sprite the caption held before stays its owner's, untouched.
TEST(ZoomCaption, SetTextRendersWithTheFontAndLeavesTheEarlierSpriteToItsOwner) {
  HeadlessReset();
  EngineFilesFixture engine;
  ASSERT_TRUE(engine.Start());
  for (const auto& [name, bytes] : WriteBlockFontFiles("caption")) engine.files->Put(name, bytes);

  SpriteLayer layer;
  auto* earlier = new Sprite();
  earlier->CreateBlank(7, 3);
  layer.AddSprite(earlier, 0, 0, 0, 0, 0, 0);
  ZoomCaption caption;
  caption.AttachSprite(earlier);

  struct Case {
    const char* text;
    int32_t wrap, align;
  } cases[] = {{"GO", TextNoWrap, TextAlignLeft}, {"AB CD EF", 20, TextAlignCenter}, {"A\nBCD", TextNoWrap, TextAlignJustify}};
  std::vector<Sprite*> rendered;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Sprite* before = caption.sprite;
    caption.SetText("caption", c.text, c.wrap, c.align);
    ASSERT_NE(caption.sprite, nullptr);
    EXPECT_NE(caption.sprite, before);
    // SetText lets go of the previous sprite without deleting it, so each one is remembered here
    // and freed at the end.
    rendered.push_back(caption.sprite);
    EXPECT_EQ(caption.sprite->flags & RZ_ZOOMED, RZ_ZOOMED);
    EXPECT_TRUE(caption.IsVisible());

    Font font;
    ASSERT_EQ(font.Load(u"caption", 0), 1);
    // The font takes a writable buffer, so it gets a copy of the literal, terminating zero
    // included.
    std::vector<char> work(c.text, c.text + std::strlen(c.text) + 1);
    Sprite* reference = font.RenderNarrowText(work.data(), c.wrap, 0, 0, 0, c.align, -1, 0);
    const Image* want = reference->GetImage();
    const Image* got = caption.sprite->GetImage();
    ASSERT_EQ(got->width, want->width);
    ASSERT_EQ(got->height, want->height);
    // Reading both pixel buffers by their sizes relies on the width and height assertions above.
    EXPECT_EQ(std::vector<Rgb565>(got->pixels, got->pixels + got->width * got->height),
              std::vector<Rgb565>(want->pixels, want->pixels + want->width * want->height));
    delete reference;
  }
  // The first sprite is still in its layer and whole; the layer's owner frees it.
  ASSERT_EQ(layer.Count(), 1);
  EXPECT_EQ(earlier->GetImage()->width, 7);
  // Taken out before the delete, or the layer would keep a pointer to a freed sprite.
  layer.RemoveSprite(earlier);
  delete earlier;
  // The caption still points at the last rendered sprite, which the next line frees.
  caption.sprite = nullptr;
  for (Sprite* s : rendered) delete s;
  engine.Stop();
}

}  // namespace
