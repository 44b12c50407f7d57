// Control of the headless backend: what tests (and the engine's own tests) use to set up a device, drive it
// and read back what the program did.
//
// The headless backend is deterministic. Its tick count is a virtual clock: it never moves while any thread of
// the program runs; when every thread waits (the message loop for a message, the power thread for its queue, a
// Sleep, a timed wait), it jumps straight to the earliest of: the next due timer, the earliest time-out, the
// next scripted event. Threads made by CreateThread take part in this; other threads of a test do not.
//
// Message boxes, process exits, debugger output and breaks are recorded, never shown. Each test that depends on
// the device's state starts with HeadlessReset.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "device/win_types.h"

// Thrown by ExitProcess on the headless backend (unless a test installed its own exit handler).
struct HeadlessExit {
  UINT code;
};

// Forgets everything of the previous run: clock (back to the start time), windows, timers, queues, kernel
// objects, records; selects the headless backend. Threads of the previous run that still wait are woken and
// their waits fail.
void HeadlessReset();

// Sets the virtual clock (for instance just before the 32-bit wrap). It may go backwards only between runs.
void HeadlessSetTime(uint32_t tick);
uint32_t HeadlessTime();

// Recorded message boxes, in order.
struct HeadlessMessageBox {
  HWND owner;
  std::u16string text;
  std::u16string caption;
  UINT flags;
  uint32_t time;  // tick count when shown
};
std::vector<HeadlessMessageBox> HeadlessMessageBoxes();

// Exit codes passed to ExitProcess, in order.
std::vector<UINT> HeadlessExitCodes();

// Replaces what ExitProcess does after recording the code (an empty function restores the default, which throws
// HeadlessExit). When the handler returns, HeadlessExit is thrown all the same.
void HeadlessSetExitHandler(std::function<void(UINT)> handler);

// All debugger output so far, concatenated, and the number of debugger breaks.
std::u16string HeadlessDebugOutput();
int HeadlessDebugBreaks();
