// File names of the engine resolved against the game directory.
#pragma once

#include <cstdint>

// Size in characters of every path buffer handed to ResolvePath.
constexpr uint32_t ResolvedPathCapacity = 512;

// A name beginning with '/' or '\' is copied unchanged; any other name is appended to the game
// directory (the executable's folder, or the one named on the command line), which ends in a
// separator. `out` holds ResolvedPathCapacity characters. A result that would not fit leaves `out`
// empty, so that opening it fails instead of opening a cut name. Returns out.
char16_t* ResolvePath(const char16_t* name, char16_t* out);
