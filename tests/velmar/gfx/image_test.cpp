#include "velmar/gfx/image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/memory_file_source.h"
#include "tools/format_writers/bmp_writer.h"
#include "tools/format_writers/rl_writer.h"
#include "velmar/files/file_system.h"

namespace {

// Rgb565 of 8-bit channels, written independently of the reader: keep the top 5/6/5 bits in place.
uint16_t Expect565(uint32_t r, uint32_t g, uint32_t b) {
  return static_cast<uint16_t>(((r & 0xF8) << 8) | ((g & 0xFC) << 3) | (b >> 3));
}
uint16_t Expect565(uint32_t rgb) { return Expect565((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }
// A 5-5-5 word widened to 5-6-5: green gains a low zero bit.
uint16_t Expect565From555(uint32_t v) {
  uint32_t r5 = (v >> 10) & 31, g5 = (v >> 5) & 31, b5 = v & 31;
  return static_cast<uint16_t>((r5 << 11) | (g5 << 6) | b5);
}

struct ImageDeleter {
  void operator()(Image* image) const { delete image; }
};
using ImagePtr = std::unique_ptr<Image, ImageDeleter>;

ImagePtr Decode(const std::vector<uint8_t>& file, uint32_t flags = 0) {
  return ImagePtr(DecodeImage(file.data(), static_cast<uint32_t>(file.size()), flags));
}

// Loads the file through a file system and an open handle, as the image cache does.
ImagePtr LoadThroughFileSystem(const std::vector<uint8_t>& file, uint32_t flags = 0) {
  FileSystem fs{FileSystem::NoSources{}};
  MemoryFileSource* source = new MemoryFileSource();
  source->Put("pic.bmp", file);
  fs.AddSource(source);
  FileHandle* handle = fs.Open(u"pic.bmp");
  EXPECT_NE(handle, nullptr);
  Image* image = LoadImage(&fs, handle, flags);
  fs.Close(handle);
  return ImagePtr(image);
}

// Deterministic pixel values for a picture.
uint32_t Scramble(uint32_t i) { return (i * 2654435761u) ^ (i >> 3); }

struct ColorGuard {
  ColorGuard(int32_t contrast, int32_t brightness) {
    gColorContrast = contrast;
    gColorBrightness = brightness;
  }
  ~ColorGuard() {
    gColorContrast = 128;
    gColorBrightness = 128;
  }
};

}  // namespace

// Every bit count at widths 1 to 9 (so every row padding occurs), pixel by pixel against values
// computed from what was written.
TEST(BmpImage, DecodesEveryBitCountAndWidthExactly) {
  for (uint16_t bits : {4, 8, 16, 24, 32}) {
    for (int32_t width = 1; width <= 9; ++width) {
      SCOPED_TRACE("bits " + std::to_string(bits) + " width " + std::to_string(width));
      const int32_t height = 3;
      BmpSpec spec;
      spec.width = width;
      spec.height = height;
      spec.bitCount = bits;
      if (bits <= 8) {
        uint32_t n = bits == 4 ? 16 : 200;  // an 8-bit palette shorter than 256
        for (uint32_t i = 0; i < n; ++i) spec.palette.push_back(Scramble(i + 7) & 0xFFFFFF);
      }
      for (int32_t i = 0; i < width * height; ++i) {
        uint32_t v = Scramble(static_cast<uint32_t>(i) + 100u * bits);
        if (bits <= 8) v %= static_cast<uint32_t>(spec.palette.size());
        if (bits == 16) v &= 0x7FFF;
        if (bits == 24) v &= 0xFFFFFF;
        spec.pixels.push_back(v);
      }
      std::vector<uint8_t> file = WriteBmp(spec);
      for (int pass = 0; pass < 2; ++pass) {
        ImagePtr image = pass == 0 ? Decode(file) : LoadThroughFileSystem(file);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->width, width);
        EXPECT_EQ(image->height, height);
        EXPECT_EQ(image->flags, 0u);
        EXPECT_EQ(image->alpha != nullptr, bits == 32);
        for (int32_t i = 0; i < width * height; ++i) {
          uint32_t v = spec.pixels[static_cast<size_t>(i)];
          uint16_t expected = bits <= 8 ? Expect565(spec.palette[v]) : bits == 16 ? Expect565From555(v) : Expect565(v);
          ASSERT_EQ(image->pixels[i], expected) << "pixel " << i;
          if (bits == 32) {
            uint32_t a = v >> 24;
            ASSERT_EQ(image->alpha[i], a >= 251 ? 32 : a / 8) << "alpha " << i;
          }
        }
      }
    }
  }
}

TEST(BmpImage, AlphaLevelsFromThe32BitAlphaByte) {
  BmpSpec spec;
  spec.width = 3;
  spec.height = 1;
  spec.bitCount = 32;
  spec.pixels = {0xFF102030, 0xFA102030, 0x07102030};
  ImagePtr image = Decode(WriteBmp(spec));
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->alpha[0], 32);
  EXPECT_EQ(image->alpha[1], 31);
  EXPECT_EQ(image->alpha[2], 0);
}

TEST(BmpImage, AcceptsAMissingPaddingAfterTheLastRowAndALongerInfoHeader) {
  BmpSpec spec;
    spec.width = 3;
    spec.height = 2;
    spec.bitCount = 24;
  spec.pixels = {0xFF0000, 0x00FF00, 0x0000FF, 0x808080, 0x102030, 0xFFFFFF};
  spec.padLastRow = false;
  ImagePtr image = Decode(WriteBmp(spec));
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->pixels[5], 0xFFFF);
  spec.padLastRow = true;
  spec.infoSize = 124;
  image = Decode(WriteBmp(spec));
  ASSERT_NE(image, nullptr);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(image->pixels[i], Expect565(spec.pixels[static_cast<size_t>(i)]));
}

TEST(BmpImage, MagentaStaysTheColourKeyUnderColourCorrection) {
  BmpSpec spec;
    spec.width = 2;
    spec.height = 1;
    spec.bitCount = 24;
  spec.pixels = {0xFF00FF, 0x808080};
  for (auto [contrast, brightness] : {std::pair{128, 128}, {200, 60}, {40, 250}}) {
    ColorGuard guard(contrast, brightness);
    ImagePtr image = Decode(WriteBmp(spec), LoadColorCorrect);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->pixels[0], ColorKey);
  }
}

TEST(BmpImage, OutputLayoutsAndEffectsApplyToBmpPixels) {
  BmpSpec spec;
    spec.width = 1;
    spec.height = 1;
    spec.bitCount = 24;
  spec.pixels = {0xC86400};  // 200, 100, 0
  EXPECT_EQ(Decode(WriteBmp(spec), LoadOutput555)->pixels[0], (25 << 10) | (12 << 5) | 0);
  EXPECT_EQ(Decode(WriteBmp(spec), LoadGrayscale)->pixels[0], Expect565(100, 100, 100));
  // No output bit given: Rgb565 is the default.
  EXPECT_EQ(LoadThroughFileSystem(WriteBmp(spec), LoadFlipHorz)->pixels[0], Expect565(200, 100, 0));
}

TEST(ConvertColor, EffectsAndLayouts) {
  struct Case {
    uint32_t flags;
    int r, g, b;
    uint16_t expected;
  };
  const Case cases[] = {
      {LoadOutput565, 255, 0, 255, 0xF81F},
      {LoadOutput565 | LoadGrayscale, 200, 100, 0, Expect565(100, 100, 100)},
      // Green counts twice: (0 + 2 * 200 + 0) / 4 = 100, where an even mean would give 66.
      {LoadOutput565 | LoadGrayscale, 0, 200, 0, Expect565(100, 100, 100)},
      {LoadOutput565 | LoadGrayscale, 30, 0, 0, Expect565(7, 7, 7)},  // 30 / 4 truncated, not rounded to 8
      {LoadOutput565 | LoadInvert, 200, 100, 0, Expect565(55, 155, 255)},
      {LoadOutput565 | LoadNoRed | LoadNoBlue, 200, 100, 50, Expect565(0, 100, 0)},
      {LoadOutput565 | LoadNoGreen, 200, 100, 50, Expect565(200, 0, 50)},
      // Inverting first, then grey: (55 + 2 * 155 + 255) / 4 = 155.
      {LoadOutput565 | LoadInvert | LoadGrayscale, 200, 100, 0, Expect565(155, 155, 155)},
      {LoadOutput555, 255, 128, 8, (31 << 10) | (16 << 5) | 1},
      {LoadOutput444, 255, 128, 31, (15 << 8) | (8 << 4) | 1},
      {0, 255, 255, 255, 0},
      // The first output bit found wins.
      {LoadOutput565 | LoadOutput444, 255, 255, 255, 0xFFFF},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ConvertColor(c.flags, c.r, c.g, c.b), c.expected) << std::hex << c.flags;
  }
}

TEST(ConvertColor, ContrastAndBrightnessCorrection) {
  ColorGuard guard(192, 140);
  // x -> (x - 128) * 192 / 128 + 128 + 12, truncated toward zero, clamped to 0..255.
  auto corrected = [](int x) {
    int v = (x - 128) * 192 / 128 + 128 + 12;
    return v < 0 ? 0 : v > 255 ? 255 : v;
  };
  EXPECT_EQ(corrected(127), 139);  // -1 * 1.5 truncates to -1, not -2
  EXPECT_EQ(ConvertColor(LoadOutput565 | LoadColorCorrect, 10, 127, 250),
            Expect565(static_cast<uint32_t>(corrected(10)), static_cast<uint32_t>(corrected(127)),
                      static_cast<uint32_t>(corrected(250))));
  // Without the flag nothing changes; magenta-like colours are left alone.
  EXPECT_EQ(ConvertColor(LoadOutput565, 10, 127, 250), Expect565(10, 127, 250));
  EXPECT_EQ(ConvertColor(LoadOutput565 | LoadColorCorrect, 250, 8, 249), Expect565(250, 8, 249));
}

// Outside input that must give null, never a read or write outside a buffer.
TEST(BmpImage, RejectsMalformedFiles) {
  auto base = [] {
    BmpSpec spec;
    spec.width = 4;
    spec.height = 3;
    spec.bitCount = 8;
    for (uint32_t i = 0; i < 4; ++i) spec.palette.push_back(i * 0x111111);
    spec.pixels.assign(12, 1);
    return spec;
  };
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
  };
  std::vector<Case> cases;
  {
    std::vector<uint8_t> f = WriteBmp(base());
    f.resize(30);
    cases.push_back({"truncated header", f});
  }
  auto with = [&](const char* what, auto change) {
    BmpSpec spec = base();
    change(spec);
    cases.push_back({what, WriteBmp(spec)});
  };
  with("width 0", [](BmpSpec& s) { s.width = 0; });
  with("height 0", [](BmpSpec& s) { s.height = 0; });
  with("negative width", [](BmpSpec& s) { s.width = -4; });
  with("negative height", [](BmpSpec& s) { s.height = -3; });
  with("width too large", [](BmpSpec& s) { s.width = 40000; s.height = 1; s.pixels.clear(); });
  {
    // 30000 x 30000 in the header (1.8 GB of pixels), one row of data in the file.
    BmpSpec spec = base();
    spec.width = 30000;
    spec.height = 1;
    spec.bitCount = 24;
    spec.palette.clear();
    spec.pixels.clear();
    std::vector<uint8_t> f = WriteBmp(spec);
    f[22] = 0x30;
    f[23] = 0x75;
    cases.push_back({"huge width and height, little data", f});
  }
  with("compressed", [](BmpSpec& s) { s.compression = 1; });
  with("1 bit", [](BmpSpec& s) { s.bitCount = 1; s.palette.resize(2); s.pixels.assign(12, 0); });
  with("2 bits", [](BmpSpec& s) { s.bitCount = 2; });
  with("7 bits", [](BmpSpec& s) { s.bitCount = 7; });
  with("colours used beyond the palette size", [](BmpSpec& s) { s.colorsUsed = 300; });
  with("8-bit index past the palette", [](BmpSpec& s) { s.pixels[5] = 4; });
  with("4-bit index past the palette", [](BmpSpec& s) { s.bitCount = 4; s.pixels[11] = 9; });
  {
    // Cut short and claiming more than 4M pixels (2049 x 2048): memory the file never paid for.
    std::vector<uint8_t> f = WriteBmp(base());
    f[18] = 0x01;
    f[19] = 0x08;
    f[22] = 0x00;
    f[23] = 0x08;
    cases.push_back({"cut short, more than 4M pixels", f});
  }
  cases.push_back({"unknown magic", {'G', 'I', 'F', '8', '9', 'a'}});
  cases.push_back({"one byte", {'B'}});
  cases.push_back({"magic only", {'B', 'M'}});
  for (const Case& c : cases) {
    EXPECT_EQ(Decode(c.file), nullptr) << c.what;
  }
  EXPECT_EQ(DecodeImage(nullptr, 0, 0), nullptr);
  EXPECT_NE(Decode(WriteBmp(base())), nullptr);  // the unchanged file is fine
}

// A file whose pixel data is cut short keeps its picture: the rows present (bottom-up in the file) are
// decoded, of a row cut in the middle its whole pixels, and everything else is zero. Every cut of every
// bit count, from the memory decoder and through a file handle.
TEST(BmpImage, PixelDataCutShortKeepsTheRowsPresentAndLeavesTheRestZero) {
  for (uint16_t bits : {4, 8, 16, 24, 32}) {
    const int32_t width = 5, height = 4;
    BmpSpec spec;
    spec.width = width;
    spec.height = height;
    spec.bitCount = bits;
    if (bits <= 8) {
      for (uint32_t i = 0; i < 16; ++i) spec.palette.push_back(Scramble(i + 3) & 0xFFFFFF);
    }
    for (int32_t i = 0; i < width * height; ++i) {
      // Non-zero pixels, so that a zero can only mean "not in the file".
      uint32_t v = Scramble(static_cast<uint32_t>(i) + 50u * bits);
      if (bits <= 8) v = 1 + v % 15;
      if (bits == 16) v = (v & 0x7FFF) | 0x0421;
      if (bits == 24) v = (v & 0xFFFFFF) | 0x080808;
      if (bits == 32) v |= 0x08080808;
      spec.pixels.push_back(v);
    }
    const std::vector<uint8_t> whole = WriteBmp(spec);
    const size_t stride = ((static_cast<size_t>(width) * bits + 31) / 32) * 4;
    const size_t dataStart = whole.size() - stride * height;
    for (size_t cut = dataStart; cut < whole.size(); ++cut) {
      SCOPED_TRACE("bits " + std::to_string(bits) + ", " + std::to_string(cut - dataStart) + " data bytes");
      const std::vector<uint8_t> file(whole.begin(), whole.begin() + static_cast<long>(cut));
      for (int pass = 0; pass < 2; ++pass) {
        ImagePtr image = pass == 0 ? Decode(file) : LoadThroughFileSystem(file);
        ASSERT_NE(image, nullptr);
        ASSERT_EQ(image->width, width);
        ASSERT_EQ(image->height, height);
        for (int32_t y = 0; y < height; ++y) {
          // Picture row y is file row height - 1 - y; its bytes in the file, and the pixels they hold whole.
          const size_t rowStart = static_cast<size_t>(height - 1 - y) * stride;
          const size_t present = cut - dataStart > rowStart ? std::min(cut - dataStart - rowStart, stride) : 0;
          const size_t pixelsPresent = std::min<size_t>(width, present * 8 / bits);
          for (int32_t x = 0; x < width; ++x) {
            const uint32_t v = spec.pixels[static_cast<size_t>(y * width + x)];
            const bool there = static_cast<size_t>(x) < pixelsPresent;
            const uint16_t expected =
                !there ? 0 : bits <= 8 ? Expect565(spec.palette[v]) : bits == 16 ? Expect565From555(v) : Expect565(v);
            ASSERT_EQ(image->pixels[y * width + x], expected) << x << "," << y;
            if (bits == 32) {
              const uint32_t a = v >> 24;
              ASSERT_EQ(image->alpha[y * width + x], !there ? 0 : a >= 251 ? 32 : a / 8) << x << "," << y;
            }
          }
        }
      }
    }
  }
  {
    // The height field says 30000 rows, the file holds 3: the picture's last 3 rows.
    BmpSpec spec;
    spec.width = 4;
    spec.height = 3;
    spec.pixels = {0x102030, 0x405060, 0x708090, 0xA0B0C0, 1, 2, 3, 4, 0xFFFFFF, 0x808080, 0x404040, 0x202020};
    std::vector<uint8_t> f = WriteBmp(spec);
    f[22] = 0x30;
    f[23] = 0x75;
    ImagePtr image = Decode(f);
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->height, 30000);
    for (int32_t i = 0; i < 12; ++i) {
      EXPECT_EQ(image->pixels[(30000 - 3) * 4 + i], Expect565(spec.pixels[static_cast<size_t>(i)])) << i;
    }
    EXPECT_EQ(image->pixels[0], 0);
    EXPECT_EQ(image->pixels[(30000 - 3) * 4 - 1], 0);
  }
  {
    // 2048 x 2048 (4M pixels, the most a short file may claim) with one row present.
    BmpSpec spec;
    spec.width = 2048;
    spec.height = 1;
    spec.pixels.assign(2048, 0x00FF00);
    std::vector<uint8_t> f = WriteBmp(spec);
    f[22] = 0x00;
    f[23] = 0x08;
    ImagePtr image = Decode(f);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->height, 2048);
    EXPECT_EQ(image->pixels[2047 * 2048 + 17], Expect565(0x00FF00));
    EXPECT_EQ(image->pixels[2046 * 2048 + 17], 0);
  }
}

// ---- RL

namespace {

// Expands the codes of an RL image, found through its row offsets, into palette indices
// (RlTransparent for transparent pixels), one stored row at a time.
std::vector<int32_t> ExpandRl(const Image& image) {
  const uint32_t scale = (image.flags & ImageFlagDoubleSize) ? 2 : 1;
  const uint32_t width = static_cast<uint32_t>(image.width) / scale;
  const uint32_t height = static_cast<uint32_t>(image.height) / scale;
  std::vector<int32_t> out;
  for (uint32_t y = 0; y < height; ++y) {
    const uint8_t* p = image.RlData() + image.rowOffsets[y];
    uint32_t x = 0;
    while (x < width) {
      uint8_t c = *p++;
      if (c == 0) {
        out.push_back(RlTransparent);
        ++x;
      } else if (c == 254) {
        uint8_t i = *p++, n = *p++;
        for (uint8_t k = 0; k < n; ++k) out.push_back(i);
        x += n;
      } else if (c == 255) {
        uint8_t n = *p++;
        for (uint8_t k = 0; k < n; ++k) out.push_back(RlTransparent);
        x += n;
      } else {
        out.push_back(c);
        ++x;
      }
    }
  }
  return out;
}

RlSpec SmallRl() {
  RlSpec spec;
  spec.width = 5;
  spec.height = 3;
  spec.palette = {0x0000, 0xF800, 0x07E0, 0x001F, 0xFFFF};
  spec.pixels = {RlTransparent, 1, 1, 1, 0,   //
                 4, RlTransparent, RlTransparent, RlTransparent, 2,  //
                 3, 3, 0, 0, RlTransparent};
  return spec;
}

}  // namespace

TEST(RlImage, KeepsCodesWithRowOffsets) {
  RlSpec spec = SmallRl();
  std::vector<uint8_t> file = WriteRl(spec);
  ImagePtr image = Decode(file);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->width, 5);
  EXPECT_EQ(image->height, 3);
  EXPECT_EQ(image->flags, ImageFlagRl);
  EXPECT_EQ(image->paletteCount, 5);
  EXPECT_EQ(image->alpha, nullptr);
  EXPECT_EQ(image->dataSize, file.size() - 12);
  // The buffer is the file after its 12-byte header.
  EXPECT_EQ(0, std::memcmp(image->RlData(), file.data() + 12, file.size() - 12));
  EXPECT_EQ(image->RlColor(1), 0xF800);
  EXPECT_EQ(image->RlAlpha(1), 32);
  EXPECT_EQ(ExpandRl(*image), spec.pixels);
}

TEST(RlImage, LongRowUsesTheThreeByteLengthAndEveryOffsetIncludesTheWholeTable) {
  // Row 1 alternates two colours over 300 pixels: 300 single-pixel codes.
  RlSpec spec;
  spec.width = 300;
  spec.height = 3;
  spec.palette = {0, 0x1111, 0x2222};
  for (int x = 0; x < 300; ++x) spec.pixels.push_back(RlTransparent);
  for (int x = 0; x < 300; ++x) spec.pixels.push_back(1 + x % 2);
  for (int x = 0; x < 300; ++x) spec.pixels.push_back(2);
  std::vector<uint8_t> file = WriteRl(spec);
  // Length table after the 12-byte header and the 6-byte palette: rows of 4 (255 255 255 45), 300 and
  // 6 (254 2 255 254 2 45) bytes.
  const uint8_t expectedTable[] = {4, 255, 0x01, 0x2C, 6};
  ASSERT_EQ(0, std::memcmp(file.data() + 18, expectedTable, sizeof(expectedTable)));
  ImagePtr image = Decode(file);
  ASSERT_NE(image, nullptr);
  // Offsets count from the buffer start (after the header): palette 6, table 5, then the rows.
  EXPECT_EQ(image->rowOffsets[0], 6u + 5u);
  EXPECT_EQ(image->rowOffsets[1], 6u + 5u + 4u);
  EXPECT_EQ(image->rowOffsets[2], 6u + 5u + 4u + 300u);
  EXPECT_EQ(ExpandRl(*image), spec.pixels);
}

TEST(RlImage, AlphaLevelsAreClampedAndDoubleSizeIsRecorded) {
  RlSpec spec = SmallRl();
  spec.alphas = {0, 16, 32, 33, 200};
  ImagePtr image = Decode(WriteRl(spec), LoadDoubleSize);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->flags, ImageFlagRl | ImageFlagRlAlpha | ImageFlagDoubleSize);
  EXPECT_EQ(image->width, 10);
  EXPECT_EQ(image->height, 6);
  const uint8_t expected[] = {0, 16, 32, 32, 32};
  for (uint32_t i = 0; i < 5; ++i) EXPECT_EQ(image->RlAlpha(i), expected[i]) << i;
  EXPECT_EQ(ExpandRl(*image), spec.pixels);
  // Colour effects do not touch RL palettes.
  ImagePtr grey = Decode(WriteRl(spec), LoadGrayscale | LoadInvert);
  ASSERT_NE(grey, nullptr);
  EXPECT_EQ(grey->RlColor(1), 0xF800);
}

TEST(RlImage, RejectsMalformedFiles) {
  const std::vector<uint16_t> palette = {0, 0x1111, 0x2222};
  auto rows = [&](std::vector<std::vector<uint8_t>> r, uint16_t width = 4) {
    return WriteRlRows(width, static_cast<uint16_t>(r.size()), palette, {}, r);
  };
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
  };
  std::vector<Case> cases = {
      {"width 0", rows({{}}, 0)},
      {"height 0", WriteRlRows(4, 0, palette, {}, {})},
      {"single pixel index at the palette count", rows({{1, 2, 3, 0}})},
      {"run index at the palette count", rows({{254, 3, 4}})},
      {"run cut off at the row end", rows({{1, 1, 254, 2}, {1, 1, 1, 1}})},
      {"transparent run cut off at the row end", rows({{1, 1, 1, 255}, {1, 1, 1, 1}})},
      {"row longer than the width", rows({{1, 1, 1, 1, 1}})},
      {"run past the width", rows({{254, 1, 5}})},
  };
  {
    std::vector<uint8_t> f = rows({{1, 1, 1, 1}, {1, 1, 1, 1}});
    f.resize(f.size() - 2);
    cases.push_back({"codes past the end of the file", f});
  }
  {
    // The header says 50 rows; the length table runs out of the file.
    std::vector<uint8_t> f = rows({{1, 1, 1, 1}});
    f[6] = 50;
    cases.push_back({"length table outside the file", f});
  }
  {
    // A long length entry whose two length bytes are missing.
    std::vector<uint8_t> f = {'R', 'L', 0, 0, 4, 0, 1, 0, 0, 0, 0, 0, 255};
    cases.push_back({"long length cut off", f});
  }
  {
    std::vector<uint8_t> f = rows({{1, 1, 1, 1}});
    f[8] = 200;  // 200 palette entries: the palette runs out of the file
    cases.push_back({"palette outside the file", f});
  }
  cases.push_back({"truncated header", {'R', 'L', 0, 0, 4}});
  for (const Case& c : cases) {
    EXPECT_EQ(Decode(c.file), nullptr) << c.what;
  }
  EXPECT_NE(Decode(rows({{1, 1, 255, 2}, {254, 0, 4}})), nullptr);  // well-formed rows are fine
}

// A row whose codes cover fewer pixels than the width loads as it is (it draws only its own codes);
// the rows keep their offsets.
TEST(RlImage, RowsCoveringFewerPixelsThanTheWidthLoad) {
  const std::vector<std::vector<uint8_t>> rows = {{1, 1}, {254, 2, 4}, {}, {255, 1, 1}, {0}};
  std::vector<uint8_t> file = WriteRlRows(4, 5, {0, 0x1111, 0x2222}, {}, rows);
  ImagePtr image = Decode(file);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->width, 4);
  EXPECT_EQ(image->height, 5);
  // Palette 6 bytes, a table of 5 one-byte lengths, then the rows back to back.
  const uint32_t expected[] = {11, 13, 16, 16, 19};
  for (uint32_t r = 0; r < 5; ++r) EXPECT_EQ(image->rowOffsets[r], expected[r]) << r;
}

TEST(OutlineImage, KeyPixelsNextToContentTakeTheOutlineColour) {
  // 5 x 4 picture, all key but pixel (1, 1).
  Image* image = new Image();
  image->width = 5;
  image->height = 4;
  image->pixels = static_cast<Rgb565*>(MemAlloc(5 * 4 * 2));
  for (int i = 0; i < 20; ++i) image->pixels[i] = ColorKey;
  image->pixels[1 * 5 + 1] = 0x1234;
  image->alpha = static_cast<uint8_t*>(MemAlloc(20));
  MakeOutlineImage(image, 0x00FF);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 5; ++x) {
      uint16_t expected = ColorKey;
      if (x == 1 && y == 1) {
        expected = 0x1234;
      } else if (x <= 2 && y <= 2) {
        expected = 0x00FF;  // one of the eight neighbours of (1, 1)
      }
      EXPECT_EQ(image->pixels[y * 5 + x], expected) << x << "," << y;
    }
  }
  EXPECT_EQ(image->alpha, nullptr);
  delete image;
}
