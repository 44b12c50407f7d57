// Seed corpus of the BMP reader: one small picture of every bit count and a few odd widths.
#include "fuzz/seeds/seed_files.h"
#include "tools/format_writers/bmp_writer.h"

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  for (uint16_t bits : {4, 8, 16, 24, 32}) {
    for (int32_t width : {1, 3, 6}) {
      BmpSpec spec;
      spec.width = width;
      spec.height = 2;
      spec.bitCount = bits;
      if (bits <= 8) {
        for (uint32_t i = 0; i < (bits == 4 ? 16u : 5u); ++i) spec.palette.push_back(i * 0x332211);
      }
      for (int32_t i = 0; i < width * 2; ++i) {
        uint32_t v = static_cast<uint32_t>(i) * 0x9E3779B1u;
        spec.pixels.push_back(bits <= 8 ? v % static_cast<uint32_t>(spec.palette.size()) : v);
      }
      WriteSeed(argv[1], "b" + std::to_string(bits) + "_" + std::to_string(width) + ".bmp", WriteBmp(spec));
    }
  }
  return 0;
}
