// The sine table, built once on first use: 16384 * sin truncated toward zero. The only tenths of a degree
// whose sine is rational are the multiples of 30 degrees; those entries are set from their exact values
// (floating point would truncate 8192 to 8191), except 150 and 330 degrees, which hold +-8191.
#include "velmar/gfx/fixed_sin.h"

#include <cmath>

namespace {

struct SinTable {
  int16_t entries[FixedSinTableSize];

  SinTable() {
    const long double pi = 3.141592653589793238462643383279502884L;
    for (int32_t i = 0; i < FixedSinTableSize; ++i) {
      long double v = 16384.0L * std::sin(static_cast<long double>(i) * pi / 1800.0L);
      entries[i] = static_cast<int16_t>(std::trunc(v));
    }
    // The exact entries: 0, 30, 90, 150, 180, 210, 270 and 330 degrees.
    entries[0] = 0;
    entries[300] = 8192;
    entries[900] = 16384;
    entries[1500] = 8191;
    entries[1800] = 0;
    entries[2100] = -8192;
    entries[2700] = -16384;
    entries[3300] = -8191;
  }
};

const SinTable& Table() {
  static const SinTable table;
  return table;
}

}  // namespace

const int16_t* FixedSinTable() { return Table().entries; }

Fixed16 FixedSin(Fixed16 angle) {
  const int16_t* table = Table().entries;
  int32_t d = angle >> 8;  // degrees in 8.8
  int32_t index;
  if (d >= 0) {
    index = ((d * 10) >> 8) % FixedSinTableSize;
  } else {
    int32_t t = ((-static_cast<int64_t>(d) * 10) >> 8) % FixedSinTableSize;
    index = (FixedSinTableSize - t) % FixedSinTableSize;
  }
  return table[index] * 4;
}
