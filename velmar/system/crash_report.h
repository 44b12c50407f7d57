// The two crash-report writers: one line per exception in "\crash.txt" at the root of the file
// system, and a report appended to "crash.txt" beside the executable.
#pragma once

#include <cstdint>

// Appends "At 0x<address>: Exception 0x<code>" to "\crash.txt". Always returns 1, which selects the
// exception handler.
int32_t LogException(uint32_t code, uintptr_t address, const void* context);

// Appends the crash report (build, local time, the two unavailable stacks) to "crash.txt" beside
// the executable.
void WriteCrashReport();
