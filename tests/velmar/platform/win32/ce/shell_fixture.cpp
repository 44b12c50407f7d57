/*
 * Supplies the GameStartup and GameShutdown hooks with a two-screen test game whose callbacks
 * append text entries, stamped with the device time, to one shared log. Tests set the global
 * switches after ResetShellState, since it clears them along with the log and counters, then run
 * the shell and read the log back. Updates and ticks are only counted on the screen, which keeps
 * them out of the log.
 */
#include "tests/velmar/platform/win32/ce/shell_fixture.h"

#include "velmar/files/file_system.h"
#include "velmar/gfx/gfx_caches.h"
#include "velmar/platform/win32/ce/app_shell.h"
#include "velmar/platform/win32/ce/display_binding.h"
#include "velmar/system/fatal_error.h"
#include "velmar/system/game_hooks.h"
#include "velmar/system/memory_reserve.h"

std::vector<ShellEvent> gShellEvents;
TestGame gTestGame;
bool gFailGameStartup = false;
int gGameStartups = 0;
int gGameShutdowns = 0;
int gQuitAfterUpdates = 0;

namespace {
void Record(const std::string& what) { gShellEvents.push_back({what, HeadlessTime()}); }
// Copies the call log, so only for the rare events whose order among the device calls matters.
void RecordAmongCalls(const std::string& what) {
  // The log's length now is the index of the next device call, so calls at lower indexes came
  // before this event.
  gShellEvents.push_back({what, HeadlessTime(), HeadlessCalls().size()});
}
}  // namespace

void RecordingScreen::Enter(int32_t param) {
  updatePeriod = periodOnEnter;
  Record(std::string(name) + ".Enter(" + std::to_string(param) + ")");
}
void RecordingScreen::Leave() { Record(std::string(name) + ".Leave"); }
void RecordingScreen::Update() {
  ++updates;
  // The count belongs to this screen and is not cleared by Enter; with a limit of 10, only its
  // tenth update asks to quit.
  if (gQuitAfterUpdates > 0 && updates == gQuitAfterUpdates) RequestQuit();
  if (onUpdate) {
    // Emptied before the call, so an action that throws is not run again and one that sets a new
    // onUpdate keeps it for the next update.
    auto action = std::move(onUpdate);
    onUpdate = nullptr;
    action();
  }
}
void RecordingScreen::Tick() { ++ticks; }
void RecordingScreen::BeforeDraw() {
  ++frames;
  Record(std::string(name) + ".Frame");
}
int32_t RecordingScreen::OnPointer(int32_t event, int32_t x, int32_t y) {
  RecordAmongCalls(std::string(name) + ".Pointer(" + std::to_string(event) + "," + std::to_string(x) + "," +
         std::to_string(y) + ")");
  return 1;
}
int32_t RecordingScreen::OnKey(int32_t event, int32_t gameKey, int32_t virtualKey) {
  RecordAmongCalls(std::string(name) + ".Key(" + std::to_string(event) + "," + std::to_string(gameKey) + "," +
         std::to_string(virtualKey) + ")");
  return 1;
}

void RecordingManager::OnFocusLost() { RecordAmongCalls("FocusLost"); }
void RecordingManager::OnFocusRegained() { RecordAmongCalls("FocusRegained"); }
void RecordingManager::OnSuspend() { Record("Suspend"); }
void RecordingManager::OnResume() { Record("Resume"); }

int32_t GameStartup() {
  ++gGameStartups;
  Record("GameStartup");
  // A failed start is still counted and logged, but leaves every gTestGame pointer null, which
  // GameShutdown accepts.
  if (gFailGameStartup) return 0;
  gTestGame.display = CreateDisplaySurface();
  gTestGame.manager = new RecordingManager();
  gTestGame.first = new RecordingScreen(gTestGame.display, "FIRSTSCREEN", 20);
  gTestGame.second = new RecordingScreen(gTestGame.display, "SECONDSCREEN", 20);
  gTestGame.manager->AddScreen(gTestGame.first);
  gTestGame.manager->AddScreen(gTestGame.second);
  gTestGame.manager->ChangeScreen("FIRSTSCREEN", 0);
  return 1;
}

int32_t GameShutdown() {
  ++gGameShutdowns;
  Record("GameShutdown");
  if (gTestGame.display != nullptr) {
    gTestGame.display->Close();
    delete gTestGame.display;
  }
  delete gTestGame.manager;
  // Nulls the pointers just deleted, so a repeated shutdown frees nothing twice.
  gTestGame = TestGame();
  return 1;
}

void ResetShellState(const HeadlessProfile& profile) {
  HeadlessReset(profile);
  gShellEvents.clear();
  // Forgets the pointers without deleting anything; freeing the game is left to GameShutdown.
  gTestGame = TestGame();
  gFailGameStartup = false;
  gGameStartups = 0;
  gGameShutdowns = 0;
  gQuitAfterUpdates = 0;
  gCurrentScreen = nullptr;
  gWindowInactive = 0;
  gRestartPending = 0;
  gMainWindow = nullptr;
  gInstanceMutex = nullptr;
}

// Matches the whole text, arguments included: "FIRSTSCREEN.Enter(0)" does not count an Enter(1).
int CountEvents(const std::string& what) {
  int n = 0;
  for (const ShellEvent& e : gShellEvents) n += (e.what == what);
  return n;
}
