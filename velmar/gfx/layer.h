// A Layer is one plane of a Scene: a rectangle in scene coordinates with a scroll origin, drawn in the
// scene's z order into the dirty cells of each frame. Layers report what changed by adding rectangles to
// their scene's dirty grid and never draw outside the clip the scene hands them.
#pragma once

#include "velmar/core/mem_alloc.h"
#include "velmar/core/types.h"
#include "velmar/gfx/draw_target.h"

class Scene;

// Layer::flags bits.
constexpr uint32_t LayerScrollInvalidates = 8;     // a change of the scroll origin redraws the whole layer
constexpr uint32_t LayerTakesSceneSize = 32;       // on insertion and on every Scene::SetSize
constexpr uint32_t LayerTakesSceneScroll = 64;     // on insertion and on every Scene::SetScroll
constexpr uint32_t LayerStandardFlags = LayerScrollInvalidates | LayerTakesSceneSize | LayerTakesSceneScroll;

class Layer : public MemObject {
 public:
  Layer();
  Layer(const Layer&) = delete;
  Layer& operator=(const Layer&) = delete;
  // A layer still in a scene leaves it (without invalidating).
  virtual ~Layer();

  // Unchanged: nothing; else the old and the new rectangle are invalidated.
  virtual void SetPosition(int32_t newX, int32_t newY);
  virtual void SetSize(int32_t newW, int32_t newH);
  // Stores the origin; with LayerScrollInvalidates the whole layer is redrawn.
  virtual void SetScroll(int32_t newX, int32_t newY);
  // Draws into the target within its clip rectangle (set by the scene to this layer's part of one
  // dirty rectangle); the target's pixels point at the scene's top-left corner.
  virtual void Draw(const DrawTarget* target) = 0;
  // Adds what changed since the last frame to the scene's grid; nothing in the base.
  virtual void CollectDirty();
  // In a scene: marks the layer's rectangle and sets the full redraw pending.
  virtual void InvalidateAll();

  void SetVisible(bool show);
  bool IsVisible() const { return (visible & 1) != 0; }

  uint32_t flags;
  Scene* scene;                // the scene holding the layer, or null
  int32_t fullRedrawPending;   // 1 after construction and after every InvalidateAll in a scene
  int32_t visible;             // bit 0: drawn
  int32_t x;                   // rectangle in the scene
  int32_t y;
  int32_t w;
  int32_t h;
  int32_t scrollX;             // content coordinate shown at the layer's top-left corner
  int32_t scrollY;
};
