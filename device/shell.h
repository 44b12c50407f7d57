// The shell's full-screen call: hides or shows the task bar, the input-panel button and the start icon for a
// window. The engine passes SHFS_HIDETASKBAR | SHFS_HIDESIPBUTTON | SHFS_HIDESTARTICON (0x2A).
#pragma once

#include "device/win_types.h"

constexpr DWORD SHFS_SHOWTASKBAR = 0x0001;
constexpr DWORD SHFS_HIDETASKBAR = 0x0002;
constexpr DWORD SHFS_SHOWSIPBUTTON = 0x0004;
constexpr DWORD SHFS_HIDESIPBUTTON = 0x0008;
constexpr DWORD SHFS_SHOWSTARTICON = 0x0010;
constexpr DWORD SHFS_HIDESTARTICON = 0x0020;

// TRUE for a window of this program, FALSE otherwise. Headless: recorded; desktop: no effect.
BOOL SHFullScreen(HWND window, DWORD flags);
