// The process: its exit and the path of its executable.
#pragma once

#include "device/win_types.h"

// Ends the process with the exit code; never returns.
//
// Headless: the exit is recorded (HeadlessExitCodes) and then turned into a C++ exception of type HeadlessExit
// (below) thrown from this call, so a test catches it around the code it runs; a test may install its own
// handler instead (HeadlessSetExitHandler), which must not return either. On a thread made by CreateThread the
// exception ends that thread. Desktop: the process ends.
[[noreturn]] void ExitProcess(UINT exitCode);

// What ExitProcess throws on the headless backend (unless a test installed its own exit handler). The device
// core lets it pass: a thread made by CreateThread ends with its code, and a structured-exception guard never
// takes it for a fault of the program; the program's start ends the process with its code.
struct HeadlessExit {
  UINT code;
};

// The full path of the executable on the device, "\Quimbel.exe": the executable lies at the root of the game
// directory (device/files.h). The module must be null. Copies at most size - 1 characters and a terminator;
// returns the number of characters copied without the terminator, 0 on failure.
DWORD GetModuleFileNameW(HMODULE module, LPWSTR buffer, DWORD size);

// The program's instance handle (never null).
HINSTANCE GetModuleHandleW(LPCWSTR moduleName);
