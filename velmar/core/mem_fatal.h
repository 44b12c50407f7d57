// What the allocator needs from the platform: debugger output, the free physical memory for its
// first report, and the fatal "Not enough memory at <site>" box that ends the program.
#pragma once

#include <cstdint>

void MemDebugText(const char* text);
uint32_t MemAvailablePhysical();
[[noreturn]] void MemFatalNotEnoughMemory(int32_t site);
