// A plain colour plane at the bottom of a scene.
#include "velmar/gfx/background_layer.h"

#include <cstring>

// Fills the clip rectangle of a 16-bit target with the stored colour, clearing memory for black
// and copying a prepared row for other colours.
BackgroundLayer::BackgroundLayer() : color(0) { flags = LayerStandardFlags; }

BackgroundLayer::~BackgroundLayer() {}

void BackgroundLayer::SetColor(Rgb565 newColor) {
  color = newColor;
  InvalidateAll();
}

void BackgroundLayer::Draw(const DrawTarget* target) {
  int32_t count = target->clipRight - target->clipLeft;
  // An empty or inverted clip must stop here, before its negative extents turn into huge unsigned
  // byte counts.
  if (count <= 0 || target->clipBottom <= target->clipTop) return;
  uint8_t* first = target->pixels + static_cast<intptr_t>(target->clipTop) * target->bytesPerRow +
                   static_cast<intptr_t>(target->clipLeft) * 2;
  int32_t rows = target->clipBottom - target->clipTop;
  if (color == 0) {
    // One clear may cover all rows only when the clip spans the full row pitch; otherwise it would
    // wipe pixels beside the clip.
    if (target->clipLeft == 0 && count == target->bytesPerRow / 2) {
      std::memset(first, 0, static_cast<size_t>(rows) * static_cast<size_t>(target->bytesPerRow));
      return;
    }
    for (int32_t r = 0; r < rows; ++r) {
      std::memset(first + static_cast<intptr_t>(r) * target->bytesPerRow, 0, static_cast<size_t>(count) * 2);
    }
    return;
  }
  // One prepared row, copied into every row of the clip.
  Rgb565 row[1024];
  int32_t chunk = count < 1024 ? count : 1024;
  for (int32_t i = 0; i < chunk; ++i) row[i] = color;
  for (int32_t r = 0; r < rows; ++r) {
    uint8_t* dst = first + static_cast<intptr_t>(r) * target->bytesPerRow;
    for (int32_t done = 0; done < count; done += chunk) {
      // Wider clips repeat the row: 2500 pixels are copied as 1024, 1024 and 452.
      int32_t n = count - done < chunk ? count - done : chunk;
      std::memcpy(dst + static_cast<intptr_t>(done) * 2, row, static_cast<size_t>(n) * 2);
    }
  }
}
