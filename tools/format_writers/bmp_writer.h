// Writes uncompressed BMP files of every bit count the image reader knows, for tests, fuzz seeds and
// tools. Pixels are given top row first, as the values the file stores.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

struct BmpSpec {
  int32_t width = 0;
  int32_t height = 0;       // written as given (a negative height is a top-down file)
  uint16_t bitCount = 24;   // 1, 4, 8, 16, 24 or 32
  // Palette colours 0x00RRGGBB (bit counts up to 8); all of them are written.
  std::vector<uint32_t> palette;
  // One value per pixel, top row first: a palette index (up to 8 bits), a 5-5-5 word (16 bits),
  // 0x00RRGGBB (24 bits) or 0xAARRGGBB (32 bits).
  std::vector<uint32_t> pixels;
  // The colours-used field; -1 writes the palette size (0 when it is the full 2^bitCount).
  int64_t colorsUsed = -1;
  uint32_t compression = 0;
  uint32_t infoSize = 40;   // extra header bytes beyond 40 are written as zeros
  bool padLastRow = true;   // false leaves out the padding after the last row in the file
};

std::vector<uint8_t> WriteBmp(const BmpSpec& spec);

// A 24-bit picture of `frames` frames of w x h stacked top to bottom, frame f filled with frameColour(f)
// (0x00RRGGBB), and the listed pixels (x, y in the whole picture) magenta.
std::vector<uint8_t> WriteFramesBmp(int32_t w, int32_t h, int32_t frames,
                                    const std::function<uint32_t(int32_t)>& frameColour,
                                    const std::vector<std::pair<int, int>>& magentaPixels = {});
