// Shared set-up of the graphics tests: the two resource caches, pictures and sprite descriptions made in
// memory, and a back buffer to draw into.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "velmar/core/mem_alloc.h"
#include "velmar/gfx/draw_target.h"
#include "velmar/gfx/gfx_caches.h"
#include "velmar/gfx/image.h"
#include "velmar/gfx/sprite.h"
#include "velmar/gfx/sprite_def.h"

struct AnimSpec {
  const char* name;
  int32_t delay;
  const char* intro;
  const char* loop;
  const char* outro;
};

class GfxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (gImageCache == nullptr) {
      gImageCache = new ImageCache();
      ownImageCache_ = true;
    }
    if (gSpriteDefCache == nullptr) {
      gSpriteDefCache = new SpriteDefCache();
      ownDefCache_ = true;
    }
  }

  void TearDown() override {
    for (SpriteDef* def : defs_) gSpriteDefCache->Release(def);
    defs_.clear();
    if (ownDefCache_) {
      delete gSpriteDefCache;
      gSpriteDefCache = nullptr;
    }
    if (ownImageCache_) {
      delete gImageCache;
      gImageCache = nullptr;
    }
  }

  // A w x h picture registered in gImageCache; pixel (x, y) from the function, an alpha plane when given.
  static Image* MakeImage(int32_t w, int32_t h, const std::function<Rgb565(int, int)>& pixel,
                          const std::function<uint8_t(int, int)>& alpha = nullptr) {
    Image* image = new Image();
    image->width = w;
    image->height = h;
    image->pixels = static_cast<Rgb565*>(MemAlloc(static_cast<uint32_t>(w * h * 2 + 2)));
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) image->pixels[y * w + x] = pixel(x, y);
    if (alpha) {
      image->alpha = static_cast<uint8_t*>(MemAlloc(static_cast<uint32_t>(w * h + 1)));
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) image->alpha[y * w + x] = alpha(x, y);
    }
    gImageCache->Register(image);
    return image;
  }

  // A description around the image (taking over its registration), kept until the test ends.
  SpriteDef* MakeDef(Image* image, int32_t stripes, uint32_t defFlags = 0, std::vector<AnimSpec> anims = {}) {
    SpriteDef* def = new SpriteDef();
    def->image = image;
    def->Stripes = stripes;
    def->DefFlags = defFlags;
    for (const AnimSpec& a : anims) {
      auto dup = [](const char* s) { return (s == nullptr || s[0] == 0) ? nullptr : MemStrDup(s); };
      def->animations.Add(SpriteAnimation{MemStrDup(a.name), a.delay, dup(a.intro), dup(a.loop), dup(a.outro)});
    }
    gSpriteDefCache->Register(def);
    defs_.push_back(def);
    return def;
  }

  // Gives the sprite the description as a load would.
  static void UseDef(Sprite* sprite, SpriteDef* def) {
    gSpriteDefCache->AddRef(def);
    sprite->description = def;
    sprite->ResetFromDef();
  }

 private:
  std::vector<SpriteDef*> defs_;
  bool ownImageCache_ = false;
  bool ownDefCache_ = false;
};

// A 16-bit picture with a DrawTarget over it.
struct Canvas {
  int32_t w, h;
  std::vector<Rgb565> pixels;

  Canvas(int32_t width, int32_t height, Rgb565 fill = 0) : w(width), h(height), pixels(width * height, fill) {}

  DrawTarget Target() {
    DrawTarget t;
    t.bitsPerPixel = 16;
    t.bytesPerPixel = 2;
    t.bytesPerRow = w * 2;
    t.pixels = reinterpret_cast<uint8_t*>(pixels.data());
    t.clipLeft = 0;
    t.clipTop = 0;
    t.clipRight = w;
    t.clipBottom = h;
    return t;
  }
  Rgb565& At(int x, int y) { return pixels[y * w + x]; }
};
