// The sprite layer: an owning z-sorted list of sprites, their dirty rectangles and their draw through
// the blitters.
#include "velmar/gfx/sprite_layer.h"

#include "velmar/gfx/blit/blit.h"
#include "velmar/gfx/image.h"
#include "velmar/gfx/scene.h"
#include "velmar/gfx/sprite.h"
#include "velmar/gfx/sprite_def.h"

namespace {

constexpr uint32_t AnchorMask = 0xF000000;

// Blitters read the frame from the description's image; a sprite without one has nothing to draw.
inline bool HasPicture(const Sprite* sprite) {
  return sprite->description != nullptr && sprite->description->image != nullptr;
}

// Whether the sprite's draw rectangle reaches the clip. Unscaled sprites, the common case, are tested
// here directly by the same placement as Sprite::GetDrawRect; the others through it.
inline bool Reaches(const Sprite* sprite, const BlitClip& clip) {
  if ((sprite->flags & RzMask) != 0) {
    Rect box;
    sprite->GetDrawRect(&box, clip.originX, clip.originY);
    return box.right > clip.left && box.left < clip.right && box.bottom > clip.top && box.top < clip.bottom;
  }
  int64_t left = static_cast<int64_t>(sprite->x) - clip.originX;
  int64_t top = static_cast<int64_t>(sprite->y) - clip.originY;
  int64_t w = sprite->w, h = sprite->h;
  uint32_t horizontal = sprite->flags & (GRAB_RIGHT | GRAB_HCENTER);
  if (horizontal == GRAB_RIGHT) {
    left -= w;
  } else if (horizontal == GRAB_HCENTER) {
    w += 1;
    left -= w / 2;
  }
  uint32_t vertical = sprite->flags & (GRAB_BOTTOM | GRAB_VCENTER);
  if (vertical == GRAB_BOTTOM) {
    top -= h;
  } else if (vertical == GRAB_VCENTER) {
    h += 1;
    top -= h / 2;
  }
  return left + w > clip.left && left < clip.right && top + h > clip.top && top < clip.bottom;
}

// The zoomed and turned blitters read the pixels as RGB565; a run-length image only goes through the
// unscaled blitter.
inline bool IsRunLength(const Sprite* sprite) { return sprite->description->image->IsRl(); }

}  // namespace

SpriteLayer::SpriteLayer() : alpha(AlphaOpaque) { flags = LayerStandardFlags; }

SpriteLayer::~SpriteLayer() {
  ForgetSprites();
  sprites.Clear();
}

// The list deletes its sprites; they must not try to leave it while it does.
void SpriteLayer::ForgetSprites() {
  for (int32_t i = 0; i < sprites.count; ++i) {
    if (sprites.data[i].item != nullptr) sprites.data[i].item->layer = nullptr;
  }
}

void SpriteLayer::AddSprite(Sprite* sprite, int32_t newX, int32_t newY, int32_t newZ, int32_t frame,
                            uint32_t setFlags, uint32_t clearFlags) {
  if (sprite == nullptr) return;
  // A sprite already in this layer moves: its old picture must go too (one in another layer leaves
  // that layer, which marks it).
  if (sprite->layer == this) InvalidateSprite(sprite);
  Take(sprite, newX, newY, newZ, frame, setFlags, clearFlags);
  InvalidateSprite(sprite);
}

void SpriteLayer::Take(Sprite* sprite, int32_t newX, int32_t newY, int32_t newZ, int32_t frame, uint32_t setFlags,
                       uint32_t clearFlags) {
  // A sprite is in one list at a time: a second entry would be deleted twice.
  if (sprite->layer == this) {
    sprites.Remove(sprite);
  } else if (sprite->layer != nullptr) {
    sprite->layer->RemoveSprite(sprite);
  }
  sprite->x = newX;
  sprite->y = newY;
  sprite->z = static_cast<uint32_t>(newZ);
  if (frame != 0) sprite->SetFrame(frame);
  sprite->layer = this;
  sprite->flags = (sprite->flags | setFlags) & ~clearFlags;
  sprites.Insert(sprite, sprite->z);
}

Sprite* SpriteLayer::LoadSprite(const char16_t* name, int32_t newX, int32_t newY, int32_t newZ, int32_t frame,
                                uint32_t setFlags, uint32_t clearFlags) {
  Sprite* sprite = new Sprite();
  sprite->LoadDef(name, 1);
  sprite->dirty = 1;
  Take(sprite, newX, newY, newZ, frame, setFlags, clearFlags);
  return sprite;
}

Sprite* SpriteLayer::CloneSprite(const Sprite* source, int32_t newX, int32_t newY, int32_t newZ, int32_t frame,
                                 uint32_t setFlags, uint32_t clearFlags) {
  Sprite* sprite = new Sprite(*source);
  sprite->dirty = 1;
  Take(sprite, newX, newY, newZ, frame, setFlags, clearFlags);
  return sprite;
}

int SpriteLayer::RemoveSprite(Sprite* sprite) {
  if (sprite == nullptr || sprite->layer != this) return 0;
  InvalidateSprite(sprite);
  int found = sprites.Remove(sprite);
  sprite->layer = nullptr;
  return found;
}

void SpriteLayer::DeleteSprite(Sprite* sprite) {
  if (sprite == nullptr) return;
  if (sprite->layer == this) {
    InvalidateSprite(sprite);
    sprites.Remove(sprite);
    sprite->layer = nullptr;
  } else if (sprite->layer != nullptr) {
    sprite->layer->RemoveSprite(sprite);
  }
  delete sprite;
}

void SpriteLayer::Clear() {
  if (sprites.count < 20) {
    for (int32_t i = 0; i < sprites.count; ++i) InvalidateSprite(sprites.data[i].item);
  } else {
    InvalidateAll();
  }
  ForgetSprites();
  sprites.ClearKeepStorage();
}

void SpriteLayer::InvalidateSprite(Sprite* sprite) {
  if (fullRedrawPending || scene == nullptr) return;
  Rect rect;
  sprite->GetDrawRect(&rect, scrollX - x, scrollY - y);
  scene->Invalidate(rect);
}

void SpriteLayer::MoveSprite(Sprite* sprite, uint32_t newZ) {
  if (sprites.Remove(sprite)) sprites.Insert(sprite, newZ);
}

void SpriteLayer::CollectDirty() {
  if (fullRedrawPending) {
    fullRedrawPending = 0;
    for (int32_t i = 0; i < sprites.count; ++i) sprites.data[i].item->dirty = 0;
    return;
  }
  const int32_t ox = scrollX - x;
  const int32_t oy = scrollY - y;
  for (int32_t i = 0; i < sprites.count; ++i) {
    Sprite* sprite = sprites.data[i].item;
    if (!sprite->dirty) continue;
    if (scene != nullptr) {
      Rect rect;
      sprite->GetDrawRect(&rect, ox, oy);
      scene->Invalidate(rect);
    }
    sprite->dirty = 0;
  }
}

void SpriteLayer::Draw(const DrawTarget* target) {
  BlitClip clip;
  clip.originX = scrollX - x;
  clip.originY = scrollY - y;
  clip.top = y > target->clipTop ? y : target->clipTop;
  clip.left = x > target->clipLeft ? x : target->clipLeft;
  clip.right = x + w < target->clipRight ? x + w : target->clipRight;
  clip.bottom = y + h < target->clipBottom ? y + h : target->clipBottom;
  if (clip.left >= clip.right || clip.top >= clip.bottom) return;

  for (int32_t i = 0; i < sprites.count; ++i) {
    Sprite* sprite = sprites.data[i].item;
    const uint32_t f = sprite->flags;
    if (f & INVISIBLE) continue;
    if ((f & ALPHA_LAYER) && sprite->alpha == 0) continue;
    // The draw rectangle holds every pixel the blitter may write: a sprite that misses this clip is
    // not handed to a blitter at all (a frame draws each layer into many small rectangles).
    if (!Reaches(sprite, clip)) continue;
    if (!HasPicture(sprite)) continue;
    if ((f & (RZ_ZOOMED | RZ_HQZOOMED)) != 0 && sprite->zoom == ZoomOne) {
      BlitSprite(this, target, sprite, &clip);
    } else if ((f & RZ_ROTOZOOMED) != 0 && sprite->zoom == ZoomOne && sprite->angle == 0) {
      // Turned sprites are placed by their centre; at 100 % and no angle the unscaled blitter draws them.
      sprite->flags = (f & ~AnchorMask) | GRAB_CENTER;
      BlitSprite(this, target, sprite, &clip);
      sprite->flags = (sprite->flags & ~AnchorMask) | (f & AnchorMask);
    } else {
      switch (f & RzMask) {
        case 0:
          BlitSprite(this, target, sprite, &clip);
          break;
        case RZ_ZOOMED:
          if (!IsRunLength(sprite)) BlitSpriteZoomed(this, target, sprite, &clip);
          break;
        case RZ_ROTOZOOMED:
          if (!IsRunLength(sprite)) BlitSpriteRotoZoomed(this, target, sprite, &clip);
          break;
        case RZ_HQZOOMED:
          if (!IsRunLength(sprite)) BlitSpriteZoomedHq(this, target, sprite, &clip);
          break;
        default:
          break;  // combinations draw nothing
      }
    }
  }
}

void SpriteLayer::RenderToImage(Sprite* targetSprite, int32_t areaX, int32_t areaY, int32_t areaW, int32_t areaH) {
  Image* image = targetSprite != nullptr ? targetSprite->GetImage() : nullptr;
  if (image == nullptr || image->IsRl() || image->pixels == nullptr) return;
  // The area is held to the image, so that a capture larger than the picture cannot write past it.
  int32_t left = areaX > 0 ? areaX : 0;
  int32_t top = areaY > 0 ? areaY : 0;
  int64_t right64 = static_cast<int64_t>(areaX) + areaW;
  int64_t bottom64 = static_cast<int64_t>(areaY) + areaH;
  int32_t right = right64 < image->width ? static_cast<int32_t>(right64) : image->width;
  int32_t bottom = bottom64 < image->height ? static_cast<int32_t>(bottom64) : image->height;
  if (left >= right || top >= bottom) return;

  DrawTarget target;
  target.bitsPerPixel = 16;
  target.bytesPerPixel = 2;
  target.bytesPerRow = image->width * 2;
  target.pixels = reinterpret_cast<uint8_t*>(image->pixels);
  target.clipLeft = left;
  target.clipTop = top;
  target.clipRight = right;
  target.clipBottom = bottom;
  BlitClip clip;
  clip.originX = 0;
  clip.originY = 0;
  clip.top = top;
  clip.left = left;
  clip.right = right;
  clip.bottom = bottom;

  for (int32_t i = 0; i < sprites.count; ++i) {
    Sprite* sprite = sprites.data[i].item;
    if ((sprite->flags & INVISIBLE) || !HasPicture(sprite) || sprite == targetSprite) continue;
    switch (sprite->flags & RzMask) {
      case 0:
        BlitSprite(this, &target, sprite, &clip);
        break;
      case RZ_ZOOMED:
        // As on the screen: an RL picture at 100 % (every UI element carries RZ_ZOOMED) is handed to the
        // RL blitter by the zoomed one; at any other zoom nothing is drawn.
        BlitSpriteZoomed(this, &target, sprite, &clip);
        break;
      case RZ_ROTOZOOMED:
        if (!IsRunLength(sprite)) BlitSpriteRotoZoomed(this, &target, sprite, &clip);
        break;
      default:
        break;
    }
  }
}

void SpriteLayer::SetAlpha(int32_t newAlpha) {
  for (int32_t i = 0; i < sprites.count; ++i) {
    Sprite* sprite = sprites.data[i].item;
    if (sprite->flags & ALPHA_AUTO) sprite->SetAlpha(newAlpha);
  }
  alpha = newAlpha & 0xFF;
}

int SpriteLayer::StepAlpha(int32_t delta) {
  int32_t next = alpha + delta;
  if (next < 0) next = 0;
  if (next > AlphaOpaque) next = AlphaOpaque;
  alpha = next;
  int changed = 0;
  for (int32_t i = 0; i < sprites.count; ++i) {
    Sprite* sprite = sprites.data[i].item;
    if ((sprite->flags & ALPHA_AUTO) && sprite->StepAlpha(delta)) changed = 1;
  }
  return changed;
}

void SpriteLayer::PreloadSprite(const char16_t* name) {
  Sprite* sprite = new Sprite();
  sprite->LoadDef(name, 0);
  delete sprite;
}
