// The sine table against an independent computation, and the angle rules of FixedSin.
#include "velmar/gfx/fixed_sin.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr Fixed16 Deg(double d) { return static_cast<Fixed16>(d * 65536.0); }

TEST(FixedSinTable, EveryEntryIsTruncatedSine) {
  const int16_t* table = FixedSinTable();
  for (int i = 0; i < FixedSinTableSize; ++i) {
    if (i % 300 == 0) continue;  // exact values, checked below
    double exact = 16384.0 * std::sin(i * 3.14159265358979323846 / 1800.0);
    // Truncation toward zero: |entry| <= |exact| < |entry| + 1.
    double magnitude = std::fabs(exact);
    double entry = std::fabs(static_cast<double>(table[i]));
    EXPECT_LE(entry, magnitude + 1e-9) << "entry " << i;
    EXPECT_GT(entry + 1.0, magnitude) << "entry " << i;
    EXPECT_EQ(table[i] < 0, exact < 0) << "entry " << i;
  }
}

TEST(FixedSinTable, ExactEntries) {
  const int16_t* table = FixedSinTable();
  const int index[8] = {0, 300, 900, 1500, 1800, 2100, 2700, 3300};
  const int16_t expected[8] = {0, 8192, 16384, 8191, 0, -8192, -16384, -8191};
  for (int k = 0; k < 8; ++k) EXPECT_EQ(table[index[k]], expected[k]) << index[k];
}

struct SinCase {
  Fixed16 angle;
  Fixed16 expected;
};

TEST(FixedSin, AngleRules) {
  const SinCase cases[] = {
      {Deg(90), 65536},         {Deg(-90), -65536},      {0, 0},
      {-1, 0},                  {Deg(360), 0},           {Deg(30), 32768},
      {Deg(0.05), 0},           {Deg(150), 8191 * 4},    {Deg(330), -8191 * 4},
      {Deg(-30), -8191 * 4},       {Deg(210), -32768},      {Deg(270), -65536},
      {Deg(450), 65536},        {Deg(-450), -65536},     {Deg(-0.05), 0},
      {Deg(720 + 30), 32768},
  };
  for (const SinCase& c : cases) EXPECT_EQ(FixedSin(c.angle), c.expected) << "angle " << c.angle;
}

TEST(FixedSin, NegativeAnglesMirrorPositiveOnes) {
  // Whole tenths of a degree, where both signs truncate to the same table step.
  for (int tenth = 1; tenth < 7200; tenth += 7) {
    Fixed16 a = static_cast<Fixed16>((static_cast<int64_t>(tenth) * 65536) / 10);
    // Only angles that are exact in 8.8 resolve to the same tenth for both signs.
    if (((a >> 8) * 10) % 256 != 0) continue;
    // 30 and 330 degrees (and 150 and 210) are not mirror entries of the table.
    int t = (tenth % 3600);
    if (t == 300 || t == 3300 || t == 1500 || t == 2100) continue;
    EXPECT_EQ(FixedSin(-a), -FixedSin(a)) << tenth;
  }
}

TEST(FixedSin, ResolvesTenthsOfADegree) {
  const int16_t* table = FixedSinTable();
  for (int i = 0; i < FixedSinTableSize; i += 13) {
    // The middle of the i-th tenth: (i + 0.5) / 10 degrees.
    Fixed16 a = Deg((i + 0.5) / 10.0);
    EXPECT_EQ(FixedSin(a), table[i] * 4) << i;
  }
}

}  // namespace
