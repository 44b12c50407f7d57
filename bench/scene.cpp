// The composition model's hot paths: merging the dirty grid into rectangles, the full-scene fade beside
// memcpy of the same bytes (the physical limit), and a typical mini-game frame drawn through its dirty
// cells beside a full redraw of the same frame.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "velmar/gfx/background_layer.h"
#include "velmar/gfx/dirty_grid.h"
#include "velmar/gfx/fade_layer.h"
#include "velmar/gfx/gfx_caches.h"
#include "velmar/gfx/image.h"
#include "velmar/gfx/scene.h"
#include "velmar/gfx/sprite.h"
#include "velmar/gfx/sprite_layer.h"

namespace {

constexpr int32_t W = BackBufferWidth;
constexpr int32_t H = BackBufferHeight;
// Both the fade and the memcpy benchmark report this many bytes per iteration, so their
// bytes-per-second figures compare directly.
constexpr size_t FrameBytes = static_cast<size_t>(W) * H * sizeof(Rgb565);

// Each cache is created on the first call and kept for the later benchmarks. Run this before
// building a sprite or a scene.
void EnsureCaches() {
  if (gImageCache == nullptr) gImageCache = new ImageCache();
  if (gSpriteDefCache == nullptr) gSpriteDefCache = new SpriteDefCache();
}

// The target borrows the vector's storage: pixels must hold W * H entries and must not be resized
// or destroyed while the target is in use.
DrawTarget TargetOver(std::vector<Rgb565>& pixels) {
  DrawTarget t;
  t.bitsPerPixel = 16;
  t.bytesPerPixel = 2;
  t.bytesPerRow = W * 2;
  t.pixels = reinterpret_cast<uint8_t*>(pixels.data());
  t.clipLeft = 0;
  t.clipTop = 0;
  t.clipRight = W;
  t.clipBottom = H;
  return t;
}

// A 24 x 24 sprite with a colour-keyed corner, the size of the game's pieces and balloons.
Sprite* MakePiece(uint32_t salt) {
  Sprite* s = new Sprite();
  s->CreateBlank(24, 24);
  Rgb565* p = s->GetImage()->pixels;
  // Pixels with x + y < 6 form a triangle of 6 + 5 + 4 + 3 + 2 + 1 = 21 keyed pixels out of 576;
  // salt shifts the pattern of the rest from piece to piece.
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 24; ++x) p[y * 24 + x] = (x + y < 6) ? ColorKey : static_cast<Rgb565>(salt * 977 + x * 31 + y);
  s->AddFlags(TRANS_COLOR);
  return s;
}

// --- GetRects -----------------------------------------------------------------------------------------

enum GridKind { GridFull, GridOneSprite, GridScattered, GridCheckerboard };

DirtyGrid MakeGrid(GridKind kind) {
  DirtyGrid grid;
  grid.Reset(Rect{0, 0, W, H});
  switch (kind) {
    case GridFull:
      grid.MarkAll();
      break;
    case GridOneSprite:
      // One 24 x 24 sprite moved by a few pixels: old and new rectangles.
      grid.AddRect(Rect{100, 80, 124, 104});
      // Shifted by (3, 2), so the two rectangles overlap and mostly mark the same cells.
      grid.AddRect(Rect{103, 82, 127, 106});
      break;
    case GridScattered: {
      // The fixed seed gives the same 40 rectangles on every run. The remainders keep x at most W
      // - 25 and y at most H - 25, so each rectangle lies inside the scene.
      std::mt19937 rng(40);
      for (int i = 0; i < 40; ++i) {
        int32_t x = static_cast<int32_t>(rng() % (W - 24)), y = static_cast<int32_t>(rng() % (H - 24));
        grid.AddRect(Rect{x, y, x + 24, y + 24});
      }
      break;
    }
    case GridCheckerboard:
      // Even rows set the even bits and odd rows the odd bits, so no dirty cell shares an edge
      // with another and nothing can be merged: 16 separate cells in each row.
      for (int r = 0; r < DirtyGridCells; ++r) grid.rows[r] = (r & 1) ? 0xAAAAAAAAu : 0x55555555u;
      break;
  }
  return grid;
}

// The benchmark argument is a GridKind. The grid is built before the loop, so only GetRects is
// timed; count keeps the result of the last call.
void BM_GetRects(benchmark::State& state) {
  DirtyGrid grid = MakeGrid(static_cast<GridKind>(state.range(0)));
  DirtyRectList list;
  int32_t count = 0;
  for (auto _ : state) {
    count = grid.GetRects(&list, Rect{0, 0, W, H});
    // Marks the list as used, so the compiler cannot drop the call that fills it.
    benchmark::DoNotOptimize(list.rects);
  }
  state.counters["rects"] = count;
}
BENCHMARK(BM_GetRects)->Arg(GridFull)->Arg(GridOneSprite)->Arg(GridScattered)->Arg(GridCheckerboard);

// --- Fade ---------------------------------------------------------------------------------------------

void BM_FadeFullScene(benchmark::State& state) {
  EnsureCaches();
  std::vector<Rgb565> pixels(static_cast<size_t>(W) * H);
  // Multiplies before shifting, then keeps bits 16 to 31 of the product as a scattered colour:
  // pixel 1 gets 0x9E37, pixel 2 gets 0x3C6E.
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<Rgb565>(i * 2654435761u >> 16);
  Scene scene;
  scene.SetSize(W, H);
  FadeLayer* fade = new FadeLayer();
  scene.AddLayer(fade, 0);
  fade->SetColor(static_cast<Rgb565>(state.range(1)));
  fade->SetLevel(static_cast<int32_t>(state.range(0)));
  DrawTarget t = TargetOver(pixels);
  for (auto _ : state) {
    // ResetDirty clears the grid at the end of each pass, so it has to be marked in full again
    // before Render. The pixels are not refilled: each pass works on what the previous one left.
    scene.InvalidateAll();
    scene.Render(&t);
    scene.ResetDirty();
    benchmark::DoNotOptimize(pixels.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(FrameBytes));
}
// The pairs are level, then colour. The last one repeats level 16 with a nonzero colour, to set
// beside the same level with colour 0.
BENCHMARK(BM_FadeFullScene)->Args({1, 0})->Args({16, 0})->Args({31, 0})->Args({16, 0x4008});

void BM_MemcpyFullScene(benchmark::State& state) {
  // Both vectors are filled on construction, so their memory has been written once before the
  // timing starts.
  std::vector<Rgb565> src(static_cast<size_t>(W) * H, 0x1234), dst(static_cast<size_t>(W) * H);
  for (auto _ : state) {
    std::memcpy(dst.data(), src.data(), FrameBytes);
    benchmark::DoNotOptimize(dst.data());
    // Makes the compiler assume that the copied bytes are read, so the memcpy cannot be removed as
    // a dead store.
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(FrameBytes));
}
BENCHMARK(BM_MemcpyFullScene);

// --- A mini-game frame --------------------------------------------------------------------------------

// A background picture and 50 sprites, 5 of which move every frame.
struct GameFrame {
  Scene scene;
  SpriteLayer* layer;
  // Holds the 50 pieces in the order they were added; the backdrop is not among them.
  std::vector<Sprite*> sprites;
  // Kept from frame to frame, because a frame drawn through its dirty cells relies on the rest of
  // the picture still being there.
  std::vector<Rgb565> pixels;
  int32_t tick = 0;

  GameFrame() : pixels(static_cast<size_t>(W) * H) {
    EnsureCaches();
    scene.SetSize(W, H);
    layer = new SpriteLayer();
    scene.AddLayer(layer, 0);
    Sprite* backdrop = new Sprite();
    backdrop->CreateBlank(W, H);
    Rgb565* p = backdrop->GetImage()->pixels;
    for (int i = 0; i < W * H; ++i) p[i] = static_cast<Rgb565>(i * 7);
    layer->AddSprite(backdrop, 0, 0, 0, 0, 0, 0);
    std::mt19937 rng(50);
    for (int i = 0; i < 50; ++i) {
      Sprite* s = MakePiece(static_cast<uint32_t>(i));
      layer->AddSprite(s, static_cast<int32_t>(rng() % (W - 24)), static_cast<int32_t>(rng() % (H - 24)), 1 + i, 0,
                       0, 0);
      sprites.push_back(s);
    }
    DrawTarget t = TargetOver(pixels);
    // Draws once and clears the grid, so that this set-up work is not counted in the first timed
    // Step.
    scene.Render(&t);
    scene.ResetDirty();
  }

  int32_t rects = 0;  // dirty rectangles of the last frame

  // The order matters: the moves come first, then the dirty cells are collected, counted and
  // drawn, and the grid is cleared last so that nothing carries over into the next frame. The
  // GetRects call for the counter is part of the timed work in both variants.
  void Step(bool full) {
    ++tick;
    for (int i = 0; i < 5; ++i) {
      // Picks pieces 0, 10, 20, 30 and 40.
      Sprite* s = sprites[static_cast<size_t>(i * 10)];
      // The sign flips every 40 ticks and differs between even and odd i: at tick 1, i = 0 gives
      // -2 and i = 1 gives 2.
      int32_t dx = ((tick / 40 + i) & 1) ? 2 : -2;
      s->SetPosition((s->x + dx + W) % (W - 24), (s->y + 1) % (H - 24), KeepCoord);
    }
    // Must come before GetRects and Render, so that both see the whole scene as dirty.
    if (full) scene.InvalidateAll();
    layer->CollectDirty();
    DirtyRectList list;
    rects = scene.dirtyGrid.GetRects(&list, Rect{0, 0, W, H});
    DrawTarget t = TargetOver(pixels);
    scene.Render(&t);
    scene.ResetDirty();
  }
};

void BM_GameFrameDirtyCells(benchmark::State& state) {
  GameFrame frame;
  for (auto _ : state) {
    frame.Step(false);
    benchmark::DoNotOptimize(frame.pixels.data());
  }
  // The count of the last frame only, not an average over the run.
  state.counters["rects"] = frame.rects;
}
BENCHMARK(BM_GameFrameDirtyCells);

// Starts from the same seed and tick as the dirty-cell benchmark and makes the same moves; the
// only difference in Step is the InvalidateAll call.
void BM_GameFrameFullRedraw(benchmark::State& state) {
  GameFrame frame;
  for (auto _ : state) {
    frame.Step(true);
    benchmark::DoNotOptimize(frame.pixels.data());
  }
}
BENCHMARK(BM_GameFrameFullRedraw);

// A checkerboard of dirty cells: up to 512 rectangles, each drawn by every layer that reaches it.
void BM_GameFrameCheckerboard(benchmark::State& state) {
  GameFrame frame;
  DrawTarget t = TargetOver(frame.pixels);
  for (auto _ : state) {
    // Written straight into the grid, with no sprite moved and Step not called. ResetDirty clears
    // the pattern, so every pass has to write it again.
    for (int r = 0; r < DirtyGridCells; ++r) frame.scene.dirtyGrid.rows[r] = (r & 1) ? 0xAAAAAAAAu : 0x55555555u;
    frame.scene.Render(&t);
    frame.scene.ResetDirty();
    benchmark::DoNotOptimize(frame.pixels.data());
  }
}
BENCHMARK(BM_GameFrameCheckerboard);

}  // namespace

// Stays outside the unnamed namespace because it defines main, which must be a global function.
BENCHMARK_MAIN();
