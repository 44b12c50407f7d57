// The game object: start-up and shutdown through the engine's hooks, the screen change behind the
// "LOADING" overlay, focus muting, the volume and orientation steps of the settings page.
#include "game/game.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/game/core/game_fixture.h"
#include "tests/support/case_names.h"
#include "velmar/gfx/background_layer.h"
#include "velmar/gfx/draw_target.h"
#include "velmar/gfx/layer.h"
#include "velmar/gfx/scene.h"
#include "velmar/screen/screen.h"
#include "velmar/script/sequence_screen.h"
#include "velmar/sound/sound_manager.h"
#include "velmar/system/game_hooks.h"

namespace {

constexpr Rgb565 kBackground = 0x7BEF;  // mid grey: 15, 31, 15
// White becomes 0xFFFF in 565, a value the dimmed background cannot take, so the overlay test can
// tell text from background by exact colour.
constexpr uint32_t kGlyphColour = 0xFFFFFF;

// The fade of one pixel towards 0x4008 at level 24, channel by channel.
Rgb565 Faded(Rgb565 p) {
  // Split into 5, 6 and 5 bits; the target 0x4008 splits the same way into 8, 0, 8.
  int r = p >> 11, g = (p >> 5) & 63, b = p & 31;
  int kr = 8, kg = 0, kb = 8;
  // The weights 24 and 8 add up to 32 and the division truncates. For kBackground red is (24 * 8 +
  // 8 * 15) / 32 = 9, green (0 + 8 * 31) / 32 = 7 and blue 9, which packs to 0x48E9. The
  // comparisons are exact, so rounding differently here would fail them.
  r = (24 * kr + 8 * r) / 32;
  g = (24 * kg + 8 * g) / 32;
  b = (24 * kb + 8 * b) / 32;
  return static_cast<Rgb565>((r << 11) | (g << 5) | b);
}

// A screen that records what the world looked like when it was entered.
class ProbeScreen : public Screen {
 public:
  ProbeScreen(DisplaySurface* display, const char* name, RecordingAudioKit* kit, std::string dir)
      : Screen(display, name), kit_(kit), dir_(std::move(dir)) {}
  // Everything is copied, not referenced, because the kit, the frame counter and the back buffer
  // keep changing after the screen change. The tests can then check what had already happened when
  // Enter ran, not merely what was true by the end of the call.
  void Enter(int32_t param) override {
    ++enters;
    enterParam = param;
    framesAtEnter = gFrameCount;
    callsAtEnter = kit_->calls;
    liveModulesAtEnter = kit_->LiveModules();
    // Read from the disk and not from gGame->profile, so that only a finished save counts. If the
    // file does not exist the vector ends up empty, and the size check in the test reports it.
    std::ifstream in(dir_ + "/profile.dat", std::ios::binary);
    profileAtEnter.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // One flat copy, rows of BackBufferWidth pixels with no gap between them; the test indexes it
    // as y * BackBufferWidth + x.
    backAtEnter.assign(display->pixels, display->pixels + BackBufferWidth * BackBufferHeight);
    presentedAtEnter = HeadlessLastPresentedFrame();
  }
  void Leave() override { ++leaves; }

  int enters = 0, leaves = 0;
  // The -1 here and in liveModulesAtEnter marks a screen that was not entered, since 0 is a valid
  // parameter and a valid module count.
  int32_t enterParam = -1;
  uint32_t framesAtEnter = 0;
  std::vector<std::string> callsAtEnter;
  int liveModulesAtEnter = -1;
  std::vector<uint8_t> profileAtEnter;
  std::vector<Rgb565> backAtEnter;
  HeadlessFrame presentedAtEnter;

 private:
  RecordingAudioKit* kit_;
  std::string dir_;
};

class GameTest : public GameCoreTest {
 protected:
  // The game with two probe screens, "FROM" current and showing a plain background.
  void Build() {
    // The probes take the display pointer in their constructors, so the surface has to exist
    // before them. The font and the music go into the memory source before any test asks for them.
    OpenDisplay();
    PutNameFont(kGlyphColour);
    // PlayMusic is given only "title.xm"; the "music" folder comes from the sound controller. The
    // bytes are filler, as the tests only look at which modules the recording kit holds live.
    assets->Put("music/title.xm", std::vector<uint8_t>(64, 7));
    gGame = new Game();
    from = new ProbeScreen(display, "FROM", kit, dir);
    to = new ProbeScreen(display, "TO", kit, dir);
    gGame->AddScreen(from);
    gGame->AddScreen(to);
    // This enters FROM once, so its enters is already 1 when a test begins; leaves is still 0.
    ASSERT_EQ(gGame->ChangeScreen("FROM", 0), 1);
    scene = from->CreateScene();
    BackgroundLayer* background = new BackgroundLayer();
    background->SetColor(kBackground);
    scene->AddLayer(background, 0);
    // Gives the tests a finished picture to start from. They read gFrameCount after Build, so this
    // frame is not part of their differences.
    RenderFrame();
  }

  // These three stay null until Build has run; tests that make only a Game must not use them.
  ProbeScreen* from = nullptr;
  ProbeScreen* to = nullptr;
  Scene* scene = nullptr;
};

TEST_F(GameTest, GoToScreenStopsMusicSavesProfileShowsOneOverlayFrameThenChanges) {
  Build();
  gGame->soundController.PlayMusic("title.xm", -1);
  ASSERT_EQ(kit->LiveModules(), 1);
  gGame->profile.week = 6;  // changed in memory, not saved yet
  // Dropping the calls made by PlayMusic and the set-up means that a StopAllModules found later
  // was caused by GoToScreen.
  kit->calls.clear();
  uint32_t frames = gFrameCount;

  EXPECT_EQ(gGame->GoToScreen("TO", 7, scene), 1);
  EXPECT_EQ(gCurrentScreen, to);
  EXPECT_EQ(from->leaves, 1);
  ASSERT_EQ(to->enters, 1);
  EXPECT_EQ(to->enterParam, 7);

  // Before Enter: music stopped, the profile on disk, exactly one frame drawn.
  EXPECT_EQ(to->liveModulesAtEnter, 0);
  EXPECT_GE(std::count(to->callsAtEnter.begin(), to->callsAtEnter.end(), "StopAllModules"), 1);
  // LeI32 does not check its range, so the size is asserted before the week is read from bytes 24
  // to 27.
  ASSERT_EQ(to->profileAtEnter.size(), 76u);
  EXPECT_EQ(LeI32(to->profileAtEnter, 24), 6);
  EXPECT_EQ(to->framesAtEnter, frames + 1);

  // That frame: the old picture dimmed, "LOADING" centred on it.
  const std::vector<Rgb565>& back = to->backAtEnter;
  EXPECT_EQ(back[0], Faded(kBackground));
  EXPECT_EQ(back[BackBufferWidth * BackBufferHeight - 1], Faded(kBackground));
  // The box starts inside out, so the first text pixel sets all four sides. With no text at all
  // maxX stays -1, which the assertion after the loops catches.
  int minX = BackBufferWidth, maxX = -1, minY = BackBufferHeight, maxY = -1;
  for (int y = 0; y < BackBufferHeight; ++y) {
    for (int x = 0; x < BackBufferWidth; ++x) {
      Rgb565 p = back[y * BackBufferWidth + x];
      if (p == 0xFFFF) {
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
      } else {
        EXPECT_EQ(p, Faded(kBackground)) << x << "," << y;
        // One wrong pixel usually means many, so the test ends at the first and does not print a
        // failure for each.
        if (p != Faded(kBackground)) return;
      }
    }
  }
  ASSERT_GE(maxX, 0) << "no text drawn";
  // Compares the left margin with the right one. An odd remainder cannot be split evenly, so
  // margins such as 40 and 41 still count as centred.
  EXPECT_LE(std::abs(minX - (BackBufferWidth - 1 - maxX)), 1);
  EXPECT_LE(std::abs(minY - (BackBufferHeight - 1 - maxY)), 1);
  // ... and presented: device pixel (0, 0) shows back-buffer pixel (319, 0) in the clockwise picture.
  ASSERT_EQ(gDisplayOrientation, OrientationClockwise);
  ASSERT_GT(to->presentedAtEnter.width, 0);
  EXPECT_EQ(to->presentedAtEnter.At(0, 0), Faded(kBackground));

  // The overlay's layers are gone from the old scene.
  EXPECT_EQ(scene->LayerCount(), 1);
}

TEST_F(GameTest, GoToScreenOfAnUnknownNameStillSavesAndDrawsButStays) {
  Build();
  gGame->profile.strikes = 2;
  uint32_t frames = gFrameCount;
  // The name is looked up too late to prevent the save and the overlay frame: only the change
  // itself fails, which is why the result is 0 while the frame count and the file have moved on.
  EXPECT_EQ(gGame->GoToScreen("NOWHERE", 0, scene), 0);
  EXPECT_EQ(gCurrentScreen, from);
  EXPECT_EQ(from->leaves, 0);
  EXPECT_EQ(to->enters, 0);
  EXPECT_EQ(gFrameCount, frames + 1);
  // The strikes are the 32-bit value at byte 40 of the profile.
  EXPECT_EQ(LeI32(ReadFile("profile.dat"), 40), 2);
  EXPECT_EQ(scene->LayerCount(), 1);
  // The next frame shows the screen's own picture again, nothing of the overlay.
  RenderFrame();
  for (int32_t i = 0; i < BackBufferWidth * BackBufferHeight; ++i) {
    ASSERT_EQ(display->pixels[i], kBackground) << i;
  }
}

TEST_F(GameTest, GoToScreenWritesTheProfileEveryTimeEvenUnchanged) {
  Build();
  disk->writes.clear();
  gGame->GoToScreen("TO", 0, scene);
  // TO is the current screen by now, so the overlay goes on a scene of that screen and not on the
  // one made in Build.
  gGame->GoToScreen("FROM", 0, to->CreateScene());
  // The whole list is compared, so a write of any other file, such as settings.dat, would fail
  // here too.
  EXPECT_EQ(disk->writes, (std::vector<std::string>{"profile.dat", "profile.dat"}));
}

TEST_F(GameTest, FocusLossMutesBothMixingUnitsAndRegainUnmutes) {
  Build();
  ASSERT_TRUE(kit->initialised);
  // The window procedure reaches the game as the current screen's manager.
  MainWindowProc(gMainWindow, WM_KILLFOCUS, 0, 0);
  EXPECT_FALSE(kit->UnitActive(false));
  EXPECT_FALSE(kit->UnitActive(true));
  MainWindowProc(gMainWindow, WM_SETFOCUS, 0, 0);
  EXPECT_TRUE(kit->UnitActive(false));
  EXPECT_TRUE(kit->UnitActive(true));
  // The same two steps called directly, without the window procedure in between.
  gGame->OnFocusLost();
  EXPECT_FALSE(kit->UnitActive(true));
  gGame->OnFocusRegained();
  EXPECT_TRUE(kit->UnitActive(true));
  // Power suspend and resume leave the sound alone.
  kit->calls.clear();
  gGame->OnSuspend();
  gGame->OnResume();
  EXPECT_TRUE(kit->calls.empty());
}

TEST_F(GameTest, ConstructorConfiguresTheSoundManagerAt192AndBindsTheFolders) {
  // Three little-endian values: music volume, sound volume, orientation. The file must be there
  // before the Game is made, because the constructor loads it. Neither 64 nor 0 equals 192, so the
  // checks below can tell stored volumes from the intro's.
  PutFile("settings.dat", Bytes().I32(64).I32(0).I32(4).data);
  gGame = new Game();
  // The stored volumes wait for the menu: the intro runs at 192 and 192.
  EXPECT_EQ(gGame->soundManager->GetMusicVolume(), 192);
  EXPECT_EQ(gGame->soundManager->GetSoundVolume(), 192);
  EXPECT_EQ(gGame->soundManager->quality, 2);
  EXPECT_EQ(gGame->soundController.soundManager, gGame->soundManager);
  EXPECT_EQ(std::u16string(gGame->soundController.musicFolder), u"music");
  EXPECT_EQ(std::u16string(gGame->soundController.effectsFolder), u"sfx");
  EXPECT_EQ(gGame->settings.musicVolume, 64);
  EXPECT_EQ(gDisplayOrientation, OrientationCounterClockwise);
}

// ---- volume steps ----

struct VolumeStepCase {
  int32_t start;
  std::vector<int32_t> steps;  // +n raise by n, -n lower by n
  // Needs one entry for each step, since the test reads after[i] for every steps[i].
  std::vector<int32_t> after;  // the volume after each step
};

class VolumeStepTest : public GameTest, public ::testing::WithParamInterface<VolumeStepCase> {};

TEST_P(VolumeStepTest, StepsStayWithin0To256AndReachTheSoundSystem) {
  const VolumeStepCase& c = GetParam();
  PutFile("settings.dat", Bytes().I32(c.start).I32(c.start).I32(2).data);
  gGame = new Game();
  for (size_t i = 0; i < c.steps.size(); ++i) {
    int32_t step = c.steps[i];
    // Both volumes start equal and take the same steps, so one expected list serves for both. A
    // step of 0 would go down the lowering branch with an amount of 0.
    if (step > 0) {
      gGame->RaiseMusicVolume(step);
      gGame->RaiseSoundVolume(step);
    } else {
      gGame->LowerMusicVolume(-step);
      gGame->LowerSoundVolume(-step);
    }
    EXPECT_EQ(gGame->settings.musicVolume, c.after[i]) << "step " << i;
    EXPECT_EQ(gGame->settings.soundVolume, c.after[i]) << "step " << i;
    // The step counts from the setting, not from the 192 the sound manager was started with: from
    // 200 one step down gives 136, where counting from 192 would give 128.
    EXPECT_EQ(gGame->soundManager->GetMusicVolume(), c.after[i]) << "step " << i;
    EXPECT_EQ(gGame->soundManager->GetSoundVolume(), c.after[i]) << "step " << i;
  }
  // Memory only: settings.dat still holds what was loaded.
  EXPECT_EQ(LeI32(ReadFile("settings.dat"), 0), c.start);
  gGame->SaveSettings();
  EXPECT_EQ(LeI32(ReadFile("settings.dat"), 0), c.after.back());
  EXPECT_EQ(LeI32(ReadFile("settings.dat"), 4), c.after.back());
}

// The cases land exactly on a limit, step over it, and step again while on it. From 200 the fourth
// step down would be 8 - 64 = -56 and stops at 0, and the fifth stays there.
INSTANTIATE_TEST_SUITE_P(Steps, VolumeStepTest,
                         ::testing::Values(VolumeStepCase{192, {64, 64}, {256, 256}},
                                           VolumeStepCase{64, {-64, -64}, {0, 0}},
                                           VolumeStepCase{200, {64}, {256}},
                                           VolumeStepCase{200, {-64, -64, -64, -64, -64}, {136, 72, 8, 0, 0}},
                                           VolumeStepCase{0, {64, 64, 64, 64, 64}, {64, 128, 192, 256, 256}}),
                         [](const auto& info) {
                           // GoogleTest allows no minus sign in a test name and wants each name to
                           // be unique, so the sign is spelled as Up or Down and every step is
                           // part of the name.
                           std::string name = "From" + case_names::Number(info.param.start);
                           for (int32_t step : info.param.steps)
                             name += (step < 0 ? "Down" : "Up") + case_names::Number(step < 0 ? -step : step);
                           return name;
                         });

TEST_F(GameTest, MusicPausedByAStepBelowZeroComesBackWhenRaised) {
  Build();
  // Set directly, so that a single step of 64 goes below zero and is cut to 0, the volume at which
  // the music is paused.
  gGame->settings.musicVolume = 8;
  gGame->soundController.PlayMusic("title.xm", -1);
  ASSERT_EQ(kit->LiveModules(), 1);
  gGame->LowerMusicVolume(64);
  EXPECT_EQ(gGame->settings.musicVolume, 0);
  EXPECT_EQ(gGame->soundController.paused, 1);
  gGame->RaiseMusicVolume(64);
  EXPECT_EQ(gGame->soundController.paused, 0);
  // The music plays again, unpaused, at the new volume.
  EXPECT_EQ(kit->LiveModules(), 1);
  // The kit records calls as text. Only the last pause call counts, and its " 0" is the flag that
  // lets the module play.
  std::vector<std::string> pauses = kit->CallsStartingWith("SetModulePaused");
  ASSERT_FALSE(pauses.empty());
  EXPECT_NE(pauses.back().find(" 0"), std::string::npos) << pauses.back();
}

// ---- orientation ----

TEST_F(GameTest, ToggleSwitchesBetweenTheTwoTurnedPicturesAndRendersAFrame) {
  Build();
  ASSERT_EQ(gGame->settings.orientation, OrientationClockwise);
  uint32_t frames = gFrameCount;
  gGame->ToggleOrientation();
  EXPECT_EQ(gGame->settings.orientation, OrientationCounterClockwise);
  EXPECT_EQ(gDisplayOrientation, OrientationCounterClockwise);
  EXPECT_EQ(gFrameCount, frames + 1);
  gGame->ToggleOrientation();
  EXPECT_EQ(gDisplayOrientation, OrientationClockwise);
  EXPECT_EQ(gFrameCount, frames + 2);

  // The half turn is neither of the two pictures the toggle switches between, so the setting and
  // the display both stay as they are; the frame is rendered all the same.
  gGame->settings.orientation = OrientationHalfTurn;
  gGame->ToggleOrientation();
  EXPECT_EQ(gGame->settings.orientation, OrientationHalfTurn);
  EXPECT_EQ(gDisplayOrientation, OrientationClockwise);
  EXPECT_EQ(gFrameCount, frames + 3);
}

// On a doubled VGA frame buffer only the pixels that changed since the last frame are written; a turn
// moves every pixel, so the whole picture must be written again at once: the screen then shows the
// previous picture turned half round.
class VgaScreenTest : public GameTest {
 protected:
  // The profile has to be chosen in the constructor: GoogleTest runs it before SetUp, and SetUp
  // passes profile_ to HeadlessReset.
  VgaScreenTest() { profile_ = HeadlessProfile::Vga(); }
};

TEST_F(VgaScreenTest, ToggleShowsTheWholePictureTurnedAtOnce) {
  Build();
  ASSERT_TRUE(gRawFrameBufferMode);
  // Something off-centre, so that the half turn shows.
  struct PatchLayer : Layer {
    // Fills x 10 to 69 and y 20 to 49 with red, cut to the target's clip rectangle so that it
    // writes only where this pass may draw.
    void Draw(const DrawTarget* target) override {
      for (int32_t y = std::max(target->clipTop, 20); y < std::min(target->clipBottom, 50); ++y) {
        Rgb565* row = reinterpret_cast<Rgb565*>(target->pixels + static_cast<intptr_t>(y) * target->bytesPerRow);
        for (int32_t x = std::max(target->clipLeft, 10); x < std::min(target->clipRight, 70); ++x) row[x] = 0xF800;
      }
    }
  };
  PatchLayer* patch = new PatchLayer();
  patch->flags = LayerStandardFlags;
  scene->AddLayer(patch, 1);
  patch->InvalidateAll();
  RenderFrame();
  const HeadlessFrame before = HeadlessRawScreen();
  ASSERT_EQ(before.width, 480);
  ASSERT_EQ(before.height, 640);
  // No RenderFrame follows, so the toggle alone has to bring the whole turned picture to the
  // screen.
  gGame->ToggleOrientation();
  ASSERT_EQ(gDisplayOrientation, OrientationCounterClockwise);
  const HeadlessFrame after = HeadlessRawScreen();
  int32_t wrong = 0;
  for (int32_t y = 0; y < 640; ++y) {
    // A half turn sends (x, y) to (479 - x, 639 - y), so (0, 0) must now show what was at (479,
    // 639). Mismatches are counted because a check per pixel could print 307200 failures.
    for (int32_t x = 0; x < 480; ++x) wrong += after.At(x, y) != before.At(479 - x, 639 - y);
  }
  EXPECT_EQ(wrong, 0);
}

class SquareScreenTest : public GameTest {
 protected:
  SquareScreenTest() { profile_ = HeadlessProfile::Square(); }
};

TEST_F(SquareScreenTest, ASquareScreenKeepsItsUnturnedPicture) {
  // The stored 4 is OrientationCounterClockwise. The setting keeps it although the display uses
  // none, and neither SetOrientation nor the toggle may change either of them.
  PutFile("settings.dat", Bytes().I32(192).I32(192).I32(4).data);
  Build();
  ASSERT_EQ(gDisplayOrientation, OrientationNone);
  EXPECT_EQ(gGame->settings.orientation, OrientationCounterClockwise);
  gGame->SetOrientation(OrientationClockwise);
  EXPECT_EQ(gDisplayOrientation, OrientationNone);
  EXPECT_EQ(gGame->settings.orientation, OrientationCounterClockwise);
  uint32_t frames = gFrameCount;
  gGame->ToggleOrientation();
  EXPECT_EQ(gDisplayOrientation, OrientationNone);
  EXPECT_EQ(gGame->settings.orientation, OrientationCounterClockwise);
  EXPECT_EQ(gFrameCount, frames + 1);
}

TEST_F(GameTest, PracticeModeIsOnlyPlayMode2) {
  gGame = new Game();
  const int32_t modes[] = {0, 1, 2, 3};
  for (int32_t mode : modes) {
    gGame->profile.playMode = mode;
    EXPECT_EQ(gGame->IsPracticeMode(), mode == 2 ? 1 : 0) << mode;
  }
}

// ---- the engine's hooks ----

TEST_F(GameTest, StartupRegistersTheEightScreensAndTheSequenceWhichIsEnteredFirst) {
  OpenWindow();  // GameStartup makes the display on the main window
  ASSERT_EQ(GameStartup(), 1);
  ASSERT_NE(gGame, nullptr);
  const char* names[] = {"MENUSCREEN",     "PUZZLESCREEN",  "MEMORYSCREEN", "PICKERSCREEN", "SELECTORSCREEN",
                         "BALLOONSCREEN", "LEVELSCREEN", "NAMESCREEN",   "gameframe"};
  // Asserted, not just expected, because the loop below and data[8] index the list up to this
  // count.
  ASSERT_EQ(gGame->screens.count, 9);
  for (int i = 0; i < 9; ++i) {
    EXPECT_STREQ(gGame->screens.data[i]->name, names[i]) << i;
    EXPECT_EQ(gGame->FindScreen(names[i]), gGame->screens.data[i]);
    // All nine screens draw on one shared surface.
    EXPECT_EQ(gGame->screens.data[i]->display, gGame->screens.data[0]->display);
  }
  ASSERT_NE(gSequenceScreen, nullptr);
  EXPECT_EQ(static_cast<Screen*>(gSequenceScreen), gGame->screens.data[8]);
  EXPECT_EQ(gCurrentScreen, static_cast<Screen*>(gSequenceScreen));

  SequenceConfig* config = gSequenceScreen->config;
  ASSERT_NE(config, nullptr);
  EXPECT_EQ(config->manager, gGame);
  EXPECT_EQ(config->soundManager, gGame->soundManager);
  EXPECT_EQ(std::u16string(config->labelFont), u"gf_version");
  EXPECT_EQ(config->versionLabelUpdate, 0);
  EXPECT_EQ(config->display, gGame->screens.data[0]->display);
  EXPECT_STREQ(config->nextScreen, "MENUSCREEN");
  EXPECT_EQ(config->nextParameter, 0);
  EXPECT_EQ(config->phase, SequencePhaseIntro);
  ASSERT_EQ(gSequenceScreen->introPictures.count, 2);
  ASSERT_EQ(gSequenceScreen->exitPictures.count, 1);
  const SequencePicture* a = gSequenceScreen->introPictures.data[0];
  const SequencePicture* b = gSequenceScreen->introPictures.data[1];
  const SequencePicture* c = gSequenceScreen->exitPictures.data[0];
  EXPECT_EQ(std::u16string(a->path), u"title/loading1.spr");
  EXPECT_EQ(a->duration, 40);
  EXPECT_EQ(a->flags, SequenceFadeIn);
  EXPECT_EQ(std::u16string(b->path), u"splashscreen/splashscreen.spr");
  EXPECT_EQ(b->duration, 80);
  EXPECT_EQ(b->flags, SequenceFadeIn);
  EXPECT_EQ(std::u16string(c->path), u"title/exit.spr");
  EXPECT_EQ(c->duration, 40);
  EXPECT_EQ(c->flags, SequenceFadeIn | SequenceFadeOut);

  EXPECT_EQ(GameShutdown(), 1);
  EXPECT_EQ(gGame, nullptr);
  EXPECT_EQ(gSequenceScreen, nullptr);
  // The cache objects outlive the game, so they can still be read here; an empty list shows that
  // the screens gave back every image and sprite definition they had loaded.
  EXPECT_EQ(gImageCache->entries.count, 0);
  EXPECT_EQ(gSpriteDefCache->entries.count, 0);
}

TEST_F(GameTest, ShutdownBeforeAnyScreenWasEnteredStillDeletesTheGame) {
  OpenDisplay();
  DisplaySurface* shared = display;
  // Without this TearDown would close the surface a second time through CloseDisplay.
  display = nullptr;  // the game owns it from here
  gGame = new Game();
  CreateGameScreens(gGame, shared);
  // Adding screens does not enter one, so shutdown has to manage without a current screen.
  ASSERT_EQ(gGame->current, nullptr);
  EXPECT_EQ(GameShutdown(), 1);
  EXPECT_EQ(gGame, nullptr);
}

}  // namespace
