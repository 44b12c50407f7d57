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

struct WindowPlacement {
  int32_t x;  // the window's top-left corner
  int32_t y;
  int32_t zoom;
  bool lowered;  // the requested zoom did not fit and was lowered to `zoom`
};

// The largest integer zoom (at least 1) at which an image of imageWidth x imageHeight fits the area.
int32_t LargestFittingZoom(const DisplayArea& area, int32_t imageWidth, int32_t imageHeight);

// A window showing the image at an integer zoom: the requested zoom, or the largest that fits when none is
// requested (0) or the requested one does not fit; centred in the area, and at its top-left corner where even
// zoom 1 is larger than the area.
WindowPlacement PlaceWindow(const DisplayArea& area, int32_t imageWidth, int32_t imageHeight, int32_t requestedZoom);
