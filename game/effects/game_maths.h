// Fixed-point helpers of the gameplay: the motion record that moving objects advance once per update
// step, an integer square root by table, velocity length and aiming, a percentage rounded to tens and a
// sprite-rectangle overlap test. RandomRange, ScaledSpriteSize, LastFrameIndex and SplitSpriteQuarters
// are the engine's (velmar/gfx/sprite_tools.h) and serve the game too.
//
// Every division by 256, 4096 or 65536 below is a signed division truncated toward zero, never a shift:
// the two differ for negative values.
#pragma once

#include <cstdint>

#include "velmar/core/types.h"
#include "velmar/gfx/sprite_tools.h"

class Sprite;

// Velocity, acceleration and a clamped horizontal drift, all Fixed16 pixels per update step. Plain
// record, copied by value.
struct MotionRecord {
  Fixed16 vx = 0;           // pixels per step, positive is right
  Fixed16 vy = 0;           // pixels per step, positive is down
  Fixed16 ax = 0;           // added to vx every step
  Fixed16 ay = 0;           // added to vy every step
  Fixed16 xDrift = 0;       // further added to vx every step; 0 switches it off
  Fixed16 xDriftLimit = 0;  // the value vx does not pass while xDrift acts

  // vx, vy, ax, ay and xDrift to 0; xDriftLimit kept.
  void Clear();
  // vx, vy, ax, ay to 0; the drift kept.
  void ClearMotion();
  // The four values; the drift kept.
  void Set(Fixed16 newVx, Fixed16 newVy, Fixed16 newAx, Fixed16 newAy);
  // One update step of the velocity: acceleration, then the drift held at its limit. Called after the
  // owner has moved by the old velocity.
  void Step();
};

constexpr int32_t SqrtTableSize = 4096;
// Entry i is floor(256 * sqrt(i + 0.5)).
const uint16_t* SqrtTable();

// About 256 * sqrt(v) (a little above, from the table's half-step bias); 0 for negative v. Never falls as
// v grows.
int32_t IntSqrt(int32_t v);
// Length of (vx, vy) as Fixed16.
Fixed16 VectorLength(const MotionRecord& record);
// Sets vx, vy (ax, ay to 0, drift kept) to a velocity of magnitude speed from (x1, y1) toward (x2, y2);
// speed 0 leaves the unit vector. Points closer than 1/16 pixel give no direction: velocity 0.
void AimVelocity(MotionRecord* record, Fixed16 x1, Fixed16 y1, Fixed16 x2, Fixed16 y2, Fixed16 speed);
// scale * part / whole rounded to a multiple of ten (halves up); whole and part are Fixed16 (callers
// pass counts shifted left by 16). A whole below 1/16 gives 0.
int32_t RoundedPercent(int32_t scale, Fixed16 whole, Fixed16 part);
// 1 when the sprite's unzoomed rectangle at its stored position and (x, y, w, h) share a pixel.
int32_t SpriteOverlapsRect(const Sprite* sprite, int32_t x, int32_t y, int32_t w, int32_t h);

// Fixed16 of n / 100 as the game forms its tuning speeds: n * 0.01 in single precision, times 65536 in
// double precision, truncated toward zero.
Fixed16 HundredthsToFixed(int32_t n);
// Fixed16 of a / b in single precision, times 65536 in double precision, truncated; 0 when b is 0.
Fixed16 QuotientToFixed(int32_t a, int32_t b);
