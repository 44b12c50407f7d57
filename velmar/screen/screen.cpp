/*
 * Gives a screen its grid of dirty cells, its list of scenes and its mask of held game keys.
 * Scenes made by CreateScene receive a pointer to the screen's own grid, the one RenderFrame hands
 * to Present. The event and clock hooks are empty defaults for derived classes to override.
 */
#include "velmar/screen/screen.h"

#include "velmar/gfx/scene.h"
#include "velmar/screen/display_surface.h"

Screen::Screen(DisplaySurface* displaySurface, const char* screenName)
    : updatePeriod(100),
      tickPeriod(100),
      heldKeys(0),
      nextUpdate(0),
      nextTick(0),
      name(MemStrDup(screenName)),
      manager(nullptr),
      display(displaySurface) {
  int32_t w = display ? display->width : BackBufferWidth;
  int32_t h = display ? display->height : BackBufferHeight;
  Rect whole{0, 0, w, h};
  dirtyGrid.Reset(whole);
  dirtyGrid.AddRect(whole);
}

Screen::~Screen() {
  MemFree(name);
  name = nullptr;
  scenes.Clear();
}

void Screen::Enter(int32_t) {}
void Screen::Leave() {}
void Screen::Reserved3() {}
void Screen::Reserved4() {}
void Screen::BeforeDraw() {}
void Screen::AfterDraw() {}
void Screen::Update() {}
void Screen::Tick() {}
void Screen::Idle() {}
int32_t Screen::OnPointer(int32_t, int32_t, int32_t) { return 0; }
int32_t Screen::OnKey(int32_t, int32_t, int32_t) { return 0; }

Scene* Screen::CreateScene() {
  Scene* scene = new Scene();
  int32_t w = display ? display->width : BackBufferWidth;
  int32_t h = display ? display->height : BackBufferHeight;
  scene->SetScreen(this, &dirtyGrid);
  scene->SetSize(w, h);
  scene->SetPosition(0, 0);
  scene->SetScroll(0, 0);
  // All scenes share sort key 0, so creation order decides drawing order.
  scenes.Insert(scene, 0);
  return scene;
}

int32_t Screen::DeleteScene(Scene* scene) {
  scenes.Remove(scene);
  delete scene;
  return 1;
}

void Screen::RenderScenes(const DrawTarget* target) {
  for (int32_t i = 0; i < scenes.count; ++i) scenes.data[i].item->Render(target);
}

void Screen::ResetSceneGrids() {
  for (int32_t i = 0; i < scenes.count; ++i) scenes.data[i].item->ResetDirty();
}

void Screen::UpdateHeldKeys(int32_t event, int32_t gameKey, int32_t) {
  if (gameKey < 0 || gameKey > 15) return;
  // The range check above keeps the shift inside the mask. For gameKey 3 the bit is 8: key down
  // turns heldKeys 0 into 8, and any other event turns it back to 0.
  uint32_t bit = 1u << gameKey;
  if (event == InputKeyDown) {
    heldKeys |= bit;
  } else {
    heldKeys &= ~bit;
  }
}
