// The system debugger: text output and the debugger break.
//
// Headless: output is recorded (HeadlessDebugOutput) and breaks are counted; nothing stops.
// Desktop: output goes to stderr as UTF-8; a break stops in the debugger when one is attached and does
// nothing otherwise, so a fatal report goes on to its exit.
#pragma once

#include "device/win_types.h"

void OutputDebugStringW(LPCWSTR text);

void DebugBreak();
