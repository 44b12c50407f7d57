// Table sine for rotations and wobbles: angles are Fixed16 degrees, resolved to tenths of a degree.
#pragma once

#include "velmar/core/types.h"

constexpr int32_t FixedSinTableSize = 3600;

// Sine of a Fixed16 angle in degrees, -65536..65536. Cosine is FixedSin(angle + 90 degrees).
Fixed16 FixedSin(Fixed16 angle);
// Entry i is 16384 * sin(i / 10 degrees), truncated toward zero (150 and 330 degrees hold +-8191).
const int16_t* FixedSinTable();
