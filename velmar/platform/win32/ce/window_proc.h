// The window procedure of the main window and the engine's main loop: window creation arms the timers,
// the first timer starts the engine, and from then on a 5 ms frame timer drives the current screen's two
// fixed-step clocks and renders a frame whenever a step ran. Keys and the stylus are translated for the
// screen; focus and power changes reach the screen manager; three private messages from other programs
// are answered.
#pragma once

#include <cstdint>

#include "device/win_types.h"

// Timers of the main window.
constexpr uintptr_t TimerFullScreen = 2;  // 5000 ms: re-asserts the full-screen window, then a frame step
constexpr uintptr_t TimerStartup = 3;     // 100 ms, once: starts the engine
constexpr uintptr_t TimerFrame = 275;     // 5 ms, re-armed after every frame step
constexpr uint32_t TimerFullScreenPeriod = 5000;
constexpr uint32_t TimerStartupPeriod = 100;
constexpr uint32_t TimerFramePeriod = 5;

// Private messages.
constexpr uint32_t MsgActivate = 3499;
constexpr uint32_t MsgPcCommand = 11025;
constexpr uint32_t MsgBringToFront = 55556;
constexpr WPARAM BringToFrontWParam = 55555;
constexpr LPARAM BringToFrontLParam = 513;

// Flags of the shell's full-screen call: hide the task bar, the input-panel button and the start icon.
constexpr DWORD FullScreenFlags = 0x2A;

// A clock that has fallen further behind than this restarts from now instead of catching up.
constexpr uint32_t MaxCatchUpMs = 2000;

// The platform version class, set on WM_CREATE: 1 for major version 4; 2 for 5.0 and 5.1; 3 for 5.2 and
// later 5.x; 100 otherwise.
extern int32_t gOsClass;

LRESULT MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Commands of MsgPcCommand: 1, 2, 4 restart; 3 closes; 5 is accepted; anything else is reported.
void HandlePcCommand(HWND window, uint32_t command);
