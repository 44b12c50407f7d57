// The ScreenManager owns every screen of the program, finds them by name and switches the current one. The
// game object derives from it and overrides the focus and power hooks.
#pragma once

#include <cstdint>

#include "velmar/core/grow_array.h"
#include "velmar/core/mem_alloc.h"

class Screen;

class ScreenManager : public MemObject {
 public:
  ScreenManager();
  ScreenManager(const ScreenManager&) = delete;
  ScreenManager& operator=(const ScreenManager&) = delete;
  // Deletes every registered screen.
  virtual ~ScreenManager();

  // Virtual operations in slot order (after the destructor); all empty here.
  virtual void OnFocusLost();
  virtual void OnFocusRegained();
  virtual void OnSuspend();
  virtual void OnResume();

  // Appends the screen (the manager now owns it) and makes this its manager. Returns 1.
  int32_t AddScreen(Screen* screen);
  // The first screen whose name matches ignoring ASCII case, or null.
  Screen* FindScreen(const char* name) const;
  // Leaves the current screen, enters the named one with param and starts its clocks now. 0 (and nothing
  // changes) when no screen has that name.
  int32_t ChangeScreen(const char* name, int32_t param);

  GrowArray<Screen*, OwnsObjects> screens;
  Screen* current;
};

// The current screen, mirrored from the manager; the main loop drives it. Null at every (re)start.
extern Screen* gCurrentScreen;

// Both clocks of the current screen become due now.
void ResyncScreenClocks();

// Draws and presents one frame of gCurrentScreen (which must exist); every 200th frame presents the whole
// picture.
void RenderFrame();

// Frames rendered since the program started.
extern uint32_t gFrameCount;
