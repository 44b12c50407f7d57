// The headless backend's state, shared by its source files (not for tests: they use headless.h).
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "device/core/backend.h"
#include "device/headless/headless.h"

class HeadlessBackend : public DeviceBackend {
 public:
  const char* Name() const override { return "headless"; }
  uint32_t Now() override;
  void LocalTime(SYSTEMTIME* time) override;
  BlockResult Block(std::unique_lock<std::mutex>& lock, bool hasDeadline, uint32_t deadline,
                    bool messageLoop) override;
  void Wake() override;
  void ThreadStarted() override;
  void ThreadEnded() override;
  int ShowMessageBox(HWND owner, LPCWSTR text, LPCWSTR caption, UINT flags) override;
  [[noreturn]] void Exit(UINT code) override;
  void DebugOutput(LPCWSTR text) override;
  void DebugBreakNow() override;

  // All below guarded by gDeviceLock.
  void ResetLocked();

  void SetNowLocked(uint32_t tick);

  std::mutex clockLock;  // guards `now` alone, so GetTickCount needs no gDeviceLock
  uint32_t now = 60000;
  uint32_t startTime = 60000;
  int threadsAlive = 1;  // the program's main thread plus the running CreateThread threads
  int threadsBlocked = 0;
  std::multiset<uint32_t> deadlines;  // of the blocked threads that have one
  uint64_t generation = 0;            // bumped by every wake and clock move

  std::vector<HeadlessMessageBox> messageBoxes;
  std::vector<UINT> exitCodes;
  std::function<void(UINT)> exitHandler;
  std::u16string debugOutput;
  int debugBreaks = 0;
};

HeadlessBackend& Headless();
