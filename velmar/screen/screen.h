// A Screen is one mode of the program (the menu, a mini-game, the intro sequence, ...): it owns the scenes
// that make up its picture, keeps the dirty cells of the whole back buffer, runs on two fixed-step clocks
// driven by the main loop, and receives key and pointer events. Every screen class derives from it.
#pragma once

#include <cstdint>

#include "velmar/core/grow_array.h"
#include "velmar/core/mem_alloc.h"
#include "velmar/core/types.h"
#include "velmar/gfx/dirty_grid.h"
#include "velmar/gfx/draw_target.h"

class Scene;
class ScreenManager;
struct DisplaySurface;

class Screen : public MemObject {
 public:
  // Periods 100 and 100 ms, no scenes, no held keys, clocks not started, a copy of the name; the grid is
  // sized to the display and marked whole, so the first frame presents everything.
  Screen(DisplaySurface* display, const char* name);
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;
  // Frees the name and deletes every scene; does not leave the manager.
  virtual ~Screen();

  // Virtual operations in slot order (after the destructor).
  virtual void Enter(int32_t param);
  virtual void Leave();
  virtual void Reserved3();
  virtual void Reserved4();
  virtual void BeforeDraw();
  virtual void AfterDraw();
  virtual void Update();
  virtual void Tick();
  virtual void Idle();
  // A stylus event in back-buffer coordinates; non-zero when handled.
  virtual int32_t OnPointer(int32_t event, int32_t x, int32_t y);
  // A key event with its game key and the device-translated virtual key; non-zero when handled.
  virtual int32_t OnKey(int32_t event, int32_t gameKey, int32_t virtualKey);

  // A new scene sized to the display, at (0, 0), drawn after every existing scene.
  Scene* CreateScene();
  // Removes the first entry holding the scene and destroys the scene (even when it was not listed).
  int32_t DeleteScene(Scene* scene);
  void RenderScenes(const DrawTarget* target);
  void ResetSceneGrids();
  // Sets (key down) or clears (any other event) bit gameKey of heldKeys; codes outside 0..15 change
  // nothing.
  void UpdateHeldKeys(int32_t event, int32_t gameKey, int32_t virtualKey);

  Scene* FirstScene() const { return scenes.count > 0 ? scenes.data[0].item : nullptr; }

  uint32_t updatePeriod;
  uint32_t tickPeriod;
  SortedGrowArray<Scene*, OwnsObjects> scenes;
  uint32_t heldKeys;
  uint32_t nextUpdate;  // 0: the clock has not started
  uint32_t nextTick;
  char* name;
  DirtyGrid dirtyGrid;  // back-buffer coordinates
  ScreenManager* manager;
  DisplaySurface* display;  // shared by all screens, not owned
};
