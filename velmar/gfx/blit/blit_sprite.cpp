// The unscaled blitter.
#include "velmar/gfx/blit/blit.h"

void BlitSprite(SpriteLayer*, const DrawTarget*, Sprite*, const BlitClip*) {}
void BlitRlSprite(const DrawTarget*, Sprite*, const BlitClip*) {}
void BlitSpriteZoomed(SpriteLayer*, const DrawTarget*, Sprite*, const BlitClip*) {}
void BlitSpriteZoomedHq(SpriteLayer*, const DrawTarget*, Sprite*, const BlitClip*) {}
void BlitSpriteRotoZoomed(SpriteLayer*, const DrawTarget*, Sprite*, const BlitClip*) {}
