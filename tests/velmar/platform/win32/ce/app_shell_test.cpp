#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "device/device_facts.h"
#include "device/files.h"
#include "device/kernel_objects.h"
#include "device/message_box.h"
#include "device/process.h"
#include "device/window_messages.h"
#include "tests/velmar/platform/win32/ce/app_shell_fixture.h"
#include "tests/velmar/platform/win32/ce/shell_fixture.h"
#include "velmar/core/mem_alloc.h"
#include "velmar/files/file_system.h"
#include "velmar/gfx/gfx_caches.h"
#include "velmar/gfx/image.h"
#include "velmar/gfx/scene.h"
#include "velmar/gfx/sprite_def.h"
#include "velmar/platform/win32/ce/app_shell.h"
#include "velmar/platform/win32/ce/power_watcher.h"
#include "velmar/platform/win32/ce/window_proc.h"
#include "velmar/system/fatal_error.h"
#include "velmar/system/memory_reserve.h"

namespace {


TEST_F(AppShellTest, StartsTheEngine100msAfterTheWindowAndShutsItDownOnClose) {
  uint32_t t0 = HeadlessTime();
  EXPECT_EQ(Run(t0 + 1000), 0);
  EXPECT_EQ(TimeOf("GameStartup"), t0 + 100);
  EXPECT_EQ(TimeOf("FIRSTSCREEN.Enter(0)"), t0 + 100);
  EXPECT_EQ(gGameShutdowns, 1);
  EXPECT_EQ(gFileSystem, nullptr);
  EXPECT_EQ(gImageCache, nullptr);
  EXPECT_EQ(gSpriteDefCache, nullptr);
  EXPECT_EQ(gCurrentScreen, nullptr);
  EXPECT_TRUE(HeadlessExitCodes().empty());
  // 20 ms updates for 900 ms, and frames only where steps ran.
  EXPECT_GE(CountEvents("FIRSTSCREEN.Frame"), 40);
  EXPECT_LE(CountEvents("FIRSTSCREEN.Frame"), 46);
  EXPECT_EQ(HeadlessFullScreenFlags(), 0x2Au);
}

// Both clocks of the current screen run: an update every 20 ms and a tick every 100 ms.
TEST_F(AppShellTest, UpdatesRunEvery20msAndTicksEvery100ms) {
  uint32_t t0 = HeadlessTime();
  int32_t updates[2] = {-1, -1}, ticks[2] = {-1, -1};
  // Clocks started at t0 + 100: steps fall on t0 + 105, 125, ... and ticks on t0 + 105, 205, ..., never on
  // the two times looked at.
  for (int i = 0; i < 2; ++i) {
    HeadlessScriptCall(t0 + 300 + 500 * i, [&, i] {
      updates[i] = gTestGame.first->updates;
      ticks[i] = gTestGame.first->ticks;
    });
  }
  Run(t0 + 1000);
  EXPECT_EQ(updates[1] - updates[0], 500 / 20);
  EXPECT_EQ(ticks[1] - ticks[0], 500 / 100);
}

// The catch-up table of the fixed-step clock, driven by one frame-timer message at a known time.
TEST_F(AppShellTest, UpdateClockCatchesUpAtMost2000msAndRendersOnlyWhenAStepRan) {
  struct Case {
    uint32_t behind;
    int32_t updates;
    int32_t frames;
  } cases[] = {{1500, 75, 1}, {2000, 100, 1}, {2500, 1, 1}, {0, 0, 0}, {19, 1, 1}};
  uint32_t t0 = HeadlessTime();
  std::vector<std::pair<int32_t, int32_t>> seen;
  HeadlessScriptCall(t0 + 500, [&] {
    RecordingScreen* screen = gTestGame.first;
    for (const Case& c : cases) {
      uint32_t now = HeadlessTime();
      screen->updates = 0;
      screen->frames = 0;
      screen->nextUpdate = now - c.behind;
      screen->nextTick = now + 1000;  // no tick due
      MainWindowProc(gMainWindow, WM_TIMER, TimerFrame, 0);
      seen.push_back({screen->updates, screen->frames});
    }
  });
  Run(t0 + 600);
  ASSERT_EQ(seen.size(), std::size(cases));
  for (size_t i = 0; i < seen.size(); ++i) {
    EXPECT_EQ(seen[i].first, cases[i].updates) << "behind " << cases[i].behind;
    EXPECT_EQ(seen[i].second, cases[i].frames) << "behind " << cases[i].behind;
  }
}

TEST_F(AppShellTest, ClockStartsRightAfterASmallDeviceTickCount) {
  HeadlessProfile profile;
  profile.startTime = 10;  // a device just switched on: "now - 2000" would wrap
  Start(profile);
  int32_t updatesAt500 = -1, updatesAt700 = -1;
  HeadlessScriptCall(500, [&] { updatesAt500 = gTestGame.first->updates; });
  HeadlessScriptCall(700, [&] { updatesAt700 = gTestGame.first->updates; });
  Run(900);
  // Every update is 20 ms apart: no reset to a single step on each 5 ms message.
  EXPECT_EQ(updatesAt700 - updatesAt500, 200 / 20);
  EXPECT_GE(CountEvents("FIRSTSCREEN.Frame"), 35);
  EXPECT_LE(CountEvents("FIRSTSCREEN.Frame"), 40);
}

TEST_F(AppShellTest, AStepThatChangesTheScreenEndsTheOldScreensCatchUp) {
  uint32_t t0 = HeadlessTime();
  int32_t firstUpdates = -1, secondUpdates = -1, secondFrames = -1;
  HeadlessScriptCall(t0 + 500, [&] {
    RecordingScreen* first = gTestGame.first;
    first->updates = 0;
    first->nextUpdate = HeadlessTime() - 200;  // ten steps due
    first->onUpdate = [] { gTestGame.manager->ChangeScreen("SECONDSCREEN", 7); };
    MainWindowProc(gMainWindow, WM_TIMER, TimerFrame, 0);
    firstUpdates = first->updates;
    secondUpdates = gTestGame.second->updates;
    secondFrames = gTestGame.second->frames;
  });
  int32_t laterUpdates = -1;
  HeadlessScriptCall(t0 + 501, [&] {
    gTestGame.second->nextTick = HeadlessTime() + 1000;
    MainWindowProc(gMainWindow, WM_TIMER, TimerFrame, 0);
    laterUpdates = gTestGame.second->updates;
  });
  Run(t0 + 600);
  EXPECT_EQ(firstUpdates, 1);
  EXPECT_EQ(secondUpdates, 0);
  EXPECT_EQ(secondFrames, 1);  // the frame after the step shows the new screen
  EXPECT_EQ(laterUpdates, 1);  // its first update at the next message, less than a period later
}

TEST_F(AppShellTest, InactiveWindowRunsNoStepsAndCatchesUpWhenTheFocusReturns) {
  uint32_t t0 = HeadlessTime();
  HeadlessScriptFocusLost(t0 + 300);
  HeadlessScriptFocusRegained(t0 + 900);
  int32_t atLoss = -1, beforeReturn = -1;
  HeadlessScriptCall(t0 + 301, [&] { atLoss = gTestGame.first->updates; });
  HeadlessScriptCall(t0 + 899, [&] { beforeReturn = gTestGame.first->updates; });
  int32_t afterReturn = -1;
  HeadlessScriptCall(t0 + 960, [&] { afterReturn = gTestGame.first->updates; });
  Run(t0 + 1000);
  EXPECT_EQ(atLoss, beforeReturn);
  // The missed 600 ms are made up once the window is active again.
  EXPECT_NEAR(afterReturn - atLoss, (960 - 300) / 20, 2);
  int fullScreenWhileInactive = 0;
  for (const HeadlessCall& call : HeadlessCalls()) {
    if (call.name == "SHFullScreen" && call.time > t0 + 300 && call.time < t0 + 900) ++fullScreenWhileInactive;
  }
  EXPECT_EQ(fullScreenWhileInactive, 0);
  EXPECT_EQ(CountEvents("FocusLost"), 1);
  EXPECT_EQ(CountEvents("FocusRegained"), 1);
  // The manager hears of the return before the window is shown again, in the same message.
  const std::vector<HeadlessCall> calls = HeadlessCalls();
  size_t shownIndex = calls.size();
  for (size_t i = 0; i < calls.size(); ++i) {
    if (calls[i].name == "ShowWindow" && calls[i].time >= t0 + 900) {
      shownIndex = i;
      break;
    }
  }
  ASSERT_LT(shownIndex, calls.size());
  EXPECT_EQ(calls[shownIndex].time, t0 + 900);
  const ShellEvent* regained = nullptr;
  for (const ShellEvent& e : gShellEvents) {
    if (e.what == "FocusRegained") regained = &e;
  }
  ASSERT_NE(regained, nullptr);
  EXPECT_EQ(regained->time, t0 + 900);
  EXPECT_LE(regained->callsBefore, shownIndex);
}

// Hardware buttons may arrive as system keys; their release must clear the held bit again, or the game
// would see the button held for ever.
TEST_F(AppShellTest, SystemKeyReleaseClearsTheHeldKey) {
  struct Case {
    UINT downMessage, upMessage;
    WPARAM virtualKey;
    uint32_t heldBit;
  } cases[] = {
      {WM_SYSKEYDOWN, WM_SYSKEYUP, 0xC1, 1u << GameKeyApp1},
      {WM_SYSKEYDOWN, WM_SYSKEYUP, 0xC3, 1u << GameKeyApp3},
      {WM_SYSKEYDOWN, WM_KEYUP, 0xC2, 1u << GameKeyApp2},
      {WM_KEYDOWN, WM_SYSKEYUP, 0x0D, 1u << GameKeyReturn},
      {WM_KEYDOWN, WM_KEYUP, 0x1B, 1u << GameKeyEscape},
  };
  uint32_t t0 = HeadlessTime();
  std::vector<std::pair<uint32_t, uint32_t>> seen;  // held keys after the press, after the release
  HeadlessScriptCall(t0 + 300, [&] {
    Screen* screen = gCurrentScreen;
    ASSERT_NE(screen, nullptr);
    for (const Case& c : cases) {
      screen->heldKeys = 0;
      MainWindowProc(gMainWindow, c.downMessage, c.virtualKey, 0x00000001);
      uint32_t afterDown = screen->heldKeys;
      MainWindowProc(gMainWindow, c.upMessage, c.virtualKey, static_cast<LPARAM>(0xC0000001u));
      seen.push_back({afterDown, screen->heldKeys});
    }
  });
  Run(t0 + 400);
  ASSERT_EQ(seen.size(), std::size(cases));
  for (size_t i = 0; i < seen.size(); ++i) {
    EXPECT_EQ(seen[i].first, cases[i].heldBit) << "key " << std::hex << cases[i].virtualKey;
    EXPECT_EQ(seen[i].second, 0u) << "key " << std::hex << cases[i].virtualKey;
  }
}

// The messages of the main window that change no screen: activation by another program, the input
// method's context, a notification's debugger line and the background erase.
TEST_F(AppShellTest, ActivationInputContextNotifyAndEraseMessages) {
  const std::vector<std::string> watched = {"SetForegroundWindow", "SetWindowPos", "SHFullScreen", "SetFocus"};
  auto watchedCalls = [&] {
    std::vector<std::string> out;
    for (const HeadlessCall& call : HeadlessCalls()) {
      if (std::find(watched.begin(), watched.end(), call.name) == watched.end()) continue;
      EXPECT_EQ(call.window, gMainWindow) << call.name;
      out.push_back(call.name + (call.name == "SetWindowPos" ? " " + std::to_string(call.a) + "x" +
                                                                   std::to_string(call.b)
                                 : call.name == "SHFullScreen" ? " " + std::to_string(call.a)
                                                               : ""));
    }
    HeadlessClearCalls();
    return out;
  };
  struct Case {
    const char* what;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    std::vector<std::string> calls;
    int32_t frames;  // frames rendered by the message
  } cases[] = {
      {"activate", 3499, 0, 0, {"SetForegroundWindow", "SetFocus"}, 0},
      {"input context shown", WM_IME_SETCONTEXT, 1, static_cast<LPARAM>(0xC000000Fu),
       {"SetForegroundWindow", "SetWindowPos 240x320", "SHFullScreen 42", "SetFocus"}, 1},
      {"input context hidden", WM_IME_SETCONTEXT, 0, static_cast<LPARAM>(0xC000000Fu), {}, 0},
      {"input context other flags", WM_IME_SETCONTEXT, 1, 0x0000000F, {}, 0},
  };
  uint32_t t0 = HeadlessTime();
  std::vector<std::pair<std::vector<std::string>, int32_t>> seen;
  std::u16string notifyText;
  bool gridCleared = false, gridMarked = false;
  HeadlessScriptCall(t0 + 300, [&] {
    RecordingScreen* screen = gTestGame.first;
    for (const Case& c : cases) {
      HeadlessClearCalls();
      int32_t framesBefore = screen->frames;
      MainWindowProc(gMainWindow, c.message, c.wParam, c.lParam);
      seen.push_back({watchedCalls(), screen->frames - framesBefore});
    }
    NMHDR header{reinterpret_cast<HWND>(uintptr_t{0x1234}), 7, 0xFFFFFFF0u};
    std::u16string before = HeadlessDebugOutput();
    MainWindowProc(gMainWindow, WM_NOTIFY, 0x2A, reinterpret_cast<LPARAM>(&header));
    notifyText = HeadlessDebugOutput().substr(before.size());

    screen->dirtyGrid.Reset(Rect{0, 0, BackBufferWidth, BackBufferHeight});
    gridCleared = std::all_of(std::begin(screen->dirtyGrid.rows), std::end(screen->dirtyGrid.rows),
                              [](uint32_t r) { return r == 0; });
    MainWindowProc(gMainWindow, WM_ERASEBKGND, 0, 0);
    gridMarked = std::all_of(std::begin(screen->dirtyGrid.rows), std::end(screen->dirtyGrid.rows),
                             [](uint32_t r) { return r == 0xFFFFFFFFu; });
  });
  Run(t0 + 400);
  ASSERT_EQ(seen.size(), std::size(cases));
  for (size_t i = 0; i < seen.size(); ++i) {
    EXPECT_EQ(seen[i].first, cases[i].calls) << cases[i].what;
    EXPECT_EQ(seen[i].second, cases[i].frames) << cases[i].what;
  }
  EXPECT_EQ(notifyText, u"WM_NOTIFY (ctl: 0000002a), code: fffffff0, from: 00001234, 00000007\n");
  EXPECT_TRUE(gridCleared);
  EXPECT_TRUE(gridMarked);
}

// Pixels of the back buffer whose grid cell is marked.
int32_t CoveredArea(const DirtyGrid& grid) {
  int32_t area = 0;
  for (int32_t y = 0; y < BackBufferHeight; ++y) {
    for (int32_t x = 0; x < BackBufferWidth; ++x) {
      area += (grid.rows[y / grid.cellHeight] >> (x / grid.cellWidth)) & 1;
    }
  }
  return area;
}

// A paint request draws nothing at once: with a scene, the scene and the screen are marked whole so that
// the next frame presents the whole picture; without one, the window is filled black and nothing is marked.
TEST_F(AppShellTest, PaintMarksTheWholePictureForTheNextFrame) {
  constexpr int32_t kWholeArea = BackBufferWidth * BackBufferHeight;
  uint32_t t0 = HeadlessTime();
  struct Seen {
    int32_t screenArea, sceneArea, frames;
  };
  std::vector<Seen> seen;
  auto paintAndLook = [&](bool withScene) {
    RecordingScreen* screen = gTestGame.first;
    Scene* scene = withScene ? screen->CreateScene() : nullptr;
    screen->dirtyGrid.Reset(Rect{0, 0, BackBufferWidth, BackBufferHeight});
    if (scene != nullptr) scene->ResetDirty();
    screen->nextUpdate = HeadlessTime() + 1000;  // no step, so no frame of the clock
    int32_t frames = screen->frames;
    SendMessageW(gMainWindow, WM_PAINT, 0, 0);
    seen.push_back({CoveredArea(screen->dirtyGrid), scene != nullptr ? CoveredArea(scene->dirtyGrid) : -1,
                    screen->frames - frames});
    if (scene != nullptr) screen->DeleteScene(scene);
  };
  HeadlessScriptCall(t0 + 300, [&] { paintAndLook(false); });
  HeadlessScriptCall(t0 + 310, [&] { paintAndLook(true); });
  Run(t0 + 400);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].screenArea, 0);
  EXPECT_EQ(seen[0].frames, 0);
  EXPECT_EQ(seen[1].screenArea, kWholeArea);
  EXPECT_EQ(seen[1].sceneArea, kWholeArea);
  EXPECT_EQ(seen[1].frames, 0);
}

// A fatal report marks the window inactive before its box is up: the frame timer keeps coming while the
// modal box pumps messages, but no step of the failing screen runs again.
TEST_F(AppShellTest, FatalReportRunsNoStepsWhileItsBoxIsUp) {
  uint32_t t0 = HeadlessTime();
  uint32_t faultAt = 0, boxGoneAt = 0;
  HeadlessScriptCall(t0 + 300, [&] {
    gTestGame.first->onUpdate = [&] {
      faultAt = HeadlessTime();
      FatalFileError(u"gfx\\missing.bmp");
    };
  });
  HeadlessSetExitHandler([&](UINT) { boxGoneAt = HeadlessTime(); });
  HeadlessSetMessageBoxPump(500);
  EXPECT_EQ(RunToExit(5000), 0u);
  std::vector<HeadlessMessageBox> boxes = HeadlessMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, u"Failed to open file:\ngfx\\missing.bmp\nexiting application.");
  HeadlessSetExitHandler(nullptr);
  ASSERT_GT(faultAt, 0u);
  EXPECT_GE(boxGoneAt, faultAt + 500);  // the box was up for its time, with the frame timer running
  // The frames before the fault came from steps; none after it.
  EXPECT_GT(CountEvents("FIRSTSCREEN.Frame"), 0);
  for (const ShellEvent& e : gShellEvents) {
    if (e.what == "FIRSTSCREEN.Frame") {
      EXPECT_LT(e.time, faultAt);
    }
  }
}

// The three timers: full screen every 5000 ms and start-up once after 100 ms, both set at creation; the
// start-up arms the 5 ms frame timer, which each frame message kills and sets again. The full-screen timer
// places the window over the screen again each time it comes.
TEST_F(AppShellTest, TimersHaveTheirIdsPeriodsAndRearming) {
  uint32_t t0 = HeadlessTime();
  EXPECT_EQ(Run(t0 + 10100), 0);
  std::vector<HeadlessCall> timers, placements;
  for (const HeadlessCall& call : HeadlessCalls()) {
    if (call.name == "SetTimer" || call.name == "KillTimer") timers.push_back(call);
    if (call.name == "SetWindowPos") placements.push_back(call);
  }
  ASSERT_GE(timers.size(), 4u);
  EXPECT_EQ(timers[0].name, "SetTimer");
  EXPECT_EQ(timers[0].a, 2);
  EXPECT_EQ(timers[0].b, 5000);
  EXPECT_EQ(timers[0].time, t0);
  EXPECT_EQ(timers[1].name, "SetTimer");
  EXPECT_EQ(timers[1].a, 3);
  EXPECT_EQ(timers[1].b, 100);
  EXPECT_EQ(timers[1].time, t0);
  EXPECT_EQ(timers[2].name, "KillTimer");
  EXPECT_EQ(timers[2].a, 3);
  EXPECT_EQ(timers[2].time, t0 + 100);
  EXPECT_EQ(timers[3].name, "SetTimer");
  EXPECT_EQ(timers[3].a, 275);
  EXPECT_EQ(timers[3].b, 5);
  EXPECT_EQ(timers[3].time, t0 + 100);
  // From then on only the frame timer, always killed just before it is set again with 5 ms.
  int rearmed = 0;
  for (size_t i = 4; i < timers.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(timers[i].a, 275);
    if (timers[i].name == "SetTimer") {
      EXPECT_EQ(timers[i].b, 5);
      EXPECT_EQ(timers[i - 1].name, "KillTimer");
      EXPECT_EQ(timers[i - 1].time, timers[i].time);
      ++rearmed;
    }
  }
  EXPECT_GT(rearmed, 1000);  // about one frame every 5 to 6 ms over ten seconds
  // Placed over the 240 x 320 screen at the start-up timer, by the display surface opening during the
  // start-up, and at each full-screen timer.
  std::vector<uint32_t> placedAt;
  for (const HeadlessCall& call : placements) {
    EXPECT_EQ(call.a, 240);
    EXPECT_EQ(call.b, 320);
    placedAt.push_back(call.time - t0);
  }
  EXPECT_EQ(placedAt, (std::vector<uint32_t>{100, 100, 5000, 10000}));
}

TEST_F(AppShellTest, PrivateMessagesFromOtherProgramsAndPowerMessages) {
  uint32_t t0 = HeadlessTime();
  int broughtBefore = 0, broughtWrong = 0, broughtRight = 0;
  HeadlessScriptCall(t0 + 200, [&] { broughtBefore = HeadlessCountCalls("SetForegroundWindow"); });
  HeadlessScriptMessage(t0 + 201, u"Velmar", u"Quimbel", MsgBringToFront, 55555, 512);
  HeadlessScriptMessage(t0 + 201, u"Velmar", u"Quimbel", MsgBringToFront, 55554, 513);
  HeadlessScriptCall(t0 + 202, [&] { broughtWrong = HeadlessCountCalls("SetForegroundWindow"); });
  HeadlessScriptMessage(t0 + 203, u"Velmar", u"Quimbel", MsgBringToFront, 55555, 513);
  HeadlessScriptCall(t0 + 204, [&] { broughtRight = HeadlessCountCalls("SetForegroundWindow"); });
  HeadlessScriptMessage(t0 + 205, u"Velmar", u"Quimbel", MsgPowerSuspend, 0, 0);
  HeadlessScriptMessage(t0 + 206, u"Velmar", u"Quimbel", MsgPowerResume, 0, 0);
  HeadlessScriptMessage(t0 + 207, u"Velmar", u"Quimbel", MsgPcCommand, 0x10005, 0);  // 5: accepted
  HeadlessScriptMessage(t0 + 208, u"Velmar", u"Quimbel", MsgPcCommand, 6, 0);
  HeadlessScriptMessage(t0 + 300, u"Velmar", u"Quimbel", MsgPcCommand, 3, 0);  // closes for good
  EXPECT_EQ(Run(0), 0);
  EXPECT_EQ(broughtWrong, broughtBefore);
  EXPECT_EQ(broughtRight, broughtBefore + 1);
  EXPECT_EQ(TimeOf("Suspend"), t0 + 205);
  EXPECT_EQ(TimeOf("Resume"), t0 + 206);
  std::vector<HeadlessMessageBox> boxes = HeadlessMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, u"Unsupported PC command!");
  EXPECT_EQ(boxes[0].caption, u"Quimbel");
  EXPECT_EQ(boxes[0].flags, MB_OK);
  EXPECT_EQ(boxes[0].owner, nullptr);
  EXPECT_EQ(boxes[0].time, t0 + 208);
  EXPECT_EQ(gGameStartups, 1);
  EXPECT_EQ(gGameShutdowns, 1);
  EXPECT_EQ(TimeOf("GameShutdown"), t0 + 300);
}

TEST_F(AppShellTest, RestartCommandsRunTheWholeProgramAgainInTheSameProcess) {
  for (WPARAM command : {1u, 2u, 4u}) {
    SCOPED_TRACE(command);
    ResetShellState();
    ASSERT_EQ(DeviceSetGameDirectory(dir_.c_str()), 0);
    uint32_t t0 = HeadlessTime();
    HWND firstWindow = nullptr;
    void* reserveBefore = nullptr;
    HeadlessScriptCall(t0 + 300, [&] {
      firstWindow = gMainWindow;
      reserveBefore = MemoryReserve::sBlock;
    });
    HeadlessScriptMessage(t0 + 301, u"Velmar", u"Quimbel", MsgPcCommand, command, 0);
    HWND secondWindow = nullptr;
    void* reserveAfter = nullptr;
    HeadlessScriptCall(t0 + 900, [&] {
      secondWindow = gMainWindow;
      reserveAfter = MemoryReserve::sBlock;
    });
    EXPECT_EQ(Run(t0 + 1000), 0);
    EXPECT_EQ(gGameStartups, 2);
    EXPECT_EQ(gGameShutdowns, 2);
    EXPECT_EQ(CountEvents("FIRSTSCREEN.Enter(0)"), 2);
    ASSERT_NE(firstWindow, nullptr);
    EXPECT_NE(secondWindow, nullptr);
    EXPECT_NE(secondWindow, firstWindow);
    EXPECT_FALSE(IsWindow(firstWindow));
    EXPECT_NE(reserveBefore, nullptr);
    EXPECT_EQ(reserveAfter, reserveBefore);  // no second reserve
  }
}

// The program's start wires the memory reserve in: a heap refusal during the run gives back the reserve
// (the request's retry succeeds) and leaves the caches alone; the window procedure's next message runs the
// deferred purge, descriptions before pictures, and takes the reserve again.
uint32_t sRefusedSize = 0;
bool RefuseOnce(uint32_t size) {
  if (sRefusedSize == 0 || size != sRefusedSize) return false;
  sRefusedSize = 0;
  return true;
}

TEST_F(AppShellTest, HeapRefusalDuringTheRunFreesTheReserveAndTheNextMessagePurgesTheCaches) {
  uint32_t t0 = HeadlessTime();
  bool heldBefore = false, heldAfterRefusal = true, pendingAfterRefusal = false, heldLater = false;
  int32_t defsAfterRefusal = -1, imagesAfterRefusal = -1, defsLater = -1, imagesLater = -1;
  Image* used = nullptr;
  Image* leftInCache = nullptr;
  HeadlessScriptCall(t0 + 300, [&] {
    heldBefore = MemoryReserve::IsHeld();
    // A description nobody uses holding the only reference of its picture, and a picture still in use.
    Image* picture = new Image;
    gImageCache->resources.Add(picture);
    gImageCache->entries.Add(new CacheEntry(MemWStrDup(u"hero.bmp"), 0, 1));
    SpriteDef* def = new SpriteDef;
    def->image = picture;
    gSpriteDefCache->resources.Add(def);
    gSpriteDefCache->entries.Add(new CacheEntry(MemWStrDup(u"hero.spr"), 0, 0));
    used = new Image;
    gImageCache->resources.Add(used);
    gImageCache->entries.Add(new CacheEntry(MemWStrDup(u"used.bmp"), 0, 1));
    sRefusedSize = 6000;
    MemSetHeapFailHook(RefuseOnce);
    void* block = MemAlloc(6000);
    MemSetHeapFailHook(nullptr);
    EXPECT_NE(block, nullptr);
    EXPECT_EQ(sRefusedSize, 0u) << "the request never reached the heap";
    MemFree(block);
    heldAfterRefusal = MemoryReserve::IsHeld();
    pendingAfterRefusal = MemoryReserve::IsPurgePending();
    defsAfterRefusal = gSpriteDefCache->resources.count;
    imagesAfterRefusal = gImageCache->resources.count;
  });
  HeadlessScriptCall(t0 + 400, [&] {
    heldLater = MemoryReserve::IsHeld() && !MemoryReserve::IsPurgePending();
    defsLater = gSpriteDefCache->resources.count;
    imagesLater = gImageCache->resources.count;
    leftInCache = imagesLater == 1 ? gImageCache->resources.data[0] : nullptr;
  });
  EXPECT_EQ(Run(t0 + 1000), 0);
  EXPECT_TRUE(heldBefore);
  EXPECT_FALSE(heldAfterRefusal) << "the first refusal gives back the reserve";
  EXPECT_TRUE(pendingAfterRefusal);
  EXPECT_EQ(defsAfterRefusal, 1) << "and leaves the caches for later";
  EXPECT_EQ(imagesAfterRefusal, 2);
  EXPECT_TRUE(heldLater);
  EXPECT_EQ(defsLater, 0);
  EXPECT_EQ(imagesLater, 1) << "the description's picture goes with it; the picture in use stays";
  EXPECT_EQ(leftInCache, used);
}

TEST_F(AppShellTest, SecondInstanceBringsTheFirstToTheFrontAndCreatesNothing) {
  HeadlessProfile profile;
  profile.otherInstance.running = true;
  Start(profile);
  EXPECT_EQ(Run(0), 0);
  EXPECT_EQ(gGameStartups, 0);
  EXPECT_EQ(HeadlessCountCalls("SetTimer"), 0);
  HWND other = HeadlessOtherInstanceWindow();
  std::vector<std::string> toOther;
  for (const HeadlessCall& call : HeadlessCalls()) {
    if (call.window == other && (call.name == "SetFocus" || call.name == "SetForegroundWindow")) {
      toOther.push_back(call.name);
    }
  }
  EXPECT_EQ(toOther, (std::vector<std::string>{"SetFocus", "SetForegroundWindow"}));
}

TEST_F(AppShellTest, RefusesLandscapeScreensAndTooLittleMemoryWithTheirTexts) {
  struct Case {
    int32_t width, height;
    uint64_t memory;
    const char16_t* text;  // null: starts
  } cases[] = {
      {320, 240, 32u << 20,
       u"This application can only run in Portrait mode, please change your screen orientation and try again."},
      {240, 320, 6291455,
       u"You need at least 6 MB of free RAM to run this game. Please free up some memory or adjust memory "
       u"settings and try again."},
      {240, 320, 6291456, nullptr},
      {240, 240, 32u << 20, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.memory);
    HeadlessProfile profile;
    profile.screenWidth = c.width;
    profile.screenHeight = c.height;
    profile.gapi.width = c.width;
    profile.gapi.height = c.height;
    profile.availablePhysical = c.memory;
    profile.rotation = DMDO_180;  // not the forced one, so that giving it back shows
    Start(profile);
    if (c.text == nullptr) {
      EXPECT_EQ(Run(HeadlessTime() + 300), 0);
      EXPECT_EQ(gGameStartups, 1);
      EXPECT_EQ(HeadlessDisplayRotation(), DMDO_180);
      continue;
    }
    EXPECT_EQ(RunToExit(1000), 0u);
    std::vector<HeadlessMessageBox> boxes = HeadlessMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, c.text);
    EXPECT_EQ(boxes[0].caption, u"Quimbel");
    EXPECT_EQ(boxes[0].flags, MB_OK | MB_ICONEXCLAMATION);
    EXPECT_EQ(boxes[0].owner, nullptr);
    EXPECT_EQ(gGameStartups, 0);
    EXPECT_EQ(HeadlessDisplayRotation(), DMDO_180);  // the forced rotation was given back
  }
}

TEST_F(AppShellTest, ClosingRestoresTheRotationTheDeviceHadAtStart) {
  HeadlessProfile profile;
  profile.rotation = DMDO_180;
  Start(profile);
  EXPECT_EQ(Run(HeadlessTime() + 500), 0);
  EXPECT_EQ(gGameStartups, 1);
  EXPECT_EQ(HeadlessDisplayRotation(), DMDO_180);
}

TEST_F(AppShellTest, FailedGameStartupEndsTheProgramAndGivesBackTheEngine) {
  gFailGameStartup = true;
  EXPECT_EQ(Run(0), 0);
  EXPECT_EQ(gGameStartups, 1);
  EXPECT_EQ(gFileSystem, nullptr);
  EXPECT_EQ(gImageCache, nullptr);
  // Neither the frame timer nor the key map come after a failed start.
  for (const HeadlessCall& call : HeadlessCalls()) {
    if (call.name == "SetTimer") {
      EXPECT_NE(call.a, int64_t(TimerFrame));
    }
  }
}

TEST_F(AppShellTest, FaultInsideTheWindowProcedureWritesBothCrashFilesAndExits) {
  uint32_t t0 = HeadlessTime();
  HeadlessScriptCall(t0 + 300, [] { gTestGame.first->onUpdate = [] { std::raise(SIGSEGV); }; });
  EXPECT_EQ(RunToExit(5000), 0u);
  std::vector<HeadlessMessageBox> boxes = HeadlessMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, u"Exception occured\nCallstack dumped to \\crash.txt");
  EXPECT_EQ(boxes[0].flags, MB_OK | MB_ICONEXCLAMATION);
  // The root's "\crash.txt" and the report "crash.txt" beside the executable are one file here.
  std::string crash = ReadFile("crash.txt");
  EXPECT_EQ(crash.rfind("At 0x", 0), 0u) << crash;
  EXPECT_NE(crash.find(": Exception 0xc0000005\n"), std::string::npos) << crash;
  EXPECT_NE(crash.find("Profile stack:"), std::string::npos) << crash;
}

TEST_F(AppShellTest, FaultInTheMessageLoopOutsideTheWindowProcedureShowsTheTextWithAPeriod) {
  uint32_t t0 = HeadlessTime();
  HeadlessScriptCall(t0 + 300, [] { std::raise(SIGFPE); });
  EXPECT_EQ(RunToExit(5000), 0u);
  std::vector<HeadlessMessageBox> boxes = HeadlessMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, u"Exception occured.\nCallstack dumped to \\crash.txt");
  std::string crash = ReadFile("crash.txt");
  EXPECT_NE(crash.find(": Exception 0xc0000094\n"), std::string::npos) << crash;
  EXPECT_EQ(crash.find("Profile stack:"), std::string::npos) << crash;  // only the window procedure reports
}



}  // namespace
