// The fade is the blend of every pixel towards one colour: per channel floor((L k + (32 - L) p) / 32), the
// colour's weighted channels computed once, the pixel's multiplied in place in 16-bit lanes (see the lane
// forms of the blitters), sixteen pixels at a time where the processor has the wide kernels, else eight.
#include "velmar/gfx/fade_layer.h"

#include "velmar/gfx/blit/blit_rows.h"
#include "velmar/gfx/scene.h"

namespace {

// The fade of `rows` rows of n pixels, `step` pixels apart, in lanes of L; rows narrower than a group go
// pixel by pixel with the same arithmetic.
template <class L>
VELMAR_LANES_INLINE void FadeRect(Rgb565* pixels, int32_t step, int32_t n, int32_t rows, Rgb565 color, int32_t level) {
  typedef typename L::U16 V;
  constexpr int32_t N = L::N;
  const uint16_t keep = static_cast<uint16_t>(FadeLevelMax - level);
  const uint16_t tintR = static_cast<uint16_t>((color >> 11) * level);
  const uint16_t tintG = static_cast<uint16_t>((color & 0x07E0) * level);
  const uint16_t tintB = static_cast<uint16_t>((color & 0x001F) * level);
  const V wd = V{} + keep, tr = V{} + tintR, tg = V{} + tintG, tb = V{} + tintB;
  for (int32_t row = 0; row < rows; ++row, pixels += step) {
    if (n < N) {
      for (int32_t i = 0; i < n; ++i) {
        pixels[i] = static_cast<Rgb565>(BlendWeighted<uint32_t>(pixels[i], keep, tintR, tintG, tintB));
      }
      continue;
    }
    // The last group may overlap the one before it: it is faded from the row as it was.
    const V last = LoadLanes<V>(pixels + n - N);
    for (int32_t i = 0; i < n - N; i += N) StoreLanes(pixels + i, BlendWeighted(LoadLanes<V>(pixels + i), wd, tr, tg, tb));
    StoreLanes(pixels + n - N, BlendWeighted(last, wd, tr, tg, tb));
  }
}

#if defined(VELMAR_WIDE_LANES)
VELMAR_WIDE_TARGET void FadeRectWide(Rgb565* pixels, int32_t step, int32_t n, int32_t rows, Rgb565 color, int32_t level) {
  if (n >= Lanes16::N) FadeRect<Lanes16>(pixels, step, n, rows, color, level);
  else FadeRect<Lanes8>(pixels, step, n, rows, color, level);
}
#endif

}  // namespace

void FadeRows(Rgb565* pixels, int32_t step, int32_t count, int32_t rows, Rgb565 color, int32_t level) {
#if defined(VELMAR_WIDE_LANES)
  if (gWideLanes) {
    FadeRectWide(pixels, step, count, rows, color, level);
    return;
  }
#endif
  FadeRect<Lanes8>(pixels, step, count, rows, color, level);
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
  if (target->clipBottom <= target->clipTop) return;
  Rgb565* pixels = reinterpret_cast<Rgb565*>(target->pixels + static_cast<intptr_t>(target->clipTop) * target->bytesPerRow) +
                   target->clipLeft;
  FadeRows(pixels, target->bytesPerRow / 2, count, target->clipBottom - target->clipTop, color, useLevel);
}
