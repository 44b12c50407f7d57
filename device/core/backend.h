// The interface between the shared device core and the backend that runs it (headless or SDL2 desktop).
//
// The core holds the state that both backends share (windows, posted messages, timers, kernel objects, files)
// under one lock, gDeviceLock. A backend supplies the clock, the way a thread waits, the user-facing services
// (message boxes, exit, debugger) and the device's hardware (screen facts, frame buffers).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>

#include "device/device_facts.h"
#include "device/gapi.h"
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

  // Everything below is called with gDeviceLock held.

  // The message loop calls this every time it looks for a message (headless: delivers due scripted events).
  virtual void PollLocked() {}
  // True when the message loop is to end now (headless: the test's time limit).
  virtual bool LoopShouldEndLocked() { return false; }
  // A wait found that nothing could ever end it.
  virtual void OnDeadlockLocked(const char* /*where*/) {}
  // Records a device call for tests (headless call log).
  virtual void RecordLocked(const char* /*name*/, HWND /*window*/, int64_t /*a*/, int64_t /*b*/) {}
  // True when a test made this flush of a file's data (folder: of a folder after a rename) fail, as a disk that
  // cannot take the data would; the flush is then not made.
  virtual bool FlushFailsLocked(bool /*folder*/) { return false; }

  // Device facts.
  struct Facts {
    int32_t screenWidth;  // at rotation DMDO_0
    int32_t screenHeight;
    std::u16string oemName;
    DWORD versionMajor;
    DWORD versionMinor;
    DWORD versionBuild;
    uint64_t availablePhysical;
    uint64_t totalPhysical;
  };
  virtual Facts FactsLocked() = 0;
  virtual DWORD RotationLocked() = 0;
  virtual void SetRotationLocked(DWORD rotation) = 0;
  virtual bool RawFrameBufferLocked(RawFrameBufferInfo* info) = 0;

  // The display and input library and the shell.
  virtual int GapiOpenDisplayLocked(HWND window, DWORD flags) = 0;
  virtual int GapiCloseDisplayLocked() = 0;
  virtual GXDisplayProperties GapiPropertiesLocked() = 0;
  virtual void* GapiBeginDrawLocked() = 0;
  virtual int GapiEndDrawLocked() = 0;
  virtual int GapiOpenInputLocked() = 0;
  virtual int GapiCloseInputLocked() = 0;
  virtual void* FixedFrameBufferLocked() = 0;
  virtual void FullScreenLocked(HWND /*window*/, DWORD /*flags*/) {}
  // A top-level window of ours was created (after its WM_CREATE).
  virtual void WindowCreatedLocked(HWND /*window*/, const std::u16string& /*title*/) {}

  // Another running instance of the program. A named mutex is free for this process only when the backend
  // grants its name (headless: not the other instance's; desktop: a lock file).
  virtual bool AcquireNamedLockLocked(const std::u16string& /*name*/) { return true; }
  virtual void ReleaseNamedLockLocked(const std::u16string& /*name*/) {}
  virtual HWND FindForeignWindowLocked(const char16_t* /*className*/, const char16_t* /*title*/) {
    return nullptr;
  }
  virtual bool IsForeignWindowLocked(HWND /*window*/) { return false; }
  // SetFocus, SetForegroundWindow, ShowWindow or PostMessageW on the other instance's window.
  virtual BOOL ForeignCallLocked(HWND /*window*/, const char* /*call*/, UINT /*message*/, WPARAM /*wParam*/,
                                 LPARAM /*lParam*/) {
    return FALSE;
  }
};

// The backend in use: the default one (DefaultBackend) unless another was selected at start. Setting null
// returns to the default.
DeviceBackend& CurrentBackend();
void SetCurrentBackend(DeviceBackend* backend);

// The backend used until another is selected. Defined with the choice of a backend (device/start/), above
// both backends, so that the core names neither: one of the link-time entry points of
// scripts/entry-points.txt.
DeviceBackend& DefaultBackend();

// True when tick count `now` has reached `due` (unsigned, wrap-safe within 2^31 ms).
inline bool TickReached(uint32_t now, uint32_t due) { return static_cast<int32_t>(now - due) >= 0; }
