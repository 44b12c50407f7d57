// The interface between the shared device core and the backend that runs it (headless or SDL2 desktop).
//
// The core holds the state that both backends share (windows, posted messages, timers, kernel objects, files)
// under one lock, gDeviceLock. A backend supplies the clock, the way a thread waits, the user-facing services
// (message boxes, exit, debugger) and the device's hardware (screen facts, frame buffers).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "device/time_services.h"
#include "device/win_types.h"

// The lock of all device state, and the condition every waiting thread sleeps on.
extern std::mutex gDeviceLock;
extern std::condition_variable gDeviceCondition;

enum class BlockResult {
  Woken,     // something may have changed (or the deadline passed): the caller looks again
  Deadlock,  // every thread waits and nothing can ever wake one (headless only)
};

class DeviceBackend {
 public:
  virtual ~DeviceBackend() = default;
  virtual const char* Name() const = 0;

  // The tick count. Called with or without gDeviceLock held.
  virtual uint32_t Now() = 0;
  virtual void LocalTime(SYSTEMTIME* time) = 0;

  // Blocks the calling thread, which holds `lock` (on gDeviceLock), until woken or, with a deadline, until the
  // tick count reaches it. `messageLoop` is set for the thread waiting in GetMessageW, which the desktop
  // backend uses to pump its window events (the lock is released meanwhile).
  virtual BlockResult Block(std::unique_lock<std::mutex>& lock, bool hasDeadline, uint32_t deadline,
                            bool messageLoop) = 0;
  // Called with gDeviceLock held after a change that may end a wait (a post, a signal).
  virtual void Wake() = 0;

  // Thread bookkeeping of CreateThread, with gDeviceLock held: a new thread is about to run / one has ended.
  virtual void ThreadStarted() {}
  virtual void ThreadEnded() {}

  virtual int ShowMessageBox(HWND owner, LPCWSTR text, LPCWSTR caption, UINT flags) = 0;
  [[noreturn]] virtual void Exit(UINT code) = 0;
  virtual void DebugOutput(LPCWSTR text) = 0;
  virtual void DebugBreakNow() = 0;
};

// The backend in use: the headless one unless another was selected at start.
DeviceBackend& CurrentBackend();
void SetCurrentBackend(DeviceBackend* backend);

// The headless backend (device/headless/), made on first use.
DeviceBackend& HeadlessBackendInstance();

// True when tick count `now` has reached `due` (unsigned, wrap-safe within 2^31 ms).
inline bool TickReached(uint32_t now, uint32_t due) { return static_cast<int32_t>(now - due) >= 0; }
