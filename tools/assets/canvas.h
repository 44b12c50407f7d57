// A simple picture to draw the game's art into: 0x00RRGGBB pixels, magenta meaning transparent, with
// the few shapes the art is made of (rectangles, gradients, circles, ellipses, triangles, lines,
// outlines) and conversion to the BMP files the engine reads.
#pragma once

#include <cstdint>
#include <vector>

// Transparent in every picture (the engine's colour key once converted to Rgb565).
constexpr uint32_t KeyColour = 0xFF00FF;

// t in 0..256: a at 0, b at 256.
uint32_t MixColour(uint32_t a, uint32_t b, int t);
// Each channel times percent / 100, clamped.
uint32_t ScaleColour(uint32_t c, int percent);

class Canvas {
 public:
  Canvas() = default;
  Canvas(int width, int height, uint32_t fill = KeyColour);

  int Width() const { return mWidth; }
  int Height() const { return mHeight; }
  uint32_t Get(int x, int y) const;
  void Set(int x, int y, uint32_t colour);  // outside the picture: nothing

  void Fill(uint32_t colour);
  void FillRect(int x, int y, int w, int h, uint32_t colour);
  // Top row `top`, bottom row `bottom`, rows between mixed; ordered-dithered to the 16-bit colours the
  // engine shows, so that a long gradient does not fall into visible bands.
  void VerticalGradient(int x, int y, int w, int h, uint32_t top, uint32_t bottom);
  void HorizontalGradient(int x, int y, int w, int h, uint32_t left, uint32_t right);
  // A colour between two colours (t in 0..1), dithered at its place to 5-6-5 levels.
  void SetDithered(int x, int y, uint32_t a, uint32_t b, double t);
  void FrameRect(int x, int y, int w, int h, int thickness, uint32_t colour);
  void FillRoundRect(int x, int y, int w, int h, int radius, uint32_t colour);
  void FillCircle(int cx, int cy, int r, uint32_t colour);
  void FillEllipse(int cx, int cy, int rx, int ry, uint32_t colour);
  void Ring(int cx, int cy, int outer, int inner, uint32_t colour);
  void FillTriangle(int x0, int y0, int x1, int y1, int x2, int y2, uint32_t colour);
  void Line(int x0, int y0, int x1, int y1, uint32_t colour, int thickness = 1);
  // Every transparent pixel next to (8 neighbours) an opaque one takes the colour.
  void Outline(uint32_t colour);
  // Copies the opaque pixels of the source with its top-left corner at (x, y).
  void Blit(const Canvas& source, int x, int y);
  // A copy of a rectangle.
  Canvas Crop(int x, int y, int w, int h) const;

  // 24-bit BMP bytes.
  std::vector<uint8_t> ToBmp() const;

 private:
  int mWidth = 0;
  int mHeight = 0;
  std::vector<uint32_t> mPixels;
};

// Frames of equal size stacked top to bottom (the engine's sprite stripes).
Canvas StackFrames(const std::vector<Canvas>& frames);
