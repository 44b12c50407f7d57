// Shared set-up of the balloon tests: both resource caches over files made in memory, the balloon and
// burst-piece sprite files and the points font written by the fixture writers, and a balloon screen
// whose scene, layers, burst pieces and font are built by hand (no layout, pages or game object).
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "device/random.h"
#include "game/balloon/balloon_screen.h"
#include "tests/support/engine_files_fixture.h"
#include "tests/support/memory_file_source.h"
#include "tools/format_writers/bmp_writer.h"
#include "tools/format_writers/font_writer.h"
#include "tools/format_writers/spr_writer.h"
#include "velmar/files/file_system.h"
#include "velmar/gfx/font.h"
#include "velmar/gfx/gfx_caches.h"
#include "velmar/gfx/scene.h"
#include "velmar/gfx/sprite.h"
#include "velmar/gfx/sprite_layer.h"

// Balloons are 20 x 30 with their first BalloonClearColumns columns magenta (transparent).
constexpr int32_t BalloonW = 20;
constexpr int32_t BalloonH = 30;
constexpr int32_t BalloonClearColumns = 4;
// The field: the balloon layer at (10, 20), 200 x 150.
constexpr int32_t FieldX = 10;
constexpr int32_t FieldY = 20;
constexpr int32_t FieldW = 200;
constexpr int32_t FieldH = 150;

class BalloonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine_.Start();
    source = engine_.files;
    PlatformSrand(99);
    PutSprite("balloon/balloon.spr", BalloonW, BalloonH, 6, BalloonClearColumns);
    for (int k = 1; k <= 6; ++k) PutSprite("balloon/balloon" + std::to_string(k) + "_piece.spr", 4, 4, 2, 0);
    FontSpec font;
    font.name = "points";
    font.characters = "0123456789";
    for (int i = 0; i < 10; ++i) font.glyphs.push_back({3, 0x00FFFFFFu});
    font.height = 5;
    font.mode = "MAGENTA";
    font.charsName = "fonts/points_chars.txt";
    font.spriteName = "fonts/points.spr";
    font.bmpName = "fonts/points.bmp";
    for (const auto& [name, bytes] : WriteFontFiles(font)) source->Put(name, bytes);
  }

  void TearDown() override {
    if (screen != nullptr) {
      screen->LeaveGame();
      delete screen;
      screen = nullptr;
    }
    engine_.Stop();
  }

  // Frames of w x h; the first clearColumns columns of every frame magenta, the rest a colour per frame.
  void PutSprite(const std::string& sprName, int32_t w, int32_t h, int32_t frames, int32_t clearColumns) {
    std::string bmpName = sprName.substr(0, sprName.size() - 4) + ".bmp";
    BmpSpec bmp;
    bmp.width = w;
    bmp.height = h * frames;
    for (int f = 0; f < frames; ++f)
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
          bmp.pixels.push_back(x < clearColumns ? 0x00FF00FFu : 0x00103050u + static_cast<uint32_t>(f));
    source->Put(bmpName, WriteBmp(bmp));
    SprSpec spr;
    spr.bmp = bmpName.substr(bmpName.find_last_of('/') + 1);
    spr.stripes = h;
    source->Put(sprName, WriteSpr(spr));
  }

  // The screen with its field, burst pieces and points font; no balloons yet.
  void MakeScreen(int32_t maxBalloons, int32_t maxOnScreen) {
    screen = new BalloonScreen(nullptr);
    screen->scene = screen->CreateScene();
    screen->balloonLayer = new SpriteLayer();
    screen->scene->AddLayer(screen->balloonLayer, BalloonLayerZ);
    screen->balloonLayer->SetPosition(FieldX, FieldY);
    screen->balloonLayer->SetSize(FieldW, FieldH);
    screen->topLayer = new SpriteLayer();
    screen->scene->AddLayer(screen->topLayer, BalloonTopLayerZ);
    screen->burst.Load(screen->scene);
    screen->scene->AddLayer(screen->burst.layer, BalloonBurstLayerZ);
    screen->pointFont = new Font();
    screen->pointFont->Load(u"points", 0);
    screen->maxBalloons = maxBalloons;
    screen->maxOnScreen = maxOnScreen;
    screen->balloonsLeft = maxBalloons - maxOnScreen;
  }

  // Adds n balloons as the entry does.
  void Launch(int32_t n) {
    for (int32_t i = 0; i < n; ++i) screen->AddBalloon(u"balloon/balloon.spr");
  }

  // Puts balloon i at (x, y) of the field with the colour.
  void Place(int32_t i, int32_t x, int32_t y, int32_t colour) {
    BalloonRecord* record = screen->balloons[i];
    record->colour = colour;
    record->sprite->SetFrame(colour);
    record->sprite->SetPosition(x, y, KeepCoord);
  }

  MemoryFileSource* source = nullptr;
  BalloonScreen* screen = nullptr;

 private:
  EngineFilesFixture engine_;
};
