// Decoded pictures: BMP files converted on load to Rgb565 pixels (with an optional 8-bit alpha plane
// for 32-bit files), and the engine's own RL run-length palette format, kept compressed in memory and
// drawn straight from its codes by the RL blitter.
#pragma once

#include <cstdint>

#include "velmar/core/mem_alloc.h"
#include "velmar/core/types.h"

struct FileHandle;
class FileSystem;
template <typename T>
class ResourceCache;

// Image flags.
constexpr uint32_t ImageFlagRlAlpha = 0x1;         // RL palette carries alpha levels
constexpr uint32_t ImageFlagRl = 0x1000000;        // an RL image
constexpr uint32_t ImageFlagDoubleSize = 0x2000000;  // RL image loaded at double size

// Load flags (part of the image cache key).
constexpr uint32_t LoadFlipHorz = 0x10;       // FLIPHORZ: no effect in the readers
constexpr uint32_t LoadFlipVert = 0x20;       // FLIPVERT: no effect in the readers
constexpr uint32_t LoadOutput444 = 0x200;     // 12-bit 4-4-4 output
constexpr uint32_t LoadOutput555 = 0x400;     // 15-bit 5-5-5 output
constexpr uint32_t LoadOutput565 = 0x800;     // Rgb565 output, the default
constexpr uint32_t LoadOutputMask = 0xF00;    // with none of these set LoadImage adds LoadOutput565
constexpr uint32_t LoadGrayscale = 0x10000;   // GRAYSCALE
constexpr uint32_t LoadInvert = 0x20000;
constexpr uint32_t LoadNoRed = 0x40000;
constexpr uint32_t LoadNoGreen = 0x80000;
constexpr uint32_t LoadNoBlue = 0x100000;
constexpr uint32_t LoadColorCorrect = 0x200000;  // COLORCORRECT
constexpr uint32_t LoadDoubleSize = 0x2000000;   // RL only

// Largest width or height a picture may have (positions are 16.16 fixed point).
constexpr int32_t ImageMaxSide = 32767;

// Contrast and brightness of COLORCORRECT; 128 and 128 leave colours unchanged.
extern int32_t gColorContrast;
extern int32_t gColorBrightness;

struct Image : MemObject {
  int32_t width;   // pixels; an RL image loaded at double size has twice the stored values
  int32_t height;
  uint32_t flags;  // 0 for BMP images; ImageFlagRl (| ImageFlagRlAlpha | ImageFlagDoubleSize)
  // BMP: width x height pixels row by row from the top left, no padding.
  // RL: the file content after its 12-byte header (palette, alpha levels, row length table, codes).
  Rgb565* pixels;
  // Null, or width x height alpha levels 0..32 in pixel order. The value 1 is a marker that is never
  // freed.
  uint8_t* alpha;
  uint16_t paletteCount;  // RL only
  // RL only: one offset per stored row into the pixel buffer, where that row's codes begin.
  uint32_t* rowOffsets;
  // RL only: bytes in the pixel buffer.
  uint32_t dataSize;

  Image();
  ~Image();
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;

  bool IsRl() const { return (flags & ImageFlagRl) != 0; }
  bool HasAlphaPlane() const { return alpha != nullptr && alpha != reinterpret_cast<uint8_t*>(1); }
  // RL views of the pixel buffer.
  const uint8_t* RlData() const { return reinterpret_cast<const uint8_t*>(pixels); }
  // Palette entry i (little-endian in the buffer), i < paletteCount.
  Rgb565 RlColor(uint32_t i) const {
    const uint8_t* p = RlData() + 2 * i;
    return static_cast<Rgb565>(p[0] | (p[1] << 8));
  }
  // Alpha level 0..32 of palette entry i; AlphaOpaque without alpha levels.
  uint8_t RlAlpha(uint32_t i) const {
    return (flags & ImageFlagRlAlpha) ? RlData()[2u * paletteCount + i] : static_cast<uint8_t>(AlphaOpaque);
  }
};

// The marker value of Image::alpha that is never freed.
inline uint8_t* ImageAlphaMarker() { return reinterpret_cast<uint8_t*>(1); }

// Reads the picture of an open handle through the cache's file system: 'B','M' is a BMP file, 'R','L'
// an RL file, anything else gives null. Malformed pictures give null.
Image* LoadImage(ResourceCache<Image>* cache, FileHandle* handle, uint32_t flags);
// The same over a file system and a handle positioned at the file's start.
Image* LoadImage(FileSystem* fileSystem, FileHandle* handle, uint32_t flags);
// The same over a whole file in memory.
Image* DecodeImage(const uint8_t* data, uint32_t size, uint32_t flags);

// 8-bit channels to a 16-bit pixel by the output layout and colour effects of the load flags.
uint16_t ConvertColor(uint32_t flags, int32_t r, int32_t g, int32_t b);

// Replaces the pixels by a copy in which every ColorKey pixel with a non-key neighbour among its eight
// becomes the outline colour; the alpha plane is dropped. BMP images only.
void MakeOutlineImage(Image* image, Rgb565 outlineColor);
