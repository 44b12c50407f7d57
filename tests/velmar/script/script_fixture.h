// Shared set-up of the script and sequence screen tests: a file system in memory with the two caches,
// sprite and font files made by the fixture writers, a main window whose queue shows the program's quit
// requests, and the recording audio kit.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "device/audio_kit.h"
#include "device/headless/audio_recording_kit.h"
#include "device/headless/headless.h"
#include "device/window_messages.h"
#include "tests/support/engine_files_fixture.h"
#include "tests/support/main_window_fixture.h"
#include "tests/support/memory_file_source.h"
#include "tools/format_writers/bmp_writer.h"
#include "tools/format_writers/font_writer.h"
#include "tools/format_writers/spr_writer.h"
#include "velmar/files/file_system.h"
#include "velmar/gfx/gfx_caches.h"
#include "velmar/system/fatal_error.h"

class ScriptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HeadlessReset();
    SelectAudioKit(nullptr);
    kit = HeadlessAudioKit();
    kit->Reset();
    engine.Start();
    fileSystem = engine.fileSystem;
    source = engine.files;

    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.lpszClassName = u"ScriptTestWindow";
    RegisterClassW(&windowClass);
    gMainWindow = CreateWindowExW(0, u"ScriptTestWindow", u"test", 0, 0, 0, 240, 320, nullptr, nullptr, nullptr,
                                  nullptr);
  }

  void TearDown() override {
    // Whatever the test made goes before the caches and the file system it came from.
    Destroy();
    CloseMainWindow();
    engine.Stop();
    SelectAudioKit(nullptr);
    kit->Reset();
  }

  // Deletes what the test built on top of the fixture.
  virtual void Destroy() {}

  void Put(const std::string& name, const std::string& text) { source->Put(name, text); }

  // "<base>.spr" and its picture "<base>.bmp" beside it: w x (h x frames) pixels, frames stripes of h.
  void PutSprite(const std::string& base, int32_t w, int32_t h, int32_t frames = 1, const std::string& flags = "") {
    BmpSpec bmp;
    bmp.width = w;
    bmp.height = h * frames;
    bmp.bitCount = 24;
    for (int32_t i = 0; i < bmp.width * bmp.height; ++i) bmp.pixels.push_back(0x00336699u);
    source->Put(base + ".bmp", WriteBmp(bmp));
    SprSpec spr;
    size_t slash = base.find_last_of('/');
    spr.bmp = (slash == std::string::npos ? base : base.substr(slash + 1)) + ".bmp";
    if (frames > 1) spr.stripes = h;
    spr.defFlags = flags;
    source->Put(base + ".spr", WriteSpr(spr));
  }

  // "fonts/<name>.fnt" with a glyph strip in which every character is `glyphWidth` columns wide.
  void PutFont(const std::string& name, int32_t glyphWidth = 3) {
    FontSpec spec =
        WhiteFontSpec(name, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789.", glyphWidth, 5);
    spec.mode = "3";
    spec.charsName = "fonts/" + name + "_chars.txt";
    spec.spriteName = "fonts/" + name + "_strip.spr";
    spec.bmpName = "fonts/" + name + "_strip.bmp";
    for (const auto& [file, bytes] : WriteFontFiles(spec)) source->Put(file, bytes);
  }

  // Quit requests posted to the main window since the last call (they are taken from the queue).
  int TakeQuitRequests() {
    int count = 0;
    MSG msg;
    while (PeekMessageW(&msg, gMainWindow, WM_CLOSE, WM_CLOSE, PM_REMOVE)) ++count;
    return count;
  }

  RecordingAudioKit* kit = nullptr;
  EngineFilesFixture engine;
  FileSystem* fileSystem = nullptr;
  MemoryFileSource* source = nullptr;  // owned by the file system
};
