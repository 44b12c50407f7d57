// The five-digit rolling score: five digit sprites (frames 0..9 of one description) whose shown value
// rolls toward the target by `step` points per update step, so that points visibly count up or down.
// Embedded in the level screen and the mini-game screens.
#pragma once

#include <cstdint>

class Sprite;
class SpriteLayer;

// Modes of ScoreCounter::mode.
constexpr int32_t ScoreCounterIdle = 0;
constexpr int32_t ScoreCounterDown = 1;
constexpr int32_t ScoreCounterUp = 2;
constexpr int32_t ScoreCounterMax = 99999;

struct ScoreCounter {
  // Everything 0, step 1, idle, no digit sprites.
  ScoreCounter();

  // Five digit sprites from the .spr file in the layer (which owns them) at z; a missing file is fatal.
  // Shows shownValue.
  void Load(const char* digitFile, int32_t newX, int32_t newY, int32_t newZ, int32_t newSpacing,
            SpriteLayer* layer);
  // Starts rolling by delta toward a target held to 0..99999; a count still running jumps to its end
  // first. Nothing is redrawn until the next Update.
  void Add(int32_t delta);
  // One rolling step.
  void Update();
  // Shows shownValue as five digits with leading zeros.
  void Redraw();
  // Points per step, the absolute value (0 counts as 1, so that a count always ends).
  void SetStep(int32_t newStep);

  Sprite* digits[5];  // most significant first; owned by the layer
  int32_t x;          // the first digit
  int32_t y;
  int32_t z;
  int32_t spacing;      // pixels between two digits
  int32_t shownValue;   // what the digits show; may be set directly, then Redraw
  int32_t targetValue;  // what the counter rolls toward
  int32_t step;
  int32_t mode;         // ScoreCounterIdle, ScoreCounterDown, ScoreCounterUp
};
