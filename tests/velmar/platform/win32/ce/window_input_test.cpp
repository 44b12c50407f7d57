// Stylus, key and focus messages from the headless device's script through the window procedure to the
// current screen.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "device/headless/headless.h"
#include "device/window_messages.h"
#include "tests/velmar/platform/win32/ce/app_shell_fixture.h"
#include "tests/velmar/platform/win32/ce/shell_fixture.h"
#include "velmar/gfx/scene.h"
#include "velmar/platform/win32/ce/display_binding.h"

namespace {

// What the screens heard of the stylus and the keys, in order.
std::vector<const ShellEvent*> InputEvents() {
  std::vector<const ShellEvent*> out;
  for (const ShellEvent& e : gShellEvents) {
    if (e.what.find(".Pointer(") != std::string::npos || e.what.find(".Key(") != std::string::npos) out.push_back(&e);
  }
  return out;
}

// Calls of this name among the first n of the log.
int CallsAmongFirst(const std::vector<HeadlessCall>& calls, size_t n, const std::string& name) {
  int count = 0;
  for (size_t i = 0; i < n && i < calls.size(); ++i) count += calls[i].name == name;
  return count;
}

// The device's stylus, scripted at screen points, through the window procedure to the screen: the window
// takes the capture before the press reaches the screen and lets it go before the release does, and every
// point arrives turned into back-buffer coordinates for the device and the orientation.
TEST_F(AppShellTest, StylusMessagesReachTheScreenCapturedAndInBackBufferCoordinates) {
  struct Point {
    int x, y;
  };
  struct Case {
    const char* what;
    HeadlessProfile profile;
    int32_t orientation;  // 0: as the surface opened
    Point screen[3];      // down, move, up
    Point picture[3];
  };
  const Case cases[] = {
      // Counter-clockwise: x' = y, y' = 239 - x.
      {"portrait counter-clockwise", HeadlessProfile(), 0,
       {{10, 20}, {30, 40}, {50, 60}}, {{20, 229}, {40, 209}, {60, 189}}},
      // Clockwise: x' = 319 - y, y' = x.
      {"portrait clockwise", HeadlessProfile(), 2, {{10, 20}, {30, 40}, {50, 60}}, {{299, 10}, {279, 30}, {259, 50}}},
      // The VGA screen is halved first.
      {"vga", HeadlessProfile::Vga(), 0, {{100, 200}, {101, 203}, {300, 600}}, {{100, 189}, {101, 189}, {300, 89}}},
      // The square screen is not turned; its columns are widened 3 to 4.
      {"square", HeadlessProfile::Square(), 0, {{10, 20}, {30, 40}, {50, 60}}, {{13, 20}, {40, 40}, {66, 60}}},
  };
  const UINT messages[3] = {WM_LBUTTONDOWN, WM_MOUSEMOVE, WM_LBUTTONUP};
  const int events[3] = {InputPenDown, InputPenMove, InputPenUp};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Start(c.profile);
    uint32_t t0 = HeadlessTime();
    if (c.orientation != 0) HeadlessScriptCall(t0 + 250, [&] { gDisplayOrientation = c.orientation; });
    for (int i = 0; i < 3; ++i) HeadlessScriptStylus(t0 + 300 + 10 * i, messages[i], c.screen[i].x, c.screen[i].y);
    Run(t0 + 400);
    const std::vector<HeadlessCall> calls = HeadlessCalls();
    const std::vector<const ShellEvent*> seen = InputEvents();
    ASSERT_EQ(seen.size(), 3u);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(seen[i]->what, "FIRSTSCREEN.Pointer(" + std::to_string(events[i]) + "," +
                                   std::to_string(c.picture[i].x) + "," + std::to_string(c.picture[i].y) + ")");
      EXPECT_EQ(seen[i]->time, t0 + 300 + 10 * i);
      EXPECT_EQ(CallsAmongFirst(calls, seen[i]->callsBefore, "SetCapture"), 1) << i;
      EXPECT_EQ(CallsAmongFirst(calls, seen[i]->callsBefore, "ReleaseCapture"), i == 2 ? 1 : 0) << i;
    }
  }
}

// Scripted key presses through the window procedure: the arrows turned with the picture, then every key
// mapped to its game key, with the held-keys mask set while the key is down; a repeated press says nothing.
TEST_F(AppShellTest, KeyMessagesReachTheScreenTurnedAndAsGameKeys) {
  struct Key {
    UINT vk;
    int32_t gameKey;
    int32_t turned;  // the virtual key the screen sees
  };
  struct Case {
    int32_t orientation;
    std::vector<Key> keys;
  };
  const Case cases[] = {
      {OrientationCounterClockwise,
       {{VK_LEFT, GameKeyDown, 0x28}, {0x26, GameKeyLeft, 0x25}, {VK_APP1, GameKeyApp1, 0xC1}}},
      {OrientationClockwise, {{VK_LEFT, GameKeyUp, 0x26}, {0x28, GameKeyLeft, 0x25}, {VK_RETURN, GameKeyReturn, 0x0D}}},
      {OrientationHalfTurn, {{VK_LEFT, GameKeyRight, 0x27}, {0x26, GameKeyDown, 0x28}}},
      {OrientationNone, {{VK_LEFT, GameKeyLeft, 0x25}, {0x27, GameKeyRight, 0x27}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.orientation);
    Start(HeadlessProfile());
    uint32_t t0 = HeadlessTime();
    HeadlessScriptCall(t0 + 250, [&] { gDisplayOrientation = c.orientation; });
    std::vector<uint32_t> held;
    for (size_t i = 0; i < c.keys.size(); ++i) {
      const uint32_t at = t0 + 300 + 20 * static_cast<uint32_t>(i);
      HeadlessScriptKey(at, c.keys[i].vk, true);
      HeadlessScriptKey(at + 5, c.keys[i].vk, true, true);  // auto-repeat: dropped
      HeadlessScriptCall(at + 6, [&] { held.push_back(gCurrentScreen->heldKeys); });
      HeadlessScriptKey(at + 10, c.keys[i].vk, false);
    }
    Run(t0 + 400);
    const std::vector<const ShellEvent*> seen = InputEvents();
    ASSERT_EQ(seen.size(), 2 * c.keys.size());
    ASSERT_EQ(held.size(), c.keys.size());
    for (size_t i = 0; i < c.keys.size(); ++i) {
      const Key& k = c.keys[i];
      const std::string tail = "," + std::to_string(k.gameKey) + "," + std::to_string(k.turned) + ")";
      EXPECT_EQ(seen[2 * i]->what, "FIRSTSCREEN.Key(1" + tail);
      EXPECT_EQ(seen[2 * i + 1]->what, "FIRSTSCREEN.Key(2" + tail);
      EXPECT_EQ(held[i], 1u << k.gameKey) << "key " << std::hex << k.vk;
    }
  }
}

// Losing the focus closes the button input; getting it back opens it again, shows the window and marks the
// whole first scene, so that the next frame redraws everything.
TEST_F(AppShellTest, FocusLossClosesTheButtonsAndTheReturnRedrawsTheFirstScene) {
  uint32_t t0 = HeadlessTime();
  Scene* scene = nullptr;
  HeadlessScriptCall(t0 + 250, [&] { scene = gTestGame.first->CreateScene(); });
  HeadlessScriptFocusLost(t0 + 300);
  bool inputWhileLost = true, cleanWhileLost = false, inputAfter = false;
  int32_t areaAfter = -1;
  HeadlessScriptCall(t0 + 400, [&] {
    inputWhileLost = HeadlessInputOpen();
    scene->ResetDirty();
    cleanWhileLost = scene->dirtyGrid.IsClean();
  });
  HeadlessScriptFocusRegained(t0 + 900);
  HeadlessScriptCall(t0 + 900, [&] {
    inputAfter = HeadlessInputOpen();
    areaAfter = scene->dirtyGrid.DirtyArea();
  });
  Run(t0 + 1000);
  EXPECT_FALSE(inputWhileLost);
  EXPECT_TRUE(cleanWhileLost);
  EXPECT_TRUE(inputAfter);
  EXPECT_GE(areaAfter, BackBufferWidth * BackBufferHeight);
}

// A key that the key map turns into 0x84 passes the translation but reaches no screen, and holds no key.
TEST_F(AppShellTest, KeyMappedToTheHiddenCodeReachesNoScreen) {
  {
    std::ofstream map(dir_ / "VLkeymap.txt");
    map << "[HEADLESS]\nkey = 0, 0, 193, 132, 0\n";  // VK_APP1 becomes 0x84
  }
  uint32_t t0 = HeadlessTime();
  uint32_t held = 1;
  HeadlessScriptKey(t0 + 300, VK_APP1, true);
  HeadlessScriptCall(t0 + 301, [&] { held = gCurrentScreen->heldKeys; });
  HeadlessScriptKey(t0 + 302, VK_APP1, false);
  HeadlessScriptKey(t0 + 310, VK_RETURN, true);
  Run(t0 + 400);
  const std::vector<const ShellEvent*> seen = InputEvents();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0]->what, "FIRSTSCREEN.Key(1,6,13)");
  EXPECT_EQ(held, 0u);
}

}  // namespace
