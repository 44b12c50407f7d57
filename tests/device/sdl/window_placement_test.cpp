// Where the desktop window opens: the largest integer zoom that fits the usable area by default, an explicit
// zoom lowered to that, and the window centred and wholly on the display.
#include "device/sdl/window_placement.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(WindowPlacement, ChosenZoomAndPositionForKnownDisplays) {
  struct Case {
    DisplayArea area;
    int32_t imageWidth, imageHeight, requested;
    WindowPlacement want;
  };
  const Case cases[] = {
      // The landscape picture of the 240 x 320 screen on a 1024 x 768 display: zoom 3 is 960 x 720.
      {{0, 0, 1024, 768}, 320, 240, 0, {32, 24, 3, false}},
      {{0, 0, 1024, 768}, 320, 240, 2, {192, 144, 2, false}},
      {{0, 0, 1024, 768}, 320, 240, 4, {32, 24, 3, true}},
      // A panel of 32 pixels at the top of the same display.
      {{0, 32, 1024, 736}, 320, 240, 0, {32, 32 + 8, 3, false}},
      {{0, 0, 640, 480}, 320, 240, 0, {0, 0, 2, false}},
      {{0, 0, 640, 480}, 640, 480, 0, {0, 0, 1, false}},
      {{0, 0, 640, 480}, 640, 480, 2147483647, {0, 0, 1, true}},
      // The portrait view on 640 x 480: only zoom 1 fits (320 high).
      {{0, 0, 640, 480}, 240, 320, 0, {200, 80, 1, false}},
      {{0, 0, 1920, 1080}, 320, 240, 0, {320, 60, 4, false}},
      {{0, 0, 1920, 1080}, 240, 240, 0, {480, 60, 4, false}},
      {{0, 0, 3840, 2160}, 320, 240, 0, {480, 0, 9, false}},
      {{0, 0, 3840, 2160}, 640, 480, 0, {640, 120, 4, false}},
      // A second display to the right of the first.
      {{1920, 0, 1280, 1024}, 320, 240, 0, {1920 + 0, 32, 4, false}},
      // Smaller than the picture at zoom 1: at the area's top-left corner.
      {{10, 20, 600, 400}, 640, 480, 0, {10, 20, 1, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.area.width << "x" << c.area.height << " image " << c.imageWidth << "x"
                                      << c.imageHeight << " zoom " << c.requested);
    WindowPlacement got = PlaceWindow(c.area, c.imageWidth, c.imageHeight, c.requested);
    EXPECT_EQ(got.zoom, c.want.zoom);
    EXPECT_EQ(got.x, c.want.x);
    EXPECT_EQ(got.y, c.want.y);
    EXPECT_EQ(got.lowered, c.want.lowered);
  }
}

// Every display size from 640 x 480 up to 3840 x 2160, both shapes of the view and each zoom: the window is
// wholly in the area, centred in it, at the zoom asked for when that fits and at the largest that fits
// otherwise.
TEST(WindowPlacement, EveryDisplayAndZoomKeepsTheWindowCentredOnTheDisplay) {
  const DisplayArea displays[] = {{0, 0, 640, 480},     {0, 0, 800, 600},     {0, 0, 1024, 768},
                                  {0, 0, 1280, 720},    {0, 0, 1280, 1024},   {0, 27, 1366, 741},
                                  {0, 0, 1440, 900},    {0, 0, 1600, 1200},   {0, 0, 1920, 1080},
                                  {0, 0, 1920, 1200},   {1920, 0, 2560, 1440}, {0, 0, 2560, 1600},
                                  {0, 0, 3440, 1440},   {0, 0, 3840, 2160}};
  const int32_t images[][2] = {{320, 240}, {240, 320}, {640, 480}, {480, 640}, {240, 240}};
  for (const DisplayArea& d : displays) {
    for (const auto& image : images) {
      const int32_t w = image[0], h = image[1];
      int32_t largest = 0;
      while (w * (largest + 1) <= d.width && h * (largest + 1) <= d.height) ++largest;
      if (largest == 0) continue;  // not even zoom 1 fits: the table above has that case
      for (int32_t requested = 0; requested <= 12; ++requested) {
        SCOPED_TRACE(::testing::Message() << d.width << "x" << d.height << " image " << w << "x" << h << " zoom "
                                          << requested);
        WindowPlacement p = PlaceWindow(d, w, h, requested);
        const int32_t want = requested == 0 || requested > largest ? largest : requested;
        ASSERT_EQ(p.zoom, want);
        EXPECT_EQ(p.lowered, requested > largest);
        const int32_t right = d.x + d.width - (p.x + w * p.zoom);
        const int32_t bottom = d.y + d.height - (p.y + h * p.zoom);
        EXPECT_GE(p.x, d.x);
        EXPECT_GE(p.y, d.y);
        EXPECT_GE(right, 0);
        EXPECT_GE(bottom, 0);
        EXPECT_LE(std::abs(right - (p.x - d.x)), 1);
        EXPECT_LE(std::abs(bottom - (p.y - d.y)), 1);
      }
    }
  }
}

// The window manager's frame counts: on displays whose height is a whole number of the picture's 240 rows,
// a picture that fills the height exactly without a frame drops a zoom step with a title bar of 20 to 30
// pixels, and the whole window, frame included, is centred.
TEST(WindowPlacement, TheFrameOfTheWindowManagerIsPartOfTheWindow) {
  struct Case {
    DisplayArea area;
    FrameBorders frame;  // top, left, bottom, right
    int32_t imageWidth, imageHeight, requested;
    WindowPlacement want;  // the picture's corner inside the frame
  };
  const Case cases[] = {
      {{0, 0, 1280, 720}, {0, 0, 0, 0}, 320, 240, 0, {160, 0, 3, false}},
      // Openbox's frame: a title bar of 20 and edges of 1. Whole window 642 x 501 at (319, 109).
      {{0, 0, 1280, 720}, {20, 1, 1, 1}, 320, 240, 0, {320, 129, 2, false}},
      {{0, 0, 1280, 720}, {30, 4, 4, 4}, 320, 240, 0, {320, 133, 2, false}},
      {{0, 0, 1280, 720}, {20, 1, 1, 1}, 320, 240, 3, {320, 129, 2, true}},
      {{0, 0, 2560, 1440}, {0, 0, 0, 0}, 320, 240, 0, {320, 0, 6, false}},
      {{0, 0, 2560, 1440}, {20, 1, 1, 1}, 320, 240, 0, {480, 129, 5, false}},
      {{0, 0, 640, 480}, {0, 0, 0, 0}, 320, 240, 0, {0, 0, 2, false}},
      {{0, 0, 640, 480}, {20, 1, 1, 1}, 320, 240, 0, {160, 129, 1, false}},
      {{0, 0, 1600, 1200}, {0, 0, 0, 0}, 320, 240, 0, {0, 0, 5, false}},
      {{0, 0, 1600, 1200}, {25, 2, 2, 2}, 320, 240, 0, {160, 131, 4, false}},
      {{0, 0, 3840, 2160}, {0, 0, 0, 0}, 320, 240, 0, {480, 0, 9, false}},
      {{0, 0, 3840, 2160}, {28, 3, 3, 3}, 320, 240, 0, {640, 132, 8, false}},
      // The portrait view on 1280 x 960: 320 rows a step.
      {{0, 0, 1280, 960}, {0, 0, 0, 0}, 240, 320, 0, {280, 0, 3, false}},
      {{0, 0, 1280, 960}, {20, 1, 1, 1}, 240, 320, 0, {400, 169, 2, false}},
      // A panel of 24 at the top: the usable area starts below it.
      {{0, 24, 1280, 696}, {20, 1, 1, 1}, 320, 240, 0, {320, 24 + 97 + 20, 2, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.area.width << "x" << c.area.height << " frame " << c.frame.top << "/"
                                      << c.frame.left << " image " << c.imageWidth << "x" << c.imageHeight
                                      << " zoom " << c.requested);
    WindowPlacement got = PlaceWindow(c.area, c.imageWidth, c.imageHeight, c.requested, c.frame);
    EXPECT_EQ(got.zoom, c.want.zoom);
    EXPECT_EQ(got.x, c.want.x);
    EXPECT_EQ(got.y, c.want.y);
    EXPECT_EQ(got.lowered, c.want.lowered);
  }
}

// Every display height from 480 to 2160 in steps of 240 and frames of 0 or 20 to 30 pixels: the whole window
// stays on the area and is the largest zoom for which it does.
TEST(WindowPlacement, EveryFramedWindowIsWhollyOnTheDisplay) {
  for (int32_t rows = 2; rows <= 9; ++rows) {
    const int32_t height = 240 * rows;
    const int32_t width = height * 16 / 9;
    for (int32_t top : {0, 20, 21, 24, 25, 28, 30}) {
      for (int32_t side : {0, 1, 4}) {
        const FrameBorders frame{top, side, side, side};
        const DisplayArea area{0, 0, width, height};
        SCOPED_TRACE(::testing::Message() << width << "x" << height << " frame " << top << "/" << side);
        const WindowPlacement p = PlaceWindow(area, 320, 240, 0, frame);
        const int32_t left = p.x - side, right = p.x + 320 * p.zoom + side;
        const int32_t up = p.y - top, down = p.y + 240 * p.zoom + side;
        EXPECT_GE(left, 0);
        EXPECT_GE(up, 0);
        EXPECT_LE(right, width);
        EXPECT_LE(down, height);
        // One step larger would not fit.
        EXPECT_TRUE(320 * (p.zoom + 1) + 2 * side > width || 240 * (p.zoom + 1) + top + side > height);
        EXPECT_EQ(p.zoom, top == 0 && side == 0 ? rows : rows - 1);
      }
    }
  }
}

}  // namespace
