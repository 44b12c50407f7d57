// Timers: coalescing (never more than one message pending), restart on a second SetTimer, and the engine's
// kill-and-set frame timer on the virtual clock.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "device/headless/headless.h"
#include "tests/device/headless/window_recorder.h"

namespace {

class DeviceTimers : public ::testing::Test {
 protected:
  void SetUp() override {
    StartRecorderDevice();
    window_ = CreateRecorderWindow();
    Reactions()[WM_PAINT] = [](HWND w, WPARAM, LPARAM) -> LRESULT {
      PAINTSTRUCT ps;
      BeginPaint(w, &ps);
      EndPaint(w, &ps);
      return 0;
    };
  }
  void TearDown() override { Reactions().clear(); }

  std::vector<RecordedMessage> Timers() {
    std::vector<RecordedMessage> out;
    for (const RecordedMessage& m : Received()) {
      if (m.message == WM_TIMER) out.push_back(m);
    }
    return out;
  }

  HWND window_ = nullptr;
};

TEST_F(DeviceTimers, RepeatsEveryPeriodOnTheVirtualClock) {
  uint32_t t0 = HeadlessTime();
  SetTimer(window_, 2, 5000, nullptr);
  SetTimer(window_, 3, 100, nullptr);
  HeadlessSetTimeLimit(t0 + 10050);
  RunLoop();
  std::vector<RecordedMessage> timers = Timers();
  int fullScreen = 0, startup = 0;
  for (const RecordedMessage& m : timers) {
    if (m.wParam == 2) {
      ++fullScreen;
      EXPECT_EQ((m.time - t0) % 5000, 0u);
    } else {
      ++startup;
      EXPECT_EQ((m.time - t0) % 100, 0u);
    }
  }
  EXPECT_EQ(fullScreen, 2);
  EXPECT_EQ(startup, 100);
}

TEST_F(DeviceTimers, ASlowHandlerGetsOneMessageNotAPile) {
  uint32_t t0 = HeadlessTime();
  SetTimer(window_, 275, 5, nullptr);
  int calls = 0;
  Reactions()[WM_TIMER] = [&](HWND, WPARAM, LPARAM) -> LRESULT {
    if (++calls == 1) Sleep(100);  // a slow frame: twenty periods pass
    return 0;
  };
  HeadlessSetTimeLimit(t0 + 120);
  RunLoop();
  std::vector<RecordedMessage> timers = Timers();
  ASSERT_GE(timers.size(), 3u);
  EXPECT_EQ(timers[0].time, t0 + 5);
  EXPECT_EQ(timers[1].time, t0 + 105);  // one message for the whole stall
  EXPECT_EQ(timers[2].time, t0 + 110);  // then due a period after now, not in the past
  EXPECT_EQ(timers.size(), 4u);         // 105, 110, 115 and 120 after the first
  EXPECT_EQ(timers.back().time, t0 + 115);
}

TEST_F(DeviceTimers, SettingAnExistingTimerRestartsIt) {
  uint32_t t0 = HeadlessTime();
  SetTimer(window_, 7, 100, nullptr);
  HeadlessScriptCall(t0 + 60, [this] { SetTimer(window_, 7, 100, nullptr); });
  HeadlessScriptCall(t0 + 300, [this] { KillTimer(window_, 7); });
  HeadlessSetTimeLimit(t0 + 1000);
  RunLoop();
  std::vector<RecordedMessage> timers = Timers();
  ASSERT_EQ(timers.size(), 2u);
  EXPECT_EQ(timers[0].time, t0 + 160);
  EXPECT_EQ(timers[1].time, t0 + 260);
}

TEST_F(DeviceTimers, KillAndSetAfterEachFrameAcrossTheWrap) {
  HeadlessSetTime(0xFFFFFFF0u);
  uint32_t t0 = HeadlessTime();
  SetTimer(window_, 275, 5, nullptr);
  Reactions()[WM_TIMER] = [](HWND w, WPARAM id, LPARAM) -> LRESULT {
    Sleep(3);  // the frame's work
    KillTimer(w, id);
    SetTimer(w, id, 5, nullptr);
    return 0;
  };
  HeadlessSetTimeLimit(t0 + 50);
  RunLoop();
  std::vector<RecordedMessage> timers = Timers();
  ASSERT_EQ(timers.size(), 6u);
  for (size_t i = 0; i < timers.size(); ++i) EXPECT_EQ(timers[i].time, static_cast<uint32_t>(t0 + 5 + 8 * i));
}

TEST_F(DeviceTimers, TimerProcAndThreadTimers) {
  static int procCalls = 0;
  procCalls = 0;
  uintptr_t id = SetTimer(nullptr, 0, 10, [](HWND, UINT message, uintptr_t, DWORD) {
    EXPECT_EQ(message, static_cast<UINT>(WM_TIMER));
    ++procCalls;
  });
  EXPECT_NE(id, 0u);
  HeadlessSetTimeLimit(HeadlessTime() + 35);
  RunLoop();
  EXPECT_EQ(procCalls, 3);
  EXPECT_TRUE(KillTimer(nullptr, id));
  EXPECT_FALSE(KillTimer(nullptr, id));
}

// The script runs by time, and events of one time in the order they were scripted: here registered out
// of time order, two at each of two times.
TEST_F(DeviceTimers, ScriptedEventsOfOneTimeKeepTheirOrder) {
  uint32_t t0 = HeadlessTime();
  std::vector<std::pair<char, uint32_t>> seen;
  for (const auto& [name, at] : {std::pair{'a', 50u}, std::pair{'b', 20u}, std::pair{'c', 50u}, std::pair{'d', 20u},
                                 std::pair{'e', 50u}}) {
    const char n = name;
    HeadlessScriptCall(t0 + at, [&seen, n] { seen.push_back({n, HeadlessTime()}); });
  }
  HeadlessSetTimeLimit(t0 + 100);
  RunLoop();
  const std::vector<std::pair<char, uint32_t>> want = {
      {'b', t0 + 20}, {'d', t0 + 20}, {'a', t0 + 50}, {'c', t0 + 50}, {'e', t0 + 50}};
  EXPECT_EQ(seen, want);
}

}  // namespace
