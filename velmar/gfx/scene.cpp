// A scene: z-sorted layers drawn into the dirty rectangles of each frame.
#include "velmar/gfx/scene.h"

#include "velmar/gfx/layer.h"

// Changes enter through Invalidate, which marks them in the scene's own grid and, once SetScreen
// has supplied one, in the screen's grid. Render first collects the visible layers' changes, then
// redraws the marked rectangles layer by layer in list order. It leaves the marks in place, so
// ResetDirty has to run between frames or the same areas are drawn again.
Scene::Scene() : x(0), y(0), w(0), h(0), scrollX(0), scrollY(0), screen(nullptr), screenGrid(nullptr) {
  dirtyGrid.Reset(Rect{0, 0, 0, 0});
}

Scene::~Scene() {
  // The layers must not try to leave the list while it deletes them.
  for (int32_t i = 0; i < layers.count; ++i) {
    if (layers.data[i].item != nullptr) layers.data[i].item->scene = nullptr;
  }
  layers.Clear();
}

void Scene::SetScreen(Screen* owner, DirtyGrid* ownerGrid) {
  screen = owner;
  screenGrid = ownerGrid;
}

void Scene::AddLayer(Layer* layer, int32_t z) {
  if (layer == nullptr) return;
  // A layer is in one list at a time: two entries would delete it twice.
  const bool again = layer->scene == this;
  // RemoveLayer nulls layer->scene, so the test for a re-add has to come before it.
  if (layer->scene != nullptr) layer->scene->RemoveLayer(layer);
  // Set before the setters below, so that whatever they invalidate can reach this scene.
  layer->scene = this;
  layers.Insert(layer, static_cast<uint32_t>(z));
  layer->SetPosition(0, 0);
  if (layer->flags & LayerTakesSceneSize) layer->SetSize(w, h);
  if (layer->flags & LayerTakesSceneScroll) layer->SetScroll(scrollX, scrollY);
  // Re-added to this scene, the layer may now lie above or below others: its area is drawn again.
  if (again) layer->InvalidateAll();
}

int Scene::RemoveLayer(Layer* layer) {
  if (layer == nullptr || !layers.Remove(layer)) return 0;
  // The layer stays alive and now belongs to the caller.
  layer->scene = nullptr;
  return 1;
}

int Scene::DeleteLayer(Layer* layer) {
  // A layer that is not in this scene is not deleted.
  if (!RemoveLayer(layer)) return 0;
  delete layer;
  InvalidateAll();
  return 1;
}

void Scene::SetPosition(int32_t newX, int32_t newY) {
  x = newX;
  y = newY;
  ResetDirty();
}

void Scene::SetSize(int32_t newW, int32_t newH) {
  w = newW;
  h = newH;
  // Clearing comes before the layers are resized; done afterwards, it would wipe the marks they
  // make.
  ResetDirty();
  for (int32_t i = 0; i < layers.count; ++i) {
    Layer* layer = layers.data[i].item;
    if (layer->flags & LayerTakesSceneSize) layer->SetSize(w, h);
  }
}

void Scene::SetScroll(int32_t newX, int32_t newY) {
  scrollX = newX;
  scrollY = newY;
  for (int32_t i = 0; i < layers.count; ++i) {
    Layer* layer = layers.data[i].item;
    if (layer->flags & LayerTakesSceneScroll) layer->SetScroll(scrollX, scrollY);
  }
}

void Scene::Invalidate(const Rect& rect) {
  dirtyGrid.AddRect(rect);
  if (screenGrid != nullptr) {
    // With the scene at (100, 50), the rectangle 10, 20, 30, 40 is marked here as 110, 70, 130,
    // 90.
    screenGrid->AddRect(Rect{rect.left + x, rect.top + y, rect.right + x, rect.bottom + y});
  }
}

void Scene::InvalidateAll() { Invalidate(Rect{0, 0, w, h}); }

void Scene::ResetDirty() { dirtyGrid.Reset(Rect{x, y, x + w, y + h}); }

void Scene::Render(const DrawTarget* target) {
  // This has to finish before GetRects, or changes reported late would miss this frame.
  for (int32_t i = 0; i < layers.count; ++i) {
    Layer* layer = layers.data[i].item;
    if (layer->IsVisible()) layer->CollectDirty();
  }
  DirtyRectList list;
  if (dirtyGrid.GetRects(&list, Rect{0, 0, w, h}) == 0) return;

  DrawTarget sceneTarget = *target;
  // Moves the origin in a copy, so that layers draw in scene coordinates and the caller's target
  // stays unchanged. At (3, 2) with 1280 bytes per row and 2 per pixel, the shift is 2566 bytes.
  sceneTarget.pixels = target->pixels + static_cast<intptr_t>(y) * target->bytesPerRow +
                       static_cast<intptr_t>(x) * target->bytesPerPixel;
  // Each layer covers all rectangles before the next one starts, so later layers end up on top.
  for (int32_t i = 0; i < layers.count; ++i) {
    Layer* layer = layers.data[i].item;
    if (!layer->IsVisible()) continue;
    const Rect l{layer->x, layer->y, layer->x + layer->w, layer->y + layer->h};
    for (int32_t k = 0; k < list.count; ++k) {
      const Rect& r = list.rects[k];
      if (l.left > r.right || l.top > r.bottom || l.right < r.left || l.bottom < r.top) continue;
      // The clip is the overlap: a layer spanning 10 to 60 and a rectangle spanning 40 to 80 give
      // 40 to 60.
      sceneTarget.clipLeft = l.left > r.left ? l.left : r.left;
      sceneTarget.clipTop = l.top > r.top ? l.top : r.top;
      sceneTarget.clipRight = l.right < r.right ? l.right : r.right;
      sceneTarget.clipBottom = l.bottom < r.bottom ? l.bottom : r.bottom;
      // Edges that merely touch pass the test above, such as a layer ending at 50 where the
      // rectangle starts; the empty clip is dropped here.
      if (sceneTarget.clipLeft >= sceneTarget.clipRight || sceneTarget.clipTop >= sceneTarget.clipBottom) continue;
      layer->Draw(&sceneTarget);
    }
  }
}
