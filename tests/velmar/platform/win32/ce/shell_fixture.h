// A small test game for the shell's scenarios: hooks that build a display surface, a manager and
// recording screens, and read-backs of what the screens saw.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "device/headless/headless.h"
#include "velmar/screen/screen.h"
#include "velmar/screen/screen_manager.h"

struct DisplaySurface;

struct ShellEvent {
  std::string what;
  uint32_t time;
  // For input and focus events: how many device calls were logged before it (orders the event among
  // HeadlessCalls() of the same tick); 0 for the others.
  size_t callsBefore = 0;
};

// What every test screen and manager of a run records, in order.
extern std::vector<ShellEvent> gShellEvents;

class RecordingScreen : public Screen {
 public:
  RecordingScreen(DisplaySurface* display, const char* screenName, uint32_t period)
      : Screen(display, screenName), periodOnEnter(period) {}
  void Enter(int32_t param) override;
  void Leave() override;
  void Update() override;
  void Tick() override;
  void BeforeDraw() override;
  int32_t OnPointer(int32_t event, int32_t x, int32_t y) override;
  int32_t OnKey(int32_t event, int32_t gameKey, int32_t virtualKey) override;

  uint32_t periodOnEnter;
  int32_t updates = 0;
  int32_t ticks = 0;
  int32_t frames = 0;
  // Runs inside the next Update (once), e.g. to change the screen or to fault.
  std::function<void()> onUpdate;
};

class RecordingManager : public ScreenManager {
 public:
  void OnFocusLost() override;
  void OnFocusRegained() override;
  void OnSuspend() override;
  void OnResume() override;
};

// The test game: what GameStartup made.
struct TestGame {
  DisplaySurface* display = nullptr;
  RecordingManager* manager = nullptr;
  RecordingScreen* first = nullptr;   // "FIRSTSCREEN", entered at start-up, period 20
  RecordingScreen* second = nullptr;  // "SECONDSCREEN", period 20
};
extern TestGame gTestGame;
// Set to make GameStartup fail.
extern bool gFailGameStartup;
extern int gGameStartups;
extern int gGameShutdowns;
// When above 0, the current screen asks to quit (once) after this many updates.
extern int gQuitAfterUpdates;

// Resets the device and every engine global the shell touches.
void ResetShellState(const HeadlessProfile& profile = HeadlessProfile());
int CountEvents(const std::string& what);
