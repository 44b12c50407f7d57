// The BMP reader over arbitrary bytes, plain and with colour effects; every decoded pixel and alpha
// level is read back, and the outline pass runs over the result.
#include <cstdint>

#include "velmar/gfx/image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const uint32_t kFlags[] = {0, LoadGrayscale | LoadInvert | LoadColorCorrect, LoadOutput444 | LoadNoRed};
  gColorContrast = 170;
  gColorBrightness = 100;
  volatile uint32_t sum = 0;
  for (uint32_t flags : kFlags) {
    Image* image = DecodeImage(data, static_cast<uint32_t>(size), flags);
    if (image == nullptr) continue;
    const uint32_t n = static_cast<uint32_t>(image->width) * static_cast<uint32_t>(image->height);
    for (uint32_t i = 0; i < n; ++i) sum = sum + image->pixels[i] + (image->alpha ? image->alpha[i] : 0);
    MakeOutlineImage(image, 0x1234);
    delete image;
  }
  return 0;
}
