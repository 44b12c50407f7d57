// The RL reader over arbitrary bytes. An image that loads is walked the way the RL blitter walks it:
// every row's codes from its offset up to the next row's (the last row's end from its entry in the
// length table), with every palette index and alpha level looked up. Nothing may be read outside the
// buffer, and no row may cover more than the width (it may cover less).
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "velmar/gfx/image.h"

namespace {

// The end of the last row's codes: its offset plus the last length in the table, which lies between
// the palette part and the first row.
uint32_t LastRowEnd(const Image& image, uint32_t height) {
  const uint8_t* data = image.RlData();
  uint32_t at = static_cast<uint32_t>(image.paletteCount) * ((image.flags & ImageFlagRlAlpha) ? 3 : 2);
  uint32_t length = 0;
  for (uint32_t r = 0; r < height; ++r) {
    if (at >= image.rowOffsets[0]) std::abort();
    if (data[at] != 255) {
      length = data[at++];
    } else {
      if (at + 2 >= image.rowOffsets[0]) std::abort();
      length = (static_cast<uint32_t>(data[at + 1]) << 8) | data[at + 2];
      at += 3;
    }
  }
  return image.rowOffsets[height - 1] + length;
}

void Walk(const Image& image) {
  const uint32_t scale = (image.flags & ImageFlagDoubleSize) ? 2 : 1;
  const uint32_t width = static_cast<uint32_t>(image.width) / scale;
  const uint32_t height = static_cast<uint32_t>(image.height) / scale;
  const uint8_t* data = image.RlData();
  volatile uint32_t sum = 0;
  for (uint32_t y = 0; y < height; ++y) {
    uint32_t pos = image.rowOffsets[y];
    const uint32_t end = y + 1 < height ? image.rowOffsets[y + 1] : LastRowEnd(image, height);
    if (end > image.dataSize || pos > end) std::abort();
    uint32_t x = 0;
    while (pos < end) {
      uint8_t c = data[pos];
      uint32_t entry = 0, count = 1;
      bool transparent = false;
      if (c == 0) {
        transparent = true;
        pos += 1;
      } else if (c == 254) {
        if (pos + 2 >= end) std::abort();
        entry = data[pos + 1];
        count = data[pos + 2];
        pos += 3;
      } else if (c == 255) {
        if (pos + 1 >= end) std::abort();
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
    if (pos != end || x > width) std::abort();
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
