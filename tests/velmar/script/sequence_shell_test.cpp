// The sequence screen inside the whole program on the headless backend's virtual clock: the intro runs at
// 20 ms per update into the menu, the menu starts the exit, and the exit's quit request ends the
// program; Escape ends it during the intro.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "device/audio_kit.h"
#include "device/files.h"
#include "device/headless/headless.h"
#include "device/process.h"
#include "device/window_messages.h"
#include "tests/support/memory_file_source.h"
#include "tools/format_writers/bmp_writer.h"
#include "tools/format_writers/spr_writer.h"
#include "velmar/files/file_system.h"
#include "velmar/platform/win32/ce/app_shell.h"
#include "velmar/platform/win32/ce/display_binding.h"
#include "velmar/platform/win32/ce/power_watcher.h"
#include "velmar/screen/screen.h"
#include "velmar/screen/screen_manager.h"
#include "velmar/script/sequence_screen.h"
#include "velmar/sound/sound_manager.h"
#include "velmar/system/fatal_error.h"
#include "velmar/system/game_hooks.h"

namespace {

// The menu of this little game: its first update starts the exit sequence.
class MenuStandIn : public Screen {
 public:
  using Screen::Screen;
  // Sets the same 20 ms period as the sequence screen, and the time stored here marks the end of
  // the intro for the test.
  void Enter(int32_t) override {
    updatePeriod = 20;
    enteredAt = HeadlessTime();
  }
  void Update() override {
    // A zero exitStartedAt means the exit has not begun, so a later update cannot start it twice.
    // The startExit check matters because calling an empty std::function throws.
    if (exitStartedAt == 0 && startExit) {
      // Taken before the call, so the measured exit includes everything startExit sets off.
      exitStartedAt = HeadlessTime();
      startExit();
    }
  }
  uint32_t enteredAt = 0;
  uint32_t exitStartedAt = 0;
  std::function<void()> startExit;
};

// What the startup and shutdown hooks share with the tests, which read it once Run() has returned.
// A time of 0 means that the event never happened.
struct ShellGame {
  DisplaySurface* display = nullptr;
  ScreenManager* manager = nullptr;
  SoundManager* sound = nullptr;
  SequenceScreen* sequence = nullptr;
  MenuStandIn* menu = nullptr;
  uint32_t startedAt = 0;
  uint32_t shutdownAt = 0;
  uint32_t menuEnteredAt = 0;
  uint32_t exitStartedAt = 0;
  // Starts at -1 so that a shutdown that never ran cannot pass for music faded to 0.
  int32_t musicVolumeAtEnd = -1;
};
ShellGame gGame;

// Builds a w x h bitmap in one flat colour; 32 x 24 gives 768 equal pixels.
std::string Bmp(int32_t w, int32_t h) {
  BmpSpec bmp;
  bmp.width = w;
  bmp.height = h;
  bmp.bitCount = 24;
  bmp.pixels.assign(static_cast<size_t>(w * h), 0x00336699u);
  std::vector<uint8_t> bytes = WriteBmp(bmp);
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace

// Defined outside the unnamed namespace to have external linkage. It puts the assets in memory,
// registers both screens, and starts the intro last, when its pictures and next screen are in
// place.
int32_t GameStartup() {
  gGame.startedAt = HeadlessTime();
  MemoryFileSource* files = new MemoryFileSource();
  for (const char* base : {"title/loading1", "splashscreen/splashscreen", "title/exit"}) {
    std::string name(base);
    files->Put(name + ".bmp", Bmp(32, 24));
    SprSpec spr;
    // The sprite names its bitmap without the folder: "title/exit" gives "exit.bmp".
    spr.bmp = name.substr(name.find('/') + 1) + ".bmp";
    files->Put(name + ".spr", WriteSpr(spr));
  }
  const std::string characters = "V1.0";
  std::string strip;
  BmpSpec font;
  font.height = 3;
  font.bitCount = 24;
  // A 0 becomes a magenta column and a 1 a white one. The white runs, 2, 3, 3 and 3 columns wide,
  // match the four characters of "V1.0" in order, so a new character needs its own run.
  std::vector<int> columns = {0, 1, 1, 0, 1, 1, 1, 0, 1, 1, 1, 0, 1, 1, 1, 0};
  font.width = static_cast<int32_t>(columns.size());
  // Each of the 3 rows repeats the same 16 columns, 48 pixels in all.
  for (int r = 0; r < 3; ++r)
    for (int c : columns) font.pixels.push_back(c ? 0xFFFFFFu : 0xFF00FFu);
  files->Put("fonts/gf_version.bmp", WriteBmp(font));
  SprSpec fontSprite;
  fontSprite.bmp = "gf_version.bmp";
  files->Put("fonts/gf_version.spr", WriteSpr(fontSprite));
  files->Put("fonts/gf_version.txt", characters);
  files->Put("fonts/gf_version.fnt",
             std::string("Chars = \"fonts/gf_version.txt\"\nSprite = \"fonts/gf_version.spr\"\nMode = 3\n"));
  files->Put("music/title.xm", std::vector<uint8_t>(300, 3));
  gFileSystem->AddSource(files);

  gGame.display = CreateDisplaySurface();
  gGame.manager = new ScreenManager();
  gGame.sound = new SoundManager();
  gGame.sound->Configure(2, 192, 192);
  gGame.menu = new MenuStandIn(gGame.display, "MENUSCREEN");
  gGame.manager->AddScreen(gGame.menu);
  gGame.sequence = new SequenceScreen(gGame.display, "gameframe");
  gGame.manager->AddScreen(gGame.sequence);
  SequenceConfig* config = new SequenceConfig();
  config->manager = gGame.manager;
  config->soundManager = gGame.sound;
  const char16_t* fontName = u"gf_version";
  for (int i = 0; fontName[i] != 0; ++i) config->labelFont[i] = fontName[i];
  config->display = gGame.display;
  std::strcpy(config->nextScreen, "MENUSCREEN");
  gGame.sequence->SetConfig(config);
  gGame.sequence->AddSequencePicture(u"title/loading1.spr", 40, SequencePhaseIntro, SequenceFadeIn);
  gGame.sequence->AddSequencePicture(u"splashscreen/splashscreen.spr", 80, SequencePhaseIntro, SequenceFadeIn);
  gGame.sequence->AddSequencePicture(u"title/exit.spr", 40, SequencePhaseExit, SequenceFadeIn | SequenceFadeOut);
  gGame.menu->startExit = [] {
    // Music has to be playing before the exit begins, or there would be nothing to fade and the
    // quit would come as soon as the pictures are done.
    gGame.sound->PlayMusic(u"music/title.xm", 256);
    gGame.sequence->BeginExitSequence();
  };
  gGame.sequence->BeginIntroSequence();
  return 1;
}

int32_t GameShutdown() {
  gGame.shutdownAt = HeadlessTime();
  // The menu's times are copied out here because deleting the manager below deletes its screens
  // too.
  gGame.menuEnteredAt = gGame.menu->enteredAt;
  gGame.exitStartedAt = gGame.menu->exitStartedAt;
  gGame.musicVolumeAtEnd = gGame.sound->GetMusicVolume();
  gGame.display->Close();
  delete gGame.display;
  delete gGame.manager;
  delete gGame.sound;
  gGame.display = nullptr;
  gGame.manager = nullptr;
  gGame.sound = nullptr;
  return 1;
}

namespace {

class SequenceShellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HeadlessReset();
    SelectAudioKit(nullptr);
    // These globals outlive a test, so each one starts from cleared values and a recorded time can
    // only come from its own run.
    gGame = ShellGame();
    gCurrentScreen = nullptr;
    gWindowInactive = 0;
    gRestartPending = 0;
    gMainWindow = nullptr;
    gInstanceMutex = nullptr;
    // Process id and test name keep the folders of parallel runs apart; removing the folder first
    // drops leftovers of an earlier run.
    dir_ = std::filesystem::temp_directory_path() /
           ("quimbel_sequence_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    ASSERT_EQ(DeviceSetGameDirectory(dir_.c_str()), 0);
  }
  void TearDown() override {
    std::filesystem::remove_all(dir_);
    SelectAudioKit(nullptr);
  }
  // Runs the whole program on the virtual clock. The limit of 60000 ms ends a run that never
  // quits, and a normal one needs far less: about 3800 ms of intro and 3460 ms of exit.
  int Run() {
    HeadlessSetTimeLimit(HeadlessTime() + 60000);
    return WinMainBody(GetModuleHandleW(nullptr), nullptr, nullptr, 0);
  }

  std::filesystem::path dir_;
};

// The intro takes 191 updates of 20 ms; the exit takes 108 updates of pictures and 66 of music fade-out,
// and the quit it asks for then ends the program.
TEST_F(SequenceShellTest, IntroIntoTheMenuThenExitEndsTheProgram) {
  EXPECT_EQ(Run(), 0);
  EXPECT_FALSE(HeadlessTimeLimitReached());
  ASSERT_NE(gGame.startedAt, 0u);
  ASSERT_NE(gGame.menuEnteredAt, 0u);
  const uint32_t intro = gGame.menuEnteredAt - gGame.startedAt;
  // The first update comes without a wait, so 191 updates span 190 periods, 3800 ms.
  EXPECT_GE(intro, 190u * 20u);
  EXPECT_LE(intro, 190u * 20u + 20u);
  ASSERT_NE(gGame.exitStartedAt, 0u);
  const uint32_t exit = gGame.shutdownAt - gGame.exitStartedAt;
  // Likewise 108 + 66 = 174 updates span 173 periods, 3460 ms, with up to two periods more allowed
  // for the change of screen and the shutdown.
  EXPECT_GE(exit, 173u * 20u);
  EXPECT_LE(exit, 173u * 20u + 40u);
  EXPECT_EQ(gGame.musicVolumeAtEnd, 0);
  EXPECT_TRUE(HeadlessExitCodes().empty());
}

// The key arrives at 1500 ms, well before the intro's 3800 ms are over, so the menu is never
// entered. The program must end within two update periods, and the volume stays at the configured
// 192 because Escape skips the music fade.
TEST_F(SequenceShellTest, EscapeDuringTheIntroEndsTheProgram) {
  HeadlessScriptKey(HeadlessTime() + 1500, 0x1B, true);
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(gGame.menuEnteredAt, 0u);
  EXPECT_GE(gGame.shutdownAt, HeadlessProfile().startTime + 1500);
  EXPECT_LE(gGame.shutdownAt, HeadlessProfile().startTime + 1500 + 40);
  EXPECT_EQ(gGame.musicVolumeAtEnd, 192);
}

}  // namespace
