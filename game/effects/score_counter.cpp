// The rolling score counter.
#include "game/effects/score_counter.h"

#include "velmar/core/strings.h"
#include "velmar/gfx/sprite.h"
#include "velmar/gfx/sprite_layer.h"

// Rolls a shown score toward a target and draws it with digit sprites. Add sets the target and
// direction, each Update moves shownValue by step until it lands and goes idle, and Redraw splits
// the value over the sprites. Without loaded sprites the count still runs, since Redraw skips null
// digits.
ScoreCounter::ScoreCounter()
    : digits{}, x(0), y(0), z(0), spacing(0), shownValue(0), targetValue(0), step(1), mode(ScoreCounterIdle) {}

void ScoreCounter::Load(const char* digitFile, int32_t newX, int32_t newY, int32_t newZ, int32_t newSpacing,
                        SpriteLayer* layer) {
  x = newX;
  y = newY;
  z = newZ;
  spacing = newSpacing;
  char16_t wide[256];
  NarrowToWideBounded(wide, 256, digitFile != nullptr ? digitFile : "");
  for (Sprite*& digit : digits) digit = layer != nullptr ? layer->LoadSprite(wide, 0, 0, z, 0, 0, 0) : nullptr;
  Redraw();
}

void ScoreCounter::Add(int32_t delta) {
  if (delta == 0) return;
  // Keeps points from being lost: showing 40 on the way to 100, Add(50) aims at 150, not 90.
  if (mode != ScoreCounterIdle) shownValue = targetValue;
  int64_t target = static_cast<int64_t>(shownValue) + delta;
  if (target < 0) target = 0;
  if (target > ScoreCounterMax) target = ScoreCounterMax;
  targetValue = static_cast<int32_t>(target);
  mode = delta < 0 ? ScoreCounterDown : ScoreCounterUp;
}

void ScoreCounter::Update() {
  if (mode == ScoreCounterIdle) return;
  int64_t shown = shownValue;
  if (mode == ScoreCounterDown) {
    shown -= step;
    // Holds an overshoot at the target: from 12 toward 10 with step 5, 7 becomes 10.
    if (shown <= targetValue) {
      shown = targetValue;
      mode = ScoreCounterIdle;
    }
  } else {
    shown += step;
    if (shown >= targetValue) {
      shown = targetValue;
      mode = ScoreCounterIdle;
    }
  }
  shownValue = static_cast<int32_t>(shown);
  Redraw();
}

void ScoreCounter::Redraw() {
  int32_t v = shownValue;
  int32_t d[5];
  d[0] = v / 10000;
  int32_t r = v - d[0] * 10000;
  d[1] = r / 1000;
  r -= d[1] * 1000;
  d[2] = r / 100;
  r -= d[2] * 100;
  d[3] = r / 10;
  // For example, 4072 splits into 0, 4, 0, 7, 2.
  d[4] = r - d[3] * 10;
  for (int32_t i = 0; i < 5; ++i) {
    Sprite* digit = digits[i];
    if (digit == nullptr) continue;
    // A value outside 0..99999 gives digits outside 0..9, which the sprite ignores.
    digit->SetFrame(d[i]);
    int64_t dx = (static_cast<int64_t>(digit->w) + spacing) * i;
    digit->SetPosition(static_cast<int32_t>(x + dx), y, z);
  }
}

void ScoreCounter::SetStep(int32_t newStep) {
  // Widened before negation because the negative of INT32_MIN does not fit 32 bits; it ends as
  // INT32_MAX.
  int64_t s = newStep < 0 ? -static_cast<int64_t>(newStep) : newStep;
  if (s == 0) s = 1;
  if (s > INT32_MAX) s = INT32_MAX;
  step = static_cast<int32_t>(s);
}
