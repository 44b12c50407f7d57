#include "velmar/gfx/image.h"

#include <cstring>

#include "velmar/files/file_system.h"
#include "velmar/gfx/gfx_caches.h"

int32_t gColorContrast = 128;
int32_t gColorBrightness = 128;

Image::Image()
    : width(0), height(0), flags(0), pixels(nullptr), alpha(nullptr), paletteCount(0), rowOffsets(nullptr),
      dataSize(0) {}

Image::~Image() {
  MemFree(rowOffsets);
  MemFree(pixels);
  if (HasAlphaPlane()) MemFree(alpha);
}

namespace {

// Where a picture's bytes come from: an open file handle or a buffer in memory. Read returns the
// bytes actually delivered, so a short file is noticed.
class ByteSource {
 public:
  virtual ~ByteSource() {}
  virtual uint32_t Read(void* out, uint32_t count) = 0;
  virtual uint32_t Remaining() const = 0;
  bool ReadAll(void* out, uint32_t count) { return Read(out, count) == count; }
  bool Skip(uint32_t count) {
    uint8_t scratch[256];
    while (count > 0) {
      uint32_t n = count < sizeof(scratch) ? count : static_cast<uint32_t>(sizeof(scratch));
      if (Read(scratch, n) != n) return false;
      count -= n;
    }
    return true;
  }
};

class HandleSource : public ByteSource {
 public:
  HandleSource(FileSystem* fs, FileHandle* handle) : fs_(fs), handle_(handle) {}
  uint32_t Read(void* out, uint32_t count) override { return fs_->Read(handle_, out, count); }
  uint32_t Remaining() const override {
    return handle_->position < handle_->size ? handle_->size - handle_->position : 0;
  }

 private:
  FileSystem* fs_;
  FileHandle* handle_;
};

class MemorySource : public ByteSource {
 public:
  MemorySource(const uint8_t* data, uint32_t size) : data_(data), size_(size) {}
  uint32_t Read(void* out, uint32_t count) override {
    uint32_t n = count < size_ - position_ ? count : size_ - position_;
    if (n > 0) std::memcpy(out, data_ + position_, n);
    position_ += n;
    return n;
  }
  uint32_t Remaining() const override { return size_ - position_; }

 private:
  const uint8_t* data_;
  uint32_t size_;
  uint32_t position_ = 0;
};

uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t U32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

inline uint16_t Pack565(uint32_t r, uint32_t g, uint32_t b) {
  return static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}

// The colour of one BMP pixel under the load flags.
inline uint16_t PixelColor(uint32_t flags, uint32_t r, uint32_t g, uint32_t b) {
  if (flags == LoadOutput565) return Pack565(r, g, b);
  return ConvertColor(flags, static_cast<int32_t>(r), static_cast<int32_t>(g), static_cast<int32_t>(b));
}

// Known sizes of the BMP information header beyond the 40-byte one; their extra fields are skipped.
constexpr uint32_t kBmpInfoSize = 40;
constexpr uint32_t kBmpInfoMaxSize = 124;
// The largest picture a BMP file whose pixel data is cut short may claim: 2048 x 2048, 8 MB of pixels,
// more than the handheld's memory holds for a picture.
constexpr uint64_t kBmpMaxShortPixels = 1u << 22;

Image* ReadBmp(ByteSource& src, uint32_t flags) {
  // The rest of the file header (file size, reserved, data offset) and the information header.
  uint8_t header[52];
  if (!src.ReadAll(header, sizeof(header))) return nullptr;
  uint32_t infoSize = U32(header + 12);
  int32_t width = static_cast<int32_t>(U32(header + 16));
  int32_t height = static_cast<int32_t>(U32(header + 20));
  uint32_t bitCount = U16(header + 26);
  uint32_t compression = U32(header + 28);
  uint32_t colorsUsed = U32(header + 44);
  if (infoSize > kBmpInfoSize && infoSize <= kBmpInfoMaxSize && !src.Skip(infoSize - kBmpInfoSize)) return nullptr;

  if ((flags & LoadColorCorrect) && gColorContrast == 128 && gColorBrightness == 128) flags &= ~LoadColorCorrect;
  if (compression != 0) return nullptr;
  if (bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32) return nullptr;
  // Top-down (negative height) pictures are not supported.
  if (width <= 0 || height <= 0 || width > ImageMaxSide || height > ImageMaxSide) return nullptr;

  // The palette, converted once.
  uint16_t palette[256];
  uint32_t paletteCount = 0;
  if (bitCount <= 8) {
    uint32_t full = 1u << bitCount;
    paletteCount = colorsUsed != 0 ? colorsUsed : full;
    if (paletteCount > full) return nullptr;
    for (uint32_t i = 0; i < paletteCount; ++i) {
      uint8_t quad[4];
      if (!src.ReadAll(quad, 4)) return nullptr;
      palette[i] = PixelColor(flags, quad[2], quad[1], quad[0]);
    }
  }

  // Rows are padded to 4 bytes. A file cut short keeps its picture: the rows present are decoded (of a
  // row cut in the middle, its whole pixels), the rest stays zero. Only the pixels that were promised
  // cost memory the file did not pay for, so a short file may not claim a huge picture.
  const uint64_t rowData = (static_cast<uint64_t>(width) * bitCount + 7) / 8;
  const uint64_t stride = ((static_cast<uint64_t>(width) * bitCount + 31) / 32) * 4;
  const uint64_t pixelCount64 = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
  if (stride * static_cast<uint64_t>(height - 1) + rowData > src.Remaining() && pixelCount64 > kBmpMaxShortPixels) {
    return nullptr;
  }

  const uint32_t pixelCount = static_cast<uint32_t>(pixelCount64);
  Rgb565* pixels = static_cast<Rgb565*>(MemAlloc(pixelCount * 2));
  std::memset(pixels, 0, static_cast<size_t>(pixelCount) * 2);
  uint8_t* alpha = nullptr;
  if (bitCount == 32) {
    alpha = static_cast<uint8_t*>(MemAlloc(pixelCount));
    std::memset(alpha, 0, pixelCount);
  }
  uint8_t* row = static_cast<uint8_t*>(MemAlloc(static_cast<uint32_t>(stride)));
  bool ok = true;
  for (int32_t fileRow = 0; fileRow < height && ok; ++fileRow) {
    // The padding of the last row present may be missing.
    const uint32_t got = src.Read(row, static_cast<uint32_t>(stride));
    const int32_t count = got >= rowData ? width : static_cast<int32_t>(static_cast<uint64_t>(got) * 8 / bitCount);
    // The first row in the file is the picture's last.
    const uint32_t y = static_cast<uint32_t>(height - 1 - fileRow);
    Rgb565* out = pixels + y * static_cast<uint32_t>(width);
    const uint8_t* in = row;
    switch (bitCount) {
      case 24:
        for (int32_t x = 0; x < count; ++x, in += 3) out[x] = PixelColor(flags, in[2], in[1], in[0]);
        break;
      case 32: {
        uint8_t* a = alpha + y * static_cast<uint32_t>(width);
        for (int32_t x = 0; x < count; ++x, in += 4) {
          out[x] = PixelColor(flags, in[2], in[1], in[0]);
          a[x] = in[3] >= 251 ? static_cast<uint8_t>(AlphaOpaque) : static_cast<uint8_t>(in[3] >> 3);
        }
        break;
      }
      case 16:
        for (int32_t x = 0; x < count; ++x, in += 2) {
          uint32_t v = U16(in);
          if (flags == LoadOutput565) {
            out[x] = static_cast<Rgb565>((v & 0x1F) | ((v & 0x7FE0) << 1));
          } else {
            out[x] = ConvertColor(flags, static_cast<int32_t>((v >> 7) & 0xF8), static_cast<int32_t>((v >> 2) & 0xF8),
                                  static_cast<int32_t>((v << 3) & 0xF8));
          }
        }
        break;
      case 8:
        for (int32_t x = 0; x < count && ok; ++x) {
          uint32_t i = in[x];
          if (i >= paletteCount) ok = false;
          else out[x] = palette[i];
        }
        break;
      case 4:
        for (int32_t x = 0; x < count && ok; ++x) {
          uint32_t b = in[x >> 1];
          uint32_t i = (x & 1) ? (b & 0x0F) : (b >> 4);
          if (i >= paletteCount) ok = false;
          else out[x] = palette[i];
        }
        break;
    }
    if (got < stride) break;  // the file ends here
  }
  MemFree(row);
  if (!ok) {
    MemFree(pixels);
    MemFree(alpha);
    return nullptr;
  }
  Image* image = new Image();
  image->width = width;
  image->height = height;
  image->pixels = pixels;
  image->alpha = alpha;
  return image;
}

// Checks that the codes of one row stay inside it, name only palette entries that exist and cover no
// more than the row's width. A row that covers fewer pixels is kept: it draws what its codes say and
// leaves the rest of its width transparent.
bool RlRowValid(const uint8_t* codes, uint32_t length, uint32_t paletteCount, uint32_t width) {
  uint64_t x = 0;
  uint32_t pos = 0;
  while (pos < length) {
    uint32_t c = codes[pos];
    if (c == 0) {
      x += 1;
      pos += 1;
    } else if (c == 254) {
      if (length - pos < 3 || codes[pos + 1] >= paletteCount) return false;
      x += codes[pos + 2];
      pos += 3;
    } else if (c == 255) {
      if (length - pos < 2) return false;
      x += codes[pos + 1];
      pos += 2;
    } else {
      if (c >= paletteCount) return false;
      x += 1;
      pos += 1;
    }
    if (x > width) return false;
  }
  return true;
}

Image* ReadRl(ByteSource& src, uint32_t flags) {
  uint8_t header[10];
  if (!src.ReadAll(header, sizeof(header))) return nullptr;
  const uint32_t fileFlags = U16(header);
  const uint32_t width = U16(header + 2);
  const uint32_t height = U16(header + 4);
  const uint32_t paletteCount = U16(header + 6);
  const bool hasAlpha = (fileFlags & 1) != 0;
  const bool doubled = (flags & LoadDoubleSize) != 0;
  const uint32_t scale = doubled ? 2 : 1;
  if (width == 0 || height == 0 || width * scale > static_cast<uint32_t>(ImageMaxSide) ||
      height * scale > static_cast<uint32_t>(ImageMaxSide)) {
    return nullptr;
  }

  const uint32_t size = src.Remaining();
  const uint64_t palettePart = static_cast<uint64_t>(paletteCount) * (hasAlpha ? 3 : 2);
  // At least the palette and one length byte per row.
  if (palettePart + height > size) return nullptr;
  uint8_t* data = static_cast<uint8_t*>(MemAlloc(size));
  if (!src.ReadAll(data, size)) {
    MemFree(data);
    return nullptr;
  }
  if (hasAlpha) {
    // Levels above opaque would blend with negative weights.
    uint8_t* levels = data + 2 * paletteCount;
    for (uint32_t i = 0; i < paletteCount; ++i) {
      if (levels[i] > AlphaOpaque) levels[i] = static_cast<uint8_t>(AlphaOpaque);
    }
  }

  // Row offsets: after the palette, the lengths of the rows before, and finally the whole table.
  uint32_t* offsets = static_cast<uint32_t*>(MemAlloc(height * 4));
  uint64_t pos = palettePart;
  uint64_t sum = 0;
  bool ok = true;
  for (uint32_t r = 0; r < height; ++r) {
    if (pos >= size) {
      ok = false;
      break;
    }
    uint32_t length = data[pos++];
    if (length == 255) {
      if (pos + 2 > size) {
        ok = false;
        break;
      }
      length = (static_cast<uint32_t>(data[pos]) << 8) | data[pos + 1];
      pos += 2;
    }
    offsets[r] = static_cast<uint32_t>(palettePart + sum);  // the table size is added below
    sum += length;
  }
  const uint64_t tableSize = pos - palettePart;
  if (ok && palettePart + tableSize + sum > size) ok = false;
  for (uint32_t r = 0; r < height && ok; ++r) {
    offsets[r] += static_cast<uint32_t>(tableSize);
    uint64_t next = r + 1 < height ? offsets[r + 1] + tableSize : palettePart + tableSize + sum;
    uint32_t length = static_cast<uint32_t>(next - offsets[r]);
    if (!RlRowValid(data + offsets[r], length, paletteCount, width)) ok = false;
  }
  if (!ok) {
    MemFree(offsets);
    MemFree(data);
    return nullptr;
  }

  Image* image = new Image();
  image->width = static_cast<int32_t>(width * scale);
  image->height = static_cast<int32_t>(height * scale);
  image->flags = ImageFlagRl | (hasAlpha ? ImageFlagRlAlpha : 0) | (doubled ? ImageFlagDoubleSize : 0);
  image->pixels = reinterpret_cast<Rgb565*>(data);
  image->paletteCount = static_cast<uint16_t>(paletteCount);
  image->rowOffsets = offsets;
  image->dataSize = size;
  return image;
}

Image* ReadImage(ByteSource& src, uint32_t flags) {
  uint8_t magic[2];
  if (!src.ReadAll(magic, 2)) return nullptr;
  if ((flags & LoadOutputMask) == 0) flags |= LoadOutput565;
  if (magic[0] == 'B' && magic[1] == 'M') return ReadBmp(src, flags);
  if (magic[0] == 'R' && magic[1] == 'L') return ReadRl(src, flags);
  return nullptr;
}

}  // namespace

Image* LoadImage(FileSystem* fileSystem, FileHandle* handle, uint32_t flags) {
  if (fileSystem == nullptr || handle == nullptr) return nullptr;
  HandleSource src(fileSystem, handle);
  return ReadImage(src, flags);
}

Image* LoadImage(ResourceCache<Image>* cache, FileHandle* handle, uint32_t flags) {
  FileSystem* fs = cache != nullptr && cache->fileSystem != nullptr ? cache->fileSystem : gFileSystem;
  return LoadImage(fs, handle, flags);
}

Image* DecodeImage(const uint8_t* data, uint32_t size, uint32_t flags) {
  if (data == nullptr) return nullptr;
  MemorySource src(data, size);
  return ReadImage(src, flags);
}

uint16_t ConvertColor(uint32_t flags, int32_t r, int32_t g, int32_t b) {
  if (flags == LoadOutput565) return Pack565(static_cast<uint32_t>(r), static_cast<uint32_t>(g), static_cast<uint32_t>(b));
  if (flags & (LoadGrayscale | LoadInvert | LoadNoRed | LoadNoGreen | LoadNoBlue)) {
    if (flags & LoadInvert) {
      r = 255 - r;
      g = 255 - g;
      b = 255 - b;
    }
    if (flags & LoadNoRed) r = 0;
    if (flags & LoadNoGreen) g = 0;
    if (flags & LoadNoBlue) b = 0;
    if (flags & LoadGrayscale) r = g = b = (r + 2 * g + b) >> 2;
  }
  if ((flags & LoadColorCorrect) && (gColorContrast != 128 || gColorBrightness != 128)) {
    // Transparent magenta stays untouched.
    const bool magentaLike = r >= 248 && g < 9 && b >= 248;
    if (!magentaLike) {
      int32_t* channels[3] = {&r, &g, &b};
      for (int32_t* x : channels) {
        int32_t v = (*x - 128) * gColorContrast / 128 + 128;
        if (gColorBrightness != 128) v += gColorBrightness - 128;
        *x = v < 0 ? 0 : (v > 255 ? 255 : v);
      }
    }
  }
  const uint32_t ur = static_cast<uint32_t>(r), ug = static_cast<uint32_t>(g), ub = static_cast<uint32_t>(b);
  if (flags & LoadOutput565) return Pack565(ur, ug, ub);
  if (flags & LoadOutput555) return static_cast<uint16_t>(((ur >> 3) << 10) | ((ug >> 3) << 5) | (ub >> 3));
  if (flags & LoadOutput444) return static_cast<uint16_t>(((ur >> 4) << 8) | ((ug >> 4) << 4) | (ub >> 4));
  return 0;
}

void MakeOutlineImage(Image* image, Rgb565 outlineColor) {
  if (image == nullptr || image->IsRl() || image->pixels == nullptr || image->width <= 0 || image->height <= 0) {
    return;
  }
  const int32_t w = image->width, h = image->height;
  const Rgb565* src = image->pixels;
  Rgb565* out = static_cast<Rgb565*>(MemAlloc(static_cast<uint32_t>(w) * static_cast<uint32_t>(h) * 2));
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      Rgb565 p = src[y * w + x];
      if (p == ColorKey) {
        bool edge = false;
        for (int32_t dy = -1; dy <= 1 && !edge; ++dy) {
          for (int32_t dx = -1; dx <= 1 && !edge; ++dx) {
            int32_t nx = x + dx, ny = y + dy;
            if ((dx != 0 || dy != 0) && nx >= 0 && nx < w && ny >= 0 && ny < h && src[ny * w + nx] != ColorKey) {
              edge = true;
            }
          }
        }
        if (edge) p = outlineColor;
      }
      out[y * w + x] = p;
    }
  }
  MemFree(image->pixels);
  image->pixels = out;
  if (image->HasAlphaPlane()) MemFree(image->alpha);
  image->alpha = nullptr;
}
