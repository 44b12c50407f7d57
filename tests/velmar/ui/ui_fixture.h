// Shared set-up of the UI tests: a file system of files made in memory, the two caches, a 320 x 240
// scene, a page manager, and writers for the pictures, sprite descriptions and fonts the page files
// name.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "device/files.h"
#include "device/headless/headless.h"
#include "tests/support/engine_files_fixture.h"
#include "tests/support/fatal_text.h"
#include "tests/support/memory_file_source.h"
#include "tools/format_writers/bmp_writer.h"
#include "tools/format_writers/font_writer.h"
#include "tools/format_writers/spr_writer.h"
#include "tools/format_writers/ui_writer.h"
#include "velmar/files/file_system.h"
#include "velmar/gfx/draw_target.h"
#include "velmar/gfx/gfx_caches.h"
#include "velmar/gfx/scene.h"
#include "velmar/gfx/sprite.h"
#include "velmar/gfx/sprite_layer.h"
#include "velmar/ui/ui_button.h"
#include "velmar/ui/ui_element.h"
#include "velmar/ui/ui_page.h"
#include "velmar/ui/ui_page_manager.h"
#include "velmar/ui/ui_text_element.h"

// 24-bit colour of frame f of the generated pictures (distinct per frame, never magenta).
inline uint32_t FrameColour(int frame) { return 0x102030u + static_cast<uint32_t>(frame) * 0x080808u; }

class UiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HeadlessReset();
    ASSERT_TRUE(engine_.Start("velmar_ui"));
    files_ = engine_.files;
    scene_ = new Scene();
    scene_->SetSize(BackBufferWidth, BackBufferHeight);
    PutFont("small");
  }
  void TearDown() override {
    delete manager_;
    manager_ = nullptr;
    delete scene_;
    engine_.Stop();
  }

  // A picture of w x (h * frames) pixels, frame f filled with FrameColour(f); the listed pixels
  // (x, y in the whole picture) are magenta.
  void PutBmp(const std::string& name, int w, int h, int frames = 1,
              const std::vector<std::pair<int, int>>& keyPixels = {}) {
    files_->Put(name, WriteFramesBmp(w, h, frames, FrameColour, keyPixels));
  }

  // "gfx/<base>.spr" over "gfx/<base>.bmp" with frames of h rows.
  std::string PutSprite(const std::string& base, int w, int h, int frames = 1, const std::string& defFlags = "",
                        const std::vector<std::pair<int, int>>& keyPixels = {}) {
    PutBmp("gfx/" + base + ".bmp", w, h, frames, keyPixels);
    SprSpec spec;
    spec.bmp = base + ".bmp";
    spec.stripes = h;
    spec.defFlags = defFlags;
    spec.animations.push_back({"blink", 0, "", "AB", ""});
    files_->Put("gfx/" + base + ".spr", WriteSpr(spec));
    return "gfx/" + base + ".spr";
  }

  // "fonts/<name>.fnt": characters A to Z and space-free digits, each glyph 3 columns wide and 6 rows
  // high between single separator columns.
  void PutFont(const std::string& name) {
    for (const auto& [file, bytes] : WriteBlockFontFiles(name)) files_->Put(file, bytes);
  }

  // Loads the text as "ui.ini" into a fresh manager at page z 1.
  UiPageManager* LoadUi(const std::string& text, int32_t pageZ = 1) {
    files_->Put("ui.ini", text);
    delete manager_;
    manager_ = new UiPageManager();
    manager_->Load("ui.ini", scene_, pageZ);
    return manager_;
  }

  // The whole scene drawn into a 320 x 240 picture.
  std::vector<Rgb565> Render() {
    std::vector<Rgb565> pixels(BackBufferWidth * BackBufferHeight, 0);
    DrawTarget target{16, 2, BackBufferWidth * 2, reinterpret_cast<uint8_t*>(pixels.data()), 0, 0,
                      BackBufferWidth, BackBufferHeight};
    scene_->InvalidateAll();
    scene_->Render(&target);
    scene_->ResetDirty();
    return pixels;
  }

  int SceneHolds(Layer* layer) const {
    for (int32_t i = 0; i < scene_->LayerCount(); ++i) {
      if (scene_->LayerAt(i) == layer) return 1;
    }
    return 0;
  }

  EngineFilesFixture engine_;
  MemoryFileSource* files_ = nullptr;
  Scene* scene_ = nullptr;
  UiPageManager* manager_ = nullptr;
};
