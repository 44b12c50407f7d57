// What a layer hands the blitters: the target surface and the clip of one draw call, and the sprite flag
// bits that sprite descriptions, layers and blitters share.
#pragma once

#include "velmar/core/types.h"

// A 16-bit target: the back buffer (filled by the frame renderer) or an image (SpriteLayer::RenderToImage).
struct DrawTarget {
  int32_t bitsPerPixel;   // 16
  int32_t bytesPerPixel;  // x pitch; always 2
  int32_t bytesPerRow;    // y pitch; always positive
  uint8_t* pixels;        // pixel (0, 0)
  int32_t clipLeft;       // drawable rectangle in target coordinates, right and bottom exclusive
  int32_t clipTop;
  int32_t clipRight;
  int32_t clipBottom;
};

// Built by a layer for each draw call: a sprite's target position is its position minus the origin, and
// the rectangle (target coordinates, right and bottom exclusive) bounds what the draw may write.
struct BlitClip {
  int32_t originX;
  int32_t originY;
  int32_t top;
  int32_t left;
  int32_t right;
  int32_t bottom;
};

// Sprite flags, as named by the sprite description keywords.
enum SpriteFlag : uint32_t {
  ALPHA_NONE = 0,
  ALPHA_LAYER = 0x1,
  ALPHA_PIXEL = 0x2,
  ALPHA_SEMI = 0x4,
  ALPHA_AUTO = 0x8,
  TRANS_NONE = 0,
  TRANS_COLOR = 0x10,
  RZ_NONE = 0,
  RZ_ZOOMED = 0x100,
  RZ_ROTOZOOMED = 0x200,
  RZ_HQZOOMED = 0x800,
  BLT_NORMAL = 0,
  BLT_LIGHTEN = 0x1000,
  BLT_DARKEN = 0x2000,
  BLT_DYNAMIC = 0x4000,
  FLIP_NONE = 0,
  FLIP_HORIZONTAL = 0x10000,
  FLIP_VERTICAL = 0x20000,
  FLIP_BOTH = 0x30000,
  ROTATE_NONE = 0,
  ROTATE_90 = 0x100000,
  ROTATE_180 = 0x200000,
  ROTATE_270 = 0x300000,
  GRAB_TOP = 0,
  GRAB_LEFT = 0,
  GRAB_BOTTOM = 0x1000000,
  GRAB_RIGHT = 0x2000000,
  GRAB_HCENTER = 0x4000000,
  GRAB_VCENTER = 0x8000000,
  GRAB_TOPLEFT = 0,
  GRAB_CENTER = 0xC000000,
  INVISIBLE = 0x80000000u,
};

// The blitter-choosing bits of a sprite's flags.
constexpr uint32_t RzMask = 0xF00;
