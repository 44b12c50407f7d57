// Shared set-up of the game-core tests: a headless device, a temporary game directory whose loose files
// (the save files) sit on disk, assets made in memory behind them, the two resource caches and the
// recording audio kit; on request the program's main window and the display surface.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "device/files.h"
#include "device/headless/audio_recording_kit.h"
#include "device/headless/headless.h"
#include "device/window_messages.h"
#include "game/game.h"
#include "tests/support/engine_files_fixture.h"
#include "tests/support/main_window_fixture.h"
#include "tests/support/memory_file_source.h"
#include "tools/format_writers/font_writer.h"
#include "velmar/core/types.h"
#include "velmar/files/disk_source.h"
#include "velmar/files/file_system.h"
#include "velmar/gfx/gfx_caches.h"
#include "velmar/platform/win32/ce/display_binding.h"
#include "velmar/platform/win32/ce/window_proc.h"
#include "velmar/screen/screen_manager.h"
#include "velmar/system/fatal_error.h"

// Little-endian image builder for save files.
struct Bytes {
  std::vector<uint8_t> data;
  Bytes& I32(int32_t v) { return U32(static_cast<uint32_t>(v)); }
  Bytes& U32(uint32_t v) {
    for (int i = 0; i < 4; ++i) data.push_back(static_cast<uint8_t>(v >> (8 * i)));
    return *this;
  }
  // A text in a field of size bytes, zero-padded (no terminator when it fills the field).
  Bytes& Text(const std::string& text, size_t size) {
    for (size_t i = 0; i < size; ++i) data.push_back(i < text.size() ? static_cast<uint8_t>(text[i]) : 0);
    return *this;
  }
};

inline int32_t LeI32(const std::vector<uint8_t>& d, size_t at) {
  return static_cast<int32_t>(static_cast<uint32_t>(d[at]) | (static_cast<uint32_t>(d[at + 1]) << 8) |
                              (static_cast<uint32_t>(d[at + 2]) << 16) | (static_cast<uint32_t>(d[at + 3]) << 24));
}

// The loose files on disk, with the names of every write in order.
class RecordingDiskSource : public DiskSource {
 public:
  int32_t WriteWholeFile(const char16_t* name, const void* data, uint32_t size) override {
    std::string narrow;
    for (const char16_t* c = name; *c != 0; ++c) narrow.push_back(static_cast<char>(*c));
    writes.push_back(narrow);
    return DiskSource::WriteWholeFile(name, data, size);
  }
  std::vector<std::string> writes;
};

class GameCoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HeadlessReset(profile_);
    SelectAudioKit(nullptr);
    kit = HeadlessAudioKit();
    kit->Reset();
    disk = new RecordingDiskSource();
    ASSERT_TRUE(engine.Start("quimbel_core", nullptr, disk));
    dir = engine.gameDirectory.path;
    assets = engine.files;
    gDisplayOrientation = OrientationCounterClockwise;
  }

  void TearDown() override {
    delete gGame;
    gGame = nullptr;
    gSequenceScreen = nullptr;
    gCurrentScreen = nullptr;
    CloseDisplay();
    engine.Stop();
    SelectAudioKit(nullptr);
    kit->Reset();
    gDisplayOrientation = OrientationCounterClockwise;
  }

  // The main window as the shell makes it, and the display surface opened on it.
  void OpenDisplay() {
    OpenWindow();
    display = CreateDisplaySurface();
    ASSERT_NE(display, nullptr);
  }
  void OpenWindow() { ASSERT_NE(OpenMainWindow(), nullptr); }
  void CloseDisplay() {
    CloseDisplaySurface(display);
    CloseMainWindow();
  }

  // A save file (or any loose file) in the game directory.
  void PutFile(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::ofstream out(dir + "/" + name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  bool HasFile(const std::string& name) const { return std::filesystem::exists(dir + "/" + name); }
  std::vector<uint8_t> ReadFile(const std::string& name) const {
    std::ifstream in(dir + "/" + name, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  // "fonts/namefont.fnt" with one glyph of colour glyphColour per letter of "LOADING".
  void PutNameFont(uint32_t glyphColour) {
    FontSpec spec;
    spec.name = "namefont";
    spec.characters = "LOADING";
    for (size_t i = 0; i < spec.characters.size(); ++i) spec.glyphs.push_back({3, glyphColour});
    spec.height = 6;
    spec.mode = "MAGENTA";
    spec.defFlags = "TRANS_COLOR";  // the text is colour-keyed over the dimmed picture
    spec.charsName = "fonts/namefont_chars.txt";
    spec.spriteName = "fonts/namefont.spr";
    spec.bmpName = "fonts/namefont.bmp";
    for (const auto& [name, bytes] : WriteFontFiles(spec)) assets->Put(name, bytes);
  }

  HeadlessProfile profile_;
  RecordingAudioKit* kit = nullptr;
  EngineFilesFixture engine;
  RecordingDiskSource* disk = nullptr;  // owned by gFileSystem
  MemoryFileSource* assets = nullptr;   // owned by gFileSystem
  DisplaySurface* display = nullptr;
  std::string dir;
};
