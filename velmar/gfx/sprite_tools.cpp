// Small sprite and number helpers shared by the engine and the game.
#include "velmar/gfx/sprite_tools.h"

#include <cstring>

#include "device/random.h"
#include "velmar/core/mem_alloc.h"
#include "velmar/gfx/image.h"
#include "velmar/gfx/sprite.h"
#include "velmar/gfx/sprite_def.h"

namespace {

// A picture whose pixels can be copied as RGB565 values.
const Image* CopyableImage(const Sprite* sprite) {
  const Image* image = sprite != nullptr ? sprite->GetImage() : nullptr;
  if (image == nullptr || image->IsRl() || image->pixels == nullptr) return nullptr;
  return image;
}

// Makes target a blank width x height sprite with the source's flags and, when the source has one, an
// alpha plane.
Image* MakePiece(Sprite* target, const Sprite* source, const Image* sourceImage, int32_t width, int32_t height) {
  target->CreateBlank(width, height);
  target->flags = source->flags;
  Image* image = target->GetImage();
  if (sourceImage->HasAlphaPlane()) {
    uint32_t bytes = static_cast<uint32_t>(width) * static_cast<uint32_t>(height);
    image->alpha = static_cast<uint8_t*>(MemAlloc(bytes > 0 ? bytes : 1));
  }
  return image;
}

// Copies a width x height block of the source image starting at its pixel index `from` to the top-left
// of the target image.
void CopyBlock(const Image* source, int32_t from, Image* target, int32_t width, int32_t height) {
  for (int32_t r = 0; r < height; ++r) {
    int32_t s = from + r * source->width;
    std::memcpy(target->pixels + static_cast<intptr_t>(r) * target->width, source->pixels + s,
                static_cast<size_t>(width) * sizeof(Rgb565));
    if (target->HasAlphaPlane()) {
      std::memcpy(target->alpha + static_cast<intptr_t>(r) * target->width, source->alpha + s,
                  static_cast<size_t>(width));
    }
  }
}

}  // namespace

void ScaledSpriteSize(const Sprite* sprite, int32_t* outW, int32_t* outH) {
  uint32_t zoom = static_cast<uint32_t>(sprite->zoom);
  *outW = static_cast<int32_t>((static_cast<uint32_t>(sprite->w) * zoom) >> 10);
  *outH = static_cast<int32_t>((static_cast<uint32_t>(sprite->h) * zoom) >> 10);
}

int32_t LastFrameIndex(const Sprite* sprite) {
  const Image* image = sprite->GetImage();
  int32_t frameHeight = sprite->FrameHeight();
  if (image == nullptr || frameHeight <= 1) return 0;
  int32_t last = image->height / frameHeight - 1;
  return last > 0 ? last : 0;
}

void SplitImageHalves(const Sprite* source, Sprite* first, Sprite* second, int32_t mode) {
  if (first == nullptr || second == nullptr) return;
  const Image* image = CopyableImage(source);
  if (image == nullptr || (mode != SplitLeftRight && mode != SplitTopBottom)) return;
  int32_t w = source->w < image->width ? source->w : image->width;
  int32_t h = source->h < image->height ? source->h : image->height;
  if (w < 0 || h < 0) return;
  int32_t pieceW = mode == SplitLeftRight ? w / 2 : w;
  int32_t pieceH = mode == SplitLeftRight ? h : h / 2;
  Image* a = MakePiece(first, source, image, pieceW, pieceH);
  Image* b = MakePiece(second, source, image, pieceW, pieceH);
  if (mode == SplitLeftRight) {
    CopyBlock(image, 0, a, pieceW, pieceH);
    CopyBlock(image, pieceW, b, pieceW, pieceH);
  } else {
    CopyBlock(image, 0, a, pieceW, pieceH);
    CopyBlock(image, pieceH * image->width, b, pieceW, pieceH);
  }
}

void SplitSpriteQuarters(const Sprite* source, Sprite* quarters[4]) {
  const Image* image = CopyableImage(source);
  if (image == nullptr || source->w < 0 || source->h < 0) return;
  int32_t hw = source->w / 2;
  int32_t hh = source->h / 2;
  for (int32_t q = 0; q < 4; ++q) {
    Sprite* target = quarters[q];
    if (target == nullptr) continue;
    int32_t qx = (q & 1) ? hw : 0;
    int32_t qy = (q & 2) ? hh : 0;
    Image* piece = MakePiece(target, source, image, hw, hh);
    target->SetPosition(source->x + qx, source->y + qy, static_cast<int32_t>(source->z));
    target->flags = source->flags;
    CopyBlock(image, source->frameOffset + qy * image->width + qx, piece, hw, hh);
  }
}

uint32_t RandomRange(uint32_t lo, uint32_t hi) {
  if (hi < lo) hi = lo;
  uint32_t span = hi - lo + 1;
  uint32_t r = static_cast<uint32_t>(PlatformRand());
  // The whole 32-bit range has no representable span: every value of rand() is already in it.
  if (span == 0) return lo + r;
  return lo + r % span;
}

uint32_t GameKeyBit(int32_t n) { return (n >= 0 && n <= 15) ? (1u << n) : 0; }
