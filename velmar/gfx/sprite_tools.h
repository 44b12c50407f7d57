// Small helpers shared by the engine and the game: zoomed size and last frame of a sprite, splitting a
// sprite's picture into halves or quarters, random numbers in a range, and game-key bits.
#pragma once

#include "velmar/core/types.h"

class Sprite;

// Split directions of SplitImageHalves.
constexpr int32_t SplitLeftRight = 1;
constexpr int32_t SplitTopBottom = 2;

// w * zoom >> 10 and h * zoom >> 10, truncated.
void ScaledSpriteSize(const Sprite* sprite, int32_t* outW, int32_t* outH);
// Index of the last frame; 0 when the sprite has no stripes.
int32_t LastFrameIndex(const Sprite* sprite);
// Cuts the source's picture into two new blank sprites (left/right or top/bottom halves).
void SplitImageHalves(const Sprite* source, Sprite* first, Sprite* second, int32_t mode);
// Cuts the source's current frame into four blank sprites placed where the quarters were.
void SplitSpriteQuarters(const Sprite* source, Sprite* quarters[4]);
// lo + rand() mod (hi - lo + 1); hi below lo counts as lo.
uint32_t RandomRange(uint32_t lo, uint32_t hi);
// 1 << n for game keys 0..15, else 0.
uint32_t GameKeyBit(int32_t n);
