// A headless device of a given profile with the program's main window, and a display surface opened on it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "device/headless/headless.h"
#include "device/window_messages.h"
#include "tests/support/main_window_fixture.h"
#include "velmar/core/types.h"
#include "velmar/gfx/dirty_grid.h"
#include "velmar/platform/win32/ce/display_binding.h"
#include "velmar/platform/win32/ce/window_proc.h"
#include "velmar/screen/screen_manager.h"
#include "velmar/system/fatal_error.h"

class DisplayTest : public ::testing::Test {
 protected:
  void TearDown() override { Shut(); }

  // Starts the device, makes the main window (10 x 10, as the shell creates it) and opens a surface.
  void Start(const HeadlessProfile& profile, int32_t orientation = OrientationCounterClockwise) {
    Shut();
    HeadlessReset(profile);
    ASSERT_NE(OpenMainWindow(), nullptr);
    gOsClass = profile.versionMajor == 5 && profile.versionMinor >= 2 ? 3 : 2;
    gCurrentScreen = nullptr;
    surface = new DisplaySurface;
    surface->Open(orientation, BackBufferWidth, BackBufferHeight);
    grid.Reset(Rect{0, 0, BackBufferWidth, BackBufferHeight});
  }

  void Shut() {
    CloseDisplaySurface(surface);
    CloseMainWindow();
    gDisplayOrientation = OrientationCounterClockwise;
  }

  // Fills the back buffer with a picture none of whose pixels equals `avoid`.
  void Paint(uint32_t seed, uint16_t avoid) {
    uint32_t s = seed * 2654435761u + 1;
    for (int32_t i = 0; i < BackBufferWidth * BackBufferHeight; ++i) {
      s = s * 1664525u + 1013904223u;
      uint16_t v = static_cast<uint16_t>(s >> 16);
      if (v == avoid) v ^= 0x0800;
      surface->pixels[i] = v;
    }
  }
  Rgb565 Back(int32_t x, int32_t y) const { return surface->pixels[y * BackBufferWidth + x]; }

  // Marks exactly the cell (column, row) of the 10 x 8 cells of the back buffer's grid.
  void MarkCell(int32_t column, int32_t row) {
    grid.AddRect(Rect{column * 10, row * 8, column * 10 + 9, row * 8 + 7});
  }

  DisplaySurface* surface = nullptr;
  DirtyGrid grid;
};

// The Treo 750: a 240 x 240 screen whose GAPI shows a 240 x 320 portrait frame buffer (scaled to the screen
// by the device), platform version 5.2 or, with minor version 1, 5.1.
inline HeadlessProfile TreoProfile(DWORD minorVersion) {
  HeadlessProfile p = HeadlessProfile::Model(u"Palm Treo 750");
  p.versionMinor = minorVersion;
  p.gapi = HeadlessGapiGeometry{240, 320, 2, 480, 16, 0xA0};
  return p;
}

// The back-buffer pixel that device pixel (x, y) of a 240 x 320 (turned) or 320 x 240 picture shows.
inline void ShownPixel(int32_t orientation, int32_t x, int32_t y, int32_t* bx, int32_t* by) {
  if (orientation == OrientationClockwise) {
    *bx = BackBufferWidth - 1 - y;
    *by = x;
  } else if (orientation == OrientationCounterClockwise) {
    *bx = y;
    *by = BackBufferHeight - 1 - x;
  } else {
    *bx = x;
    *by = y;
  }
}
