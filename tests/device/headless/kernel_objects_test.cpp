// Kernel objects: the single-instance mutex (also on a restart in the same thread), events, threads, waits
// on the virtual clock, and the power-notification queue behind functions looked up by name.
#include <gtest/gtest.h>

#include <atomic>

#include "device/headless/headless.h"
#include "device/kernel_objects.h"
#include "device/library_lookup.h"
#include "device/power_notifications.h"
#include "tests/device/headless/window_recorder.h"

namespace {

// Exercises the device layer's kernel calls against a headless device whose clock is virtual, so
// timeouts can be checked to the exact millisecond. Each test starts from a device reset, and a
// second thread is started where ownership or blocking across threads matters. A WaitProbe carries
// one wait to such a thread and brings its result back, read once the thread is known to be past
// the wait. The power test adds a thread that turns queue records into window messages, sharing
// its window and stop event through two globals.
struct WaitProbe {
  HANDLE object;
  DWORD timeout;
  DWORD result;
};

// The probe belongs to the caller and must outlive the thread's wait. The return value 5 is
// arbitrary but distinct from 0, so GetExitCodeThread can be seen to deliver it.
DWORD WaitOnThread(void* param) {
  auto* probe = static_cast<WaitProbe*>(param);
  probe->result = WaitForSingleObject(probe->object, probe->timeout);
  return 5;
}

TEST(DeviceKernelObjects, SingleInstanceMutexAcrossARestart) {
  HeadlessReset();
  HANDLE first = CreateMutexW(nullptr, FALSE, u"Quimbel");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  EXPECT_EQ(WaitForSingleObject(first, 0), WAIT_OBJECT_0);
  // The shell runs again in the same thread: a new handle to the same mutex, and the wait succeeds again.
  HANDLE second = CreateMutexW(nullptr, FALSE, u"Quimbel");
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  EXPECT_EQ(WaitForSingleObject(second, 0), WAIT_OBJECT_0);
  // Another thread does not get it while it is owned.
  WaitProbe probe{first, 0, 0};
  // The probe's timeout is 0, so the thread reports WAIT_TIMEOUT at once and the INFINITE wait on
  // its handle can end.
  HANDLE t = CreateThread(nullptr, 0, WaitOnThread, &probe, 0, nullptr);
  EXPECT_EQ(WaitForSingleObject(t, INFINITE), WAIT_OBJECT_0);
  EXPECT_EQ(probe.result, WAIT_TIMEOUT);
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeThread(t, &code));
  EXPECT_EQ(code, 5u);
  // Two waits, two releases; a third release fails.
  EXPECT_TRUE(ReleaseMutex(first));
  // Released through the other handle: both handles name one mutex, and its count belongs to the
  // owning thread, not to a handle.
  EXPECT_TRUE(ReleaseMutex(second));
  EXPECT_FALSE(ReleaseMutex(first));
  CloseHandle(t);
  // The same probe again, now that the count is back to zero: the thread's zero wait succeeds.
  t = CreateThread(nullptr, 0, WaitOnThread, &probe, 0, nullptr);
  WaitForSingleObject(t, INFINITE);
  EXPECT_EQ(probe.result, WAIT_OBJECT_0);
  CloseHandle(t);
  EXPECT_TRUE(CloseHandle(first));
  EXPECT_FALSE(CloseHandle(first));
  // The second handle is still open, so this failure concerns the closed handle value and not the
  // mutex behind it.
  EXPECT_EQ(WaitForSingleObject(first, 0), WAIT_FAILED);
}

TEST(DeviceKernelObjects, AnotherInstanceHoldsTheMutexAndOwnsTheWindow) {
  HeadlessProfile profile;
  profile.otherInstance.running = true;
  HeadlessReset(profile);
  HANDLE m = CreateMutexW(nullptr, FALSE, u"Quimbel");
  ASSERT_NE(m, nullptr);
  uint32_t t0 = HeadlessTime();
  // A zero wait costs no virtual time and the next one costs its full 250, which is why t0 is
  // taken before both.
  EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_TIMEOUT);
  EXPECT_EQ(WaitForSingleObject(m, 250), WAIT_TIMEOUT);
  EXPECT_EQ(HeadlessTime(), t0 + 250);
  HWND other = FindWindowW(u"Velmar", u"Quimbel");
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(other, HeadlessOtherInstanceWindow());
  SetFocus(other);
  EXPECT_TRUE(SetForegroundWindow(other));
  EXPECT_EQ(HeadlessCountCalls("SetFocus"), 1);
  EXPECT_EQ(HeadlessCountCalls("SetForegroundWindow"), 1);
  EXPECT_EQ(GetFocus(), nullptr);  // our own focus is untouched
  HANDLE free = CreateMutexW(nullptr, FALSE, u"SomethingElse");
  EXPECT_EQ(WaitForSingleObject(free, 0), WAIT_OBJECT_0);
}

TEST(DeviceKernelObjects, EventsAndMultipleWaits) {
  HeadlessReset();
  HANDLE manual = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE automatic = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  HANDLE both[2] = {manual, automatic};
  EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 0), WAIT_TIMEOUT);
  SetEvent(automatic);
  SetEvent(manual);
  // The automatic event was set first, yet index 0 is reported. The wait takes just the event it
  // reports, so the automatic one is still set for the wait-all below.
  EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 0), WAIT_OBJECT_0);  // the lowest index
  EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(automatic, 0), WAIT_TIMEOUT);  // reset by the wait above
  EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_OBJECT_0);   // stays set
  ResetEvent(manual);
  EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_TIMEOUT);
  // The manual event is unset here, so a wait that overlooked the bad handle would give
  // WAIT_TIMEOUT instead of WAIT_FAILED.
  HANDLE bad[2] = {manual, reinterpret_cast<HANDLE>(static_cast<uintptr_t>(0x77))};
  EXPECT_EQ(WaitForMultipleObjects(2, bad, FALSE, 0), WAIT_FAILED);
  EXPECT_EQ(WaitForMultipleObjects(0, both, FALSE, 0), WAIT_FAILED);
  EXPECT_FALSE(SetEvent(nullptr));
}

TEST(DeviceKernelObjects, TimedWaitMovesTheClockOnlyWhenEveryThreadWaits) {
  HeadlessReset();
  HANDLE never = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  WaitProbe probe{never, INFINITE, 0};
  HANDLE t = CreateThread(nullptr, 0, WaitOnThread, &probe, 0, nullptr);
  uint32_t t0 = HeadlessTime();
  // Both threads are now blocked and this wait has the one deadline, so the clock jumps straight
  // to t0 + 1000.
  EXPECT_EQ(WaitForSingleObject(t, 1000), WAIT_TIMEOUT);  // the thread waits forever
  EXPECT_EQ(HeadlessTime(), t0 + 1000);
  SetEvent(never);
  EXPECT_EQ(WaitForSingleObject(t, 1000), WAIT_OBJECT_0);
  EXPECT_EQ(probe.result, WAIT_OBJECT_0);
  EXPECT_EQ(HeadlessTime(), t0 + 1000);  // no time passed
  CloseHandle(t);
  // A wait that nothing could ever end fails instead of hanging.
  EXPECT_EQ(WaitForSingleObject(never, INFINITE), WAIT_FAILED);
  EXPECT_EQ(HeadlessCountCalls("Deadlock"), 1);
}

// Both globals are set before PowerThread starts, as the thread reads them without any lock.
HWND gPowerWindow = nullptr;
HANDLE gPowerStop = nullptr;

// The shape of the engine's power thread: functions by name, a queue, notifications posted as messages.
DWORD PowerThread(void*) {
  HMODULE lib = LoadLibraryW(u"coredll.dll");
  auto create = reinterpret_cast<CreateMsgQueueProc>(GetProcAddressW(lib, u"CreateMsgQueue"));
  auto read = reinterpret_cast<ReadMsgQueueProc>(GetProcAddressW(lib, u"ReadMsgQueue"));
  auto close = reinterpret_cast<CloseMsgQueueProc>(GetProcAddressW(lib, u"CloseMsgQueue"));
  auto request = reinterpret_cast<RequestPowerNotificationsProc>(GetProcAddressW(lib, u"RequestPowerNotifications"));
  auto stop = reinterpret_cast<StopPowerNotificationsProc>(GetProcAddressW(lib, u"StopPowerNotifications"));
  // Exit code 1 tells a failed lookup apart from a normal end, which the test checks as 0.
  if (!create || !read || !close || !request || !stop) return 1;
  MSGQUEUEOPTIONS options{sizeof(MSGQUEUEOPTIONS), MSGQUEUE_NOPRECOMMIT, 10, 100, TRUE};
  HANDLE queue = create(u"VelmarPowerNot", &options);
  HANDLE notifications = request(queue, POWER_NOTIFY_ALL);
  // The stop event comes first because the lowest signalled index wins: with both set, stopping
  // takes precedence over reading.
  HANDLE objects[2] = {gPowerStop, queue};
  // The stop event resets itself when a wait takes it. Either this check or the wait below may be
  // the one to consume it, and both leave the loop.
  while (WaitForSingleObject(gPowerStop, 0) == WAIT_TIMEOUT) {
    if (WaitForMultipleObjects(2, objects, FALSE, INFINITE) != WAIT_OBJECT_0 + 1) break;
    alignas(4) uint8_t buffer[532];
    DWORD bytes = 0, flags = 0;
    if (read(queue, buffer, sizeof buffer, &bytes, INFINITE, &flags)) {
      auto* b = reinterpret_cast<POWER_BROADCAST*>(buffer);
      // A resume is posted as 6026, the other notifications as 6025; flags and length travel as
      // wParam and lParam.
      PostMessageW(gPowerWindow, 6025 + (b->Message == PBT_RESUME ? 1 : 0), b->Flags, b->Length);
    }
  }
  // Notifications end before the queue they are written to is closed.
  stop(notifications);
  close(queue);
  FreeLibrary(lib);
  return 0;
}

TEST(DeviceKernelObjects, PowerBroadcastsReachAThreadThatWaitsOnTheQueue) {
  StartRecorderDevice();
  gPowerWindow = CreateRecorderWindow();
  gPowerStop = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  HANDLE t = CreateThread(nullptr, 0, PowerThread, nullptr, 0, nullptr);
  uint32_t t0 = HeadlessTime();
  HeadlessScriptPower(t0 + 500, PBT_TRANSITION, POWER_STATE_SUSPEND, u"suspend");
  HeadlessScriptPower(t0 + 900, PBT_RESUME, 0);
  HeadlessScriptCall(t0 + 1000, [] { SetEvent(gPowerStop); });
  HeadlessSetTimeLimit(t0 + 1200);
  RunLoop();
  EXPECT_EQ(WaitForSingleObject(t, 1000), WAIT_OBJECT_0);
  // Starts at a value the thread never returns, so a call that leaves it unwritten is noticed.
  DWORD code = 9;
  GetExitCodeThread(t, &code);
  EXPECT_EQ(code, 0u);
  std::vector<RecordedMessage> power;
  for (const RecordedMessage& m : Received()) {
    if (m.message == 6025 || m.message == 6026) power.push_back(m);
  }
  ASSERT_EQ(power.size(), 2u);
  EXPECT_EQ(power[0].message, 6025u);
  EXPECT_EQ(power[0].wParam, POWER_STATE_SUSPEND);
  // Length counts bytes: 7 characters and the terminator make 8 units of 2 bytes, so 16.
  EXPECT_EQ(power[0].lParam, 16);  // "suspend" and its terminator
  EXPECT_EQ(power[0].time, t0 + 500);
  EXPECT_EQ(power[1].message, 6026u);
  EXPECT_EQ(power[1].time, t0 + 900);
  CloseHandle(t);
  CloseHandle(gPowerStop);
}

TEST(DeviceKernelObjects, TheRegistryCanBeEmptied) {
  HeadlessProfile profile;
  profile.powerFunctions = false;
  HeadlessReset(profile);
  // Found without the extension and in capitals, while PowerThread asks for the same library as
  // coredll.dll.
  HMODULE lib = LoadLibraryW(u"COREDLL");
  ASSERT_NE(lib, nullptr);  // still holds the rotation function
  EXPECT_NE(GetProcAddressW(lib, u"ChangeDisplaySettingsEx"), nullptr);
  EXPECT_EQ(GetProcAddressW(lib, u"CreateMsgQueue"), nullptr);
  DeviceClearFunctions();
  EXPECT_EQ(LoadLibraryW(u"coredll.dll"), nullptr);
  EXPECT_EQ(GetProcAddressW(nullptr, u"CreateMsgQueue"), nullptr);
  // The first field is 12 where PowerThread puts sizeof(MSGQUEUEOPTIONS), and no queue is made.
  MSGQUEUEOPTIONS wrong{12, 0, 10, 100, TRUE};
  EXPECT_EQ(CreateMsgQueue(u"q", &wrong), nullptr);
}

TEST(DeviceKernelObjects, AResetFailsTheWaitsOfThePreviousRun) {
  HeadlessReset();
  HANDLE never = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  // Static because the thread's function has no captures, which it needs to convert to a plain
  // function pointer. Both statics are assigned again below, since their initialisation happens
  // once per process.
  static WaitProbe probe;
  probe = WaitProbe{never, INFINITE, 0};
  static std::atomic<bool> done;
  done = false;
  CreateThread(nullptr, 0, [](void*) -> DWORD {
    WaitOnThread(&probe);
    // Set after the probe's result is written, so whoever sees done as true also sees the result.
    done = true;
    return 0;
  }, nullptr, 0, nullptr);
  Sleep(10);  // returns only once the thread waits (the clock moves only then)
  HeadlessReset();
  while (!done) Sleep(0);
  EXPECT_EQ(probe.result, WAIT_FAILED);
}

}  // namespace
