// A BackgroundLayer fills its part of every dirty rectangle with one colour, or clears it to black.
#pragma once

#include "velmar/gfx/layer.h"

class BackgroundLayer : public Layer {
 public:
  BackgroundLayer();
  ~BackgroundLayer() override;

  // Stores the colour and redraws the layer's rectangle.
  void SetColor(Rgb565 newColor);
  void Draw(const DrawTarget* target) override;

  Rgb565 color;  // 0: the rectangle is cleared to black
};
