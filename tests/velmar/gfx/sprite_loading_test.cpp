// Sprites loaded through the caches from .spr and .bmp files, descriptions made in memory, and the
// references they hold.
#include <string>

#include "gfx_fixture.h"
#include "tests/support/engine_files_fixture.h"
#include "tests/support/memory_file_source.h"
#include "tools/format_writers/bmp_writer.h"
#include "tools/format_writers/spr_writer.h"
#include "velmar/files/file_system.h"
#include "velmar/gfx/scene.h"
#include "velmar/gfx/sprite_layer.h"

namespace {

// Builds a 24-bit picture whose pixels count up from 0x00FF0000, so for the small sizes used here
// no two pixels are alike.
std::vector<uint8_t> Bmp(int w, int h) {
  BmpSpec spec;
  spec.width = w;
  spec.height = h;
  spec.bitCount = 24;
  for (int i = 0; i < w * h; ++i) spec.pixels.push_back(0x00FF0000u + static_cast<uint32_t>(i));
  return WriteBmp(spec);
}

class SpriteLoadingTest : public GfxTest {
 protected:
  void SetUp() override {
    // The caches come from the engine fixture, so GfxTest uses them and leaves them to it.
    engine_.Start();
    // The file source exists once the engine has started, so it is fetched after Start and before
    // any file is put into it.
    source_ = engine_.files;
    GfxTest::SetUp();

    // 24 rows with stripes of 8 make three frames, 0 to 2, so the default phase 2 below picks the
    // last one. Its defaults all differ from those of an empty sprite, which shows that they were
    // really read.
    source_->Put("gfx/ball.bmp", Bmp(6, 24));
    SprSpec ball;
    ball.bmp = "ball.bmp";
    ball.stripes = 8;
    ball.defFlags = "TRANS_COLOR|GRAB_CENTER";
    ball.defPhase = 2;
    ball.defAlpha = 20;
    ball.defZoom = 2048;
    ball.animations.push_back({"bounce", 0, "", "ABC", ""});
    source_->Put("gfx/ball.spr", WriteSpr(ball));
  }
  // Teardown runs in the reverse order of SetUp: GfxTest still uses the engine's caches, so the
  // engine stops last.
  void TearDown() override {
    GfxTest::TearDown();
    engine_.Stop();
  }

  EngineFilesFixture engine_;
  MemoryFileSource* source_ = nullptr;
};

TEST_F(SpriteLoadingTest, LoadDefTakesTheDefaults) {
  Sprite sprite;
  sprite.SetPosition(5, 6, 7);
  ASSERT_EQ(sprite.LoadDef(u"gfx/ball.spr", 1), 1);
  EXPECT_EQ(sprite.w, 6);
  EXPECT_EQ(sprite.h, 8);
  EXPECT_EQ(sprite.frame, 2);
  // Frame 2 starts after two stripes of 6 x 8 pixels, at offset 96.
  EXPECT_EQ(sprite.frameOffset, 2 * 6 * 8);
  EXPECT_EQ(sprite.alpha, 20);
  EXPECT_EQ(sprite.zoom, 2048);
  EXPECT_EQ(sprite.flags, static_cast<uint32_t>(TRANS_COLOR | GRAB_CENTER));
  EXPECT_EQ(sprite.x, 5);  // the position is kept
  EXPECT_EQ(sprite.z, 7u);
  // The name matches in upper case too. The first tick shows letter A, frame 0, in place of the
  // default frame 2.
  sprite.PlayAnimation("BOUNCE");
  sprite.UpdateAnimation();
  EXPECT_EQ(sprite.frame, 0);
}

TEST_F(SpriteLoadingTest, SpritesShareOneDescriptionAndReleaseIt) {
  {
    // The narrow and the wide path lead to one cache entry. With the copy it has three references,
    // and at the end of the block the last release frees the description and, through it, the
    // picture.
    Sprite a, b;
    ASSERT_EQ(a.LoadDefNarrow("gfx/ball.spr", 1), 1);
    ASSERT_EQ(b.LoadDef(u"gfx/ball.spr", 1, 0), 1);
    EXPECT_EQ(a.description, b.description);
    Sprite copy(a);
    EXPECT_EQ(copy.description, a.description);
    ASSERT_EQ(gSpriteDefCache->entries.count, 1);
    EXPECT_EQ(gSpriteDefCache->entries.data[0]->refCount, 3);
  }
  EXPECT_EQ(gSpriteDefCache->entries.count, 0);
  EXPECT_EQ(gImageCache->entries.count, 0);
}

TEST_F(SpriteLoadingTest, MissingOptionalFileLeavesAnEmptySprite) {
  Sprite sprite;
  ASSERT_EQ(sprite.LoadDef(u"gfx/ball.spr", 1), 1);
  // A failed load does not keep the previous picture: the sprite gives up its old description,
  // which empties the cache, and its size falls to 0.
  EXPECT_EQ(sprite.LoadDef(u"gfx/none.spr", 0), 0);
  EXPECT_EQ(sprite.description, nullptr);
  EXPECT_EQ(sprite.w, 0);
  EXPECT_EQ(sprite.h, 0);
  EXPECT_EQ(gSpriteDefCache->entries.count, 0);
  EXPECT_EQ(sprite.LoadBitmap(u"gfx/none.bmp", 0), 0);
  EXPECT_EQ(sprite.description, nullptr);
  // Nothing to draw; the box is empty but for the centring pixel of the kept anchor bits.
  Rect r;
  sprite.GetDrawRect(&r, 0, 0);
  EXPECT_LE(r.right - r.left, 1);
  EXPECT_LE(r.bottom - r.top, 1);
}

// A plain bitmap has no stripes or defaults of its own, so the full 24 rows form frame 0, and
// flags, zoom and alpha take neutral values. The description made for it is cached like one from a
// file.
TEST_F(SpriteLoadingTest, LoadBitmapWrapsThePicture) {
  Sprite sprite;
  ASSERT_EQ(sprite.LoadBitmap(u"gfx/ball.bmp", 1), 1);
  EXPECT_EQ(sprite.w, 6);
  EXPECT_EQ(sprite.h, 24);
  EXPECT_EQ(sprite.flags, 0u);
  EXPECT_EQ(sprite.zoom, ZoomOne);
  EXPECT_EQ(sprite.alpha, AlphaOpaque);
  sprite.SetFrame(1);  // no stripes: one frame
  EXPECT_EQ(sprite.frame, 0);
  EXPECT_EQ(gImageCache->entries.count, 1);
  EXPECT_EQ(gSpriteDefCache->entries.count, 1);  // the in-memory description
}

TEST_F(SpriteLoadingTest, BlankAndAttachedImagesBelongToTheirDescription) {
  {
    Sprite blank;
    blank.CreateBlank(30, 20);
    EXPECT_EQ(blank.w, 30);
    EXPECT_EQ(blank.h, 20);
    ASSERT_NE(blank.GetImage(), nullptr);
    EXPECT_EQ(blank.GetImage()->alpha, nullptr);
    ASSERT_EQ(gImageCache->entries.count, 1);
    // The single reference belongs to the description, not to the sprite or the caller. Attaching
    // the image makes a second description with its own reference, so either sprite may be
    // destroyed first.
    EXPECT_EQ(gImageCache->entries.data[0]->refCount, 1);
    Sprite attached;
    attached.AttachImage(blank.GetImage());
    EXPECT_EQ(gImageCache->entries.data[0]->refCount, 2);
    EXPECT_EQ(attached.FrameCount(), 1);
  }
  EXPECT_EQ(gImageCache->entries.count, 0);
  EXPECT_EQ(gSpriteDefCache->entries.count, 0);
}

TEST_F(SpriteLoadingTest, LayerLoadAndPreload) {
  Scene scene;
  scene.SetSize(320, 240);
  SpriteLayer* layer = new SpriteLayer();
  scene.AddLayer(layer, 0);
  layer->CollectDirty();
  scene.ResetDirty();
  // Frame 1 overrides the file's default phase 2, and GRAB_CENTER is removed after the file's
  // flags have been applied, which leaves TRANS_COLOR.
  Sprite* s = layer->LoadSprite(u"gfx/ball.spr", 100, 100, 3, 1, 0, GRAB_CENTER);
  EXPECT_EQ(s->frame, 1);
  EXPECT_EQ(s->flags, static_cast<uint32_t>(TRANS_COLOR));
  EXPECT_EQ(s->dirty, 1);
  EXPECT_TRUE(scene.dirtyGrid.IsClean());  // marked when the layer is collected
  layer->CollectDirty();
  EXPECT_FALSE(scene.dirtyGrid.IsClean());
  // Preloading a file already in use leaves its count at 1, the sprite's own reference, and a
  // missing file adds no entry.
  layer->PreloadSprite(u"gfx/ball.spr");
  layer->PreloadSprite(u"gfx/missing.spr");
  EXPECT_EQ(gSpriteDefCache->entries.count, 1);
  EXPECT_EQ(gSpriteDefCache->entries.data[0]->refCount, 1);
}

}  // namespace
