#include "device/sdl/window_placement.h"

#include <algorithm>

int32_t LargestFittingZoom(const DisplayArea& area, int32_t imageWidth, int32_t imageHeight) {
  if (imageWidth <= 0 || imageHeight <= 0) return 1;
  return std::max<int32_t>(1, std::min(area.width / imageWidth, area.height / imageHeight));
}

WindowPlacement PlaceWindow(const DisplayArea& area, int32_t imageWidth, int32_t imageHeight,
                            int32_t requestedZoom) {
  const int32_t fit = LargestFittingZoom(area, imageWidth, imageHeight);
  WindowPlacement p{};
  p.zoom = requestedZoom > 0 ? std::min(requestedZoom, fit) : fit;
  p.lowered = requestedZoom > fit;
  // The zoom is at most the fitting one, so these sizes are at most the area's (or the image's at zoom 1).
  const int64_t width = static_cast<int64_t>(imageWidth) * p.zoom;
  const int64_t height = static_cast<int64_t>(imageHeight) * p.zoom;
  p.x = area.x + static_cast<int32_t>(std::max<int64_t>(0, (area.width - width) / 2));
  p.y = area.y + static_cast<int32_t>(std::max<int64_t>(0, (area.height - height) / 2));
  return p;
}
