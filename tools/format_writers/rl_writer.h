// Writes RL run-length pictures (the engine's own palette format), for tests, fuzz seeds and the
// asset tool.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Transparent pixel in RlSpec::pixels.
constexpr int32_t RlTransparent = -1;

struct RlSpec {
  uint16_t width = 0;
  uint16_t height = 0;
  std::vector<uint16_t> palette;  // Rgb565 colours
  std::vector<uint8_t> alphas;    // one level per palette entry, or empty for none
  std::vector<int32_t> pixels;    // top row first: a palette index or RlTransparent
};

// The codes of one row: 0 one transparent pixel, 255 n a transparent run, 254 i n a run of entry i,
// any other byte c one pixel of entry c. Runs longer than 255 are split.
std::vector<uint8_t> EncodeRlRow(const int32_t* pixels, uint32_t width);

// A whole file from rows of codes as given (they need not match the width: malformed files too).
std::vector<uint8_t> WriteRlRows(uint16_t width, uint16_t height, const std::vector<uint16_t>& palette,
                                 const std::vector<uint8_t>& alphas,
                                 const std::vector<std::vector<uint8_t>>& rows);

// A whole file from pixels.
std::vector<uint8_t> WriteRl(const RlSpec& spec);
