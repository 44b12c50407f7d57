// The power thread: which broadcasts become which messages, platforms without the functions, and
// a stop that returns in time even when the thread is stuck.
#include "velmar/platform/win32/ce/power_watcher.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "device/headless/headless.h"
#include "device/kernel_objects.h"
#include "device/library_lookup.h"
#include "device/power_notifications.h"
#include "device/process.h"
#include "device/time_services.h"
#include "device/window_messages.h"
#include "tests/support/main_window_fixture.h"
#include "velmar/system/fatal_error.h"

namespace {

// time is the tick count when the message reached the window procedure, so tests can compare it
// with the time a broadcast was scripted for.
struct Posted {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  uint32_t time;
};
std::vector<Posted> sPosted;

// Keeps just the two power messages and hands the rest to DefWindowProcW, whose answers window
// creation depends on.
LRESULT RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == MsgPowerSuspend || message == MsgPowerResume) {
    sPosted.push_back({message, wParam, lParam, GetTickCount()});
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

class PowerWatcherTest : public ::testing::Test {
 protected:
  // Resets the device before registering the class and creating the window, and clears sPosted so
  // that a test calling this in a loop sees only the current round. start_ is read last; scripted
  // times and RunFor count from it.
  void StartDevice(const HeadlessProfile& profile = HeadlessProfile()) {
    HeadlessReset(profile);
    sPosted.clear();
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = RecordingProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = u"PowerTest";
    RegisterClassW(&windowClass);
    gMainWindow = CreateWindowExW(0, u"PowerTest", u"Power", WS_POPUP, 0, 0, 240, 320, nullptr, nullptr,
                                  windowClass.hInstance, nullptr);
    ASSERT_NE(gMainWindow, nullptr);
    start_ = HeadlessTime();
  }
  void TearDown() override { CloseMainWindow(); }

  // Runs the message loop until `ms` after the start.
  void RunFor(uint32_t ms) {
    // The end is a scripted quit at start_ + ms, counted from StartDevice and not from this call:
    // RunFor(200) followed by RunFor(400) runs about 200 ms more. The quit message makes
    // GetMessageW return 0, which ends the loop.
    HeadlessScriptCall(start_ + ms, [] { PostQuitMessage(0); });
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0)) DispatchMessageW(&msg);
  }

  uint32_t start_ = 0;
};

TEST_F(PowerWatcherTest, SuspendAndResumeBroadcastsBecomeMessages) {
  StartDevice();
  PowerWatcher::Start();
  PowerWatcher::Start();  // already running: no second thread, no doubled messages
  struct Case {
    DWORD kind;
    DWORD flags;
  };
  // Entry i is broadcast at start_ + 100 * (i + 1). Entries 0, 1 and 5 give messages, hence the
  // expected times 100, 200 and 600.
  const Case cases[] = {
      {PBT_TRANSITION, POWER_STATE_SUSPEND},                   // suspend
      {PBT_TRANSITION, POWER_STATE_CRITICAL | POWER_STATE_OFF},  // critical
      {PBT_TRANSITION, POWER_STATE_ON},                        // a plain transition: nothing
      {PBT_TRANSITION, POWER_STATE_IDLE | POWER_STATE_BOOT},   // nothing
      {PBT_POWERSTATUSCHANGE, POWER_STATE_SUSPEND},            // not a transition: nothing
      {PBT_RESUME, POWER_STATE_ON},                            // resume
  };
  uint32_t at = start_ + 100;
  for (const Case& c : cases) {
    HeadlessScriptPower(at, c.kind, c.flags, u"state");
    at += 100;
  }
  RunFor(1000);
  uint32_t before = HeadlessTime();
  PowerWatcher::Stop();
  EXPECT_LT(HeadlessTime() - before, 1000u) << "a waiting thread ends at once";

  ASSERT_EQ(sPosted.size(), 3u);
  EXPECT_EQ(sPosted[0].message, MsgPowerSuspend);
  EXPECT_EQ(sPosted[0].wParam, POWER_STATE_SUSPEND);
  EXPECT_EQ(sPosted[0].time, start_ + 100);
  EXPECT_EQ(sPosted[1].message, MsgPowerSuspend);
  EXPECT_EQ(sPosted[1].wParam, POWER_STATE_CRITICAL | POWER_STATE_OFF);
  EXPECT_EQ(sPosted[1].time, start_ + 200);
  EXPECT_EQ(sPosted[2].message, MsgPowerResume);
  // A resume carries no flags on, although its broadcast had POWER_STATE_ON.
  EXPECT_EQ(sPosted[2].wParam, 0u);
  EXPECT_EQ(sPosted[2].time, start_ + 600);
  for (const Posted& p : sPosted) EXPECT_EQ(p.lParam, 0);
}

TEST_F(PowerWatcherTest, RestartedWatcherWatchesAgain) {
  StartDevice();
  PowerWatcher::Start();
  HeadlessScriptPower(start_ + 100, PBT_RESUME, 0);
  RunFor(200);
  PowerWatcher::Stop();
  PowerWatcher::Stop();  // stopped already: nothing
  PowerWatcher::Start();
  // Still relative to the one StartDevice call, so this lies 100 ms after the first RunFor ended.
  HeadlessScriptPower(start_ + 300, PBT_TRANSITION, POWER_STATE_SUSPEND);
  RunFor(400);
  PowerWatcher::Stop();
  ASSERT_EQ(sPosted.size(), 2u);
  EXPECT_EQ(sPosted[0].message, MsgPowerResume);
  EXPECT_EQ(sPosted[1].message, MsgPowerSuspend);
}

// Takes away one function per round, then all of them. Start and Stop must cope with each gap, and
// Stop must not use up its 1000 ms.
TEST_F(PowerWatcherTest, MissingFunctionsMeanNoMessages) {
  const char16_t* names[] = {u"CreateMsgQueue", u"ReadMsgQueue", u"CloseMsgQueue", u"RequestPowerNotifications",
                             u"StopPowerNotifications", nullptr};
  for (const char16_t* missing : names) {
    HeadlessProfile profile;
    profile.powerFunctions = missing != nullptr;  // null: the platform has none of them
    StartDevice(profile);
    // Done after the device reset and before Start, so the watcher meets a platform that lacks
    // just this function.
    if (missing != nullptr) DeviceRemoveFunction(u"coredll.dll", missing);
    PowerWatcher::Start();
    HeadlessScriptPower(start_ + 100, PBT_TRANSITION, POWER_STATE_SUSPEND);
    HeadlessScriptPower(start_ + 200, PBT_RESUME, 0);
    RunFor(300);
    uint32_t before = HeadlessTime();
    PowerWatcher::Stop();
    EXPECT_LT(HeadlessTime() - before, 1000u);
    EXPECT_TRUE(sPosted.empty());
    // The next round creates a new window and overwrites gMainWindow, so this one is destroyed
    // here. The null keeps a stale handle from reaching TearDown after the last round.
    DestroyWindow(gMainWindow);
    gMainWindow = nullptr;
  }
}

// A queue read that hangs until the test lets it go, as a broken driver might.
HANDLE sReleaseRead = nullptr;
// The replaced functions count on the watcher's thread while the test reads on its own, hence
// atomics.
std::atomic<int> sStuckReads{0};
std::atomic<int> sNotificationsStopped{0};
std::atomic<int> sQueuesClosed{0};
std::atomic<DWORD> sErrorBeforeStop{0};
StopPowerNotificationsProc sRealStop = nullptr;
CloseMsgQueueProc sRealClose = nullptr;

// Ignores the timeout it is given and blocks until sReleaseRead is set. Clearing the last error
// lets CountedStop see only errors raised after the read, and FALSE reports that no broadcast was
// read, so nothing may be posted.
BOOL StuckRead(HANDLE, void*, DWORD, DWORD*, DWORD, DWORD*) {
  ++sStuckReads;
  WaitForSingleObject(sReleaseRead, INFINITE);
  SetLastError(ERROR_SUCCESS);
  return FALSE;
}
BOOL CountedStop(HANDLE notifications) {
  // What went wrong on the thread since its read came back (a wait on a closed handle would show).
  sErrorBeforeStop = GetLastError();
  ++sNotificationsStopped;
  return sRealStop(notifications);
}
BOOL CountedClose(HANDLE queue) {
  ++sQueuesClosed;
  return sRealClose(queue);
}

TEST_F(PowerWatcherTest, StopReturnsInTimeFromAStuckThreadThatEndsLaterOnItsOwn) {
  StartDevice();
  HMODULE coredll = LoadLibraryW(u"coredll.dll");
  ASSERT_NE(coredll, nullptr);
  // The real addresses must be fetched before the replacements are registered; otherwise
  // CountedStop and CountedClose would find and call themselves.
  sRealStop = reinterpret_cast<StopPowerNotificationsProc>(GetProcAddressW(coredll, u"StopPowerNotifications"));
  sRealClose = reinterpret_cast<CloseMsgQueueProc>(GetProcAddressW(coredll, u"CloseMsgQueue"));
  FreeLibrary(coredll);
  DeviceRegisterFunction(u"coredll.dll", u"ReadMsgQueue", reinterpret_cast<FARPROC>(StuckRead));
  DeviceRegisterFunction(u"coredll.dll", u"StopPowerNotifications", reinterpret_cast<FARPROC>(CountedStop));
  DeviceRegisterFunction(u"coredll.dll", u"CloseMsgQueue", reinterpret_cast<FARPROC>(CountedClose));
  // Manual reset: once set it stays set, so a further read would not block again.
  sReleaseRead = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  sStuckReads = 0;
  sNotificationsStopped = 0;
  sQueuesClosed = 0;
  // Differs from ERROR_SUCCESS, so the later check fails if CountedStop never ran.
  sErrorBeforeStop = 0xFFFFFFFFu;

  PowerWatcher::Start();
  HeadlessScriptPower(start_ + 100, PBT_TRANSITION, POWER_STATE_SUSPEND);
  RunFor(200);
  ASSERT_EQ(sStuckReads.load(), 1);

  uint32_t before = HeadlessTime();
  PowerWatcher::Stop();
  EXPECT_EQ(HeadlessTime() - before, 1000u) << "Stop gives the thread 1000 ms, no more";
  // The thread is still inside its read, and Stop must not end the notifications in its place.
  EXPECT_EQ(sNotificationsStopped.load(), 0);

  // The thread comes back later, finds its stop event still signalled (not closed under it) and
  // ends cleanly, giving back its queue and its shared record itself.
  SetEvent(sReleaseRead);
  // Yields a bounded number of times, so a thread that never ends fails the test instead of
  // hanging it. Closing the queue is the awaited sign; the notifications must have been stopped by
  // then.
  for (int i = 0; i < 200000 && sQueuesClosed.load() == 0; ++i) Sleep(0);
  EXPECT_EQ(sNotificationsStopped.load(), 1);
  EXPECT_EQ(sErrorBeforeStop.load(), ERROR_SUCCESS);
  EXPECT_EQ(sQueuesClosed.load(), 1);
  EXPECT_TRUE(sPosted.empty());
  CloseHandle(sReleaseRead);
  sReleaseRead = nullptr;
}

}  // namespace
