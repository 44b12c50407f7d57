/*
 * Registers screens, switches between them and draws the current one. ChangeScreen sets the
 * manager's pointer and gCurrentScreen together; RenderFrame and ResyncScreenClocks work from the
 * global alone. A frame calls the opening hook, draws the scenes into the display's pixels,
 * presents the dirty cells, resets the scenes and calls the closing hook.
 */
#include "velmar/screen/screen_manager.h"

#include "device/time_services.h"
#include "velmar/core/strings.h"
#include "velmar/gfx/scene.h"
#include "velmar/screen/display_surface.h"
#include "velmar/screen/screen.h"

Screen* gCurrentScreen = nullptr;
uint32_t gFrameCount = 0;

ScreenManager::ScreenManager() : current(nullptr) {}

ScreenManager::~ScreenManager() {
  // This must precede Clear: the test reads a field of the screen, and the global would otherwise
  // point to a deleted object.
  if (gCurrentScreen != nullptr && gCurrentScreen->manager == this) gCurrentScreen = nullptr;
  screens.Clear();
}

void ScreenManager::OnFocusLost() {}
void ScreenManager::OnFocusRegained() {}
void ScreenManager::OnSuspend() {}
void ScreenManager::OnResume() {}

int32_t ScreenManager::AddScreen(Screen* screen) {
  screens.Add(screen);
  screen->manager = this;
  return 1;
}

Screen* ScreenManager::FindScreen(const char* name) const {
  if (name == nullptr) return nullptr;
  for (int32_t i = 0; i < screens.count; ++i) {
    Screen* screen = screens.data[i];
    if (screen != nullptr && screen->name != nullptr && NarrowCompareNoCase(screen->name, name) == 0) {
      return screen;
    }
  }
  return nullptr;
}

int32_t ScreenManager::ChangeScreen(const char* name, int32_t param) {
  Screen* next = FindScreen(name);
  if (next == nullptr) return 0;
  // Changing to the screen that is already current runs its Leave and then its Enter.
  if (current != nullptr) current->Leave();
  current = next;
  gCurrentScreen = next;
  next->Enter(param);
  // Done after Enter, so that the time Enter takes does not leave the clocks overdue.
  ResyncScreenClocks();
  return 1;
}

void ResyncScreenClocks() {
  if (gCurrentScreen == nullptr) return;
  uint32_t now = GetTickCount();
  gCurrentScreen->nextUpdate = now;
  gCurrentScreen->nextTick = now;
}

void RenderFrame() {
  // The local copy keeps the whole frame on one screen, even if a hook changes the global.
  Screen* screen = gCurrentScreen;
  if (screen == nullptr) return;
  ++gFrameCount;
  screen->BeforeDraw();
  DisplaySurface* display = screen->display;
  Rgb565* pixels = nullptr;
  display->GetPixelPointer(&pixels);
  DrawTarget target{};
  target.bitsPerPixel = display->bitsPerPixel;
  target.bytesPerPixel = display->bytesPerPixel;
  target.bytesPerRow = display->pitch;
  target.pixels = reinterpret_cast<uint8_t*>(pixels);
  if (gFrameCount % 200 == 0) {
    screen->dirtyGrid.MarkAll();
    if (Scene* first = screen->FirstScene()) first->InvalidateAll();
  }
  screen->RenderScenes(&target);
  display->Present(&screen->dirtyGrid);
  screen->ResetSceneGrids();
  screen->AfterDraw();
}
