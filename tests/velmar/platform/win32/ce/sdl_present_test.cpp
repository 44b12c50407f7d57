// The desktop backend on SDL's offscreen driver: a presented back buffer reaches the window turned as the
// orientation says, read back from the window's own pixels.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <vector>

#include "device/gapi.h"
#include "device/headless/headless.h"
#include "device/sdl/sdl_backend.h"
#include "device/window_messages.h"
#include "tests/support/main_window_fixture.h"
#include "velmar/gfx/dirty_grid.h"
#include "velmar/platform/win32/ce/display_binding.h"
#include "velmar/screen/screen_manager.h"
#include "velmar/system/fatal_error.h"

namespace {

constexpr int32_t W = BackBufferWidth, H = BackBufferHeight;

// Pure colours, whose 8-bit values do not depend on how 5 and 6 bits are widened: one per quadrant of the
// back buffer, and white markers at two corners so that any turn or mirror shows.
uint16_t BackColour(int32_t x, int32_t y) {
  if ((x == 0 && y == 0) || (x == W - 1 && y < 3)) return 0xFFFF;
  if (y < H / 2) return x < W / 2 ? 0xF800 : 0x07E0;
  return x < W / 2 ? 0x001F : 0x07FF;
}

uint32_t Widened(uint16_t c) {
  switch (c) {
    case 0xF800: return 0xFFFF0000;
    case 0x07E0: return 0xFF00FF00;
    case 0x001F: return 0xFF0000FF;
    case 0x07FF: return 0xFF00FFFF;
    default: return 0xFFFFFFFF;
  }
}

class SdlPresent : public ::testing::Test {
 protected:
  void Run(int32_t orientation, int32_t viewTurns, int32_t* width, int32_t* height, std::vector<uint32_t>* out) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    SdlConfig config;
    config.zoom = 1;
    config.viewTurns = viewTurns;
    if (StartSdlBackend(config) == nullptr) GTEST_SKIP() << "SDL video cannot start here";
    started_ = true;
    OpenMainWindow();
    gCurrentScreen = nullptr;
    DisplaySurface* surface = new DisplaySurface;
    surface->Open(orientation, W, H);
    for (int32_t y = 0; y < H; ++y)
      for (int32_t x = 0; x < W; ++x) surface->pixels[y * W + x] = BackColour(x, y);
    DirtyGrid grid;
    grid.Reset(Rect{0, 0, W, H});
    grid.MarkAll();
    surface->Present(&grid);
    *out = SdlReadWindowPixels(width, height);
    CloseDisplaySurface(surface);
    CloseMainWindow();
  }
  void TearDown() override {
    if (started_) StopSdlBackend();
    HeadlessReset();
    gDisplayOrientation = OrientationCounterClockwise;
  }
  bool started_ = false;
};

}  // namespace

// The window shows the device's portrait screen as it is: pixel (x, y) is back-buffer pixel (319 - y, x)
// clockwise and (y, 239 - x) counter-clockwise.
TEST_F(SdlPresent, WindowShowsTheTurnedFrame) {
  for (int32_t orientation : {OrientationClockwise, OrientationCounterClockwise}) {
    int32_t w = 0, h = 0;
    std::vector<uint32_t> window;
    Run(orientation, 0, &w, &h, &window);
    if (IsSkipped()) return;
    ASSERT_EQ(w, H);
    ASSERT_EQ(h, W);
    int32_t wrong = 0;
    for (int32_t y = 0; y < h && wrong < 5; ++y) {
      for (int32_t x = 0; x < w && wrong < 5; ++x) {
        const int32_t bx = orientation == OrientationClockwise ? W - 1 - y : y;
        const int32_t by = orientation == OrientationClockwise ? x : H - 1 - x;
        if (window[static_cast<size_t>(y) * w + x] != Widened(BackColour(bx, by))) {
          ADD_FAILURE() << "orientation " << orientation << " window (" << x << ", " << y << ")";
          ++wrong;
        }
      }
    }
    StopSdlBackend();
    started_ = false;
  }
}

// Turned back by the view for a player who holds the device counter-clockwise, the picture is upright.
TEST_F(SdlPresent, ViewTurnedBackShowsThePictureUpright) {
  int32_t w = 0, h = 0;
  std::vector<uint32_t> window;
  Run(OrientationCounterClockwise, 1, &w, &h, &window);
  if (IsSkipped()) return;
  ASSERT_EQ(w, W);
  ASSERT_EQ(h, H);
  for (int32_t y = 0; y < H; y += 3)
    for (int32_t x = 0; x < W; x += 3) ASSERT_EQ(window[y * W + x], Widened(BackColour(x, y))) << x << ", " << y;
  EXPECT_EQ(window[0], 0xFFFFFFFFu);
  EXPECT_EQ(window[W - 1], 0xFFFFFFFFu);
}
