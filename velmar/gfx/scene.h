// A Scene is a drawing plane of a screen: a rectangle of the back buffer holding z-sorted layers and a
// DirtyGrid of what changed since the last frame. Each frame it lets its layers report their changes,
// turns the marked cells into rectangles and redraws only those, layer by layer. Every rectangle that
// reaches its grid is also marked, moved by the scene's position, in the owning screen's grid, from
// which the presentation copies the changed parts to the device.
#pragma once

#include "velmar/core/grow_array.h"
#include "velmar/gfx/dirty_grid.h"
#include "velmar/gfx/draw_target.h"

class Layer;
class Screen;

class Scene : public MemObject {
 public:
  // Empty, at (0, 0), size 0, no screen.
  Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;
  // Deletes every layer.
  ~Scene();

  // Links the scene to its screen and to the screen's back-buffer grid, which Invalidate also marks.
  // Either may be null.
  void SetScreen(Screen* owner, DirtyGrid* ownerGrid);

  // Inserts after all layers of equal z, then places the layer at (0, 0) and, by its flags, gives it the
  // scene's size and scroll (which invalidates what changed).
  void AddLayer(Layer* layer, int32_t z);
  // Takes the layer out without invalidating; 1 found, 0 not.
  int RemoveLayer(Layer* layer);
  // Takes the layer out, deletes it and invalidates the whole scene; 1 found, 0 not.
  int DeleteLayer(Layer* layer);

  // Position in the back buffer; also clears the grid.
  void SetPosition(int32_t newX, int32_t newY);
  // Also clears the grid and resizes the layers that take the scene's size.
  void SetSize(int32_t newW, int32_t newH);
  void SetScroll(int32_t newX, int32_t newY);

  // Marks a rectangle in scene coordinates here and, moved by the position, in the screen's grid.
  void Invalidate(const Rect& rect);
  void InvalidateAll();
  // Draws the dirty part of the scene into the frame's target (whose pixels are the back buffer's
  // pixel (0, 0)).
  void Render(const DrawTarget* target);
  // Every cell clean for the next frame.
  void ResetDirty();

  int32_t LayerCount() const { return layers.count; }
  Layer* LayerAt(int32_t index) const { return layers.data[index].item; }

  SortedGrowArray<Layer*, OwnsObjects> layers;  // by z, owning
  int32_t x;
  int32_t y;
  int32_t w;
  int32_t h;
  int32_t scrollX;
  int32_t scrollY;
  DirtyGrid dirtyGrid;     // scene coordinates
  Screen* screen;          // the owning screen, or null
  DirtyGrid* screenGrid;   // the owning screen's back-buffer grid, or null
};
