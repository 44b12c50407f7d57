// The stylus transform: a point on the device's screen back to the back-buffer pixel shown there, for every
// orientation and screen geometry, and never outside the back buffer.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

#include "velmar/core/types.h"
#include "velmar/platform/win32/ce/display_binding.h"
#include "velmar/platform/win32/ce/input_translation.h"

namespace {

constexpr int W = BackBufferWidth, H = BackBufferHeight;

class PenTransform : public ::testing::Test {
 protected:
  void SetUp() override { Geometry(false, 0, false, OrientationCounterClockwise); }
  void TearDown() override { Geometry(false, 0, false, OrientationCounterClockwise); }
  static void Geometry(bool square, int32_t scale, bool treo, int32_t orientation) {
    gSquareScreen = square;
    gScreenScale = scale;
    gTreo750Mode = treo;
    gDisplayOrientation = orientation;
  }
  static void Pen(int32_t x, int32_t y, int32_t* ox, int32_t* oy) {
    *ox = x;
    *oy = y;
    TransformPen(ox, oy);
  }
};

// Where the turned picture puts back-buffer pixel (x, y) on a 240 x 320 screen.
void DevicePixel(int32_t orientation, int32_t x, int32_t y, int32_t* dx, int32_t* dy) {
  if (orientation == OrientationClockwise) {
    *dx = y;
    *dy = W - 1 - x;
  } else {
    *dx = H - 1 - y;
    *dy = x;
  }
}

}  // namespace

TEST_F(PenTransform, CornersOfTheTurnedScreen) {
  int32_t x, y;
  Geometry(false, 0, false, OrientationClockwise);
  Pen(0, 0, &x, &y);
  EXPECT_EQ(x, 319);
  EXPECT_EQ(y, 0);
  Geometry(false, 0, false, OrientationCounterClockwise);
  Pen(0, 0, &x, &y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 239);
}

// On the 240 x 320 screen and on the doubled 480 x 640 one, every device pixel that shows back-buffer pixel
// (x, y) gives back (x, y).
TEST_F(PenTransform, DevicePixelGivesBackTheBackBufferPixel) {
  for (int32_t orientation : {OrientationClockwise, OrientationCounterClockwise}) {
    for (int32_t scale : {0, 1}) {
      Geometry(false, scale, false, orientation);
      for (int32_t y = 0; y < H; ++y) {
        for (int32_t x = 0; x < W; ++x) {
          int32_t dx, dy;
          DevicePixel(orientation, x, y, &dx, &dy);
          for (int32_t sub = 0; sub < (scale ? 4 : 1); ++sub) {
            int32_t px, py;
            Pen(scale ? 2 * dx + (sub & 1) : dx, scale ? 2 * dy + (sub >> 1) : dy, &px, &py);
            ASSERT_EQ(px, x) << orientation << "/" << scale;
            ASSERT_EQ(py, y) << orientation << "/" << scale;
          }
        }
      }
    }
  }
}

// The Treo shows GAPI's 240 x 320 picture on a 240 x 240 screen: the long axis is scaled 3 to 4, so a screen
// point there gives back the pixel to within the scaling; the short axis is exact.
TEST_F(PenTransform, TreoScaledAxis) {
  for (int32_t orientation : {OrientationClockwise, OrientationCounterClockwise}) {
    Geometry(false, 0, true, orientation);
    for (int32_t y = 0; y < H; ++y) {
      for (int32_t x = 0; x < W; ++x) {
        int32_t dx, dy;
        DevicePixel(orientation, x, y, &dx, &dy);
        int32_t px, py;
        Pen(dx, 3 * dy / 4, &px, &py);  // screen row of GAPI row dy
        ASSERT_EQ(py, y) << orientation << " at " << x << ", " << y;
        ASSERT_LE(std::abs(px - x), 1) << orientation << " at " << x << ", " << y;
      }
    }
    // The screen's edges stay inside the back buffer.
    for (int32_t sy : {0, 239}) {
      for (int32_t sx : {0, 239}) {
        int32_t px, py;
        Pen(sx, sy, &px, &py);
        EXPECT_TRUE(px >= 0 && px < W && py >= 0 && py < H) << sx << ", " << sy;
      }
    }
  }
}

// A square screen shows the unturned picture squeezed 4 to 3: screen column 3k + j gives column 4k + j, in the
// group of four that the squeeze made it from; rows are 1:1.
TEST_F(PenTransform, SquareScreenWidensColumns) {
  Geometry(true, 0, false, OrientationNone);
  for (int32_t sy = 0; sy < 240; sy += 7) {
    for (int32_t sx = 0; sx < 240; ++sx) {
      int32_t px, py;
      Pen(sx, sy, &px, &py);
      EXPECT_EQ(px, 4 * (sx / 3) + sx % 3);
      EXPECT_EQ(py, sy);
    }
  }
}

// Captured drags arrive as the 16-bit halves of the message: 65535 is one pixel beyond the top or left edge.
// Points off the screen are held at the back buffer's edge.
TEST_F(PenTransform, PointsOffTheScreenAreClamped) {
  struct Case {
    bool square;
    int32_t scale;
    bool treo;
    int32_t orientation, x, y, wantX, wantY;
  };
  const Case cases[] = {
      {false, 0, false, OrientationCounterClockwise, 65535, 10, 10, 239},
      {false, 0, false, OrientationCounterClockwise, 10, 65535, 0, 229},
      {false, 0, false, OrientationCounterClockwise, 300, 400, 319, 0},
      {false, 0, false, OrientationClockwise, 65535, 65535, 319, 0},
      {false, 0, false, OrientationClockwise, 240, 320, 0, 239},
      {false, 1, false, OrientationClockwise, 65534, 700, 0, 0},
      {false, 0, true, OrientationCounterClockwise, 0, 0, 0, 239},
      {false, 0, true, OrientationClockwise, 5, 0, 319, 5},
      {false, 0, true, OrientationCounterClockwise, 65535, 239, 318, 239},
      {true, 0, false, OrientationNone, 250, 260, 319, 239},
      {true, 0, false, OrientationNone, 65535, 65535, 0, 0},
  };
  for (const Case& c : cases) {
    Geometry(c.square, c.scale, c.treo, c.orientation);
    int32_t px, py;
    Pen(c.x, c.y, &px, &py);
    EXPECT_EQ(px, c.wantX) << c.x << ", " << c.y;
    EXPECT_EQ(py, c.wantY) << c.x << ", " << c.y;
  }
}

// A code without a picture of its own (a damaged settings value) is taken as the surface's opening
// orientation, as the presenter does, so taps land where the picture shows them.
TEST_F(PenTransform, StrayOrientationFollowsThePicture) {
  for (int32_t stray : {0, 3, 5, -1, 1000}) {
    Geometry(false, 0, false, stray);
    int32_t px, py;
    Pen(12, 34, &px, &py);
    EXPECT_EQ(px, 34);
    EXPECT_EQ(py, 239 - 12);
  }
}
