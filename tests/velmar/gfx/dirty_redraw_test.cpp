// The composition model end to end: random sprite and layer changes over many frames, drawn through the
// dirty cells only, give exactly the back buffer of a full redraw of every frame. Also: every pixel a
// sprite draw writes lies inside the sprite's draw rectangle, for every blitter the layer chooses.
#include <random>
#include <vector>

#include "device/random.h"
#include "gfx_fixture.h"
#include "tests/support/lane_widths.h"
#include "velmar/gfx/background_layer.h"
#include "velmar/gfx/fade_layer.h"
#include "velmar/gfx/scene.h"
#include "velmar/gfx/sprite_layer.h"

namespace {

// At 320 x 240 the dirty grid's 32 x 32 cells are 10 x 8 pixels each, and its last two rows lie
// below the picture.
constexpr int32_t W = 320;
constexpr int32_t H = 240;

// One scene: a background, two sprite layers (the second smaller and scrolled) and a fade on top.
struct World {
  // The canvas lives as long as the world and Render does not clear it. Partial drawing depends on
  // that: cells left unmarked must still hold the picture of earlier frames.
  Canvas canvas{W, H, 0x1111};
  Scene scene;
  BackgroundLayer* background;
  SpriteLayer* layers[2];
  FadeLayer* fade;
  std::vector<Sprite*> sprites;  // stable indices; null once deleted

  World() {
    scene.SetSize(W, H);
    background = new BackgroundLayer();
    scene.AddLayer(background, 0);
    background->SetColor(0x2945);
    layers[0] = new SpriteLayer();
    layers[1] = new SpriteLayer();
    scene.AddLayer(layers[0], 1);
    scene.AddLayer(layers[1], 2);
    // Position, size and scroll all differ from the first layer's, so marking the right cells
    // takes the layer's offset and its clipping into account.
    layers[1]->SetPosition(30, 20);
    layers[1]->SetSize(200, 150);
    layers[1]->SetScroll(-7, 5);
    fade = new FadeLayer();
    scene.AddLayer(fade, 3);
  }
  // InvalidateAll has to come before the draw and ResetDirty after it. Without the reset the marks
  // would pile up, and the partial world would end up redrawing everything.
  void Render(bool full) {
    if (full) scene.InvalidateAll();
    DrawTarget t = canvas.Target();
    scene.Render(&t);
    scene.ResetDirty();
  }
};

// OpKinds stays last, because RandomOp uses it as the modulus for picking a kind. A new kind goes
// before it and needs its own case in Apply.
enum OpKind {
  OpAdd,
  OpMove,
  OpMoveKeep,
  OpZ,
  OpFrame,
  OpAlpha,
  OpStepAlpha,
  OpVisible,
  OpAngle,
  OpZoom,
  OpFlags,
  OpDelete,
  OpRemoveReadd,
  OpPlay,
  OpLayerAlpha,
  OpLayerVisible,
  OpLayerMove,
  OpLayerScroll,
  OpFade,
  OpClear,
  OpKinds
};

// One change, held as plain values so that it can be applied to two worlds. It names sprites by
// index because each world has its own Sprite objects; what a, b and c mean depends on the kind.
struct Op {
  int kind;
  int index;  // sprite index, def index or layer
  int32_t a, b, c;
  uint32_t flags;
  uint32_t seed;
};

class DirtyRedrawTest : public GfxTest {
 protected:
  void SetUp() override {
    GfxTest::SetUp();
    // Neighbouring pixels get different colours, so a picture drawn one pixel off shows up: with
    // salt 1, (0,0) is 4099 and (1,0) is 6210. A value that happens to equal the colour key is
    // replaced, so these images have no accidental holes.
    auto pattern = [](int salt) {
      return [salt](int x, int y) {
        Rgb565 v = static_cast<Rgb565>((x * 2111 + y * 977 + salt * 4099) & 0xFFFF);
        return v == ColorKey ? static_cast<Rgb565>(0x1234) : v;
      };
    };
    // Opaque, three 10-pixel frames.
    defs.push_back(MakeDef(MakeImage(12, 30, pattern(1)), 10, 0,
                           {{"spin", 1, "A", "BC", "A"}, {"blink", 0, nullptr, "AC", nullptr}}));
    // Colour-keyed holes, two frames.
    defs.push_back(MakeDef(MakeImage(9, 18,
                                     [](int x, int y) {
                                       return ((x + y) % 3 == 0) ? ColorKey : static_cast<Rgb565>(0x7BEF + x * 33 + y);
                                     }),
                           9, TRANS_COLOR));
    // An alpha plane.
    defs.push_back(MakeDef(MakeImage(16, 8, pattern(3), [](int x, int y) { return static_cast<uint8_t>((x * 5 + y * 3) % 33); }),
                           0, ALPHA_PIXEL));
    // Layer alpha, following the layer.
    defs.push_back(MakeDef(MakeImage(7, 13, pattern(4)), 0, ALPHA_LAYER | ALPHA_AUTO));
    // Lighten.
    defs.push_back(MakeDef(MakeImage(10, 10, pattern(5)), 0, BLT_LIGHTEN));
    // Turned and zoomed about its centre.
    defs.push_back(MakeDef(MakeImage(14, 6, pattern(6)), 0, RZ_ROTOZOOMED | TRANS_COLOR));
    // Zoomed, anchored at its centre.
    defs.push_back(MakeDef(MakeImage(11, 9, pattern(7)), 0, RZ_ZOOMED | GRAB_CENTER));
  }

  // Picks a change that is valid for the world as it stands. With fewer than four live sprites it
  // can only be an add, so every other kind finds a live sprite to point at. Positions run from
  // -30 to 349 and -30 to 269, past all four edges of the picture, and c runs from 0 to 7.
  Op RandomOp(std::mt19937& rng, const World& world) {
    Op op{};
    op.seed = rng();
    std::vector<int> live;
    for (size_t i = 0; i < world.sprites.size(); ++i)
      if (world.sprites[i] != nullptr) live.push_back(static_cast<int>(i));
    op.kind = live.size() < 4 ? OpAdd : static_cast<int>(rng() % OpKinds);
    if (op.kind == OpClear && rng() % 8 != 0) op.kind = OpMove;  // rare
    if (op.kind == OpAdd) {
      op.index = static_cast<int>(rng() % defs.size());
    } else if (!live.empty()) {
      op.index = live[rng() % live.size()];
    }
    op.a = static_cast<int32_t>(rng() % 380) - 30;
    op.b = static_cast<int32_t>(rng() % 300) - 30;
    op.c = static_cast<int32_t>(rng() % 8);
    const uint32_t anchors[] = {0, GRAB_RIGHT, GRAB_BOTTOM, GRAB_HCENTER, GRAB_VCENTER, GRAB_CENTER};
    op.flags = anchors[rng() % 6];
    return op;
  }

  // Carries out one change on one world. Both worlds must get the same ops in the same order,
  // since that keeps their sprite lists parallel and lets an index mean the same sprite in each.
  void Apply(World& world, const Op& op) {
    // Seeding before each op gives both worlds the same numbers if the engine draws from the
    // platform's generator while applying it.
    PlatformSrand(op.seed);
    // For an add the index names a definition, so no sprite is looked up. The sprite cases below
    // use s unchecked and rely on RandomOp having chosen a live one.
    Sprite* s = (op.kind != OpAdd && op.index < static_cast<int>(world.sprites.size())) ? world.sprites[op.index]
                                                                                           : nullptr;
    SpriteLayer* layer = world.layers[op.c & 1];
    switch (op.kind) {
      case OpAdd: {
        Sprite* sprite = new Sprite();
        UseDef(sprite, defs[op.index]);
        // A definition that zooms or turns keeps its own anchor; the others get the random one.
        uint32_t set = (defs[op.index]->DefFlags & RzMask) ? 0 : op.flags;
        layer->AddSprite(sprite, op.a, op.b, op.c, (op.c % 3) - 1, set, 0);
        world.sprites.push_back(sprite);
        break;
      }
      case OpMove: s->SetPosition(op.a, op.b, KeepCoord); break;
      case OpMoveKeep: s->SetPosition(KeepCoord, op.b, KeepCoord); break;
      case OpZ: s->SetPosition(KeepCoord, KeepCoord, op.c - 2); break;
      // Runs from -1 to 6 while no definition has more than three frames, so out-of-range requests
      // are covered too.
      case OpFrame: s->SetFrame(op.c - 1); break;
      // The remainder of a negative number is negative in C++, so it is raised to 0: a = 70 gives
      // 4, a = -5 gives 0.
      case OpAlpha: s->SetAlpha(op.a % 33 < 0 ? 0 : op.a % 33); break;
      case OpStepAlpha: s->StepAlpha(op.c - 4); break;
      case OpVisible: s->SetVisible(!s->IsVisible()); break;
      // Degrees in 16.16, in thirds of a degree, from -50 to a little over 76.
      case OpAngle: s->SetAngle(op.a * 65536 / 3 - 40 * 65536); break;
      case OpZoom:
        // The nearest-pixel zoom samples from the clipped corner, so a sprite redrawn in part matches
        // its whole draw only where the source step is whole pixels (100 %, 50 %, 25 %).
        if ((s->flags & RzMask) == RZ_ZOOMED) {
          s->SetZoom(ZoomOne >> (op.c % 3));
        } else {
          // Runs from 256, a quarter of full size, to 3288, a little over three times.
          s->SetZoom(256 + (op.a + 30) * 8);
        }
        break;
      case OpFlags: s->AddFlags(op.c & 1 ? TRANS_COLOR : ALPHA_LAYER); break;
      case OpDelete:
        // The sprite may sit in either layer, so it is deleted through its own and not through the
        // one c selects.
        s->layer->DeleteSprite(s);
        world.sprites[op.index] = nullptr;
        break;
      case OpRemoveReadd: {
        SpriteLayer* from = s->layer;
        // The target layer may be the one it came from. Either way the old place and the new one
        // both need redrawing.
        from->RemoveSprite(s);
        layer->AddSprite(s, op.a, op.b, op.c, 0, 0, 0);
        break;
      }
      case OpPlay:
        // Only the first definition has these animations, so sprites of the others are asked for a
        // name they lack.
        s->PlayAnimation(op.c & 1 ? "spin" : "blink");
        if (op.c == 4) s->StopAnimation();
        break;
      case OpLayerAlpha:
        if (op.c & 2) {
          layer->SetAlpha(op.a % 33 < 0 ? 0 : op.a % 33);
        } else {
          // Here c is 0, 1, 4 or 5, so the step is -3, -2, 1 or 2.
          layer->StepAlpha(op.c - 3);
        }
        break;
      case OpLayerVisible:
        // Hidden layers come back soon, so that most frames draw both.
        layer->SetVisible(!layer->IsVisible());
        break;
      case OpLayerMove:
        // Only the second layer moves, between -7 and 87 across and -7 and 67 down, so it can
        // stick out a little at the left and top.
        world.layers[1]->SetPosition(op.a / 4, op.b / 4);
        break;
      case OpLayerScroll:
        layer->SetScroll(op.a / 5, op.b / 7);
        break;
      case OpFade:
        world.fade->SetColor(op.c & 1 ? 0 : 0x4008);
        world.fade->StepLevel(op.c - 4);
        break;
      case OpClear:
        // This runs before Clear, while the sprites can still be asked which layer they are in.
        for (Sprite*& p : world.sprites) {
          if (p != nullptr && p->layer == layer) p = nullptr;
        }
        layer->Clear();
        break;
    }
  }

  void RunFrames(uint32_t seed, int frames);

  // Shared by both worlds, so a definition index gives the same picture in each.
  std::vector<SpriteDef*> defs;
};

TEST_F(DirtyRedrawTest, DirtyCellsGiveTheSameBufferAsAFullRedraw) {
  ForEachLaneWidth([&] {
    for (uint32_t seed : {10u, 20261219u, 3u}) RunFrames(seed, 400);
  });
}

// Runs the same random history through two worlds, one drawn by its dirty cells and one redrawn
// whole, and compares the canvases after every frame. Ops are made from the partial world only,
// which is enough because the two stay in step.
void DirtyRedrawTest::RunFrames(uint32_t seed, int frames) {
  std::mt19937 rng(seed);
  World dirty, full;
  // The first draw is whole in both, so that the partial world starts from a complete picture.
  dirty.Render(true);
  full.Render(true);
  int redrawnCells = 0;
  for (int frame = 0; frame < frames; ++frame) {
    int ops = 1 + static_cast<int>(rng() % 6);
    for (int i = 0; i < ops; ++i) {
      Op op = RandomOp(rng, dirty);
      // Frame changes pass through; only zooms and turns become moves, in the first 25 frames of
      // every 50. Frame 60 replaces them, frame 80 keeps them.
      if ((op.kind == OpFrame || op.kind == OpZoom || op.kind == OpAngle) && frame % 50 < 25 &&
          op.kind != OpFrame) {
        op.kind = OpMove;  // stretches of frames without turned or zoomed changes
      }
      Apply(dirty, op);
      Apply(full, op);
    }
    // Layers hidden in the previous frame show again.
    for (World* w : {&dirty, &full}) {
      for (SpriteLayer* l : w->layers) {
        // A layer hidden in frame 4 stays hidden for frames 4 and 5 and is shown before frame 6 is
        // drawn, unless an op shows it sooner.
        if (!l->IsVisible() && frame % 3 == 0) l->SetVisible(true);
      }
      for (Sprite* s : w->sprites) {
        if (s != nullptr) s->UpdateAnimation();
      }
    }
    // Counted before Render, which clears the marks. A fully marked frame counts 1024 cells, so
    // 400 frames must stay below 204800, half of the total.
    for (int r = 0; r < 32; ++r) redrawnCells += __builtin_popcount(dirty.scene.dirtyGrid.rows[r]);
    dirty.Render(false);
    full.Render(true);
    int first = -1, differing = 0;
    for (int i = 0; i < W * H; ++i) {
      if (dirty.canvas.pixels[i] == full.canvas.pixels[i]) continue;
      // The first difference is kept for the message: index 6500 is reported as 100,20.
      if (first < 0) first = i;
      ++differing;
    }
    ASSERT_EQ(differing, 0) << "seed " << seed << " frame " << frame << ": first at " << first % W << ","
                            << first / W;
  }
  // The comparison means something only when most frames drew a part of the picture.
  EXPECT_LT(redrawnCells, frames * 1024 / 2);
}

// Every pixel that the layer's draw of one sprite changes lies inside the sprite's draw rectangle.
TEST_F(DirtyRedrawTest, DrawnPixelsLieInsideTheDrawRectangle) {
  std::mt19937 rng(77);
  // The picks below use 5 and 6 as moduli for these two tables, so a new entry needs its modulus
  // raised as well.
  const uint32_t modes[] = {0, RZ_ZOOMED, RZ_HQZOOMED, RZ_ROTOZOOMED, RZ_ZOOMED | RZ_ROTOZOOMED};
  const uint32_t anchors[] = {0, GRAB_RIGHT, GRAB_BOTTOM, GRAB_HCENTER, GRAB_VCENTER, GRAB_CENTER};
  const int sizes[][2] = {{20, 20}, {40, 6}, {6, 40}, {1, 1}, {13, 7}, {2, 30}};
  // Any pixel that no longer has this colour counts as drawn, so the images are plain white, far
  // from it.
  const Rgb565 sentinel = 0x0821;
  std::vector<Image*> images;
  for (const auto& size : sizes) {
    images.push_back(MakeImage(size[0], size[1], [](int, int) { return Rgb565(0xFFFF); },
                               [](int, int) { return uint8_t(32); }));
  }
  for (int round = 0; round < 3000; ++round) {
    int which = static_cast<int>(rng() % images.size());
    Sprite* sprite = new Sprite();
    UseDef(sprite, MakeDef(images[which], 0));
    // The image is used again in later rounds, so each round takes a further reference to it.
    gImageCache->AddRef(images[which]);
    uint32_t mode = modes[rng() % 5];
    sprite->flags = mode | anchors[rng() % 6] | (mode == RZ_HQZOOMED ? uint32_t(ALPHA_PIXEL) : 0u);
    sprite->zoom = (rng() % 4 == 0) ? ZoomOne : 128 + static_cast<int32_t>(rng() % 3000);
    int32_t deg = static_cast<int32_t>(rng() % 1441) - 720;
    // A quarter of the rounds are unturned; the rest reach about two full turns either way, with
    // fractions of a degree.
    sprite->angle = (rng() % 4 == 0) ? 0 : deg * 65536 + static_cast<int32_t>(rng() % 65536);
    SpriteLayer layer;
    layer.SetSize(W, H);
    layer.SetScroll(static_cast<int32_t>(rng() % 20) - 10, static_cast<int32_t>(rng() % 20) - 10);
    layer.AddSprite(sprite, 60 + static_cast<int32_t>(rng() % 200), 60 + static_cast<int32_t>(rng() % 120), 0, 0, 0, 0);
    Canvas canvas(W, H, sentinel);
    DrawTarget t = canvas.Target();
    layer.Draw(&t);
    Rect r;
    // Scroll less layer position asks for the rectangle in canvas coordinates, which x and y below
    // run over.
    sprite->GetDrawRect(&r, layer.scrollX - layer.x, layer.scrollY - layer.y);
    for (int y = 0; y < H; ++y) {
      for (int x = 0; x < W; ++x) {
        // The check goes one way only: a rectangle larger than the drawing passes, a pixel outside
        // it fails. Right and bottom are exclusive.
        if (canvas.At(x, y) == sentinel) continue;
        ASSERT_TRUE(x >= r.left && x < r.right && y >= r.top && y < r.bottom)
            << "round " << round << " pixel " << x << "," << y << " flags " << std::hex << sprite->flags << std::dec
            << " zoom " << sprite->zoom << " angle " << sprite->angle / 65536.0 << " size " << sizes[which][0]
            << "x" << sizes[which][1] << " rect " << r.left << "," << r.top << "," << r.right << "," << r.bottom;
      }
    }
  }
}

}  // namespace
