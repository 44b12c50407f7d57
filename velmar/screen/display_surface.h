// The display surface: the one back buffer of the program (320 x 240 RGB565) that the screens draw
// into and hand to the presenter. The handheld binding defines its operations (opening, closing and the
// full redraw in velmar/platform/win32/ce/display_surface.cpp, Present in presentation.cpp) and keeps
// the state they leave, how frames reach the device, in velmar/platform/win32/ce/display_binding.h.
#pragma once

#include <cstdint>

#include "velmar/core/types.h"

class DirtyGrid;

struct DisplaySurface {
  Rgb565* pixels = nullptr;  // width x height pixels, rows top to bottom
  int32_t width = 0;         // 320
  int32_t height = 0;        // 240
  int32_t bitsPerPixel = 0;  // 16
  int32_t bytesPerPixel = 0;  // 2
  int32_t pitch = 0;         // bytes per row, width x 2

  // Frees the back buffer and the compare cache.
  ~DisplaySurface();

  // Decides how frames reach the device and allocates the back buffer. Needs the main window.
  DisplaySurface* Open(int32_t orientation, int32_t width, int32_t height);
  // Releases GAPI (nothing to do for the raw frame buffer). The caller deletes the surface.
  void Close();
  void GetPixelPointer(Rgb565** out) const;
  // For a repaint: marks the current screen's whole dirty grid and, for the raw frame buffer, spoils the
  // compare cache so that the next present writes every pixel again.
  void ForceFullRedraw(void* deviceContext);
  // Copies the marked cells of `grid` to the device, turned, and clears the grid (presentation.cpp).
  void Present(DirtyGrid* grid);
};
