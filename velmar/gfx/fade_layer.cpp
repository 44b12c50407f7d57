// The fade: each pixel is spread over a 32-bit word (blue bits 0-4, green 10-15, red 21-25) so that one
// multiply-add per pixel blends all three channels without carries between them.
#include "velmar/gfx/fade_layer.h"

#include "velmar/gfx/scene.h"

namespace {

inline uint32_t Spread(uint32_t p) { return (p & 0x001Fu) | ((p & 0x07E0u) << 5) | ((p & 0xF800u) << 10); }

// Packs (spread sum >> 5) back into RGB565.
inline Rgb565 Pack(uint32_t u) {
  return static_cast<Rgb565>((u & 0x1Fu) | ((u >> 5) & 0x07E0u) | ((u >> 10) & 0xF800u));
}

}  // namespace

void FadeRow(Rgb565* pixels, int32_t count, Rgb565 color, int32_t level) {
  const uint32_t keep = static_cast<uint32_t>(FadeLevelMax - level);
  const uint32_t tint = Spread(color) * static_cast<uint32_t>(level);
  for (int32_t i = 0; i < count; ++i) {
    uint32_t u = (Spread(pixels[i]) * keep + tint) >> 5;
    pixels[i] = Pack(u);
  }
}

FadeLayer::FadeLayer() : color(0), level(0) { flags = LayerStandardFlags; }

FadeLayer::~FadeLayer() {}

void FadeLayer::SetColor(Rgb565 newColor) {
  color = newColor;
  if (scene != nullptr) scene->InvalidateAll();
}

void FadeLayer::SetLevel(int32_t newLevel) {
  level = newLevel;
  if (scene != nullptr) scene->InvalidateAll();
}

int FadeLayer::StepLevel(int32_t delta) {
  int32_t next = level + delta;
  if (next < 0) next = 0;
  if (next > FadeLevelMax) next = FadeLevelMax;
  if (next == level) return 0;
  level = next;
  if (scene != nullptr) scene->InvalidateAll();
  return 1;
}

void FadeLayer::Draw(const DrawTarget* target) {
  if (w == 0 || h == 0 || level <= 0) return;
  // Levels outside 0..32 are no valid input; above 32 the plain colour is the closest meaning.
  int32_t useLevel = level > FadeLevelMax ? FadeLevelMax : level;
  int32_t count = target->clipRight - target->clipLeft;
  if (count <= 0) return;
  for (int32_t row = target->clipTop; row < target->clipBottom; ++row) {
    Rgb565* pixels = reinterpret_cast<Rgb565*>(target->pixels + static_cast<intptr_t>(row) * target->bytesPerRow) +
                     target->clipLeft;
    FadeRow(pixels, count, color, useLevel);
  }
}
