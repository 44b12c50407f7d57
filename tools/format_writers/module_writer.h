// Builds tiny tracker modules in memory for tests: a FastTracker 2 XM and a ProTracker MOD, each with one
// instrument holding a looped square wave, one pattern and a note on the first row.
#pragma once

#include <cstdint>
#include <vector>

struct ModuleSpec {
  int rows = 64;         // rows of the one pattern
  int ticksPerRow = 6;   // the module's speed
  int bpm = 125;         // the module's tempo
  int note = 49;         // XM note number of the first row (49 is C-4); MOD writes C-2
  int squareHalfPeriod = 16;  // sample frames per half wave
  int squareLevel = 100;      // signed 8-bit level of the wave
};

std::vector<uint8_t> MakeXm(const ModuleSpec& spec = {});
std::vector<uint8_t> MakeMod(const ModuleSpec& spec = {});
