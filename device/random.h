// The platform library's pseudo-random numbers: rand and srand of the handheld's C library.
//
// Our own generator, the same sequence on every backend: a 32-bit linear congruential state
// (state = state * 214013 + 2531011), each call returning bits 16..30 of the new state. The seed is 1 until
// PlatformSrand is called. One generator for the process; not meant to be shared between threads.
#pragma once

#include <cstdint>

constexpr int32_t PlatformRandMax = 32767;

// The next number, 0..32767.
int32_t PlatformRand();

// Restarts the sequence from a seed.
void PlatformSrand(uint32_t seed);
