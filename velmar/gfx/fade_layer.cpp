// The fade works per channel on 16-bit lanes: a channel is at most 6 bits and the level at most 32, so
// level * k + (32 - level) * p stays below 2^11 and eight pixels are faded at a time with plain 16-bit
// multiplies, then shifted and packed back. The result is exactly floor((L * k + (32 - L) * p) / 32).
#include "velmar/gfx/fade_layer.h"

#include <cstring>

#include "velmar/gfx/scene.h"

namespace {

typedef uint16_t Lanes __attribute__((vector_size(16)));
constexpr int32_t LaneCount = 8;

inline Rgb565 FadePixel(uint32_t p, uint32_t keep, uint32_t tintR, uint32_t tintG, uint32_t tintB) {
  uint32_t r = ((p >> 11) * keep + tintR) >> 5;
  uint32_t g = (((p >> 5) & 63u) * keep + tintG) >> 5;
  uint32_t b = ((p & 31u) * keep + tintB) >> 5;
  return static_cast<Rgb565>((r << 11) | (g << 5) | b);
}

}  // namespace

void FadeRow(Rgb565* pixels, int32_t count, Rgb565 color, int32_t level) {
  const uint16_t keep = static_cast<uint16_t>(FadeLevelMax - level);
  const uint16_t tintR = static_cast<uint16_t>((color >> 11) * level);
  const uint16_t tintG = static_cast<uint16_t>(((color >> 5) & 63) * level);
  const uint16_t tintB = static_cast<uint16_t>((color & 31) * level);
  const Lanes vKeep = {keep, keep, keep, keep, keep, keep, keep, keep};
  const Lanes vR = {tintR, tintR, tintR, tintR, tintR, tintR, tintR, tintR};
  const Lanes vG = {tintG, tintG, tintG, tintG, tintG, tintG, tintG, tintG};
  const Lanes vB = {tintB, tintB, tintB, tintB, tintB, tintB, tintB, tintB};
  int32_t i = 0;
  for (; i + LaneCount <= count; i += LaneCount) {
    Lanes p;
    std::memcpy(&p, pixels + i, sizeof(p));
    Lanes r = ((p >> 11) * vKeep + vR) >> 5;
    Lanes g = (((p >> 5) & 63) * vKeep + vG) >> 5;
    Lanes b = ((p & 31) * vKeep + vB) >> 5;
    Lanes out = (r << 11) | (g << 5) | b;
    std::memcpy(pixels + i, &out, sizeof(out));
  }
  for (; i < count; ++i) pixels[i] = FadePixel(pixels[i], keep, tintR, tintG, tintB);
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
