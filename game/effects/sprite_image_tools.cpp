// Hit test, quarter split, crop and colour tools over the pixels of a sprite's image.
#include "game/effects/sprite_image_tools.h"

#include <cstring>

#include "velmar/gfx/image.h"
#include "velmar/gfx/sprite.h"
#include "velmar/gfx/sprite_layer.h"

namespace {

// The sprite's picture when it holds plain Rgb565 pixels, else null.
Image* PixelImage(const Sprite* sprite) {
  Image* image = sprite != nullptr ? sprite->GetImage() : nullptr;
  if (image == nullptr || image->IsRl() || image->pixels == nullptr) return nullptr;
  if (image->width <= 0 || image->height <= 0) return nullptr;
  return image;
}

bool IsTransparent(const Image* image, int64_t index) {
  if (image->HasAlphaPlane()) return image->alpha[index] == 0;
  return image->pixels[index] == ColorKey;
}

// Whether pixel (px, py) of an RL image is transparent: the row's codes are walked up to the column
// (0 one transparent pixel, 255 n a transparent run, 254 e n a run of entry e, any other byte c one
// pixel of entry c). Entries past the palette, and codes that end early, count as transparent; so does an
// entry of level 0 (images with alpha levels) or of colour ColorKey (images without).
bool IsRlTransparent(const Image* image, int64_t px, int64_t py) {
  if (image->pixels == nullptr || image->rowOffsets == nullptr) return true;
  if (image->flags & ImageFlagDoubleSize) {
    px /= 2;
    py /= 2;
  }
  // A double-size image stores half its rows.
  int64_t stored = (image->flags & ImageFlagDoubleSize) ? image->height / 2 : image->height;
  if (px < 0 || py < 0 || py >= stored) return true;
  const bool levels = (image->flags & ImageFlagRlAlpha) != 0;
  const uint64_t paletteBytes = static_cast<uint64_t>(image->paletteCount) * (levels ? 3 : 2);
  if (paletteBytes > image->dataSize) return true;
  const uint8_t* data = image->RlData();
  uint32_t at = image->rowOffsets[py];
  uint32_t end = py + 1 < stored ? image->rowOffsets[py + 1] : image->dataSize;
  if (end > image->dataSize) end = image->dataSize;
  int64_t column = 0;
  while (at < end) {
    uint8_t code = data[at++];
    int64_t run = 1;
    bool clear = false;
    uint32_t entry = code;
    if (code == 0) {
      clear = true;
    } else if (code == 255) {
      if (at >= end) return true;
      run = data[at++];
      clear = true;
    } else if (code == 254) {
      if (end - at < 2) return true;
      entry = data[at];
      run = data[at + 1];
      at += 2;
    }
    if (px < column + run) {
      if (clear || entry >= image->paletteCount) return true;
      return levels ? image->RlAlpha(entry) == 0 : image->RlColor(entry) == ColorKey;
    }
    column += run;
  }
  return true;
}

// Rows of the image that hold the first `frames` frames of the sprite (0: all of them).
int32_t RowsOfFrames(const Sprite* sprite, const Image* image, int32_t frames) {
  if (frames <= 0 || sprite->h <= 0) return image->height;
  int64_t rows = static_cast<int64_t>(frames) * sprite->h;
  return rows < image->height ? static_cast<int32_t>(rows) : image->height;
}

void SplitChannels(Rgb565 p, int32_t* r, int32_t* g, int32_t* b) {
  *r = (p >> 8) & 0xF8;
  *g = (p >> 3) & 0xFC;
  *b = (p << 3) & 0xF8;
}

Rgb565 JoinChannels(int32_t r, int32_t g, int32_t b) {
  return static_cast<Rgb565>(((r & 0xF8) << 8) | ((g & 0xFC) << 3) | ((b & 0xFF) >> 3));
}

// A blank width x height sprite; with an alpha plane when asked. Every pixel starts transparent.
Sprite* NewBlankSprite(int32_t width, int32_t height, bool withAlpha) {
  Sprite* sprite = new Sprite();
  sprite->CreateBlank(width, height);
  Image* image = sprite->GetImage();
  int64_t count = static_cast<int64_t>(image->width) * image->height;
  for (int64_t i = 0; i < count; ++i) image->pixels[i] = ColorKey;
  if (withAlpha && count > 0) {
    image->alpha = static_cast<uint8_t*>(MemAlloc(static_cast<uint32_t>(count)));
    std::memset(image->alpha, 0, static_cast<size_t>(count));
  }
  return sprite;
}

// Copies the source block at (sx, sy) of size w x h into (0, 0) of the target; the block lies inside both.
void CopyRect(const Image* source, int32_t sx, int32_t sy, Image* target, int32_t tx, int32_t ty, int32_t w,
              int32_t h) {
  for (int32_t r = 0; r < h; ++r) {
    int64_t s = static_cast<int64_t>(sy + r) * source->width + sx;
    int64_t t = static_cast<int64_t>(ty + r) * target->width + tx;
    std::memcpy(target->pixels + t, source->pixels + s, static_cast<size_t>(w) * sizeof(Rgb565));
    if (target->HasAlphaPlane() && source->HasAlphaPlane()) {
      std::memcpy(target->alpha + t, source->alpha + s, static_cast<size_t>(w));
    }
  }
}

}  // namespace

int32_t SpriteHitTest(int32_t x, int32_t y, const Sprite* sprite, bool exact) {
  if (sprite == nullptr) return 0;
  int64_t px = x, py = y;
  if (sprite->flags & RZ_ROTOZOOMED) {
    px += sprite->w / 2;
    py += sprite->h / 2;
  }
  if (sprite->layer != nullptr) {
    px += sprite->layer->scrollX;
    py += sprite->layer->scrollY;
  }
  if (px < sprite->x || px >= static_cast<int64_t>(sprite->x) + sprite->w) return 0;
  if (py < sprite->y || py >= static_cast<int64_t>(sprite->y) + sprite->h) return 0;
  if (!exact) return 1;
  int64_t column = px - sprite->x;
  int64_t row = py - sprite->y + static_cast<int64_t>(sprite->frame > 0 ? sprite->frame : 0) * sprite->h;
  const Image* any = sprite->GetImage();
  if (any != nullptr && any->IsRl()) return IsRlTransparent(any, column, row) ? 0 : 1;
  const Image* image = PixelImage(sprite);
  if (image == nullptr) return 0;
  // The frame's rows are looked up in the image itself, which need not be as tall as the frames claim.
  if (column >= image->width || row >= image->height) return 0;
  return IsTransparent(image, row * image->width + column) ? 0 : 1;
}

SpriteArray* SplitSpriteIntoNew(const Sprite* source) {
  if (source == nullptr) return nullptr;
  SpriteArray* array = new SpriteArray();
  int32_t hw = source->w > 0 ? source->w / 2 : 0;
  int32_t hh = source->h > 0 ? source->h / 2 : 0;
  const Image* image = PixelImage(source);
  int64_t top = static_cast<int64_t>(source->frame > 0 ? source->frame : 0) * source->h;
  for (int32_t q = 0; q < 4; ++q) {
    int32_t qx = (q & 1) ? hw : 0;
    int32_t qy = (q & 2) ? hh : 0;
    Sprite* piece = NewBlankSprite(hw, hh, image != nullptr && image->HasAlphaPlane());
    piece->flags = source->flags;
    if (image != nullptr) {
      // Only what the image really holds is copied; the rest of the piece stays transparent.
      int64_t rows = image->height - (top + qy);
      int64_t cols = image->width - qx;
      int32_t h = static_cast<int32_t>(rows < hh ? (rows > 0 ? rows : 0) : hh);
      int32_t w = static_cast<int32_t>(cols < hw ? (cols > 0 ? cols : 0) : hw);
      if (w > 0 && h > 0) CopyRect(image, qx, static_cast<int32_t>(top + qy), piece->GetImage(), 0, 0, w, h);
    }
    // In no layer: the position is set directly, nothing is marked.
    piece->x = source->x + qx;
    piece->y = source->y + qy;
    piece->z = 0;
    array->Add(piece);
  }
  return array;
}

Sprite* CropSprite(const Sprite* source, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  if (source == nullptr) return nullptr;
  int32_t left = x1 < x2 ? x1 : x2;
  int32_t right = x1 < x2 ? x2 : x1;
  int32_t top = y1 < y2 ? y1 : y2;
  int32_t bottom = y1 < y2 ? y2 : y1;
  int64_t width = static_cast<int64_t>(right) - left;
  int64_t height = static_cast<int64_t>(bottom) - top;
  if (width > ImageMaxSide) width = ImageMaxSide;
  if (height > ImageMaxSide) height = ImageMaxSide;
  const Image* image = PixelImage(source);
  Image* any = source->GetImage();
  bool alpha = width != 0 && any != nullptr && any->HasAlphaPlane();
  Sprite* crop = NewBlankSprite(static_cast<int32_t>(width), static_cast<int32_t>(height), alpha);
  if (image == nullptr) return crop;
  Image* target = crop->GetImage();
  // The part of the rectangle that lies inside the source image (and inside the new image).
  int64_t sx0 = left > 0 ? left : 0;
  int64_t sy0 = top > 0 ? top : 0;
  int64_t sx1 = static_cast<int64_t>(left) + target->width;
  int64_t sy1 = static_cast<int64_t>(top) + target->height;
  if (sx1 > image->width) sx1 = image->width;
  if (sy1 > image->height) sy1 = image->height;
  if (sx1 <= sx0 || sy1 <= sy0) return crop;
  CopyRect(image, static_cast<int32_t>(sx0), static_cast<int32_t>(sy0), target, static_cast<int32_t>(sx0 - left),
           static_cast<int32_t>(sy0 - top), static_cast<int32_t>(sx1 - sx0), static_cast<int32_t>(sy1 - sy0));
  return crop;
}

void FilterSpriteColours(Sprite* sprite, int32_t mode, int32_t frames) {
  Image* image = PixelImage(sprite);
  if (image == nullptr) return;
  int64_t count = static_cast<int64_t>(RowsOfFrames(sprite, image, frames)) * image->width;
  for (int64_t i = 0; i < count; ++i) {
    if (IsTransparent(image, i)) continue;
    Rgb565 p = image->pixels[i];
    if (mode == 5) {
      image->pixels[i] = static_cast<Rgb565>((p & 0x1F) | ((p & 0xE781) >> 1));
      continue;
    }
    int32_t r, g, b;
    SplitChannels(p, &r, &g, &b);
    switch (mode) {
      case 0: g = b = r / 5; break;
      case 1: g = b = 0; break;
      case 2: r = b = 0; break;
      case 3: r = g = 0; break;
      case 4: {
        int32_t m = r > g ? r : g;
        if (b > m) m = b;
        r = g = b = m;
        break;
      }
      default: break;
    }
    image->pixels[i] = JoinChannels(r, g, b);
  }
}

void TintSprite(Sprite* sprite, int32_t dr, int32_t dg, int32_t db) {
  if (dr == 0 && dg == 0 && db == 0) return;
  Image* image = PixelImage(sprite);
  if (image == nullptr) return;
  int64_t count = static_cast<int64_t>(image->width) * image->height;
  auto shift = [](int32_t c, int32_t d) {
    int64_t s = static_cast<int64_t>(c) + d;
    return (s < 0 || s > 255) ? c : static_cast<int32_t>(s);
  };
  for (int64_t i = 0; i < count; ++i) {
    if (IsTransparent(image, i)) continue;
    int32_t r, g, b;
    SplitChannels(image->pixels[i], &r, &g, &b);
    image->pixels[i] = JoinChannels(shift(r, dr), shift(g, dg), shift(b, db));
  }
}

void CollectColourPixels(const Sprite* sprite, int32_t frame, Rgb565 colour, GrowArray<PixelCoord*, OwnsBlocks>* list) {
  const Image* image = PixelImage(sprite);
  if (image == nullptr || list == nullptr || sprite->h <= 0) return;
  uint32_t last = static_cast<uint32_t>(LastFrameIndex(sprite));
  uint32_t f = static_cast<uint32_t>(frame) < last ? static_cast<uint32_t>(frame) : last;
  int64_t top = static_cast<int64_t>(f) * sprite->h;
  int64_t rows = image->height - top;
  if (rows > sprite->h) rows = sprite->h;
  int32_t columns = image->width < 32768 ? image->width : 32768;
  if (rows > 32768) rows = 32768;
  for (int32_t cx = 0; cx < columns; ++cx) {
    for (int32_t cy = 0; cy < rows; ++cy) {
      if (image->pixels[(top + cy) * image->width + cx] != colour) continue;
      PixelCoord* coord = static_cast<PixelCoord*>(MemAlloc(sizeof(PixelCoord)));
      coord->x = static_cast<int16_t>(cx);
      coord->y = static_cast<int16_t>(cy);
      list->Add(coord);
    }
  }
}
