// The RL reader over arbitrary bytes. An image that loads is walked the way the RL blitter walks it:
// every row's codes from its offset, for the row's width, with every palette index and alpha level
// looked up. Nothing may be read outside the buffer.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "velmar/gfx/image.h"

namespace {

void Walk(const Image& image) {
  const uint32_t scale = (image.flags & ImageFlagDoubleSize) ? 2 : 1;
  const uint32_t width = static_cast<uint32_t>(image.width) / scale;
  const uint32_t height = static_cast<uint32_t>(image.height) / scale;
  const uint8_t* data = image.RlData();
  volatile uint32_t sum = 0;
  for (uint32_t y = 0; y < height; ++y) {
    uint32_t pos = image.rowOffsets[y];
    uint32_t x = 0;
    while (x < width) {
      if (pos >= image.dataSize) std::abort();
      uint8_t c = data[pos];
      uint32_t entry = 0, count = 1;
      bool transparent = false;
      if (c == 0) {
        transparent = true;
        pos += 1;
      } else if (c == 254) {
        if (pos + 2 >= image.dataSize) std::abort();
        entry = data[pos + 1];
        count = data[pos + 2];
        pos += 3;
      } else if (c == 255) {
        if (pos + 1 >= image.dataSize) std::abort();
        transparent = true;
        count = data[pos + 1];
        pos += 2;
      } else {
        entry = c;
        pos += 1;
      }
      if (!transparent) {
        if (entry >= image.paletteCount) std::abort();
        if (image.RlAlpha(entry) > 32) std::abort();
        sum = sum + image.RlColor(entry) * count;
      }
      x += count;
    }
    if (x != width) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (uint32_t flags : {0u, LoadDoubleSize}) {
    Image* image = DecodeImage(data, static_cast<uint32_t>(size), flags);
    if (image == nullptr) continue;
    if (image->IsRl()) Walk(*image);  // the reader also takes BMP files
    delete image;
  }
  return 0;
}
