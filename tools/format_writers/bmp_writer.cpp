/*
 * Serialises a pixel list into a BMP byte vector: file header, info header, palette, then rows
 * padded to 4-byte boundaries. Every size and offset is computed before the first byte goes out,
 * because the headers precede the data they describe. The frame-stacking function only fills in a
 * 24-bit spec and hands it to the general writer.
 */
#include "tools/format_writers/bmp_writer.h"

#include "tools/format_writers/little_endian.h"

namespace {

}  // namespace

std::vector<uint8_t> WriteBmp(const BmpSpec& spec) {
  const uint32_t bits = spec.bitCount;
  const int32_t rows = spec.height < 0 ? -spec.height : spec.height;
  const uint32_t width = spec.width < 0 ? 0 : static_cast<uint32_t>(spec.width);
  // Rounds the row up to whole 32-bit words: 3 pixels at 24 bits are 72 bits, giving a stride of
  // 12 with 9 bytes of rowData and 3 of padding.
  const uint32_t stride = ((width * bits + 31) / 32) * 4;
  const uint32_t rowData = (width * bits + 7) / 8;
  const uint32_t paletteBytes = static_cast<uint32_t>(spec.palette.size()) * 4;
  const uint32_t headerBytes = 14 + spec.infoSize + paletteBytes;

  std::vector<uint8_t> out;
  out.push_back('B');
  out.push_back('M');
  // Counts full strides for all rows, even when padLastRow is false and the last row's padding is
  // left out.
  Put32(out, headerBytes + stride * static_cast<uint32_t>(rows));
  Put32(out, 0);
  Put32(out, headerBytes);
  Put32(out, spec.infoSize);
  Put32(out, static_cast<uint32_t>(spec.width));
  Put32(out, static_cast<uint32_t>(spec.height));
  Put16(out, 1);
  Put16(out, bits);
  Put32(out, spec.compression);
  Put32(out, stride * static_cast<uint32_t>(rows));
  Put32(out, 2835);
  Put32(out, 2835);
  uint32_t used = 0;
  if (spec.colorsUsed >= 0) {
    used = static_cast<uint32_t>(spec.colorsUsed);
  } else if (bits <= 8 && spec.palette.size() != (size_t{1} << bits)) {
    used = static_cast<uint32_t>(spec.palette.size());
  }
  Put32(out, used);
  Put32(out, 0);
  for (uint32_t i = 40; i < spec.infoSize; ++i) out.push_back(0);
  for (uint32_t c : spec.palette) Put32(out, c & 0x00FFFFFF);

  // Bottom row first.
  for (int32_t fileRow = 0; fileRow < rows; ++fileRow) {
    // With 3 rows and a positive height, file row 0 takes y = 2.
    const int32_t y = spec.height < 0 ? fileRow : rows - 1 - fileRow;
    std::vector<uint8_t> row(stride, 0);
    for (uint32_t x = 0; x < width; ++x) {
      size_t i = static_cast<size_t>(y) * width + x;
      // A pixel list that is too short reads as zeros.
      uint32_t v = i < spec.pixels.size() ? spec.pixels[i] : 0;
      switch (bits) {
        // The leftmost pixel takes the highest bit: x = 10 lands in byte 1, bit 5. The OR relies
        // on the row starting zeroed.
        case 1: row[x / 8] |= static_cast<uint8_t>((v & 1) << (7 - x % 8)); break;
        case 4: row[x / 2] |= static_cast<uint8_t>((x & 1) ? (v & 0xF) : ((v & 0xF) << 4)); break;
        case 8: row[x] = static_cast<uint8_t>(v); break;
        case 16:
          row[2 * x] = static_cast<uint8_t>(v);
          row[2 * x + 1] = static_cast<uint8_t>(v >> 8);
          break;
        case 24:
          row[3 * x] = static_cast<uint8_t>(v);
          row[3 * x + 1] = static_cast<uint8_t>(v >> 8);
          row[3 * x + 2] = static_cast<uint8_t>(v >> 16);
          break;
        case 32:
          for (int b = 0; b < 4; ++b) row[4 * x + b] = static_cast<uint8_t>(v >> (8 * b));
          break;
        default: break;
      }
    }
    // Padding bytes are not zero, so a reader that decodes them shows it.
    for (uint32_t p = rowData; p < stride; ++p) row[p] = 0xA5;
    bool last = fileRow == rows - 1;
    out.insert(out.end(), row.begin(), row.begin() + ((last && !spec.padLastRow) ? rowData : stride));
  }
  return out;
}

std::vector<uint8_t> WriteFramesBmp(int32_t w, int32_t h, int32_t frames,
                                    const std::function<uint32_t(int32_t)>& frameColour,
                                    const std::vector<std::pair<int, int>>& magentaPixels) {
  BmpSpec spec;
  spec.width = w;
  spec.height = h * frames;
  spec.bitCount = 24;
  for (int32_t row = 0; row < h * frames; ++row) {
    for (int32_t column = 0; column < w; ++column) {
      // Integer division picks the frame: with h = 4, row 9 belongs to frame 2.
      uint32_t colour = frameColour(row / h);
      for (const auto& p : magentaPixels) {
        if (p.first == column && p.second == row) colour = 0xFF00FFu;
      }
      spec.pixels.push_back(colour);
    }
  }
  return WriteBmp(spec);
}
