/*
 * Codes rows of palette indexes as runs and wraps them in an RL file: header, palette, alphas, a
 * table of row lengths, then the row codes. WriteRl codes each row by itself and hands the results
 * to WriteRlRows, which writes them unchecked.
 */
#include "tools/format_writers/rl_writer.h"

std::vector<uint8_t> EncodeRlRow(const int32_t* pixels, uint32_t width) {
  std::vector<uint8_t> out;
  uint32_t x = 0;
  while (x < width) {
    int32_t v = pixels[x];
    uint32_t run = 1;
    while (x + run < width && pixels[x + run] == v && run < 255) ++run;
    if (v == RlTransparent) {
      if (run == 1) {
        out.push_back(0);
      } else {
        out.push_back(255);
        out.push_back(static_cast<uint8_t>(run));
      }
    } else if (run <= 2 && v >= 1 && v <= 253) {
      // One or two plain bytes are shorter than the three-byte run. Entries 0, 254 and 255 would
      // read as codes, so even a single pixel of entry 254 is written as 254 254 1.
      for (uint32_t i = 0; i < run; ++i) out.push_back(static_cast<uint8_t>(v));
    } else {
      out.push_back(254);
      out.push_back(static_cast<uint8_t>(v));
      out.push_back(static_cast<uint8_t>(run));
    }
    x += run;
  }
  return out;
}

std::vector<uint8_t> WriteRlRows(uint16_t width, uint16_t height, const std::vector<uint16_t>& palette,
                                 const std::vector<uint8_t>& alphas,
                                 const std::vector<std::vector<uint8_t>>& rows) {
  std::vector<uint8_t> out;
  auto put16 = [&out](uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
  };
  out.push_back('R');
  out.push_back('L');
  put16(alphas.empty() ? 0 : 1);
  put16(width);
  put16(height);
  put16(static_cast<uint32_t>(palette.size()));
  put16(0);
  for (uint16_t c : palette) put16(c);
  for (uint8_t a : alphas) out.push_back(a);
  for (const std::vector<uint8_t>& row : rows) {
    // 255 marks a long row, so a length of 255 itself takes three bytes; 300 is written as 255 1
    // 44.
    if (row.size() < 255) {
      out.push_back(static_cast<uint8_t>(row.size()));
    } else {
      out.push_back(255);
      out.push_back(static_cast<uint8_t>(row.size() >> 8));  // big-endian
      out.push_back(static_cast<uint8_t>(row.size()));
    }
  }
  for (const std::vector<uint8_t>& row : rows) out.insert(out.end(), row.begin(), row.end());
  return out;
}

std::vector<uint8_t> WriteRl(const RlSpec& spec) {
  std::vector<std::vector<uint8_t>> rows;
  // pixels must hold at least width * height entries, as nothing here checks it.
  for (uint32_t y = 0; y < spec.height; ++y) {
    rows.push_back(EncodeRlRow(spec.pixels.data() + static_cast<size_t>(y) * spec.width, spec.width));
  }
  return WriteRlRows(spec.width, spec.height, spec.palette, spec.alphas, rows);
}
