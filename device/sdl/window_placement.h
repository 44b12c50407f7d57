// Where the desktop window opens and at which zoom: a pure rule, so that it can be checked for any display.
#pragma once

#include <cstdint>

// The part of a display that windows may use (without panels and docks), in desktop coordinates.
struct DisplayArea {
  int32_t x;
  int32_t y;
  int32_t width;
  int32_t height;
};

// The window manager's frame around the window's picture (title bar and edges), in pixels; all 0 without one.
struct FrameBorders {
  int32_t top = 0;
  int32_t left = 0;
  int32_t bottom = 0;
  int32_t right = 0;
};

struct WindowPlacement {
  int32_t x;  // the top-left corner of the window's picture (inside the frame)
  int32_t y;
  int32_t zoom;
  bool lowered;  // the requested zoom did not fit and was lowered to `zoom`
};

// The largest integer zoom (at least 1) at which an image of imageWidth x imageHeight, with the frame around
// it, fits the area.
int32_t LargestFittingZoom(const DisplayArea& area, int32_t imageWidth, int32_t imageHeight,
                           const FrameBorders& frame = {});

// A window showing the image at an integer zoom: the requested zoom, or the largest that fits when none is
// requested (0) or the requested one does not fit. The whole window, its frame included, is centred in the
// area, and at the area's top-left corner where even zoom 1 is larger than the area.
WindowPlacement PlaceWindow(const DisplayArea& area, int32_t imageWidth, int32_t imageHeight, int32_t requestedZoom,
                            const FrameBorders& frame = {});
