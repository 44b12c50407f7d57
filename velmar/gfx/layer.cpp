// The layer base: a rectangle of its scene that marks itself dirty when it moves, resizes or scrolls.
#include "velmar/gfx/layer.h"

#include "velmar/gfx/scene.h"

Layer::Layer()
    : flags(0), scene(nullptr), fullRedrawPending(1), visible(1), x(0), y(0), w(0), h(0), scrollX(0),
      scrollY(0) {}

Layer::~Layer() {
  if (scene != nullptr) scene->RemoveLayer(this);
}

void Layer::SetPosition(int32_t newX, int32_t newY) {
  if (newX == x && newY == y) return;
  // Must run before x and y change, since InvalidateAll reads the current fields: moving a 5-wide
  // layer from x 10 to 30 marks 10 to 15 here and 30 to 35 below.
  InvalidateAll();
  x = newX;
  y = newY;
  InvalidateAll();
}

void Layer::SetSize(int32_t newW, int32_t newH) {
  if (newW == w && newH == h) return;
  InvalidateAll();
  w = newW;
  h = newH;
  InvalidateAll();
}

void Layer::SetScroll(int32_t newX, int32_t newY) {
  if (newX == scrollX && newY == scrollY) return;
  scrollX = newX;
  scrollY = newY;
  // Scrolling leaves the rectangle in place, so one call is enough.
  if (flags & LayerScrollInvalidates) InvalidateAll();
}

void Layer::CollectDirty() {}

void Layer::InvalidateAll() {
  if (scene == nullptr) return;
  scene->Invalidate(Rect{x, y, x + w, y + h});
  fullRedrawPending = 1;
}

void Layer::SetVisible(bool show) {
  if (show == IsVisible()) return;
  // Showing and hiding cover the same rectangle, so one mark serves both; only bit 0 of visible
  // changes.
  InvalidateAll();
  if (show) {
    visible |= 1;
  } else {
    visible &= ~1;
  }
}
