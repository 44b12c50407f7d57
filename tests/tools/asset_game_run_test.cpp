// The whole game on the generated archive, on the headless device: the start-up runs the intro into
// the menu, and every screen enters, runs and draws through a few thousand update steps of taps without
// a missing file or any other fatal message. This is what proves that every file the screens load by a
// name the archive gives them is there and reads.
#include <strings.h>

#include <filesystem>

#include "device/files.h"
#include "device/headless/audio_recording_kit.h"
#include "device/window_messages.h"
#include "game/game.h"
#include "tests/tools/asset_fixture.h"
#include "velmar/files/disk_source.h"
#include "velmar/platform/win32/ce/display_surface.h"
#include "velmar/platform/win32/ce/fatal_error.h"
#include "velmar/platform/win32/ce/game_hooks.h"
#include "velmar/platform/win32/ce/window_proc.h"
#include "velmar/screen/screen.h"
#include "velmar/screen/screen_manager.h"

namespace {

// A small deterministic generator for the taps.
struct Taps {
  uint32_t state = 12345;
  int32_t Next(int32_t range) {
    state = state * 1103515245u + 12345u;
    return static_cast<int32_t>((state >> 16) % static_cast<uint32_t>(range));
  }
};

}  // namespace

class AssetGameRunTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    AssetSet assets;
    BuildGameAssets(assets);
    archive_ = new std::vector<uint8_t>(assets.ToZip());
  }
  static void TearDownTestSuite() {
    delete archive_;
    archive_ = nullptr;
  }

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
    ZipReader* reader = ZipReader::OpenMemory(archive_->data(), static_cast<uint32_t>(archive_->size()));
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

  static std::vector<uint8_t>* archive_;
  std::string dir_;
  Taps taps_;
};

std::vector<uint8_t>* AssetGameRunTest::archive_ = nullptr;

TEST_F(AssetGameRunTest, StartUpRunsTheIntroIntoTheMenu) {
  EXPECT_STREQ(CurrentName(), "gameframe");
  for (int i = 0; i < 400 && strcasecmp(CurrentName(), "MENUSCREEN") != 0; ++i) Run(1, 0);
  EXPECT_STREQ(CurrentName(), "MENUSCREEN");
  Run(200, 0);
  EXPECT_TRUE(HeadlessMessageBoxes().empty());
}

TEST_F(AssetGameRunTest, EveryScreenEntersRunsAndDrawsUnderTaps) {
  const char* screens[] = {"MENUSCREEN",     "NAMESCREEN",    "PUZZLESCREEN", "PICKERSCREEN",
                           "MEMORYSCREEN",   "SELECTORSCREEN", "BALLOONSCREEN", "LEVELSCREEN"};
  for (const char* name : screens) {
    SCOPED_TRACE(name);
    ASSERT_NE(gGame->FindScreen(name), nullptr);
    gGame->ChangeScreen(name, 0);
    ASSERT_STREQ(CurrentName(), name);
    Run(60, 0);
    Run(1500, 3);
    EXPECT_TRUE(HeadlessMessageBoxes().empty());
  }
}

TEST_F(AssetGameRunTest, EveryLevelOfEveryGameRunsInPractice) {
  const char* games[] = {"PUZZLESCREEN", "PICKERSCREEN", "MEMORYSCREEN", "SELECTORSCREEN", "BALLOONSCREEN"};
  for (int level = 1; level <= 10; ++level)
    for (const char* name : games) {
      SCOPED_TRACE(std::string(name) + " level " + std::to_string(level));
      gGame->profile.playMode = 2;  // practice: the level comes from practiceLevel
      gGame->profile.practiceLevel = level;
      gGame->ChangeScreen(name, 0);
      Run(300, 4);
      EXPECT_TRUE(HeadlessMessageBoxes().empty());
    }
}

// A level must come to an end on its own: the timed games run out of time, the belts carry their items
// out, the selector's items reach a box or break, the balloons escape. Played without a single tap (but
// the one that dismisses the intro caption), every practice level is lost and the menu's practice page
// follows.
TEST_F(AssetGameRunTest, EveryGameEndsWithoutThePlayer) {
  const char* games[] = {"PUZZLESCREEN", "PICKERSCREEN", "MEMORYSCREEN", "SELECTORSCREEN", "BALLOONSCREEN"};
  for (int level : {1, 5, 10})
    for (const char* name : games) {
      SCOPED_TRACE(std::string(name) + " level " + std::to_string(level));
      gGame->profile.playMode = 2;
      gGame->profile.practiceLevel = level;
      gGame->profile.practiceFailed = 0;
      gGame->ChangeScreen(name, 0);
      Run(40, 0);  // the fade-in
      gCurrentScreen->OnPointer(InputPenDown, 2, 120);
      gCurrentScreen->OnPointer(InputPenUp, 2, 120);
      int32_t steps = 0;
      while (strcasecmp(CurrentName(), name) == 0 && steps < 50 * 240) {
        Run(50, 0);
        steps += 50;
      }
      EXPECT_STREQ(CurrentName(), "MENUSCREEN") << "still playing after " << steps << " steps";
      EXPECT_EQ(gGame->profile.practiceFailed, 1);
    }
}

// A career that nobody plays: each game of the first week is lost in turn, the third strike ends the
// career and the menu opens on its high-score page.
TEST_F(AssetGameRunTest, ACareerOfLostGamesEndsAfterThreeStrikes) {
  gGame->profile.Reset();
  gGame->profile.playMode = 1;
  gGame->ChangeScreen("PUZZLESCREEN", 0);
  std::vector<std::string> visited;
  for (int32_t steps = 0; steps < 50 * 60 * 10 && strcasecmp(CurrentName(), "MENUSCREEN") != 0; ++steps) {
    if (visited.empty() || visited.back() != CurrentName()) {
      visited.push_back(CurrentName());
      Run(40, 0);  // the fade-in, then the tap that dismisses the caption
      gCurrentScreen->OnPointer(InputPenDown, 2, 120);
      gCurrentScreen->OnPointer(InputPenUp, 2, 120);
    }
    Run(1, 0);
  }
  EXPECT_EQ(visited, (std::vector<std::string>{"PUZZLESCREEN", "PICKERSCREEN", "MEMORYSCREEN"}));
  EXPECT_STREQ(CurrentName(), "MENUSCREEN");
  EXPECT_EQ(gGame->profile.strikes, 0) << "the profile is reset when the career ends";
  EXPECT_EQ(gGame->profile.week, 1);
}
