// Shared set-up of the effects tests: both resource caches over a file system of files made in memory,
// sprite files written by the fixture writers, and sprites whose pictures are filled in the test.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "device/random.h"
#include "tests/support/engine_files_fixture.h"
#include "tests/support/memory_file_source.h"
#include "tools/format_writers/bmp_writer.h"
#include "tools/format_writers/spr_writer.h"
#include "velmar/files/file_system.h"
#include "velmar/gfx/gfx_caches.h"
#include "velmar/gfx/image.h"
#include "velmar/gfx/sprite.h"
#include "velmar/gfx/sprite_def.h"

class EffectsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine_.Start();
    source_ = engine_.files;
    PlatformSrand(12345);
  }

  void TearDown() override {
    engine_.Stop();
  }

  // A .spr file (and its 24-bit picture beside it) of `frames` frames of w x frameHeight; pixel colours
  // 0x00RRGGBB from the function (x, y within the frame, frame).
  void PutSprite(const std::string& sprName, int32_t w, int32_t frameHeight, int32_t frames,
                 const std::function<uint32_t(int, int, int)>& colour, std::vector<SprAnimationSpec> animations = {},
                 std::optional<int> defAlpha = std::nullopt) {
    std::string base = sprName.substr(0, sprName.size() - 4);
    std::string bmpName = base + ".bmp";
    BmpSpec bmp;
    bmp.width = w;
    bmp.height = frameHeight * frames;
    bmp.bitCount = 24;
    for (int f = 0; f < frames; ++f)
      for (int y = 0; y < frameHeight; ++y)
        for (int x = 0; x < w; ++x) bmp.pixels.push_back(colour(x, y, f));
    source_->Put(bmpName, WriteBmp(bmp));
    SprSpec spr;
    size_t slash = bmpName.find_last_of('/');
    spr.bmp = slash == std::string::npos ? bmpName : bmpName.substr(slash + 1);
    spr.stripes = frameHeight;
    spr.defAlpha = defAlpha;
    spr.animations = std::move(animations);
    source_->Put(sprName, WriteSpr(spr));
  }

  // A plain single-colour sprite file.
  void PutPlainSprite(const std::string& sprName, int32_t w, int32_t h, int32_t frames = 1) {
    PutSprite(sprName, w, h, frames, [](int, int, int f) { return 0x00102030u + static_cast<uint32_t>(f); });
  }

  // A new sprite (in no layer) of frames stacked w x frameHeight pictures filled from the functions;
  // an alpha plane when given.
  static Sprite* MakeSprite(int32_t w, int32_t frameHeight, int32_t frames,
                            const std::function<Rgb565(int, int)>& pixel,
                            const std::function<uint8_t(int, int)>& alpha = nullptr) {
    Sprite* sprite = new Sprite();
    sprite->CreateBlank(w, frameHeight * frames);
    Image* image = sprite->GetImage();
    for (int y = 0; y < image->height; ++y)
      for (int x = 0; x < w; ++x) image->pixels[y * w + x] = pixel(x, y);
    if (alpha) {
      image->alpha = static_cast<uint8_t*>(MemAlloc(static_cast<uint32_t>(w * image->height + 1)));
      for (int y = 0; y < image->height; ++y)
        for (int x = 0; x < w; ++x) image->alpha[y * w + x] = alpha(x, y);
    }
    sprite->description->Stripes = frameHeight;
    sprite->ResetFromDef();
    return sprite;
  }

  MemoryFileSource* source_ = nullptr;

 private:
  EngineFilesFixture engine_;
};
