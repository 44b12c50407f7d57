// The BMP reader over arbitrary bytes, plain and with colour effects; every decoded pixel and alpha
// level is read back, and the outline pass runs over the result. The decoder also takes RL files: for
// those only what the colour effects change is read here (each palette entry and its alpha level), and
// each row's start must lie inside the codes; walking the codes is the RL target's job.
#include <cstdint>
#include <cstdlib>

#include "velmar/gfx/image.h"

namespace {

uint32_t ReadRl(const Image& image) {
  uint32_t sum = 0;
  for (uint32_t i = 0; i < image.paletteCount; ++i) {
    if (image.RlAlpha(i) > AlphaOpaque) std::abort();
    sum += image.RlColor(i) + image.RlAlpha(i);
  }
  const uint32_t scale = (image.flags & ImageFlagDoubleSize) ? 2 : 1;
  const uint32_t rows = static_cast<uint32_t>(image.height) / scale;
  for (uint32_t y = 0; y < rows; ++y) {
    if (image.rowOffsets[y] > image.dataSize) std::abort();
    sum += image.rowOffsets[y];
  }
  return sum;
}

uint32_t ReadBmp(Image* image) {
  uint32_t sum = 0;
  const uint32_t n = static_cast<uint32_t>(image->width) * static_cast<uint32_t>(image->height);
  for (uint32_t i = 0; i < n; ++i) sum += image->pixels[i] + (image->HasAlphaPlane() ? image->alpha[i] : 0);
  MakeOutlineImage(image, 0x1234);
  return sum;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const uint32_t kFlags[] = {0, LoadGrayscale | LoadInvert | LoadColorCorrect, LoadOutput444 | LoadNoRed};
  gColorContrast = 170;
  gColorBrightness = 100;
  volatile uint32_t sum = 0;
  for (uint32_t flags : kFlags) {
    Image* image = DecodeImage(data, static_cast<uint32_t>(size), flags);
    if (image == nullptr) continue;
    sum = sum + (image->IsRl() ? ReadRl(*image) : ReadBmp(image));
    delete image;
  }
  return 0;
}
