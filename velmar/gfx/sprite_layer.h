// A SpriteLayer draws a z-sorted list of sprites through the blitters and owns them. Sprites of equal z
// draw in insertion order (index 0 at the bottom). Each sprite's change adds its old rectangle at once
// (Sprite::MarkDirty) and its new one when the scene collects the layer before drawing.
#pragma once

#include "velmar/core/grow_array.h"
#include "velmar/gfx/layer.h"

class Sprite;

class SpriteLayer : public Layer {
 public:
  SpriteLayer();
  // Deletes every sprite.
  ~SpriteLayer() override;

  // Takes the sprite into the layer at (x, y, z); a frame other than 0 is shown (-1 random); the flags
  // become (flags | setFlags) & ~clearFlags; its rectangle is marked. A null sprite is ignored.
  void AddSprite(Sprite* sprite, int32_t x, int32_t y, int32_t z, int32_t frame, uint32_t setFlags,
                 uint32_t clearFlags);
  // A new sprite from a .spr file (which must exist), added like AddSprite; its rectangle is marked when
  // the layer is next collected.
  Sprite* LoadSprite(const char16_t* name, int32_t x, int32_t y, int32_t z, int32_t frame,
                     uint32_t setFlags, uint32_t clearFlags);
  // A new copy of the source, added like LoadSprite.
  Sprite* CloneSprite(const Sprite* source, int32_t x, int32_t y, int32_t z, int32_t frame,
                      uint32_t setFlags, uint32_t clearFlags);
  // Marks the sprite's rectangle and takes it out of the list without deleting it; 1 found, 0 not.
  int RemoveSprite(Sprite* sprite);
  // Marks the sprite's rectangle, takes it out of the list and deletes it.
  void DeleteSprite(Sprite* sprite);
  // Deletes every sprite (the list keeps its storage).
  void Clear();
  // Adds the sprite's current rectangle to the scene's dirty cells (unless the whole layer is pending).
  void InvalidateSprite(Sprite* sprite);

  void CollectDirty() override;
  void Draw(const DrawTarget* target) override;
  // Draws the sprites into the target sprite's image, within (x, y, w, h) of that image; the layer's own
  // position and scroll are not applied.
  void RenderToImage(Sprite* target, int32_t areaX, int32_t areaY, int32_t areaW, int32_t areaH);

  // Sets the alpha of every ALPHA_AUTO sprite.
  void SetAlpha(int32_t newAlpha);
  // Steps the layer alpha and every ALPHA_AUTO sprite's alpha; 1 when any sprite changed.
  int StepAlpha(int32_t delta);
  // Passes a description and its image through the caches (the file need not exist).
  void PreloadSprite(const char16_t* name);

  int32_t Count() const { return sprites.count; }
  Sprite* At(int32_t index) const { return sprites.data[index].item; }

  // Re-sorts a sprite whose z changed: out of the list and in again after all sprites of equal z.
  void MoveSprite(Sprite* sprite, uint32_t newZ);

  SortedGrowArray<Sprite*, OwnsObjects> sprites;  // by z, owning
  int32_t alpha;                                  // 0..32: last SetAlpha or StepAlpha level

 private:
  void ForgetSprites();
  // Places the sprite in the list (out of any list it was in before) without marking it.
  void Take(Sprite* sprite, int32_t newX, int32_t newY, int32_t newZ, int32_t frame, uint32_t setFlags,
            uint32_t clearFlags);
};
