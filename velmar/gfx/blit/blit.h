// The sprite blitters: each puts the current frame of one Sprite into a 16-bit RGB565 target, within the
// clip rectangle the layer passes. The layer argument is accepted for the callers' convenience and not
// read. A draw changes nothing but target pixels inside the clip and the sprite's flags word.
#pragma once

#include "velmar/gfx/blit/pixel_ops.h"
#include "velmar/gfx/draw_target.h"

class Sprite;
class SpriteLayer;

// Unscaled draw with the full table of draw modes; run-length images go to BlitRlSprite.
void BlitSprite(SpriteLayer* layer, const DrawTarget* target, Sprite* sprite, const BlitClip* clip);
// Unscaled draw of a run-length image straight from its codes.
void BlitRlSprite(const DrawTarget* target, Sprite* sprite, const BlitClip* clip);
// Nearest-pixel zoom.
void BlitSpriteZoomed(SpriteLayer* layer, const DrawTarget* target, Sprite* sprite, const BlitClip* clip);
// Four-sample zoom for sprites with an alpha plane.
void BlitSpriteZoomedHq(SpriteLayer* layer, const DrawTarget* target, Sprite* sprite, const BlitClip* clip);
// Turned by the sprite's angle and zoomed about its position.
void BlitSpriteRotoZoomed(SpriteLayer* layer, const DrawTarget* target, Sprite* sprite, const BlitClip* clip);
