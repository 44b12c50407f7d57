// The process: its exit and the path of its executable.
#pragma once

#include "device/win_types.h"

// Ends the process with the exit code; never returns.
//
// Headless: the exit is recorded (HeadlessExitCodes) and then turned into a C++ exception of type HeadlessExit
// (device/core/process_exit.h) thrown from this call, so a test catches it around the code it runs; a test may
// install its own handler instead (HeadlessSetExitHandler), which must not return either. On a thread made by
// CreateThread the exception ends that thread. Desktop: the process ends.
[[noreturn]] void ExitProcess(UINT exitCode);

// The full path of the executable on the device, "\Quimbel.exe": the executable lies at the root of the game
// directory (device/files.h). The module must be null. Copies at most size - 1 characters and a terminator;
// returns the number of characters copied without the terminator, 0 on failure.
DWORD GetModuleFileNameW(HMODULE module, LPWSTR buffer, DWORD size);

// The program's instance handle (never null).
HINSTANCE GetModuleHandleW(LPCWSTR moduleName);
