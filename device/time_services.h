// Time: the 32-bit millisecond tick count, Sleep and the local time.
//
// On the headless backend the tick count is a virtual clock that only moves when every thread of the program
// waits (it then jumps to the next due timer, time-out or scripted event); Sleep moves it and returns at once.
// On the desktop it is real time. Compare tick counts by unsigned difference: the count wraps after 49.7 days.
#pragma once

#include "device/win_types.h"

// Milliseconds since the device started, wrapping at 2^32.
DWORD GetTickCount();

// Suspends the calling thread for the given milliseconds (0 just yields).
void Sleep(DWORD milliseconds);

struct SYSTEMTIME {
  WORD wYear;
  WORD wMonth;      // 1..12
  WORD wDayOfWeek;  // 0 = Sunday
  WORD wDay;        // 1..31
  WORD wHour;
  WORD wMinute;
  WORD wSecond;
  WORD wMilliseconds;
};

// The local date and time.
void GetLocalTime(SYSTEMTIME* time);
