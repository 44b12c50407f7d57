// Motion record steps, the table square root and the aiming and percentage helpers.
#include "game/effects/game_maths.h"

#include <array>
#include <cstdint>

#include "velmar/gfx/sprite.h"

namespace {

// floor(sqrt(v)) of a 64-bit value, by bisection (compile-time table build only).
constexpr uint32_t FloorSqrt(uint64_t v) {
  uint64_t lo = 0, hi = 1ull << 32;
  while (hi - lo > 1) {
    uint64_t mid = lo + (hi - lo) / 2;
    if (mid * mid <= v) {
      lo = mid;
    } else {
      hi = mid;
    }
  }
  return static_cast<uint32_t>(lo);
}

// floor(256 * sqrt(i + 0.5)) = floor(sqrt(65536 * i + 32768)), exact in integers.
constexpr std::array<uint16_t, SqrtTableSize> BuildSqrtTable() {
  std::array<uint16_t, SqrtTableSize> t{};
  for (int32_t i = 0; i < SqrtTableSize; ++i) {
    t[i] = static_cast<uint16_t>(FloorSqrt(65536ull * static_cast<uint64_t>(i) + 32768ull));
  }
  return t;
}

constexpr std::array<uint16_t, SqrtTableSize> kSqrtTable = BuildSqrtTable();
static_assert(kSqrtTable[0] == 181 && kSqrtTable[1] == 313 && kSqrtTable[4095] == 16382);

int32_t ClampToInt32(int64_t v) {
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(v);
}

// 256 * sqrt(sum) for a non-negative sum that may exceed the 32-bit range: beyond it the sum is scaled
// down by 4^k and the root scaled back up by 2^k, which keeps the table's relative precision.
int64_t WideSqrt(int64_t sum) {
  if (sum <= INT32_MAX) return IntSqrt(static_cast<int32_t>(sum));
  int32_t k = 0;
  while (sum > INT32_MAX) {
    sum /= 4;
    ++k;
  }
  return static_cast<int64_t>(IntSqrt(static_cast<int32_t>(sum))) << k;
}

}  // namespace

void MotionRecord::Clear() {
  vx = 0;
  vy = 0;
  ax = 0;
  ay = 0;
  xDrift = 0;
}

void MotionRecord::ClearMotion() {
  vx = 0;
  vy = 0;
  ax = 0;
  ay = 0;
}

void MotionRecord::Set(Fixed16 newVx, Fixed16 newVy, Fixed16 newAx, Fixed16 newAy) {
  vx = newVx;
  vy = newVy;
  ax = newAx;
  ay = newAy;
}

void MotionRecord::Step() {
  vx = ClampToInt32(static_cast<int64_t>(vx) + ax);
  vy = ClampToInt32(static_cast<int64_t>(vy) + ay);
  if (xDrift == 0) return;
  vx = ClampToInt32(static_cast<int64_t>(vx) + xDrift);
  if (xDrift > 0 && vx > xDriftLimit) vx = xDriftLimit;
  if (xDrift < 0 && vx < xDriftLimit) vx = xDriftLimit;
}

const uint16_t* SqrtTable() { return kSqrtTable.data(); }

int32_t IntSqrt(int32_t v) {
  if (v < 0) return 0;
  if (v < 256) return kSqrtTable[v];
  if (v < 65536) return kSqrtTable[v / 16] * 4;
  if (v < 16777216) return kSqrtTable[v / 4096] * 64;
  return kSqrtTable[v / 1048576] * 1024;
}

Fixed16 VectorLength(const MotionRecord& record) {
  int64_t a = record.vx / 256;
  int64_t b = record.vy / 256;
  return ClampToInt32(WideSqrt(a * a + b * b));
}

void AimVelocity(MotionRecord* record, Fixed16 x1, Fixed16 y1, Fixed16 x2, Fixed16 y2, Fixed16 speed) {
  int64_t dx = static_cast<int64_t>(x2) - x1;
  int64_t dy = static_cast<int64_t>(y2) - y1;
  int64_t a = dx / 256;
  int64_t b = dy / 256;
  // Sixteen times the distance in pixels, truncated.
  int64_t length = WideSqrt(a * a + b * b) / 4096;
  if (length == 0) {
    // The points coincide (closer than 1/16 pixel): there is no direction to aim along.
    record->Set(0, 0, 0, 0);
    return;
  }
  int64_t vx = dx * 16 / length;
  int64_t vy = dy * 16 / length;
  if (speed != 0) {
    vx = (vx / 256) * (speed / 256);
    vy = (vy / 256) * (speed / 256);
  }
  record->Set(ClampToInt32(vx), ClampToInt32(vy), 0, 0);
}

int32_t RoundedPercent(int32_t scale, Fixed16 whole, Fixed16 part) {
  int64_t divisor = whole / 4096;
  if (divisor == 0) return 0;  // a whole of nothing has no share to report
  int64_t s = static_cast<int64_t>(scale) * 65536;
  int64_t q = (s * 16) / divisor;
  int64_t p = ((q / 256) * (part / 256)) / 65536;
  int64_t t = p / 10;
  if (p - 10 * t >= 5) t = t + 1;
  return ClampToInt32(10 * t);
}

int32_t SpriteOverlapsRect(const Sprite* sprite, int32_t x, int32_t y, int32_t w, int32_t h) {
  if (sprite == nullptr) return 0;
  int64_t sx = sprite->x, sy = sprite->y, sw = sprite->w, sh = sprite->h;
  if (sx >= static_cast<int64_t>(x) + w) return 0;
  if (sx + sw <= x) return 0;
  if (sy >= static_cast<int64_t>(y) + h) return 0;
  return sy + sh > y ? 1 : 0;
}

Fixed16 HundredthsToFixed(int32_t n) {
  float f = static_cast<float>(n) * 0.01f;
  return ClampToInt32(static_cast<int64_t>(static_cast<double>(f) * 65536.0));
}

Fixed16 QuotientToFixed(int32_t a, int32_t b) {
  if (b == 0) return 0;
  float f = static_cast<float>(a) / static_cast<float>(b);
  return ClampToInt32(static_cast<int64_t>(static_cast<double>(f) * 65536.0));
}
