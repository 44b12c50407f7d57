// The whole game on the generated archive, on the headless device: the archive behind the loose files of
// a temporary game directory, the main window, and the game started by its hook as the engine starts it.
#pragma once

#include <strings.h>

#include <filesystem>

#include "device/files.h"
#include "device/headless/audio_recording_kit.h"
#include "device/window_messages.h"
#include "game/game.h"
#include "game/minigame/minigame_frame.h"
#include "tests/tools/asset_fixture.h"
#include "velmar/files/disk_source.h"
#include "velmar/platform/win32/ce/display_binding.h"
#include "velmar/platform/win32/ce/window_proc.h"
#include "velmar/screen/screen.h"
#include "velmar/screen/screen_manager.h"
#include "velmar/system/fatal_error.h"
#include "velmar/system/game_hooks.h"

// A small deterministic generator for the taps.
struct GameRunTaps {
  uint32_t state = 12345;
  int32_t Next(int32_t range) {
    state = state * 1103515245u + 12345u;
    return static_cast<int32_t>((state >> 16) % static_cast<uint32_t>(range));
  }
};

class AssetGameRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HeadlessReset();
    SelectAudioKit(nullptr);
    HeadlessAudioKit()->Reset();
    char pattern[] = "/tmp/quimbel_assets_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    ASSERT_EQ(DeviceSetGameDirectory(dir_.c_str()), 0);
    gFileSystem = new FileSystem(FileSystem::NoSources{});
    gFileSystem->AddSource(new DiskSource());  // the save files
    const std::vector<uint8_t>& bytes = GeneratedArchive();
    ZipReader* reader = ZipReader::OpenMemory(bytes.data(), static_cast<uint32_t>(bytes.size()));
    ASSERT_NE(reader, nullptr);
    DataArchive* archive = new DataArchive();
    archive->Attach(reader);
    gFileSystem->AddSource(archive);
    gImageCache = new ImageCache();
    gImageCache->fileSystem = gFileSystem;
    gSpriteDefCache = new SpriteDefCache();
    gSpriteDefCache->fileSystem = gFileSystem;
    WNDCLASSW wc = {};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = u"Velmar";
    RegisterClassW(&wc);
    gMainWindow = CreateWindowExW(0, u"Velmar", u"Quimbel", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, nullptr, nullptr,
                                  nullptr, nullptr);
    ASSERT_NE(gMainWindow, nullptr);
    ASSERT_EQ(GameStartup(), 1);
    ASSERT_NE(gGame, nullptr);
  }

  void TearDown() override {
    GameShutdown();
    if (gMainWindow != nullptr) DestroyWindow(gMainWindow);
    gMainWindow = nullptr;
    delete gSpriteDefCache;
    gSpriteDefCache = nullptr;
    delete gImageCache;
    gImageCache = nullptr;
    delete gFileSystem;
    gFileSystem = nullptr;
    SelectAudioKit(nullptr);
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  // Update steps of the current screen (whichever it becomes), a frame drawn every few of them, and a
  // tap at a pseudo-random point every `tapEvery` steps (0: none).
  void Run(int32_t steps, int32_t tapEvery) {
    for (int32_t i = 0; i < steps; ++i) {
      ASSERT_NE(gCurrentScreen, nullptr);
      gCurrentScreen->Update();
      if (tapEvery > 0 && i % tapEvery == 0) {
        int32_t x = taps_.Next(320), y = taps_.Next(240);
        gCurrentScreen->OnPointer(InputPenDown, x, y);
        gCurrentScreen->OnPointer(InputPenMove, x + taps_.Next(9) - 4, y + taps_.Next(9) - 4);
        gCurrentScreen->OnPointer(InputPenUp, x, y);
      }
      if (i % 5 == 0) RenderFrame();
    }
  }

  static const char* CurrentName() { return gCurrentScreen ? gCurrentScreen->name : ""; }

  std::string dir_;
  GameRunTaps taps_;
};

