// The stylus against the presented picture: on each device profile and orientation, the device pixel that
// shows back-buffer pixel (x, y) transforms back to (x, y). Which pixel a device pixel shows is read from the
// device itself, by presenting one picture that holds each pixel's x and one that holds its y.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "tests/velmar/platform/win32/ce/display_fixture.h"
#include "velmar/platform/win32/ce/input_translation.h"

namespace {

constexpr int32_t W = BackBufferWidth, H = BackBufferHeight;

class PenRoundTrip : public DisplayTest {
 protected:
  // Presents x + 1, then y + 1, and returns both device frames (raw or GAPI).
  void Decode(HeadlessFrame* xs, HeadlessFrame* ys) {
    HeadlessFillFrameBuffers(0);
    for (int32_t pass = 0; pass < 2; ++pass) {
      for (int32_t y = 0; y < H; ++y)
        for (int32_t x = 0; x < W; ++x) surface->pixels[y * W + x] = static_cast<Rgb565>((pass == 0 ? x : y) + 1);
      grid.MarkAll();
      surface->Present(&grid);
      *(pass == 0 ? xs : ys) = gRawFrameBufferMode ? HeadlessRawScreen() : HeadlessGapiScreen();
    }
  }
};

}  // namespace

TEST_F(PenRoundTrip, EveryDevicePixelGivesBackItsBackBufferPixel) {
  struct Case {
    const char* name;
    HeadlessProfile profile;
    int32_t zoom = 1;  // screen pixels per frame-buffer pixel
  };
  const Case cases[] = {
      {"portrait", HeadlessProfile::Portrait()},
      {"bottom up", HeadlessProfile::Portrait(2, -480)},
      {"half turned", HeadlessProfile::Portrait(-2, -480)},
      {"landscape native", HeadlessProfile::Portrait(-640, 2)},
      {"fixed frame buffer", HeadlessProfile::Model(u"Compaq iPAQ H3800")},
      {"VGA raw frame buffer", HeadlessProfile::Vga()},
      // GAPI's 240 x 320 frame shown doubled on the VGA screen.
      {"VGA through GAPI",
       [] {
         HeadlessProfile p = HeadlessProfile::Vga();
         p.raw.present = false;
         p.gapi = HeadlessGapiGeometry{240, 320, 2, 480, 16, 0xA0};
         return p;
       }(),
       2},
  };
  for (const Case& c : cases) {
    for (int32_t orientation : {OrientationClockwise, OrientationCounterClockwise}) {
      SCOPED_TRACE(std::string(c.name) + " orientation " + std::to_string(orientation));
      Start(c.profile, orientation);
      HeadlessFrame xs, ys;
      Decode(&xs, &ys);
      ASSERT_EQ(xs.width, ys.width);
      int32_t shown = 0, wrong = 0;
      for (int32_t y = 0; y < xs.height && wrong < 5; ++y) {
        for (int32_t x = 0; x < xs.width && wrong < 5; ++x) {
          ASSERT_NE(xs.At(x, y), 0) << "device (" << x << ", " << y << ") shows nothing";
          ++shown;
          for (int32_t sub = 0; sub < c.zoom * c.zoom; ++sub) {
            int32_t px = c.zoom * x + sub % c.zoom, py = c.zoom * y + sub / c.zoom;
            TransformPen(&px, &py);
            if (px != xs.At(x, y) - 1 || py != ys.At(x, y) - 1) {
              ADD_FAILURE() << "device (" << x << ", " << y << ") shows (" << xs.At(x, y) - 1 << ", "
                            << ys.At(x, y) - 1 << "), pen gives (" << px << ", " << py << ")";
              ++wrong;
            }
          }
        }
      }
      // Every back-buffer pixel is shown somewhere (4 times when doubled).
      EXPECT_EQ(shown, gRawFrameBufferMode ? 4 * W * H : W * H);
    }
  }
}

// The Treo shows GAPI's 240 x 320 frame on its 240 x 240 screen, the long axis scaled 3 to 4: screen row s
// shows GAPI row about 4s / 3, so the pen is exact across and within the scaling along.
TEST_F(PenRoundTrip, TreoWithinItsScaling) {
  for (int32_t orientation : {OrientationClockwise, OrientationCounterClockwise}) {
    SCOPED_TRACE(orientation);
    Start(TreoProfile(2), orientation);
    ASSERT_TRUE(gTreo750Mode);
    HeadlessFrame xs, ys;
    Decode(&xs, &ys);
    ASSERT_EQ(xs.height, 320);
    for (int32_t s = 0; s < 240; ++s) {
      const int32_t row = 4 * s / 3;
      for (int32_t x = 0; x < 240; ++x) {
        int32_t px = x, py = s;
        TransformPen(&px, &py);
        ASSERT_EQ(py, ys.At(x, row) - 1) << x << ", " << s;
        ASSERT_LE(std::abs(px - (xs.At(x, row) - 1)), 1) << x << ", " << s;
      }
    }
  }
}
