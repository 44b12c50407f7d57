// Tools of the gameplay that work on the pixels behind a sprite: a pixel-exact hit test, cutting a sprite
// into four new quarter sprites or cropping a rectangle out of it, and three colour tools. The engine's
// LastFrameIndex and SplitSpriteQuarters (velmar/gfx/sprite_tools.h) serve the game as they are.
//
// A pixel is transparent when its image has an alpha plane and its level is 0, or, without an alpha
// plane, when it is ColorKey; the sprite's TRANS_COLOR flag plays no part. Run-length (RL) images keep
// codes rather than pixels: the hit test walks their codes (an entry of level 0, or of colour ColorKey
// without levels, is transparent); the other tools copy or change no pixels of them.
#pragma once

#include <cstdint>

#include "velmar/core/grow_array.h"
#include "velmar/core/mem_alloc.h"
#include "velmar/core/types.h"
#include "velmar/gfx/sprite_tools.h"

class Sprite;

// An owning array of new sprites made with MemAlloc; deleting it deletes the sprites still in it (set an
// entry to null to keep that sprite, e.g. after adding it to a layer).
class SpriteArray : public GrowArray<Sprite*, OwnsObjects> {
 public:
  static void* operator new(size_t size) { return MemAlloc(static_cast<uint32_t>(size)); }
  static void operator delete(void* pointer) noexcept { MemFree(pointer); }
};

// One pixel position of CollectColourPixels, within the frame.
struct PixelCoord {
  int16_t x;
  int16_t y;
};

// 1 when the screen point (x, y) lies on the sprite's unzoomed frame rectangle at its stored position
// (its centre for RZ_ROTOZOOMED sprites; the layer's scroll origin is added to the point) and, when
// exact, on a pixel that is not transparent.
int32_t SpriteHitTest(int32_t x, int32_t y, const Sprite* sprite, bool exact);
// Four new sprites (top-left, top-right, bottom-left, bottom-right) with the quarters of the source's
// current frame, its flags, placed where the quarters were, z 0, in no layer. An odd last column or row is
// left out. Null for a null source.
SpriteArray* SplitSpriteIntoNew(const Sprite* source);
// A new sprite holding the rectangle between the two corners (in any order) of the source's whole image
// strip, at (0, 0) in no layer; its pixels outside the source are ColorKey (alpha 0). Null for a null
// source.
Sprite* CropSprite(const Sprite* source, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// Colour filter over the non-transparent pixels of the first `frames` frames (0: the whole image):
// mode 0 red with green and blue at red / 5, 1 red only, 2 green only, 3 blue only, 4 all at the largest
// channel, 5 red and green halved.
void FilterSpriteColours(Sprite* sprite, int32_t mode, int32_t frames);
// Adds signed offsets to the 8-bit channels of every non-transparent pixel; a channel that would leave
// 0..255 keeps its value.
void TintSprite(Sprite* sprite, int32_t dr, int32_t dg, int32_t db);
// Appends a new PixelCoord (MemAlloc) for every pixel of frame min(frame, last frame) equal to colour,
// columns outer and rows inner.
void CollectColourPixels(const Sprite* sprite, int32_t frame, Rgb565 colour, GrowArray<PixelCoord*, OwnsBlocks>* list);
