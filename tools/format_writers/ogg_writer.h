// Encodes a generated tone as an OGG Vorbis file in memory for tests (libvorbisenc).
#pragma once

#include <cstdint>
#include <vector>

// A sine tone of frequency Hz at amplitude 0..1 for milliseconds ms; every channel gets the same tone.
std::vector<uint8_t> MakeOggTone(int rate, int channels, int milliseconds, double frequency, double amplitude);
