// The bridge from a Sprite and its Image to the raw frame the blitter loops work on.
#pragma once

#include "velmar/gfx/blit/blit_frame.h"
#include "velmar/gfx/image.h"
#include "velmar/gfx/sprite.h"

// The sprite's current frame of a plain image. 0 when there is nothing to draw: no pixels, an empty
// frame, or a frame (offset, width, height) that does not lie inside the image.
inline int SpriteFrame(const Sprite* sprite, const Image* image, BlitFrame* out) {
  if (image->pixels == nullptr || image->width <= 0 || image->height <= 0) return 0;
  const int64_t w = sprite->w, h = sprite->h, offset = sprite->frameOffset, stride = image->width;
  if (w <= 0 || h <= 0 || w > stride || offset < 0) return 0;
  if (offset + (h - 1) * stride + w > stride * int64_t(image->height)) return 0;
  out->pixels = image->pixels + offset;
  out->alpha = image->HasAlphaPlane() ? image->alpha + offset : nullptr;
  out->stride = image->width;
  out->w = sprite->w;
  out->h = sprite->h;
  return 1;
}

// The unscaled draw of a plain frame (everything after the run-length hand-off and the loss of
// ALPHA_PIXEL): placement, the layer-alpha and dynamic adjustments for this draw only, the mode table.
void DrawUnscaledFrame(const DrawTarget* target, const BlitFrame& frame, uint32_t flags, uint32_t spriteAlpha,
                       int32_t spriteX, int32_t spriteY, const BlitClip* clip);
