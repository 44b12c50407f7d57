// The state of the window system shared by both backends, and the entry points backends use to feed it.
// Everything here is guarded by gDeviceLock.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "device/window_messages.h"

struct WindowClassRecord {
  std::u16string name;
  WNDPROC proc;
  HINSTANCE instance;
};

struct WindowRecord {
  std::u16string className;
  std::u16string title;
  WNDPROC proc;
  DWORD style;
  DWORD exStyle;
  RECT rect;
  bool visible;
  bool needsPaint;
  bool erase;
  bool destroying;
};

struct TimerRecord {
  uintptr_t window;
  uintptr_t id;
  uint32_t period;
  uint32_t due;
  TIMERPROC proc;
  uint64_t order;
};

struct WindowSystem {
  std::vector<WindowClassRecord> classes;
  std::map<uintptr_t, WindowRecord> windows;
  uintptr_t nextWindow = 0x10000;
  std::deque<MSG> posted;
  bool quitPosted = false;
  int quitCode = 0;
  std::vector<TimerRecord> timers;
  uint64_t timerOrder = 0;
  uintptr_t nextThreadTimer = 0x7000;
  uintptr_t focus = 0;
  uintptr_t foreground = 0;
  uintptr_t lastForeground = 0;
  uintptr_t capture = 0;
  // Messages the system sends to our windows (focus changes, scripted actions), run by the message loop.
  std::deque<std::function<void()>> systemSends;
};

WindowSystem& Windows();

inline uintptr_t HandleId(HWND window) { return reinterpret_cast<uintptr_t>(window); }
inline HWND WindowHandle(uintptr_t id) { return reinterpret_cast<HWND>(id); }

// Clears windows, classes, queue, timers and focus (a new run of the device).
void ResetWindowsLocked();
// Posts as PostMessageW does (false for a window that is not alive).
bool PostLocked(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Queues an action for the message loop's thread.
void QueueSystemSendLocked(std::function<void()> action);
// Another program took the focus / the user came back to ours.
void FocusLostLocked();
void FocusRegainedLocked();
// Marks every visible window for painting with its background to erase.
void InvalidateAllLocked();
// The window that gets keys (the focus window) and the stylus (capture, else foreground), or null.
HWND KeyTargetLocked();
HWND StylusTargetLocked();
// The first of our windows with the class and title (null matches any).
HWND FindOwnWindowLocked(const char16_t* className, const char16_t* title);
bool WindowAliveLocked(HWND window);

// Runs a nested message loop until the tick count reaches `until` (a modal message box); internal.
void RunModalLoopUntil(uint32_t until);
