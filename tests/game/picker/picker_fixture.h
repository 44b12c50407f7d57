// Shared set-up of the picker tests: both resource caches over files made in memory, the item, hook and
// spot sprite files written by the fixture writers, and a picker screen with its scene and play layer
// built by hand (no layout, pages or game object), so that the belts and cranes can be driven directly.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "device/random.h"
#include "game/picker/picker_screen.h"
#include "tests/support/engine_files_fixture.h"
#include "tests/support/memory_file_source.h"
#include "tools/format_writers/bmp_writer.h"
#include "tools/format_writers/spr_writer.h"
#include "velmar/files/file_system.h"
#include "velmar/gfx/gfx_caches.h"
#include "velmar/gfx/scene.h"
#include "velmar/gfx/sprite.h"
#include "velmar/gfx/sprite_layer.h"

// Item strip: 30 x 20 frames, kinds 0..2 good and 3..5 their garbage forms.
constexpr int32_t ItemW = 30;
constexpr int32_t ItemH = 20;
constexpr int32_t ItemFrames = 6;
constexpr int32_t HookW = 10;
constexpr int32_t HookH = 40;

class PickerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine_.Start();
    source = engine_.files;
    PlatformSrand(4711);
    PutSprite("picker/items.spr", ItemW, ItemH, ItemFrames);
    PutSprite("picker/hook.spr", HookW, HookH, 2);
    PutSprite("picker/spot.spr", 8, 8, 1);
  }

  void TearDown() override {
    delete screen;
    screen = nullptr;
    engine_.Stop();
  }

  void PutSprite(const std::string& sprName, int32_t w, int32_t h, int32_t frames) {
    std::string bmpName = sprName.substr(0, sprName.size() - 4) + ".bmp";
    BmpSpec bmp;
    bmp.width = w;
    bmp.height = h * frames;
    for (int f = 0; f < frames; ++f)
      for (int i = 0; i < w * h; ++i) bmp.pixels.push_back(0x00204060u + static_cast<uint32_t>(f));
    source->Put(bmpName, WriteBmp(bmp));
    SprSpec spr;
    spr.bmp = bmpName.substr(bmpName.find_last_of('/') + 1);
    spr.stripes = h;
    source->Put(sprName, WriteSpr(spr));
  }

  // A picker screen with a 320 x 240 scene and its play layer, nothing loaded.
  void MakeScreen() {
    screen = new PickerScreen(nullptr);
    screen->scene = screen->CreateScene();
    screen->playLayer = new SpriteLayer();
    screen->scene->AddLayer(screen->playLayer, 0);
  }

  // A crane over a belt: hook at (x, top), travelling to bottom at speed pixels per step.
  Crane* MakeCrane(int32_t x, int32_t top, int32_t bottom, Fixed16 speed) {
    Crane* crane = new Crane();
    crane->x = x;
    crane->topY = top;
    crane->bottomY = bottom;
    crane->speed = speed;
    crane->hook = screen->playLayer->LoadSprite(u"picker/hook.spr", 0, 0, 3000, 0, 0, 0);
    crane->spot = screen->playLayer->LoadSprite(u"picker/spot.spr", x, 0, 0, 0, 0, 0);
    crane->Reset();
    return crane;
  }

  // Builds the belt's items from a pattern with the given kinds (0-based frames).
  int32_t Build(PickerBelt* belt, const char* pattern, std::vector<int32_t> kinds, int32_t firstZ = 2000,
                int32_t garbageDiffY = 0) {
    kinds_ = std::move(kinds);
    BeltItemSpec spec;
    spec.pattern = pattern;
    spec.kinds = kinds_.data();
    spec.kindCount = static_cast<int32_t>(kinds_.size());
    spec.garbageDiffY = garbageDiffY;
    spec.firstZ = firstZ;
    spec.sceneWidth = 320;
    spec.itemFile = u"picker/items.spr";
    return BuildBeltItems(belt, spec, screen->playLayer);
  }

  MemoryFileSource* source = nullptr;
  PickerScreen* screen = nullptr;

 private:
  std::vector<int32_t> kinds_;
  EngineFilesFixture engine_;
};
