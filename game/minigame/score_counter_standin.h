// TEMPORARY stand-in for the rolling score counter of game/effects, with its interface only, so that the
// mini-game frame compiles before the effects land. Removed as soon as game/effects/score_counter.h exists.
#pragma once

#include <cstdint>

class Sprite;
class SpriteLayer;

class ScoreCounter {
 public:
  ScoreCounter() {}
  void Load(const char*, int32_t, int32_t, int32_t, int32_t, SpriteLayer*) {}
  void Add(int32_t) {}
  void Update() {}
  void Redraw() {}
  void SetStep(int32_t) {}

  Sprite* digits[5] = {};
  int32_t x = 0, y = 0, z = 0, spacing = 0;
  int32_t shownValue = 0;
  int32_t targetValue = 0;
  int32_t step = 1;
  int32_t mode = 0;
};
