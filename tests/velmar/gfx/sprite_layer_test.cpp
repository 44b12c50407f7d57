// Sprite layers: the dirty protocol of sprite changes, z order, insertion and removal, layer alpha.
#include "velmar/gfx/sprite_layer.h"

#include <vector>

#include "gfx_fixture.h"
#include "velmar/gfx/scene.h"

namespace {

// Cells of the scene's 10 x 8 grid that a rectangle marks, as row masks.
std::vector<uint32_t> CellsOf(const std::vector<Rect>& rects) {
  // The rectangles become cell masks on a grid of the scene's size, so tests compare whole cells
  // and not exact pixels: two rectangles that fall in the same cells count as equal. Rows copies
  // the same 32 masks from a live grid, which makes both vectors directly comparable.
  DirtyGrid grid;
  grid.Reset(Rect{0, 0, 320, 240});
  for (const Rect& r : rects) grid.AddRect(r);
  return std::vector<uint32_t>(grid.rows, grid.rows + 32);
}

std::vector<uint32_t> Rows(const DirtyGrid& grid) { return std::vector<uint32_t>(grid.rows, grid.rows + 32); }

// Each test starts with an empty 320 x 240 layer, no redraw pending and a clean grid, so the cells
// it finds marked come from its own calls.
class SpriteLayerTest : public GfxTest {
 protected:
  void SetUp() override {
    GfxTest::SetUp();
    scene.SetSize(320, 240);
    layer = new SpriteLayer();
    scene.AddLayer(layer, 0);
    // The 64 rows cut into stripes of 8 give eight frames. A pixel holds y / 8 + 1, so frame 0 is
    // filled with 1 and frame 7 with 8, and no pixel is 0.
    block = MakeDef(MakeImage(10, 64, [](int, int y) { return static_cast<Rgb565>(y / 8 + 1); }), 8);
    // The first collection ends the layer's pending full redraw.
    layer->CollectDirty();
    scene.ResetDirty();
  }

  // A 10 x 8 sprite (eight frames) added at (x, y, z) with the frame collected, the grid clean.
  Sprite* Add(int32_t x, int32_t y, int32_t z = 0) {
    Sprite* sprite = new Sprite();
    UseDef(sprite, block);
    layer->AddSprite(sprite, x, y, z, 0, 0, 0);
    // Collection clears the dirty flag that adding set, and it has to come before the reset
    // because it marks the new sprite's rectangle in the grid.
    layer->CollectDirty();
    scene.ResetDirty();
    return sprite;
  }

  Scene scene;
  SpriteLayer* layer = nullptr;
  SpriteDef* block = nullptr;
};

// The first change marks what is on screen, {0, 0, 10, 8}, and sets the dirty flag. The stop at
// (100, 80) was never drawn, so it needs no mark, and collection adds just the final place at
// (200, 160).
TEST_F(SpriteLayerTest, AMoveAddsTheOldRectangleAtOnceAndTheNewOneAtCollection) {
  Sprite* s = Add(0, 0);
  s->SetPosition(100, 80, KeepCoord);
  s->SetPosition(200, 160, KeepCoord);  // second change in the frame: nothing more is added
  EXPECT_EQ(Rows(scene.dirtyGrid), CellsOf({{0, 0, 10, 8}}));
  EXPECT_EQ(s->dirty, 1);
  layer->CollectDirty();
  EXPECT_EQ(Rows(scene.dirtyGrid), CellsOf({{0, 0, 10, 8}, {200, 160, 210, 168}}));
  EXPECT_EQ(s->dirty, 0);
}

// The first calls set alpha 20, a flag and frame 2, and the later ones repeat those values. 20 +
// 256 counts as a repeat because alpha keeps its low 8 bits, and frame 99 is ignored since the
// sprite has eight frames.
TEST_F(SpriteLayerTest, SettersThatChangeNothingMarkNothing) {
  Sprite* s = Add(40, 40, 3);
  s->SetAlpha(20);
  s->AddFlags(TRANS_COLOR);
  s->SetFrame(2);
  layer->CollectDirty();
  scene.ResetDirty();
  s->SetPosition(40, 40, 3);
  s->SetPosition(KeepCoord, KeepCoord, KeepCoord);
  s->SetAlpha(20 + 256);
  s->SetAngle(0);
  s->SetZoom(ZoomOne);
  s->SetVisible(true);
  s->AddFlags(TRANS_COLOR);
  s->AddFlags(0);
  EXPECT_EQ(s->StepAlpha(0), 0);
  s->SetFrame(2);
  s->SetFrame(99);
  s->PlayAnimation("none");
  s->UpdateAnimation();
  EXPECT_EQ(s->dirty, 0);
  layer->CollectDirty();
  EXPECT_TRUE(scene.dirtyGrid.IsClean());
}

// Before collection the grid holds the old rectangle alone, even for the move to x 41. Angle and
// zoom mark the sprite although no turn or zoom flag is set.
TEST_F(SpriteLayerTest, EachVisibleChangeMarksTheSprite) {
  struct Change {
    const char* label;
    void (*apply)(Sprite*);
  };
  const Change changes[] = {
      {"x", [](Sprite* s) { s->SetPosition(41, KeepCoord, KeepCoord); }},
      {"z", [](Sprite* s) { s->SetPosition(KeepCoord, KeepCoord, 9); }},
      {"frame", [](Sprite* s) { s->SetFrame(4); }},
      {"alpha", [](Sprite* s) { s->SetAlpha(3); }},
      {"step alpha", [](Sprite* s) { s->StepAlpha(-1); }},
      {"angle", [](Sprite* s) { s->SetAngle(65536); }},
      {"zoom", [](Sprite* s) { s->SetZoom(2000); }},
      {"hide", [](Sprite* s) { s->SetVisible(false); }},
      {"flags", [](Sprite* s) { s->AddFlags(ALPHA_LAYER); }},
  };
  for (const Change& c : changes) {
    Sprite* s = Add(40, 40);
    c.apply(s);
    EXPECT_EQ(Rows(scene.dirtyGrid), CellsOf({{40, 40, 50, 48}})) << c.label;
    EXPECT_EQ(s->dirty, 1) << c.label;
    // The sprite must go before the next row, and the reset follows so that marks left by this row
    // cannot satisfy the next comparison.
    layer->DeleteSprite(s);
    scene.ResetDirty();
  }
}

// The sprite is already dirty when the zoom changes, yet its rectangle at (100, 80) is added
// before any collection. Without a zoom flag the box stays 10 x 8.
TEST_F(SpriteLayerTest, ZoomAddsTheCurrentRectangleEvenAfterAnEarlierChange) {
  Sprite* s = Add(0, 0);
  s->SetPosition(100, 80, KeepCoord);
  s->SetZoom(2048);
  EXPECT_EQ(Rows(scene.dirtyGrid), CellsOf({{0, 0, 10, 8}, {100, 80, 110, 88}}));
}

TEST_F(SpriteLayerTest, ScrollAndPositionMoveTheRectangles) {
  layer->SetPosition(30, 20);
  layer->SetScroll(5, 4);
  // Moving the layer leaves a full redraw pending, and while one is pending sprite changes add no
  // rectangles. Collecting here ends it.
  layer->CollectDirty();
  scene.ResetDirty();
  Sprite* s = Add(0, 0);
  // With the sprite at (0, 0) the left edge is 0 - 5 + 30 = 25 and the top is 0 - 4 + 20 = 16.
  s->SetFrame(1);
  // Scene coordinates: sprite position - scroll + layer position.
  EXPECT_EQ(Rows(scene.dirtyGrid), CellsOf({{25, 16, 35, 24}}));
}

TEST_F(SpriteLayerTest, MovingTheLayerMarksItsOldAndNewRectangles) {
  // A layer smaller than the scene keeps its old and new areas apart, so both can be told from a
  // mark over the whole scene.
  layer->SetSize(40, 16);
  layer->CollectDirty();
  scene.ResetDirty();
  layer->SetPosition(100, 80);
  EXPECT_EQ(Rows(scene.dirtyGrid), CellsOf({{0, 0, 40, 16}, {100, 80, 140, 96}}));
  EXPECT_EQ(layer->fullRedrawPending, 1);
  scene.ResetDirty();
  layer->SetPosition(100, 80);
  EXPECT_TRUE(scene.dirtyGrid.IsClean());
}

// With a full redraw pending, neither the move nor the collection adds the sprite's rectangle.
// Collection still has to clear both flags, or later changes would go unmarked.
TEST_F(SpriteLayerTest, AFullRedrawPendingSkipsSpriteRectangles) {
  Sprite* s = Add(0, 0);
  layer->InvalidateAll();
  scene.ResetDirty();
  s->SetPosition(100, 100, KeepCoord);
  EXPECT_TRUE(scene.dirtyGrid.IsClean());
  layer->CollectDirty();
  EXPECT_TRUE(scene.dirtyGrid.IsClean());
  EXPECT_EQ(s->dirty, 0);
  EXPECT_EQ(layer->fullRedrawPending, 0);
}

TEST_F(SpriteLayerTest, EqualZKeepsInsertionOrderAndAMoveGoesLast) {
  Sprite* a = Add(0, 0, 5);
  Sprite* b = Add(0, 0, 3);
  Sprite* c = Add(0, 0, 5);
  Sprite* d = Add(0, 0, -1);
  Sprite* e = Add(0, 0, 1);
  // z is compared as an unsigned number, so -1 is the largest value and sorts last, after both
  // sprites at 5.
  std::vector<Sprite*> expected = {e, b, a, c, d};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(layer->At(i), expected[i]) << i;
  // b gets the same z as a and c and is placed behind them, as if it had just been inserted.
  b->SetPosition(KeepCoord, KeepCoord, 5);
  expected = {e, a, c, b, d};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(layer->At(i), expected[i]) << i;
  EXPECT_EQ(b->z, 5u);
}

// Adding a sprite that is already in the layer moves it: the old rectangle is marked with the new one, so
// no ghost of the old picture stays on screen. One taken from another layer is marked by that layer.
TEST_F(SpriteLayerTest, AddingASpriteAgainMarksItsOldAndNewRectangles) {
  Sprite* s = Add(0, 0);
  layer->AddSprite(s, 200, 160, 0, 0, 0, 0);
  EXPECT_EQ(Rows(scene.dirtyGrid), CellsOf({{0, 0, 10, 8}, {200, 160, 210, 168}}));
  EXPECT_EQ(layer->Count(), 1);

  SpriteLayer* other = new SpriteLayer();
  scene.AddLayer(other, 1);
  // A new layer starts with a full redraw pending. Unless that is collected first, the sprite's
  // rectangle in this layer would be skipped.
  other->CollectDirty();
  scene.ResetDirty();
  other->AddSprite(s, 100, 80, 0, 0, 0, 0);
  EXPECT_EQ(Rows(scene.dirtyGrid), CellsOf({{200, 160, 210, 168}, {100, 80, 110, 88}}));
  EXPECT_EQ(layer->Count(), 0);
  EXPECT_EQ(other->Count(), 1);
}

TEST_F(SpriteLayerTest, AddSpriteFramesAndFlags) {
  Sprite* keep = new Sprite();
  UseDef(keep, block);
  keep->SetFrame(3);
  keep->flags = TRANS_COLOR | ALPHA_LAYER;
  // The last two arguments are flags to add and flags to remove: GRAB_CENTER comes in, ALPHA_LAYER
  // goes out and TRANS_COLOR is untouched.
  layer->AddSprite(keep, 5, 6, 7, 0, GRAB_CENTER, ALPHA_LAYER);
  EXPECT_EQ(keep->frame, 3);  // frame 0 keeps the current one
  EXPECT_EQ(keep->flags, static_cast<uint32_t>(TRANS_COLOR | GRAB_CENTER));
  EXPECT_EQ(keep->layer, layer);
  EXPECT_EQ(keep->x, 5);
  EXPECT_EQ(keep->z, 7u);
  Sprite* pick = new Sprite();
  UseDef(pick, block);
  layer->AddSprite(pick, 0, 0, 0, 6, 0, 0);
  EXPECT_EQ(pick->frame, 6);
  Sprite* random = new Sprite();
  UseDef(random, block);
  // Frame -1 asks for a random frame, so the test can check just the range 0 to 7.
  layer->AddSprite(random, 0, 0, 0, -1, 0, 0);
  EXPECT_GE(random->frame, 0);
  EXPECT_LT(random->frame, 8);
  layer->AddSprite(nullptr, 0, 0, 0, 0, 0, 0);
  EXPECT_EQ(layer->Count(), 3);
  // The null sprite was ignored, so three are listed. The clone at z 1 lands behind the two at z 0
  // and before keep at z 7, which is index 2. Frame 0 again keeps the copied frame.
  Sprite* clone = layer->CloneSprite(keep, 50, 60, 1, 0, 0, 0);
  EXPECT_EQ(clone->frame, 3);
  EXPECT_EQ(clone->dirty, 1);
  EXPECT_EQ(clone->x, 50);
  EXPECT_EQ(layer->At(2), clone);
}

TEST_F(SpriteLayerTest, RemoveAndDelete) {
  Sprite* s = Add(100, 100);
  Sprite* other = Add(0, 0);
  EXPECT_EQ(layer->RemoveSprite(s), 1);
  EXPECT_EQ(s->layer, nullptr);
  EXPECT_EQ(Rows(scene.dirtyGrid), CellsOf({{100, 100, 110, 108}}));
  EXPECT_EQ(layer->RemoveSprite(s), 0);
  EXPECT_EQ(layer->Count(), 1);
  // A removed sprite changes without touching the layer.
  scene.ResetDirty();
  s->SetPosition(0, 0, 0);
  EXPECT_TRUE(scene.dirtyGrid.IsClean());
  // RemoveSprite hands the sprite back to the caller, who has to delete it. DeleteSprite both
  // unlists and frees.
  delete s;
  layer->DeleteSprite(other);
  EXPECT_EQ(layer->Count(), 0);
  EXPECT_EQ(Rows(scene.dirtyGrid), CellsOf({{0, 0, 10, 8}}));
}

TEST_F(SpriteLayerTest, ASpriteDeletedWhileListedLeavesTheLayer) {
  Sprite* kept = Add(0, 0);
  Sprite* gone = Add(100, 100);
  delete gone;
  EXPECT_EQ(layer->Count(), 1);
  EXPECT_EQ(layer->At(0), kept);
  EXPECT_EQ(Rows(scene.dirtyGrid), CellsOf({{100, 100, 110, 108}}));
  Canvas canvas(320, 240);
  DrawTarget t = canvas.Target();
  // Rendering walks the layer's list after the deletion, so a stale pointer left there would be
  // used here.
  scene.Render(&t);
}

TEST_F(SpriteLayerTest, ClearMarksSpritesOrTheWholeLayer) {
  // The two counts sit on either side of a threshold: 19 sprites are marked one by one, while 20
  // mark the layer's whole area.
  for (int count : {19, 20}) {
    for (int i = 0; i < count; ++i) Add(i * 16, (i % 3) * 40);
    scene.ResetDirty();
    layer->Clear();
    EXPECT_EQ(layer->Count(), 0);
    if (count == 19) {
      std::vector<Rect> rects;
      for (int i = 0; i < count; ++i) rects.push_back(Rect{i * 16, (i % 3) * 40, i * 16 + 10, (i % 3) * 40 + 8});
      EXPECT_EQ(Rows(scene.dirtyGrid), CellsOf(rects));
    } else {
      EXPECT_EQ(Rows(scene.dirtyGrid), CellsOf({{0, 0, 320, 240}}));
    }
    layer->CollectDirty();
    scene.ResetDirty();
  }
}

// Only sprites with ALPHA_AUTO take over the layer's alpha. Steps clamp at 0: 6 - 10 gives 0 and
// returns 1 because the value changed, and the next step returns 0.
TEST_F(SpriteLayerTest, LayerAlphaReachesAutoSprites) {
  Sprite* automatic = Add(0, 0);
  Sprite* manual = Add(20, 0);
  automatic->AddFlags(ALPHA_AUTO);
  layer->SetAlpha(10);
  EXPECT_EQ(layer->alpha, 10);
  EXPECT_EQ(automatic->alpha, 10);
  EXPECT_EQ(manual->alpha, AlphaOpaque);
  EXPECT_EQ(layer->StepAlpha(-4), 1);
  EXPECT_EQ(automatic->alpha, 6);
  EXPECT_EQ(layer->alpha, 6);
  EXPECT_EQ(layer->StepAlpha(-10), 1);
  EXPECT_EQ(layer->StepAlpha(-1), 0);
  EXPECT_EQ(layer->alpha, 0);
  EXPECT_EQ(automatic->alpha, 0);
}

}  // namespace
