/*
 * Computes the fitting zoom from the area left inside the frame, then centres picture and frame
 * together, in 64-bit arithmetic so that large sizes do not overflow.
 */
#include "device/sdl/window_placement.h"

#include <algorithm>

int32_t LargestFittingZoom(const DisplayArea& area, int32_t imageWidth, int32_t imageHeight,
                           const FrameBorders& frame) {
  // Keeps the divisions below from dividing by zero.
  if (imageWidth <= 0 || imageHeight <= 0) return 1;
  const int64_t width = static_cast<int64_t>(area.width) - frame.left - frame.right;
  const int64_t height = static_cast<int64_t>(area.height) - frame.top - frame.bottom;
  // The tighter side decides: 240x320 in 1920x1050 gives min(8, 3) = 3.
  return static_cast<int32_t>(std::max<int64_t>(1, std::min(width / imageWidth, height / imageHeight)));
}

WindowPlacement PlaceWindow(const DisplayArea& area, int32_t imageWidth, int32_t imageHeight, int32_t requestedZoom,
                            const FrameBorders& frame) {
  const int32_t fit = LargestFittingZoom(area, imageWidth, imageHeight, frame);
  WindowPlacement p{};
  p.zoom = requestedZoom > 0 ? std::min(requestedZoom, fit) : fit;
  // Stays false for a request of 0 or less, since fit is at least 1.
  p.lowered = requestedZoom > fit;
  // The whole window: the picture at the zoom (at most the fitting one) and the frame around it.
  const int64_t width = static_cast<int64_t>(imageWidth) * p.zoom + frame.left + frame.right;
  const int64_t height = static_cast<int64_t>(imageHeight) * p.zoom + frame.top + frame.bottom;
  // Adding frame.left moves from the frame's corner to the picture's: 720 wide with 4-pixel edges
  // in 1920 gives 596 + 4 = 600.
  p.x = static_cast<int32_t>(area.x + std::max<int64_t>(0, (area.width - width) / 2) + frame.left);
  p.y = static_cast<int32_t>(area.y + std::max<int64_t>(0, (area.height - height) / 2) + frame.top);
  return p;
}
