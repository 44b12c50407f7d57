// A FadeLayer darkens, or tints towards a colour, everything drawn below it in its scene, in 33 steps:
// level 0 leaves the picture unchanged, 32 paints the plain colour. Every change redraws the whole scene,
// because a fade changes the look of everything below it.
#pragma once

#include "velmar/gfx/layer.h"

constexpr int32_t FadeLevelMax = 32;

class FadeLayer : public Layer {
 public:
  FadeLayer();
  ~FadeLayer() override;

  void SetColor(Rgb565 newColor);
  // Callers pass 0..32.
  void SetLevel(int32_t newLevel);
  // Level + delta held to 0..32; 0 when unchanged (nothing is invalidated), else 1.
  int StepLevel(int32_t delta);
  // Each channel p of every clip pixel becomes floor((level * k + (32 - level) * p) / 32), k the colour's.
  void Draw(const DrawTarget* target) override;

  Rgb565 color;   // faded towards; black at construction
  int32_t level;  // 0..32
};

// The fade in place of `rows` rows of `count` pixels, `step` pixels from one row to the next; level 1..32.
void FadeRows(Rgb565* pixels, int32_t step, int32_t count, int32_t rows, Rgb565 color, int32_t level);
