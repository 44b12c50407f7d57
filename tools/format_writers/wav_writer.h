// Builds small WAV files in memory for tests: PCM, 8 or 16 bits, any rate and channel count.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// values are interleaved frames: signed 16-bit values for 16 bits, unsigned 0..255 for 8 bits.
std::vector<uint8_t> MakeWav(int rate, int channels, int bitsPerSample, const std::vector<int>& values);
// A mono 16-bit WAV holding frames frames of one constant value (a level the mixer output can be checked against).
std::vector<uint8_t> MakeConstantWav(int rate, int frames, int value);
