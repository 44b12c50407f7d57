// A caption: one sprite showing a rendered text (or a picture), kept centred on a point while its zoom
// blends towards a target, one step per update. The mini-games show their intro message with one. The
// caption owns no layer: its owner adds the sprite to one of its sprite layers and calls Update from its
// update step.
#pragma once

#include <cstdint>

#include "velmar/core/mem_alloc.h"
#include "velmar/core/types.h"

class Sprite;

class ZoomCaption : public MemObject {
 public:
  // No sprite, centred, not blending.
  ZoomCaption();
  ZoomCaption(const ZoomCaption&) = delete;
  ZoomCaption& operator=(const ZoomCaption&) = delete;

  // Renders the text with the font "fonts/<fontName>.fnt" into a new sprite (zoomed drawing, visible)
  // that becomes the caption's sprite. The sprite belongs to the owner's layer once added there; a
  // sprite set earlier is forgotten, not freed.
  void SetText(const char* fontName, const char* text, int32_t wrap, int32_t align);
  // Takes a given sprite: zoomed drawing, visible.
  void AttachSprite(Sprite* newSprite);
  // A new sprite from a .spr file (which must exist), then as AttachSprite.
  void LoadSprite(const char* spriteName);
  // Removes the sprite from its layer, deletes it and forgets it.
  void DeleteSprite();
  // Stored only; the sprite moves at the next SetZoom or Update.
  void SetPosition(int32_t newX, int32_t newY, int32_t newZ);
  void Show(bool show);
  bool IsVisible() const;
  // Centred: the sprite's top-left corner half its zoomed size up and left of the point.
  void Place();
  // Sets the zoom at once (a running blend goes on from there).
  void SetZoom(int32_t zoom);
  // Blends from the sprite's zoom to target by |step| (Fixed16 zoom units) per update.
  void StartZoom(uint32_t target, Fixed16 step);
  // One blend step; the last lands exactly on the target and ends the blend.
  void Update();

  Sprite* sprite;
  int32_t x;
  int32_t y;
  int32_t z;
  int32_t centred;
  int32_t blending;
  uint32_t targetZoom;
  Fixed16 step;
  Fixed16 current;
  int32_t shrinking;
};
