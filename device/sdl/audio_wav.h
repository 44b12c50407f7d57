// WAV samples for the mixer: parsed by SDL and converted to 16-bit mono at the output rate, once, at load time.
#pragma once

#include <cstdint>
#include <vector>

// False when data is not a WAV file SDL can read or convert.
bool DecodeWavToMono16(const void* data, int length, int outputRate, std::vector<int16_t>* frames);
