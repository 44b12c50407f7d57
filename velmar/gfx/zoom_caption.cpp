/*
 * Shows one sprite as a caption and blends its zoom towards a target. SetText and LoadSprite both
 * hand their new sprite to AttachSprite. StartZoom records the target and direction, then each
 * Update moves the zoom one step and calls Place, which reads the zoom just set to keep the sprite
 * centred.
 */
#include "velmar/gfx/zoom_caption.h"

#include "velmar/core/strings.h"
#include "velmar/gfx/draw_target.h"
#include "velmar/gfx/font.h"
#include "velmar/gfx/sprite.h"
#include "velmar/gfx/sprite_layer.h"

ZoomCaption::ZoomCaption()
    : sprite(nullptr), x(0), y(0), z(0), centred(1), blending(0), targetZoom(0), step(0), current(0),
      shrinking(0) {}

void ZoomCaption::SetText(const char* fontName, const char* text, int32_t wrap, int32_t align) {
  Font font;
  char16_t* wideName = NarrowToWideDup(fontName != nullptr ? fontName : "");
  font.Load(wideName, 0);
  MemFree(wideName);
  char* work = MemStrDup(text != nullptr ? text : "");
  Sprite* rendered = font.RenderNarrowText(work, wrap, 0, 0, 0, align, -1, 0);
  MemFree(work);
  AttachSprite(rendered);
}

void ZoomCaption::AttachSprite(Sprite* newSprite) {
  sprite = newSprite;
  if (sprite == nullptr) return;
  sprite->AddFlags(RZ_ZOOMED);
  sprite->SetVisible(true);
}

void ZoomCaption::LoadSprite(const char* spriteName) {
  Sprite* loaded = new Sprite();
  loaded->LoadDefNarrow(spriteName, 1);
  AttachSprite(loaded);
}

void ZoomCaption::DeleteSprite() {
  if (sprite == nullptr) return;
  // The layer deletes the sprites in its list, so the sprite must leave it before being deleted
  // here.
  if (sprite->layer != nullptr) sprite->layer->RemoveSprite(sprite);
  delete sprite;
  sprite = nullptr;
}

void ZoomCaption::SetPosition(int32_t newX, int32_t newY, int32_t newZ) {
  x = newX;
  y = newY;
  z = newZ;
}

void ZoomCaption::Show(bool show) {
  if (sprite != nullptr) sprite->SetVisible(show);
}

bool ZoomCaption::IsVisible() const { return sprite != nullptr && sprite->IsVisible(); }

void ZoomCaption::Place() {
  if (sprite == nullptr) return;
  if (!centred) {
    sprite->SetPosition(x, y, z);
    return;
  }
  const uint32_t zoom = static_cast<uint32_t>(sprite->zoom);
  // Shifting by 11 is the zoom's 10 bits plus one to halve: width 200 at zoom 1024 gives 100.
  const int32_t halfW = static_cast<int32_t>((static_cast<uint32_t>(sprite->w) * zoom) >> 11);
  const int32_t halfH = static_cast<int32_t>((static_cast<uint32_t>(sprite->h) * zoom) >> 11);
  sprite->SetPosition(x - halfW, y - halfH, z);
}

void ZoomCaption::SetZoom(int32_t zoom) {
  current = zoom * 65536;
  if (sprite != nullptr) sprite->SetZoom(zoom);
  Place();
}

void ZoomCaption::StartZoom(uint32_t target, Fixed16 zoomStep) {
  targetZoom = target;
  // The sign is dropped because shrinking alone sets the direction.
  step = zoomStep < 0 ? -zoomStep : zoomStep;
  blending = 1;
  const int32_t zoom = sprite != nullptr ? sprite->zoom : 0;
  current = zoom * 65536;
  shrinking = target < static_cast<uint32_t>(zoom) ? 1 : 0;
}

void ZoomCaption::Update() {
  if (!blending) return;
  // 64 bits keep a step past the target from overflowing before it is clamped.
  const int64_t targetFixed = static_cast<int64_t>(targetZoom) * 65536;
  int64_t value = current;
  if (shrinking) {
    if (value > targetFixed) value -= step;
    if (value <= targetFixed) {
      value = targetFixed;
      blending = 0;
    }
  } else {
    if (value < targetFixed) value += step;
    if (value >= targetFixed) {
      value = targetFixed;
      blending = 0;
    }
  }
  current = static_cast<Fixed16>(value);
  // The fraction stays in current, so small steps add up: a step of 32768 raises the zoom by one
  // every second update.
  if (sprite != nullptr) sprite->SetZoom(current / 65536);
  Place();
}
