// The copy loops of DisplaySurface::Present: a picture is read turned by choosing the base address and the
// steps of a pixel view, so that one copy routine serves every orientation and every frame-buffer layout.
// Square screens get a 4-to-3 horizontal squeeze, VGA raw frame buffers a 2 x 2 doubling of only the pixels
// that changed.
#pragma once

#include <cstdint>

#include "velmar/core/types.h"

// Pixel (x, y) of a view lies at base + x * xStep + y * yStep bytes; steps may be negative.
struct PixelView {
  int32_t bitsPerPixel;
  int32_t xStep;
  int32_t yStep;
  uint8_t* base;
};

// Side of the square tiles of the turned copy, in destination pixels.
constexpr int32_t PresentTileSize = 96;

// Copies `rect` (destination coordinates, right and bottom exclusive) from source to destination. With the
// whole-frame flag and identical layouts the copy is one block from the origin to (right, bottom).
void PresentRect(const PixelView& source, const PixelView& destination, const Rect& rect, bool wholeFrame);

// The back buffer (width x height, `pitch` bytes per row) seen from the device for orientation 1, 2 or 4:
// destination pixel (x, y) of a turned picture is source pixel (x, y) of this view.
PixelView BackBufferView(Rgb565* pixels, int32_t width, int32_t height, int32_t pitch, int32_t orientation);

// A back-buffer rectangle in device coordinates for orientation 1, 2 or 4.
Rect MapRectToDevice(const Rect& rect, int32_t orientation, int32_t width, int32_t height);

// The squeeze works on groups of 4 columns: the left edge moves down to a multiple of 4, the width grows to
// a multiple of 4, and a rectangle that then passes `width` is shifted left.
Rect WidenForSqueeze(const Rect& rect, int32_t width);
// Squeezes the back-buffer rectangle (widened as above) 4 to 3 into the destination, rows 1:1.
void PresentSqueezed(const Rgb565* pixels, int32_t pitch, int32_t width, const PixelView& destination,
                     const Rect& rect);
// One colour channel of a squeezed group (c0..c3 of 5 or 6 bits) to d0, d1, d2.
void SqueezeChannel(int32_t c0, int32_t c1, int32_t c2, int32_t c3, int32_t out[3]);

// Raw frame buffer of a VGA device: 480 x 640 pixels, rows of 960 bytes.
constexpr int32_t DoubledWidth = 480;
constexpr int32_t DoubledHeight = 640;
constexpr int32_t DoubledRowBytes = 960;
// Writes each pixel of the 320 x 240 back-buffer rectangle that differs from the compare cache as a 2 x 2
// block into the raw frame buffer, turned by orientation 2 or 4.
void PresentDoubled(const Rgb565* pixels, const Rgb565* cache, uint8_t* frame, const Rect& rect,
                    int32_t orientation);
