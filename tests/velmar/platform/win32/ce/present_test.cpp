// DisplaySurface::Present on the headless device: the turned picture in every frame-buffer layout limited to
// the dirty cells, the whole-picture thresholds, the squeeze of square screens, the doubling of the VGA raw
// frame buffer with its compare cache, and the guard around a missing frame buffer.
#include <gtest/gtest.h>
#include <sys/mman.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "device/structured_exceptions.h"
#include "tests/support/game_directory_fixture.h"
#include "tests/velmar/platform/win32/ce/display_fixture.h"
#include "velmar/screen/screen.h"

namespace {

constexpr uint16_t kSentinel = 0x5AA5;
constexpr int32_t W = BackBufferWidth, H = BackBufferHeight;

struct Cells {
  bool marked[32][32] = {};
  int32_t count = 0;
};

class Present : public DisplayTest {
 protected:
  void Mark(Cells& cells, int32_t c0, int32_t r0, int32_t c1, int32_t r1) {
    for (int32_t r = r0; r <= r1; ++r) {
      for (int32_t c = c0; c <= c1; ++c) {
        MarkCell(c, r);
        if (!cells.marked[r][c]) ++cells.count;
        cells.marked[r][c] = true;
      }
    }
  }

  // Presents the grid and checks every device pixel: the back-buffer pixel it shows when that pixel lies in
  // a marked cell (or the whole picture was due), else the sentinel; guard bands intact, grid cleared.
  void PresentAndCheck(const Cells& cells, int32_t shown, bool expectWhole, const std::string& what) {
    HeadlessFillFrameBuffers(kSentinel);
    surface->Present(&grid);
    const HeadlessFrame frame = HeadlessGapiScreen();
    const bool turned = shown != OrientationNone;
    ASSERT_EQ(frame.width, turned ? H : W) << what;
    ASSERT_EQ(frame.height, turned ? W : H) << what;
    int32_t wrong = 0;
    for (int32_t y = 0; y < frame.height && wrong < 5; ++y) {
      for (int32_t x = 0; x < frame.width && wrong < 5; ++x) {
        int32_t bx, by;
        ShownPixel(shown, x, y, &bx, &by);
        const bool inside = expectWhole || cells.marked[by / 8][bx / 10];
        const uint16_t want = inside ? Back(bx, by) : kSentinel;
        if (frame.At(x, y) != want) {
          ADD_FAILURE() << what << ": device (" << x << ", " << y << ") shows " << frame.At(x, y) << ", want "
                        << want << (inside ? " (back buffer)" : " (untouched)");
          ++wrong;
        }
      }
    }
    EXPECT_TRUE(HeadlessGuardBandsIntact()) << what;
    EXPECT_TRUE(grid.IsClean()) << what;
  }
};

struct LayoutProfile {
  const char* name;
  HeadlessProfile profile;
};

HeadlessProfile Landscape(int32_t xPitch, int32_t yPitch) {
  HeadlessProfile p = HeadlessProfile::Portrait();
  p.gapi = HeadlessGapiGeometry{320, 240, xPitch, yPitch, 16, 0xA8};
  return p;
}

}  // namespace

// Orientation x frame-buffer layout x random dirty cells: inside the mapped cells the device shows the turned
// back buffer, outside it nothing was written.
TEST_F(Present, PropertyTurnedDirtyCellsOnly) {
  const LayoutProfile turned[] = {
      {"portrait", HeadlessProfile::Portrait(2, 480)},
      {"padded rows", HeadlessProfile::Portrait(2, 512)},
      {"bottom up", HeadlessProfile::Portrait(2, -480)},
      {"mirrored rows", HeadlessProfile::Portrait(-2, 480)},
      {"half turned", HeadlessProfile::Portrait(-2, -480)},
      {"landscape native", HeadlessProfile::Portrait(-640, 2)},
      {"landscape other way", HeadlessProfile::Portrait(640, -2)},
      {"fixed frame buffer", HeadlessProfile::Model(u"Compaq iPAQ H3800")},
      {"Treo", TreoProfile(2)},
  };
  const LayoutProfile unturned[] = {
      {"landscape rows", Landscape(2, 640)},      {"landscape bottom up", Landscape(2, -640)},
      {"landscape mirrored", Landscape(-2, 640)}, {"landscape columns", Landscape(480, 2)},
      {"landscape columns reversed", Landscape(-480, -2)},
  };
  struct Orientation {
    int32_t opened, set, shown;
  };
  // A stray code (3, 0) shows the opening orientation.
  const Orientation turnings[] = {{2, 2, 2}, {4, 4, 4}, {4, 3, 4}, {2, 0, 2}};
  std::mt19937 rng(2026);
  int32_t run = 0;
  auto exercise = [&](const LayoutProfile& lp, const Orientation& o) {
    for (int32_t trial = 0; trial < 6; ++trial) {
      Start(lp.profile, o.opened);
      gDisplayOrientation = o.set;
      Paint(++run, kSentinel);
      Cells cells;
      if (trial == 0) {
        Mark(cells, 12, 14, 31, 29);  // one rectangle reaching the right and bottom edges, 320 cells
      } else {
        std::uniform_int_distribution<int32_t> column(0, 31), row(0, 29), size(0, 6);
        const int32_t blocks = 1 + static_cast<int32_t>(rng() % 4);
        for (int32_t b = 0; b < blocks; ++b) {
          const int32_t c0 = column(rng), r0 = row(rng);
          Mark(cells, c0, r0, std::min(31, c0 + size(rng)), std::min(29, r0 + size(rng)));
        }
      }
      DirtyRectList rects;
      // The third applies when the orientation code itself is unturned (not for the fixed-landscape model).
      const bool whole = cells.count * 80 > (o.set == OrientationNone ? 25600 : 51200) ||
                         grid.GetRects(&rects, Rect{0, 0, W, H}) > 30;
      PresentAndCheck(cells, o.shown, whole, std::string(lp.name) + " orientation " + std::to_string(o.set));
    }
  };
  for (const LayoutProfile& lp : turned)
    for (const Orientation& o : turnings) exercise(lp, o);
  for (const LayoutProfile& lp : unturned) exercise(lp, Orientation{1, 1, 1});
  // The fixed-landscape model is presented unturned whatever the orientation.
  exercise(LayoutProfile{"Acer_d100", HeadlessProfile::Model(u"Acer_d100")}, Orientation{4, 4, 1});
  exercise(LayoutProfile{"Acer_d100", HeadlessProfile::Model(u"Acer_d100")}, Orientation{2, 2, 1});
}

// More than a third of the picture unturned (320 cells of 80 pixels are exactly a third), more than two
// thirds turned, or more than 30 rectangles: the whole picture is presented.
TEST_F(Present, WholePictureThresholds) {
  struct Case {
    const char* name;
    int32_t orientation;
    int32_t fullRows;    // rows of 32 cells marked from the top
    int32_t extraCells;  // cells of the next row
    bool whole;
    bool fixedLandscape = false;  // the Acer_d100: shown unturned, but the code is what counts
  };
  const Case cases[] = {
      {"320 cells unturned", OrientationNone, 10, 0, false},
      {"321 cells unturned", OrientationNone, 10, 1, true},
      {"321 cells turned", OrientationClockwise, 10, 1, false},
      {"640 cells turned", OrientationCounterClockwise, 20, 0, false},
      {"641 cells turned", OrientationCounterClockwise, 20, 1, true},
      {"641 cells clockwise", OrientationClockwise, 20, 1, true},
      {"321 cells on the fixed-landscape model", OrientationCounterClockwise, 10, 1, false, true},
      {"641 cells on the fixed-landscape model", OrientationCounterClockwise, 20, 1, true, true},
  };
  for (const Case& c : cases) {
    Start(c.fixedLandscape                     ? HeadlessProfile::Model(u"Acer_d100")
          : c.orientation == OrientationNone ? Landscape(2, 640)
                                               : HeadlessProfile::Portrait(),
          c.orientation);
    Paint(7, kSentinel);
    Cells cells;
    if (c.fullRows > 0) Mark(cells, 0, 0, 31, c.fullRows - 1);
    if (c.extraCells > 0) Mark(cells, 0, c.fullRows, c.extraCells - 1, c.fullRows);
    PresentAndCheck(cells, c.fixedLandscape ? OrientationNone : c.orientation, c.whole, c.name);
  }
  for (int32_t rectangles : {30, 31}) {
    Start(HeadlessProfile::Portrait(), OrientationCounterClockwise);
    Paint(8, kSentinel);
    Cells cells;
    // Runs of one cell with gaps: 15 in row 0, 15 in row 2, and one more in row 4 for 31.
    for (int32_t i = 0; i < rectangles; ++i) {
      const int32_t c = 2 * (i % 15), r = 2 * (i / 15);
      Mark(cells, c, r, c, r);
    }
    DirtyRectList rects;
    ASSERT_EQ(grid.GetRects(&rects, Rect{0, 0, W, H}), rectangles);
    PresentAndCheck(cells, OrientationCounterClockwise, rectangles > 30, std::to_string(rectangles) + " rectangles");
  }
}

TEST_F(Present, EmptyGridStillBeginsAndEndsDraw) {
  Start(HeadlessProfile::Portrait());
  HeadlessClearCalls();
  Cells cells;
  PresentAndCheck(cells, OrientationCounterClockwise, false, "empty grid");
  EXPECT_EQ(HeadlessCountCalls("GXBeginDraw"), 1);
  EXPECT_EQ(HeadlessCountCalls("GXEndDraw"), 1);
}

// The fixed-address model is drawn without GAPI's begin and end.
TEST_F(Present, FixedFrameBufferNeedsNoBeginDraw) {
  Start(HeadlessProfile::Model(u"Compaq iPAQ H3800"));
  Paint(3, kSentinel);
  HeadlessClearCalls();
  Cells cells;
  Mark(cells, 0, 0, 31, 29);
  PresentAndCheck(cells, OrientationCounterClockwise, true, "H3800");
  EXPECT_EQ(HeadlessCountCalls("GXBeginDraw"), 0);
  EXPECT_EQ(HeadlessCountCalls("GXEndDraw"), 0);
}

// Square screens: the unturned picture squeezed 4 to 3 per channel, rows 1:1, dirty rectangles widened to
// groups of four columns.
TEST_F(Present, SquareScreenSqueeze) {
  auto squeezed = [](const Rgb565* p, int32_t j) {
    auto channel = [&](int32_t shift, int32_t mask) {
      const int32_t c0 = p[0] >> shift & mask, c1 = p[1] >> shift & mask, c2 = p[2] >> shift & mask,
                    c3 = p[3] >> shift & mask;
      if (j == 0) return ((16 * c0 + 16 * c1 / 3) * 3) >> 6;
      if (j == 1) return ((32 * c1 / 3 + 32 * c2 / 3) * 3) >> 6;
      return ((16 * c3 + 16 * c2 / 3) * 3) >> 6;
    };
    return static_cast<uint16_t>(channel(11, 31) << 11 | channel(5, 63) << 5 | channel(0, 31));
  };
  struct Case {
    const char* name;
    int32_t c0, r0, c1, r1;
    int32_t left, right;  // widened back-buffer columns
  };
  const Case cases[] = {
      {"whole", 0, 0, 31, 29, 0, 320},
      {"first cell", 0, 0, 0, 0, 0, 12},
      {"second cell", 1, 2, 1, 3, 8, 20},
      {"last cell", 31, 29, 31, 29, 308, 320},
  };
  for (const Case& c : cases) {
    Start(HeadlessProfile::Square());
    ASSERT_EQ(gDisplayOrientation, OrientationNone);
    Paint(4, kSentinel);
    Cells cells;
    Mark(cells, c.c0, c.r0, c.c1, c.r1);
    HeadlessFillFrameBuffers(kSentinel);
    surface->Present(&grid);
    const HeadlessFrame frame = HeadlessGapiScreen();
    ASSERT_EQ(frame.width, 240);
    ASSERT_EQ(frame.height, 240);
    const int32_t top = c.r0 * 8, bottom = (c.r1 + 1) * 8;
    int32_t wrong = 0;
    for (int32_t y = 0; y < 240 && wrong < 5; ++y) {
      for (int32_t x = 0; x < 240 && wrong < 5; ++x) {
        const int32_t group = x / 3 * 4;
        const bool inside = y >= top && y < bottom && group >= c.left && group < c.right;
        const uint16_t want = inside ? squeezed(&surface->pixels[y * W + group], x % 3) : kSentinel;
        if (frame.At(x, y) != want) {
          ADD_FAILURE() << c.name << " at " << x << ", " << y;
          ++wrong;
        }
      }
    }
    EXPECT_TRUE(HeadlessGuardBandsIntact());
  }
  // White squeezes to red and blue 30.
  Start(HeadlessProfile::Square());
  for (int32_t i = 0; i < W * H; ++i) surface->pixels[i] = 0xFFFF;
  grid.MarkAll();
  surface->Present(&grid);
  EXPECT_EQ(HeadlessGapiScreen().At(100, 100), 30 << 11 | 63 << 5 | 30);
}

// The VGA raw frame buffer: 2 x 2 blocks, turned, written only where the picture differs from the compare
// cache; the cache starts as bytes 3, is spoiled to bytes 0x11 by a repaint and every 300th present.
TEST_F(Present, RawFrameBufferDoublesChangedPixelsOnly) {
  for (int32_t orientation : {OrientationClockwise, OrientationCounterClockwise}) {
    SCOPED_TRACE(orientation);
    Start(HeadlessProfile::Vga(), orientation);
    ASSERT_TRUE(gRawFrameBufferMode);
    Paint(5, 0);
    // Some pixels hold the cache's first fill, and some the repaint fill.
    for (int32_t i = 0; i < W * H; i += 97) surface->pixels[i] = 0x0303;
    for (int32_t i = 5; i < W * H; i += 89) surface->pixels[i] = 0x1111;

    auto expectWritten = [&](auto written, const char* what) {
      const HeadlessFrame frame = HeadlessRawScreen();
      ASSERT_EQ(frame.width, 480);
      ASSERT_EQ(frame.height, 640);
      int32_t wrong = 0;
      for (int32_t y = 0; y < 640 && wrong < 5; ++y) {
        for (int32_t x = 0; x < 480 && wrong < 5; ++x) {
          int32_t bx, by;
          ShownPixel(orientation, x / 2, y / 2, &bx, &by);
          const uint16_t want = written(bx, by) ? Back(bx, by) : kSentinel;
          if (frame.At(x, y) != want) {
            ADD_FAILURE() << what << ": raw (" << x << ", " << y << ")";
            ++wrong;
          }
        }
      }
      EXPECT_TRUE(HeadlessGuardBandsIntact()) << what;
    };

    // First present: everything but the pixels of value 0x0303.
    HeadlessFillFrameBuffers(kSentinel);
    grid.MarkAll();
    surface->Present(&grid);
    expectWritten([&](int32_t x, int32_t y) { return Back(x, y) != 0x0303; }, "first present");
    for (int32_t i = 0; i < W * H; ++i) ASSERT_EQ(gCompareCache[i], surface->pixels[i]);

    // Only the changed pixels of the dirty cells.
    HeadlessFillFrameBuffers(kSentinel);
    std::vector<bool> changed(W * H, false);
    for (int32_t i = 0; i < 400; ++i) {
      const int32_t x = (i * 37) % 100, y = (i * 53) % 60;  // inside cells (0..9, 0..7)
      surface->pixels[y * W + x] ^= 0x0421;
      changed[y * W + x] = !changed[y * W + x];
    }
    surface->pixels[200 * W + 300] ^= 1;  // changed, but its cell is not dirty
    for (int32_t c = 0; c < 10; ++c)
      for (int32_t r = 0; r < 8; ++r) MarkCell(c, r);
    surface->Present(&grid);
    expectWritten([&](int32_t x, int32_t y) { return changed[y * W + x]; }, "changed pixels");

    // A repaint spoils the cache: the next present writes every pixel but those of value 0x1111.
    HeadlessFillFrameBuffers(kSentinel);
    surface->ForceFullRedraw(nullptr);
    grid.MarkAll();
    surface->Present(&grid);
    expectWritten([&](int32_t x, int32_t y) { return Back(x, y) != 0x1111; }, "after a repaint");
  }
}

TEST_F(Present, EveryThreeHundredthRawPresentWritesEverything) {
  Start(HeadlessProfile::Vga(), OrientationCounterClockwise);
  Paint(6, 0);
  surface->pixels[0] = 0x1111;
  grid.MarkAll();
  surface->Present(&grid);  // present 1
  for (int32_t n = 2; n < 300; ++n) surface->Present(&grid);
  HeadlessFillFrameBuffers(kSentinel);
  surface->Present(&grid);  // present 300, with a clean grid
  const HeadlessFrame frame = HeadlessRawScreen();
  int32_t bx, by;
  ShownPixel(OrientationCounterClockwise, 0, 0, &bx, &by);
  EXPECT_EQ(frame.At(0, 0), Back(bx, by));
  EXPECT_EQ(frame.At(479, 639), Back(319, 0));
  EXPECT_EQ(frame.At(478, 0), kSentinel);  // back-buffer (0, 0) holds 0x1111
  HeadlessFillFrameBuffers(kSentinel);
  surface->Present(&grid);  // 301: nothing dirty, nothing written
  EXPECT_EQ(HeadlessRawScreen().At(0, 0), kSentinel);
}

// A repaint marks the current screen's whole grid.
TEST_F(Present, RepaintMarksTheCurrentScreen) {
  Start(HeadlessProfile::Portrait());
  Screen screen(surface, "REPAINT");
  screen.dirtyGrid.Reset(Rect{0, 0, W, H});
  gCurrentScreen = &screen;
  surface->ForceFullRedraw(nullptr);
  EXPECT_EQ(screen.dirtyGrid.DirtyArea(), 32 * 32 * 80);
  gCurrentScreen = nullptr;
}

// The present runs under a fault guard of its own: a real fault while writing the frame (a frame buffer that
// allows no access) ends the program with the presenter's report and exit code 1, also inside the window
// procedure's guard, whose crash path it would otherwise take. A missing frame buffer (a closed display)
// gives the same report before the first write, and nothing at all when nothing is dirty.
TEST_F(Present, AFaultWhilePresentingIsFatalWithThePresentersReport) {
  static DisplaySurface* sSurface;
  static DirtyGrid* sGrid;
  static bool sOuterHandlerRan;
  // The exit code of a present inside an outer guard standing for the window procedure's, -1 for none.
  auto presentInsideAnOuterGuard = [this]() -> int64_t {
    sSurface = surface;
    sGrid = &grid;
    sOuterHandlerRan = false;
    try {
      RunGuarded([](void*) -> intptr_t { sSurface->Present(sGrid); return 0; }, nullptr,
                 [](const ExceptionInfo*) { return EXCEPTION_EXECUTE_HANDLER; },
                 [](void*) -> intptr_t { sOuterHandlerRan = true; return 0; });
    } catch (const HeadlessExit& e) {
      return e.code;
    }
    return -1;
  };
  auto expectReport = [] {
    const auto boxes = HeadlessMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text,
              u"In platform\\win32\\ce\\vlsurface_wince:751\n\nException in EndPaint\n\n\n\nexiting application.");
    EXPECT_EQ(boxes[0].caption, u"Quimbel");
  };

  // The report's error file goes to a game directory of the test's own, not to the test program's folder.
  TempGameDirectory gameDirectory;
  {
    SCOPED_TRACE("a frame buffer that faults");
    Start(HeadlessProfile::Vga());
    ASSERT_TRUE(gameDirectory.Make("velmar_present_fault"));
    ASSERT_TRUE(gRawFrameBufferMode);
    // As large as the frame, so that every write through it faults.
    const size_t size = 1 << 20;
    ASSERT_LE(static_cast<size_t>(gRawFrameBuffer.cyStride) * gRawFrameBuffer.cyPixels, size);
    void* page = mmap(nullptr, size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(page, MAP_FAILED);
    void* frame = gRawFrameBuffer.pFramePointer;
    gRawFrameBuffer.pFramePointer = page;
    grid.MarkAll();
    EXPECT_EQ(presentInsideAnOuterGuard(), 1);
    EXPECT_FALSE(sOuterHandlerRan);
    expectReport();
    gRawFrameBuffer.pFramePointer = frame;
    munmap(page, size);
  }
  {
    SCOPED_TRACE("no frame buffer");
    Start(HeadlessProfile::Portrait());
    ASSERT_TRUE(gameDirectory.Make("velmar_present_fault"));
    surface->Close();
    EXPECT_EQ(presentInsideAnOuterGuard(), -1);  // nothing dirty
    EXPECT_TRUE(HeadlessMessageBoxes().empty());
    EXPECT_EQ(HeadlessCountCalls("GXEndDraw"), 1);
    grid.MarkAll();
    EXPECT_EQ(presentInsideAnOuterGuard(), 1);
    EXPECT_FALSE(sOuterHandlerRan);
    expectReport();
  }
}
