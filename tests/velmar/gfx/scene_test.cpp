// Scenes and layers: insertion, the invalidation rules, the screen's grid and what Render draws where.
#include "velmar/gfx/scene.h"

#include <vector>

#include "gfx_fixture.h"
#include "velmar/gfx/layer.h"

namespace {

// A layer that records what the scene asks of it.
class ProbeLayer : public Layer {
 public:
  explicit ProbeLayer(uint32_t layerFlags = LayerStandardFlags, std::vector<int>* order = nullptr, int id = 0)
      : order_(order), id_(id) {
    flags = layerFlags;
  }
  // Paints nothing; it notes the clip and pixel pointer of each call, so the number of entries is
  // the number of dirty rectangles that reached the layer.
  void Draw(const DrawTarget* target) override {
    clips.push_back(Rect{target->clipLeft, target->clipTop, target->clipRight, target->clipBottom});
    pixelPointers.push_back(target->pixels);
    if (order_ != nullptr) order_->push_back(id_);
  }
  void CollectDirty() override { ++collects; }
  // Counts the call and passes it on, so scrollX, scrollY and the invalidation still behave as in
  // a plain Layer.
  void SetScroll(int32_t sx, int32_t sy) override {
    ++scrollCalls;
    Layer::SetScroll(sx, sy);
  }

  std::vector<Rect> clips;
  std::vector<uint8_t*> pixelPointers;
  int collects = 0;
  int scrollCalls = 0;

 private:
  std::vector<int>* order_;
  int id_;
};

bool SameRect(const Rect& a, const Rect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

class SceneTest : public GfxTest {
 protected:
  void SetUp() override {
    GfxTest::SetUp();
    // 320 x 240 gives dirty cells of 10 x 8 pixels, 32 columns by 30 rows, on which the row masks
    // expected below rest.
    scene.SetSize(320, 240);
  }
  DrawTarget Target() { return canvas.Target(); }

  Scene scene;
  Canvas canvas{320, 240};
};

TEST_F(SceneTest, AddLayerTakesSizeAndScrollByFlags) {
  scene.SetScroll(7, 9);
  ProbeLayer* standard = new ProbeLayer();
  ProbeLayer* plain = new ProbeLayer(0);
  // A position given before insertion is not kept: x and y are 0 afterwards.
  plain->Layer::SetPosition(30, 40);
  scene.AddLayer(standard, 0);
  scene.AddLayer(plain, 0);
  EXPECT_EQ(standard->scene, &scene);
  EXPECT_EQ(standard->w, 320);
  EXPECT_EQ(standard->h, 240);
  EXPECT_EQ(standard->scrollX, 7);
  EXPECT_EQ(standard->scrollY, 9);
  EXPECT_EQ(plain->x, 0);
  EXPECT_EQ(plain->y, 0);
  EXPECT_EQ(plain->w, 0);
  EXPECT_EQ(plain->scrollX, 0);
  // Inserting the standard layer marked it whole (its size changed).
  DirtyRectList list;
  ASSERT_EQ(scene.dirtyGrid.GetRects(&list, Rect{0, 0, 320, 240}), 1);
  EXPECT_TRUE(SameRect(list.rects[0], Rect{0, 0, 320, 240}));
}

TEST_F(SceneTest, LayersDrawInZOrderEqualZInInsertionOrder) {
  std::vector<int> order;
  const int z[] = {5, 3, 5, 1, -1, 0};
  for (int i = 0; i < 6; ++i) scene.AddLayer(new ProbeLayer(LayerStandardFlags, &order, i), z[i]);
  // With everything dirty there is a single rectangle, so each probe notes its id once.
  scene.InvalidateAll();
  Canvas c(320, 240);
  DrawTarget t = c.Target();
  scene.Render(&t);
  // z compares unsigned: -1 goes last.
  EXPECT_EQ(order, (std::vector<int>{5, 3, 1, 0, 2, 4}));
}

TEST_F(SceneTest, EmptyGridCollectsButDrawsNothing) {
  ProbeLayer* a = new ProbeLayer();
  ProbeLayer* b = new ProbeLayer();
  ProbeLayer* hidden = new ProbeLayer();
  scene.AddLayer(a, 0);
  scene.AddLayer(b, 1);
  scene.AddLayer(hidden, 2);
  // Hiding marks the layer's area, so it has to come before ResetDirty or the grid would not be
  // empty.
  hidden->SetVisible(false);
  scene.ResetDirty();
  DrawTarget t = Target();
  scene.Render(&t);
  // Collection runs even on a clean grid, but for visible layers only.
  EXPECT_EQ(a->collects, 1);
  EXPECT_EQ(b->collects, 1);
  EXPECT_EQ(hidden->collects, 0);
  EXPECT_TRUE(a->clips.empty());
  EXPECT_TRUE(b->clips.empty());
  // With something dirty the hidden layer is still neither collected nor drawn.
  scene.Invalidate(Rect{0, 0, 5, 5});
  scene.Render(&t);
  EXPECT_EQ(a->clips.size(), 1u);
  EXPECT_EQ(hidden->collects, 0);
  EXPECT_TRUE(hidden->clips.empty());
}

TEST_F(SceneTest, EachLayerIsDrawnIntoItsPartOfEachDirtyRectangle) {
  ProbeLayer* full = new ProbeLayer();
  ProbeLayer* small = new ProbeLayer(0);
  scene.AddLayer(full, 0);
  scene.AddLayer(small, 1);
  small->SetPosition(100, 50);
  small->SetSize(60, 40);  // (100, 50) - (160, 90)
  scene.ResetDirty();
  scene.Invalidate(Rect{0, 0, 15, 7});        // cells 0..1 x 0  -> (0, 0, 20, 8)
  // The far edges count as covered: 170 / 10 = 17 and 100 / 8 = 12, so the area ends at 18 * 10 =
  // 180 and 13 * 8 = 104.
  scene.Invalidate(Rect{150, 80, 170, 100});  // cells 15..17 x 10..12 -> (150, 80, 180, 104)
  DrawTarget t = Target();
  scene.Render(&t);
  ASSERT_EQ(full->clips.size(), 2u);
  EXPECT_TRUE(SameRect(full->clips[0], Rect{0, 0, 20, 8}));
  EXPECT_TRUE(SameRect(full->clips[1], Rect{150, 80, 180, 104}));
  // The first rectangle misses the small layer, which gets no Draw call for it; the second is cut
  // to the layer's own right and bottom edges, 160 and 90.
  ASSERT_EQ(small->clips.size(), 1u);
  EXPECT_TRUE(SameRect(small->clips[0], Rect{150, 80, 160, 90}));
  // A layer's position does not move the pointer; it shows in the clip only, which counts from the
  // scene's corner.
  EXPECT_EQ(small->pixelPointers[0], t.pixels);
}

TEST_F(SceneTest, TargetStartsAtTheScenesCorner) {
  ProbeLayer* layer = new ProbeLayer();
  scene.AddLayer(layer, 0);
  scene.SetPosition(16, 24);
  scene.Invalidate(Rect{0, 0, 1, 1});
  DrawTarget t = Target();
  scene.Render(&t);
  ASSERT_EQ(layer->pixelPointers.size(), 1u);
  // 24 rows of 640 bytes plus 16 pixels of 2 bytes, 15392 bytes in all.
  EXPECT_EQ(layer->pixelPointers[0], t.pixels + 24 * t.bytesPerRow + 16 * 2);
}

TEST_F(SceneTest, InvalidateAlsoMarksTheScreensGridMovedByThePosition) {
  DirtyGrid screenGrid;
  screenGrid.Reset(Rect{0, 0, 320, 240});
  scene.SetScreen(nullptr, &screenGrid);
  scene.SetPosition(20, 16);
  scene.Invalidate(Rect{0, 0, 5, 5});
  // Scene grid: cells of (0, 0, 5, 5); screen grid: cells of (20, 16, 25, 21) with 10 x 8 cells.
  EXPECT_EQ(scene.dirtyGrid.rows[0], 1u);
  // (20, 16) falls in column 20 / 10 = 2 of row 16 / 8 = 2, hence bit 2, 0x4. SetScreen and
  // SetPosition leave no marks of their own there.
  EXPECT_EQ(screenGrid.rows[2], 0x4u);
  for (int r = 0; r < 32; ++r) {
    if (r != 2) {
      EXPECT_EQ(screenGrid.rows[r], 0u) << r;
    }
  }
  scene.ResetDirty();
  EXPECT_TRUE(scene.dirtyGrid.IsClean());
  EXPECT_FALSE(screenGrid.IsClean());  // the screen clears its own grid when it presents
}

TEST_F(SceneTest, SetScrollNotifiesEachFollowingLayerOnce) {
  ProbeLayer* a = new ProbeLayer();
  ProbeLayer* b = new ProbeLayer();
  ProbeLayer* c = new ProbeLayer();
  // This flag alone makes a layer invalidate when scrolled, but does not make it follow the
  // scene's scroll.
  ProbeLayer* fixed = new ProbeLayer(LayerScrollInvalidates);
  for (ProbeLayer* l : {a, b, c, fixed}) scene.AddLayer(l, 0);
  // Insertion hands the scroll to following layers too, so the counts start afresh before the call
  // under test.
  for (ProbeLayer* l : {a, b, c, fixed}) l->scrollCalls = 0;
  scene.SetScroll(3, 4);
  EXPECT_EQ(a->scrollCalls, 1);
  EXPECT_EQ(b->scrollCalls, 1);
  EXPECT_EQ(c->scrollCalls, 1);
  EXPECT_EQ(fixed->scrollCalls, 0);
  EXPECT_EQ(a->scrollX, 3);
  EXPECT_EQ(c->scrollY, 4);
}

TEST_F(SceneTest, ScrollInvalidatesOnlyWithItsFlag) {
  ProbeLayer* scrolls = new ProbeLayer(LayerScrollInvalidates);
  ProbeLayer* quiet = new ProbeLayer(0);
  scene.AddLayer(scrolls, 0);
  scene.AddLayer(quiet, 0);
  scrolls->SetSize(320, 240);
  quiet->SetSize(320, 240);
  scene.ResetDirty();
  quiet->SetScroll(5, 5);
  EXPECT_TRUE(scene.dirtyGrid.IsClean());
  EXPECT_EQ(quiet->scrollX, 5);
  scrolls->SetScroll(5, 5);
  EXPECT_EQ(scene.dirtyGrid.rows[0], 0xFFFFFFFFu);
  EXPECT_EQ(scene.dirtyGrid.rows[29], 0xFFFFFFFFu);
}

TEST_F(SceneTest, HidingTwiceInvalidatesOnce) {
  ProbeLayer* layer = new ProbeLayer(0);
  scene.AddLayer(layer, 0);
  layer->SetSize(20, 8);
  scene.ResetDirty();
  // Hiding marks the area it uncovers: 20 x 8 at the corner touches columns 0 to 2, mask 0x7. The
  // second call changes nothing and so marks nothing.
  layer->SetVisible(false);
  EXPECT_EQ(scene.dirtyGrid.rows[0], 0x7u);
  scene.ResetDirty();
  layer->SetVisible(false);
  EXPECT_TRUE(scene.dirtyGrid.IsClean());
  layer->SetVisible(true);
  EXPECT_FALSE(scene.dirtyGrid.IsClean());
}

TEST_F(SceneTest, RemoveAndDeleteLayers) {
  ProbeLayer* kept = new ProbeLayer();
  ProbeLayer* gone = new ProbeLayer();
  scene.AddLayer(kept, 0);
  scene.AddLayer(gone, 0);
  scene.ResetDirty();
  // RemoveLayer only detaches: the layer stays alive, is the caller's to delete, and its area is
  // not marked. A second call finds nothing and returns 0.
  EXPECT_EQ(scene.RemoveLayer(kept), 1);
  EXPECT_EQ(kept->scene, nullptr);
  EXPECT_TRUE(scene.dirtyGrid.IsClean());
  EXPECT_EQ(scene.RemoveLayer(kept), 0);
  // A layer outside the scene is refused and not freed, which is why kept can still be deleted at
  // the end.
  EXPECT_EQ(scene.DeleteLayer(kept), 0);
  // Unlike removal, deletion marks the area the layer covered; gone must not be used after this.
  EXPECT_EQ(scene.DeleteLayer(gone), 1);
  EXPECT_EQ(scene.LayerCount(), 0);
  EXPECT_EQ(scene.dirtyGrid.rows[0], 0xFFFFFFFFu);
  // A layer deleted by its owner leaves the scene by itself.
  ProbeLayer* owned = new ProbeLayer();
  scene.AddLayer(owned, 0);
  delete owned;
  EXPECT_EQ(scene.LayerCount(), 0);
  delete kept;
}

TEST_F(SceneTest, AddingALayerTwiceKeepsOneEntry) {
  ProbeLayer* layer = new ProbeLayer();
  scene.AddLayer(layer, 0);
  scene.AddLayer(layer, 4);
  EXPECT_EQ(scene.LayerCount(), 1);
  EXPECT_EQ(scene.layers.data[0].key, 4u);
  Scene other;
  other.SetSize(100, 100);
  // A layer belongs to one scene at a time, so adding it to another takes it out of the first.
  other.AddLayer(layer, 0);
  EXPECT_EQ(scene.LayerCount(), 0);
  EXPECT_EQ(other.LayerCount(), 1);
  EXPECT_EQ(layer->scene, &other);
}

// Re-added at another z, a layer lies above or below others now: its area is marked to be drawn again.
TEST_F(SceneTest, ReAddingALayerAtANewZMarksItsArea) {
  ProbeLayer* below = new ProbeLayer();
  ProbeLayer* layer = new ProbeLayer(0);  // takes neither size nor scroll: only the re-insertion marks
  scene.AddLayer(below, 2);
  scene.AddLayer(layer, 0);
  layer->SetSize(64, 48);
  scene.ResetDirty();
  // Cleared like the grid, so that the 1 expected below can come only from the re-insertion.
  layer->fullRedrawPending = 0;
  scene.AddLayer(layer, 5);
  EXPECT_EQ(scene.layers.data[1].item, layer);
  DirtyGrid expected;
  expected.Reset(Rect{0, 0, 320, 240});
  // A second grid does the rounding: 64 / 10 = 6 and 48 / 8 = 6, so rows 0 to 6 each hold 0x7F.
  expected.AddRect(Rect{0, 0, 64, 48});
  EXPECT_EQ(std::vector<uint32_t>(scene.dirtyGrid.rows, scene.dirtyGrid.rows + 32),
            std::vector<uint32_t>(expected.rows, expected.rows + 32));
  EXPECT_EQ(layer->fullRedrawPending, 1);
}

TEST_F(SceneTest, SetSizeResizesFollowingLayersAndClearsTheGrid) {
  ProbeLayer* follows = new ProbeLayer();
  ProbeLayer* fixed = new ProbeLayer(0);
  scene.AddLayer(follows, 0);
  scene.AddLayer(fixed, 0);
  scene.SetSize(200, 100);
  EXPECT_EQ(follows->w, 200);
  EXPECT_EQ(follows->h, 100);
  EXPECT_EQ(fixed->w, 0);
  // Resizing cleared the grid first; the layer's own resize then marked old and new rectangles.
  EXPECT_EQ(scene.dirtyGrid.cellWidth, 8);
  // The cells follow the new size: 32 cells of 8 x 4 pixels each way span 256 x 128, enough for
  // 200 x 100.
  EXPECT_EQ(scene.dirtyGrid.cellHeight, 4);
}

}  // namespace
