// Motion record steps, the table square root, aiming, the rounded percentage and the rectangle overlap,
// checked against values worked out independently (floating point, hand-computed cases).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "game/effects/game_maths.h"
#include "velmar/gfx/sprite.h"

namespace {

constexpr Fixed16 F(double v) { return static_cast<Fixed16>(v * 65536.0); }
double D(Fixed16 v) { return v / 65536.0; }

struct DriftCase {
  Fixed16 drift;
  Fixed16 limit;
  std::vector<double> vx;  // vx after each step
};

TEST(MotionRecordTest, DriftApproachesItsLimitAndStays) {
  const DriftCase cases[] = {
      {F(2.0), F(5.0), {2.0, 4.0, 5.0, 5.0, 5.0}},
      {F(-1.0), F(-2.5), {-1.0, -2.0, -2.5, -2.5}},
  };
  for (const DriftCase& c : cases) {
    MotionRecord m;
    m.Set(0, 0, 0, 0);
    m.xDrift = c.drift;
    m.xDriftLimit = c.limit;
    for (double expected : c.vx) {
      m.Step();
      EXPECT_EQ(m.vx, F(expected)) << "drift " << D(c.drift);
    }
  }
}

TEST(MotionRecordTest, AccelerationAddsEveryStepAndDriftOffIgnoresTheLimit) {
  MotionRecord m;
  m.xDriftLimit = F(-100.0);  // never read while the drift is off
  m.Clear();
  EXPECT_EQ(m.xDriftLimit, F(-100.0));
  m.Set(F(1.0), F(-3.0), F(0.25), F(0.5));
  for (int step = 1; step <= 4; ++step) {
    m.Step();
    EXPECT_EQ(m.vx, F(1.0 + 0.25 * step));
    EXPECT_EQ(m.vy, F(-3.0 + 0.5 * step));
  }
}

TEST(MotionRecordTest, ClearAndSetKeepWhatTheyShould) {
  MotionRecord m{F(1), F(2), F(3), F(4), F(5), F(6)};
  MotionRecord a = m;
  a.ClearMotion();
  EXPECT_EQ(a.vx | a.vy | a.ax | a.ay, 0);
  EXPECT_EQ(a.xDrift, F(5));
  EXPECT_EQ(a.xDriftLimit, F(6));
  MotionRecord b = m;
  b.Clear();
  EXPECT_EQ(b.xDrift, 0);
  EXPECT_EQ(b.xDriftLimit, F(6));
  MotionRecord c = m;
  c.Set(7, 8, 9, 10);
  EXPECT_EQ(c.vx, 7);
  EXPECT_EQ(c.ay, 10);
  EXPECT_EQ(c.xDrift, F(5));
  EXPECT_EQ(c.xDriftLimit, F(6));
}

TEST(SqrtTableTest, EveryEntryIsTheFlooredHalfStepRoot) {
  const uint16_t* t = SqrtTable();
  for (int i = 0; i < SqrtTableSize; ++i) {
    long double exact = 256.0L * std::sqrt(static_cast<long double>(i) + 0.5L);
    ASSERT_EQ(t[i], static_cast<uint16_t>(std::floor(exact))) << i;
  }
  EXPECT_EQ(t[0], 181);
  EXPECT_EQ(t[1], 313);
  EXPECT_EQ(t[4095], 16382);
}

TEST(IntSqrtTest, KnownValues) {
  struct Case {
    int32_t v;
    int32_t expected;
  };
  const Case cases[] = {{-1, 0}, {INT32_MIN, 0}, {0, 181}, {255, 4091}, {256, 4156}};
  for (const Case& c : cases) EXPECT_EQ(IntSqrt(c.v), c.expected) << c.v;
}

TEST(IntSqrtTest, StaysCloseToTheRootAndNeverFalls) {
  // Values across every range of the table, and their boundaries.
  std::vector<int32_t> values;
  for (int64_t v = 1; v < INT32_MAX; v = v * 3 / 2 + 1) values.push_back(static_cast<int32_t>(v));
  for (int32_t b : {256, 65536, 16777216}) {
    values.push_back(b - 1);
    values.push_back(b);
  }
  values.push_back(INT32_MAX);
  for (int32_t v : values) {
    double root = 256.0 * std::sqrt(static_cast<double>(v));
    double r = IntSqrt(v);
    // Above the root by the half-step bias at most, below it only by the table's truncation.
    EXPECT_GE(r, root * 0.99 - 1.0) << v;
    EXPECT_LE(r, root * 1.03 + 200.0) << v;
  }
  int32_t previous = 0;
  for (int64_t v = 0; v <= 20000000; v += 997) {
    int32_t r = IntSqrt(static_cast<int32_t>(v));
    ASSERT_GE(r, previous) << v;
    previous = r;
  }
}

TEST(VectorLengthTest, LengthOfTheVelocity) {
  struct Case {
    double vx, vy, length;
  };
  const Case cases[] = {{3.0, 4.0, 5.0}, {-6.0, 8.0, 10.0}, {0.5, 0.0, 0.5}, {1000.0, 0.0, 1000.0}, {-3000.0, 4000.0, 5000.0}};
  for (const Case& c : cases) {
    MotionRecord m;
    m.Set(F(c.vx), F(c.vy), 0, 0);
    EXPECT_NEAR(D(VectorLength(m)), c.length, c.length * 0.02) << c.vx << "," << c.vy;
  }
}

struct AimCase {
  double x1, y1, x2, y2, speed;
};

TEST(AimVelocityTest, PointsFromTheFirstPointToTheSecondAtTheSpeed) {
  const AimCase cases[] = {
      {0, 0, 30, 40, 2.0},     {0, 0, 30, 40, 0.0},  {10, 10, 10, -25, 3.5}, {5, 5, -30, 5, 1.0},
      {0, 0, -35, -35, 3.5},   {100, 50, 90, 60, 2.9}, {0, 0, 300, 400, 2.0}, {0, 0, -2000, 1500, 1.5},
      {0, 0, 0.25, 0, 1.0},
  };
  for (const AimCase& c : cases) {
    MotionRecord m;
    m.xDrift = F(0.3);
    m.xDriftLimit = F(9.0);
    AimVelocity(&m, F(c.x1), F(c.y1), F(c.x2), F(c.y2), F(c.speed));
    double dx = c.x2 - c.x1, dy = c.y2 - c.y1, dist = std::hypot(dx, dy);
    double speed = c.speed == 0.0 ? 1.0 : c.speed;  // speed 0 keeps the unit vector
    double ex = dx / dist * speed, ey = dy / dist * speed;
    EXPECT_NEAR(D(m.vx), ex, 0.03 * speed + 0.01) << c.x2 << "," << c.y2;
    EXPECT_NEAR(D(m.vy), ey, 0.03 * speed + 0.01) << c.x2 << "," << c.y2;
    EXPECT_EQ(m.ax, 0);
    EXPECT_EQ(m.ay, 0);
    EXPECT_EQ(m.xDrift, F(0.3));
    EXPECT_EQ(m.xDriftLimit, F(9.0));
  }
}

// The integer result to the last bit, worked out by hand from the table: (0, 0) to (30, 40) gives a = 7680,
// b = 10240, a² + b² = 163840000, T[156] × 1024 = 3202 × 1024, L = 3278848 / 4096 = 800; the unit
// vector (1966080 × 16 / 800, 2621440 × 16 / 800) = (39321, 52428) and at speed 2.0 (39321 / 256 × 512,
// 52428 / 256 × 512) = (78336, 104448), a little short of (1.2, 1.6).
TEST(AimVelocityTest, TableBasedResultIsExact) {
  struct Case {
    double x1, y1, x2, y2, speed;
    Fixed16 vx, vy;
  };
  const Case cases[] = {
      {0, 0, 30, 40, 2.0, 78336, 104448},
      {0, 0, 30, 40, 0.0, 39321, 52428},            // speed 0 keeps the unit vector
      {10, 10, 10, -25, 3.5, 0, -229376},           // L = 559 (the table's bias), exactly -3.5 after /256
      {0, 0, -35, -35, 3.5, -162176, -162176},
      {100, 50, 90, 60, 2.9, -134302, 134302},
      {0, 0, 3, 4, 1.0, 39168, 52224},              // L = 80
      {0, 0, -7.5, 2.25, 1.5, -94080, 28032},
      {0, 0, 0.25, 0, 1.0, 65536, 0},               // L = 4
  };
  for (const Case& c : cases) {
    MotionRecord m;
    AimVelocity(&m, F(c.x1), F(c.y1), F(c.x2), F(c.y2), F(c.speed));
    EXPECT_EQ(m.vx, c.vx) << c.x2 << "," << c.y2;
    EXPECT_EQ(m.vy, c.vy) << c.x2 << "," << c.y2;
  }
}

TEST(AimVelocityTest, MirroredAimsAreExactlyNegated) {
  // Divisions truncate toward zero, so a mirrored aim gives the negated velocity to the last bit (a shift
  // would round the negative side down instead).
  const AimCase cases[] = {{0, 0, 30, 40, 2.0}, {0, 0, 30.3, 17.7, 3.2}, {0, 0, 35, -35, 2.9}, {0, 0, 10, 25, 0.0}};
  for (const AimCase& c : cases) {
    MotionRecord a, b;
    AimVelocity(&a, F(c.x1), F(c.y1), F(c.x2), F(c.y2), F(c.speed));
    AimVelocity(&b, F(c.x1), F(c.y1), -F(c.x2), -F(c.y2), F(c.speed));
    EXPECT_EQ(b.vx, -a.vx) << c.x2;
    EXPECT_EQ(b.vy, -a.vy) << c.y2;
  }
}

TEST(AimVelocityTest, CoincidentPointsGiveNoVelocity) {
  MotionRecord m;
  m.Set(F(1), F(1), F(1), F(1));
  AimVelocity(&m, F(7), F(7), F(7), F(7), F(2.0));
  EXPECT_EQ(m.vx, 0);
  EXPECT_EQ(m.vy, 0);
  AimVelocity(&m, 0, 0, 100, 0, F(2.0));  // under 1/16 pixel apart
  EXPECT_EQ(m.vx, 0);
  EXPECT_EQ(m.vy, 0);
}

TEST(RoundedPercentTest, RoundsToTens) {
  struct Case {
    int32_t whole, part, expected;
  };
  const Case cases[] = {
      {9, 7, 80}, {3, 2, 70}, {8, 1, 10}, {20, 9, 50}, {8, 8, 100}, {3, 0, 0}, {10, 4, 40}, {20, 17, 90}, {5, 5, 100},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RoundedPercent(100, c.whole << 16, c.part << 16), c.expected) << c.part << "/" << c.whole;
  }
}

TEST(RoundedPercentTest, AWholeOfNothingGivesZero) {
  EXPECT_EQ(RoundedPercent(100, 0, 5 << 16), 0);
  EXPECT_EQ(RoundedPercent(100, 4095, 5 << 16), 0);  // below 1/16
}

TEST(SpriteOverlapsRectTest, SharedPixelsOnly) {
  Sprite sprite;
  sprite.w = 10;
  sprite.h = 10;
  sprite.zoom = 4 * ZoomOne;  // zoom is not looked at
  struct Case {
    int32_t x, y, w, h, expected;
  };
  const Case cases[] = {
      {10, 0, 5, 5, 0}, {9, 9, 5, 5, 1}, {-5, 0, 5, 5, 0}, {-4, 0, 5, 5, 1}, {0, 10, 5, 5, 0},
      {0, -5, 5, 5, 0}, {0, -4, 5, 5, 1}, {2, 2, 1, 1, 1}, {-20, -20, 50, 50, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SpriteOverlapsRect(&sprite, c.x, c.y, c.w, c.h), c.expected) << c.x << "," << c.y;
  }
  sprite.x = 100;
  sprite.y = -50;
  EXPECT_EQ(SpriteOverlapsRect(&sprite, 105, -45, 1, 1), 1);
  EXPECT_EQ(SpriteOverlapsRect(&sprite, 105, -40, 1, 1), 0);
}

TEST(TuningSpeedTest, HundredthsAndQuotientsInSinglePrecision) {
  struct Case {
    Fixed16 got, expected;
  };
  // n * 0.01f and a / b in float, then times 65536 in double and truncated: computed here the same way
  // by hand from the float values.
  const Case cases[] = {
      {HundredthsToFixed(12), 7864},      // 0.12f = 0.1199999973
      {HundredthsToFixed(22), 14417},     // 0.22f = 0.2199999988
      {HundredthsToFixed(-600), -393216},
      {HundredthsToFixed(100), 65536},
      {QuotientToFixed(30, 5), 6 * 65536},
      {QuotientToFixed(8, 10), 52428},    // 0.8f = 0.8000000119
      {QuotientToFixed(1, 3), 21845},
      {QuotientToFixed(5, 0), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.expected);
}

}  // namespace
