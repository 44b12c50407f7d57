// Seed corpus of the RL reader: runs, single pixels, transparency, alpha levels and a long row.
#include "fuzz/seeds/seed_files.h"
#include "tools/format_writers/rl_writer.h"

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  RlSpec small;
  small.width = 5;
  small.height = 3;
  small.palette = {0, 0xF800, 0x07E0, 0x001F};
  small.pixels = {-1, 1, 1, 1, 0, 3, -1, -1, -1, 2, 3, 3, 0, 0, -1};
  WriteSeed(argv[1], "small.rl", WriteRl(small));
  small.alphas = {0, 8, 16, 32};
  WriteSeed(argv[1], "alpha.rl", WriteRl(small));
  RlSpec wide;
  wide.width = 300;
  wide.height = 2;
  wide.palette = {0, 0x1111, 0x2222};
  for (int x = 0; x < 600; ++x) wide.pixels.push_back(x < 300 ? 1 + x % 2 : -1);
  WriteSeed(argv[1], "wide.rl", WriteRl(wide));
  return 0;
}
