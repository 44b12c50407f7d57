/*
 * Drives the menu screen through a real game object and checks what it shows, plays, saves and
 * switches to. A test first puts the files it needs, then calls Start, which builds the game with
 * the menu under test, then Enter, which changes to that screen with a parameter choosing the
 * page. From there Show, Click, OnKey and Update move it on. Results are read back from the global
 * game state, from the menu's own pages and balloons, from the recorded file writes and effects,
 * and from the stub screens a button may lead to.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/menu/menu_screen.h"
#include "tests/game/menu/game_screen_fixture.h"
#include "tests/support/fatal_text.h"
#include "tests/support/ini_text_edit.h"
#include "tools/format_writers/ui_writer.h"
#include "velmar/gfx/fixed_sin.h"
#include "velmar/gfx/scene.h"
#include "velmar/gfx/sprite_layer.h"
#include "velmar/ui/ui_text_element.h"

namespace {

// Frame size of the balloon sprite that SetUp writes. The expected start rows, restart row and
// sway range are computed from these two, so they must stay equal to the size of the sprite in
// use.
constexpr int32_t BalloonW = 10;
constexpr int32_t BalloonH = 12;

// Every page and element the menu acts on, buttons side by side in a row.
std::string MenuUiFile() {
  UiWriter ui;
  auto row = [&ui](const std::string& page, const std::vector<std::string>& buttons) {
    ui.Section(page);
    for (size_t i = 0; i < buttons.size(); ++i) {
      // Buttons are 30 pixels apart so that each has its own spot to click: the fifth,
      // START_BALLOON, lands at x = 10 + 30 * 4 = 130.
      ui.Picture("BUTTON", buttons[i], "ui/button.spr", 10 + 30 * static_cast<int>(i), 10, 1);
    }
  };
  row("PAGE_MAIN", {"CONTINUE", "EXIT"});
  row("PAGE_NEW", {"START"});
  row("PAGE_YESNO", {"YES", "NO"});
  row("PAGE_PRACTICE", {"START_PUZZLE", "START_PICKER", "START_MEMORY", "START_SELECTOR", "START_BALLOON"});
  row("PAGE_SETTINGS", {"INCMUSIC", "DECMUSIC", "INCSOUND", "DECSOUND", "CHANGEORIENT", "SETTINGSBACK"});
  // No new section is opened here, so both level pictures belong to PAGE_SETTINGS, the last page
  // the row helper started.
  ui.Picture("SPRITE", "MUSICVOL", "ui/level.spr", 10, 50, 1);
  ui.Picture("SPRITE", "SOUNDVOL", "ui/level.spr", 40, 50, 1);
  ui.Section("PAGE_HIGHSCORE");
  // The row number is part of the element name, name1 to name5 and so on, and it also sets the
  // height: row 3 sits at y = 60.
  for (int n = 1; n <= 5; ++n) {
    const std::string k = std::to_string(n);
    ui.Text("name" + k, "1", "uifont", 10, 20 * n, 1, "0", 300, "", "-");
    ui.Text("score" + k, "1", "uifont", 100, 20 * n, 1, "0", 300, "", "-");
    ui.Text("week" + k, "1", "uifont", 200, 20 * n, 1, "0", 300, "", "-");
    ui.Picture("SPRITE", "icon" + k, "ui/button.spr", 280, 20 * n, 1);
  }
  return ui.Text();
}

// Writes the table field by field instead of copying the structs, so neither padding nor the byte
// order of the host gets into the file.
std::vector<uint8_t> HighScoreBytes(const std::vector<HighScoreEntry>& entries) {
  std::vector<uint8_t> out;
  for (const HighScoreEntry& e : entries) {
    // The whole fixed-size name field goes out, without stopping at a terminator, so a name that
    // fills the field is stored as it is.
    out.insert(out.end(), e.name, e.name + HighScoreNameSize);
    for (uint32_t v : {e.score, static_cast<uint32_t>(e.week), static_cast<uint32_t>(e.title)}) {
      // Lowest byte first: a score of 12345 is 0x3039 and becomes the bytes 39 30 00 00.
      for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
  }
  return out;
}

class MenuScreenTest : public GameScreenTest {
 protected:
  void SetUp() override {
    GameScreenTest::SetUp();
    AddSprite("balloon/balloons.spr", "balloons.bmp", BalloonW, BalloonH, 6);
  }

  // Pass false when the test supplies its own menu_ui.ini or wants none at all; the default puts
  // the complete one.
  void Start(bool withPages = true) {
    if (withPages) files->Put("menu_ui.ini", MenuUiFile());
    StartGame([](DisplaySurface* d) -> Screen* { return new MenuScreen(d, "MENUSCREEN"); }, "MENUSCREEN");
    menu = static_cast<MenuScreen*>(tested);
  }
  // A failed assertion in here returns only from this helper, not from the test that called it.
  void Enter(int32_t param) {
    ASSERT_EQ(gGame->ChangeScreen("MENUSCREEN", param), 1);
    // Whatever the entry itself wrote or played is dropped, so later counts cover only what the
    // test does next.
    files->writes.clear();
    TakePlayedEffects();
  }
  std::string PageName() const {
    return menu->pages.currentPage != nullptr ? menu->pages.currentPage->name : std::string("(none)");
  }
  // The value -100 lies outside the frames the tests expect (0 to 4), so a missing element or
  // sprite fails the comparison instead of crashing the test.
  int32_t Frame(const char* page, const char* element) {
    UiElement* e = menu->pages.FindElementInPage(page, element);
    return e != nullptr && e->sprite != nullptr ? e->sprite->frame : -100;
  }
  // Shows a page the way the page file's own scripts would.
  void Show(const char* page) { menu->pages.ChangePage(page, 0); }

  // Null until Start has run; PageName, Frame and Show all go through it.
  MenuScreen* menu = nullptr;
};

TEST_F(MenuScreenTest, EnterParameterChoosesThePageAndTheBalloonsFollowIt) {
  struct Case {
    int32_t param;
    const char* page;
    int32_t alphaAfter12;
  };
  // Parameter 7 stands for a value that matches no page: the menu is entered all the same, with no
  // current page and the balloons kept invisible.
  const Case cases[] = {{0, "PAGE_MAIN", 12}, {1, "PAGE_HIGHSCORE", 0}, {2, "PAGE_PRACTICE", 0}, {7, "(none)", 0}};
  Start();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.param);
    Enter(c.param);
    EXPECT_EQ(PageName(), c.page);
    ASSERT_EQ(menu->balloons.count, MenuBalloonCount);
    // The first case ends with the balloons at 12, so finding 0 right after the next entry shows
    // that entering resets them at once and does not fade them.
    for (MenuBalloon* b : menu->balloons) EXPECT_EQ(b->sprite->alpha, 0);
    for (int i = 0; i < 12; ++i) menu->Update();
    for (MenuBalloon* b : menu->balloons) EXPECT_EQ(b->sprite->alpha, c.alphaAfter12);
    // Behind the main page they stay at 12.
    for (int i = 0; i < 5; ++i) menu->Update();
    for (MenuBalloon* b : menu->balloons) EXPECT_EQ(b->sprite->alpha, c.alphaAfter12);
  }
  // Leaving the main page fades them out again within 12 updates, and back in on the main page.
  Enter(0);
  for (int i = 0; i < 12; ++i) menu->Update();
  Show("PAGE_SETTINGS");
  for (int i = 0; i < 12; ++i) menu->Update();
  for (MenuBalloon* b : menu->balloons) EXPECT_EQ(b->sprite->alpha, 0);
  Show("PAGE_MAIN");
  for (int i = 0; i < 12; ++i) menu->Update();
  for (MenuBalloon* b : menu->balloons) EXPECT_EQ(b->sprite->alpha, 12);
}

TEST_F(MenuScreenTest, EnterPlaysTheTitleMusicAtTheStoredVolumes) {
  // The arguments are music volume, sound volume and orientation. Both volumes differ from the 192
  // the sound system starts with, so the change at entry can be seen.
  files->Put("settings.dat", SettingsBytes(128, 64, 2));
  Start();
  // The sound system still runs at its start volumes until the menu hands it the stored ones.
  EXPECT_EQ(gGame->soundManager->GetMusicVolume(), 192);
  Enter(0);
  EXPECT_EQ(gGame->soundManager->GetMusicVolume(), 128);
  EXPECT_EQ(gGame->soundManager->GetSoundVolume(), 64);
  ASSERT_NE(gGame->soundManager->musicFileName, nullptr);
  EXPECT_EQ(std::u16string(gGame->soundManager->musicFileName), u"music\\quimbel_title.xm");
  // Cached effects are let go at every entry (entered directly: the fixture's Enter lets them go too).
  gGame->soundController.PlayEffect("stamp", 0, -1, -1, 0);
  ASSERT_EQ(gGame->soundManager->samples.count, 1);
  ASSERT_EQ(gGame->ChangeScreen("MENUSCREEN", 0), 1);
  EXPECT_EQ(gGame->soundManager->samples.count, 0);
}

TEST_F(MenuScreenTest, BalloonsStartStackedBelowTheSceneAndRestartWhenTheyLeaveTheTop) {
  Start();
  Enter(0);
  for (int32_t i = 0; i < MenuBalloonCount; ++i) {
    MenuBalloon* b = menu->balloons[i];
    // With a 12-pixel sprite the balloons are 24 pixels apart: the first waits right at the lower
    // edge, the fourth 72 pixels further down.
    EXPECT_EQ(b->sprite->y, BackBufferHeight + 2 * BalloonH * i);
    EXPECT_GE(b->baseX, 0);
    EXPECT_LE(b->baseX, BackBufferWidth - BalloonW);
    // Speeds are 16.16 fixed point and negative because the balloons rise: -51200 is about 0.78
    // pixels per update, -83200 about 1.27.
    EXPECT_LE(b->speed, -8 * 25 * 256);
    EXPECT_GE(b->speed, -13 * 25 * 256);
  }
  MenuBalloon* top = menu->balloons[3];
  // One update from leaving: its bottom edge is still at y 0 or below.
  top->y = -BalloonH * 65536;
  // Half a pixel per update: the first brings y to -12.5, which truncates to -12 and leaves the
  // bottom edge on row 0; the second reaches -13, so the balloon restarts below the scene.
  top->speed = -65536 / 2;
  menu->Update();
  EXPECT_EQ(top->sprite->y, -BalloonH);
  menu->Update();
  EXPECT_EQ(top->sprite->y, BackBufferHeight + 16 * BalloonH);
  EXPECT_GE(top->speed, -13 * 25 * 256);
  // Each update it rises by its speed, whole pixels truncated toward zero.
  const Fixed16 y = top->y;
  menu->Update();
  EXPECT_EQ(top->sprite->y, (y + top->speed) / 65536);
}

// Each balloon sways by one of three pairs of phase step and amplitude, at x = (amplitude / 256 ×
// (sine / 256) + base × 65536) / 65536 truncated toward zero; the balloon layer is redrawn whole
// after every update.
TEST_F(MenuScreenTest, BalloonsSwayAroundTheirBaseAndTheLayerIsRedrawnWhole) {
  Start();
  Enter(0);
  for (int step = 0; step < 40; ++step) {
    // The phases are copied before the update, because the expected values below are worked out
    // from the state one step earlier.
    std::vector<Fixed16> phases;
    for (MenuBalloon* b : menu->balloons) phases.push_back(b->phase);
    // Collecting the dirty areas clears the pending full redraw, so the flag found after Update
    // can only have been set by that update.
    menu->balloonLayer->CollectDirty();
    ASSERT_EQ(menu->balloonLayer->fullRedrawPending, 0);
    menu->Update();
    EXPECT_EQ(menu->balloonLayer->fullRedrawPending, 1);
    for (int32_t i = 0; i < MenuBalloonCount; ++i) {
      const MenuBalloon* b = menu->balloons[i];
      const int32_t step16 = b->phaseStep >> 16;
      // Step and amplitude belong together as pairs: 2 with 40, 3 with 30, 4 with 15. Any other
      // step gives -1, which makes the amplitude check below fail.
      const int32_t amplitude = step16 == 2 ? 40 : step16 == 3 ? 30 : step16 == 4 ? 15 : -1;
      ASSERT_EQ(b->phaseStep & 0xFFFF, 0);
      ASSERT_EQ(b->amplitude, amplitude * 65536) << "phase step " << step16;
      const Fixed16 phase = phases[i] + b->phaseStep;
      EXPECT_EQ(b->phase, phase);
      // The sine loses its low eight bits before the multiplication, and the test has to do the
      // same to match to the pixel. With amplitude 30, sine 32768 and base 100: 30 * 256 * 128 /
      // 65536 = 15, so x is 115.
      const int64_t x = (static_cast<int64_t>(amplitude) * 256 * (FixedSin(phase) / 256) +
                         static_cast<int64_t>(b->baseX) * 65536) / 65536;
      EXPECT_EQ(b->sprite->x, x) << i << " at step " << step;
    }
  }
}

TEST_F(MenuScreenTest, HighScorePageShowsTheStoredTable) {
  const std::vector<HighScoreEntry> table = {
      {"ZUB", 12345, 9, 3}, {"ANNA", 900, 4, 0}, {"BO", 77, 3, 1}, {"X", 5, 2, 2}, {"LONGNAME", 0, 1, 0}};
  // Only the stored copy gets the long name; the scores, weeks and titles expected below still
  // come from the untouched table.
  std::vector<HighScoreEntry> stored = table;
  // A full 12-byte name without a terminator in the file.
  std::memcpy(stored[4].name, "ABCDEFGHIJKL", 12);
  files->Put("highscores.dat", HighScoreBytes(stored));
  Start();
  Enter(1);
  ASSERT_EQ(PageName(), "PAGE_HIGHSCORE");
  // All twelve letters show: the name is read up to the end of its field, never past it.
  const char* names[] = {"ZUB", "ANNA", "BO", "X", "ABCDEFGHIJKL"};
  for (int n = 1; n <= 5; ++n) {
    SCOPED_TRACE(n);
    const std::string k = std::to_string(n);
    // Gives a readable text for an element that is not there, so the failure names the problem
    // instead of following a null pointer.
    auto text = [&](const std::string& element) {
      UiElement* e = menu->pages.FindElement(element.c_str());
      return e != nullptr ? ReadText(e->sprite) : std::string("(missing)");
    };
    EXPECT_EQ(text("name" + k), names[n - 1]);
    EXPECT_EQ(text("score" + k), std::to_string(table[n - 1].score));
    EXPECT_EQ(text("week" + k), "week " + std::to_string(table[n - 1].week));
    // The title number is used directly as the frame of the icon: the first entry has title 3 and
    // shows frame 3.
    EXPECT_EQ(Frame("PAGE_HIGHSCORE", ("icon" + k).c_str()), table[n - 1].title);
  }
}

TEST_F(MenuScreenTest, SettingsPageShowsTheStoredVolumesAndOrientation) {
  struct Case {
    int32_t music, sound, orientation;
    // A level picture shows the volume divided by 64, rounded down: 63 gives frame 0, 127 gives 1,
    // 255 gives 3 and 256 gives 4. The orientation button shows frame 3 for code 2 and frame 1 for
    // code 4.
    int32_t musicFrame, soundFrame, orientFrame;
  };
  // Frame 0 for the orientation button: a stored code other than 2 or 4 leaves its frame alone.
  const Case cases[] = {{192, 192, 2, 3, 3, 3}, {0, 256, 4, 0, 4, 1}, {64, 127, 3, 1, 1, 0}, {63, 255, 2, 0, 3, 3}};
  Start();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.music);
    gGame->settings.musicVolume = c.music;
    gGame->settings.soundVolume = c.sound;
    gGame->settings.orientation = c.orientation;
    // The case before orientation 3 leaves the button on frame 1, so the 0 expected next also
    // shows that frames do not carry over from one entry to the next.
    Enter(0);
    EXPECT_EQ(Frame("PAGE_SETTINGS", "MUSICVOL"), c.musicFrame);
    EXPECT_EQ(Frame("PAGE_SETTINGS", "SOUNDVOL"), c.soundFrame);
    EXPECT_EQ(Frame("PAGE_SETTINGS", "CHANGEORIENT"), c.orientFrame);
  }
}

TEST_F(MenuScreenTest, VolumeButtonsStepBy64WithinTheRangeAndOnlyBackSavesThem) {
  Start();
  Enter(0);
  Show("PAGE_SETTINGS");
  struct Step {
    const char* button;
    int32_t music, sound;
  };
  // Each row holds the volumes after all clicks up to it, starting from 192 and 192. The repeated
  // INCMUSIC at 256 and DECSOUND at 0 check that both ends of the range hold.
  const Step steps[] = {{"INCMUSIC", 256, 192}, {"INCMUSIC", 256, 192}, {"DECMUSIC", 192, 192},
                        {"DECSOUND", 192, 128}, {"DECSOUND", 192, 64},  {"DECSOUND", 192, 0},
                        {"DECSOUND", 192, 0},   {"INCSOUND", 192, 64},  {"DECMUSIC", 128, 64}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.button);
    // Set back before each click, so that finding practice mode afterwards is the work of this
    // click and not of an earlier one.
    gGame->profile.playMode = PlayModeCareer;
    // Has to be read before the click: going from 64 to 0 still pops, while going from 0 to 64 is
    // silent.
    const bool audible = gGame->settings.soundVolume > 0;
    Click(menu, menu->pages, s.button);
    EXPECT_EQ(gGame->settings.musicVolume, s.music);
    EXPECT_EQ(gGame->settings.soundVolume, s.sound);
    EXPECT_EQ(gGame->soundManager->GetMusicVolume(), s.music);
    EXPECT_EQ(gGame->soundManager->GetSoundVolume(), s.sound);
    // Every button pops and prepares a practice round.
    EXPECT_EQ(gGame->profile.playMode, PlayModePractice);
    const std::vector<std::string> played = TakePlayedEffects();
    // The pop plays before the step, at the volume set until then.
    EXPECT_EQ(Contains(played, "sfx/popballoon1.wav") || Contains(played, "sfx/popballoon2.wav"), audible);
  }
  // None of the nine clicks above may have written the file; Enter emptied the list of writes
  // before them.
  EXPECT_EQ(files->Writes("settings.dat"), 0);
  Click(menu, menu->pages, "SETTINGSBACK");
  ASSERT_EQ(files->Writes("settings.dat"), 1);
  EXPECT_EQ(files->written["settings.dat"], SettingsBytes(128, 64, 2));
  // The return key on the focused button acts like a click.
  Show("PAGE_SETTINGS");
  ASSERT_NE(menu->pages.focusedElement, nullptr);
  ASSERT_STREQ(menu->pages.focusedElement->name, "INCMUSIC");
  EXPECT_EQ(menu->OnKey(InputKeyDown, GameKeyReturn, 0), 1);
  // The saved music volume was 128, so one step up by the key gives 192.
  EXPECT_EQ(gGame->settings.musicVolume, 192);
}

TEST_F(MenuScreenTest, OrientationButtonTurnsThePictureAtOnce) {
  Start();
  Enter(0);
  Show("PAGE_SETTINGS");
  ASSERT_EQ(gGame->settings.orientation, OrientationClockwise);
  // Taken before the click, because the turned picture has to come out within the click itself:
  // the counter goes up by exactly one without any Update.
  const uint32_t frames = gFrameCount;
  Click(menu, menu->pages, "CHANGEORIENT");
  EXPECT_EQ(gGame->settings.orientation, OrientationCounterClockwise);
  EXPECT_EQ(gDisplayOrientation, OrientationCounterClockwise);
  EXPECT_EQ(gFrameCount, frames + 1);
  EXPECT_EQ(menu->pages.currentPage->layer->fullRedrawPending, 1);
  // The second click turns back to the first orientation, so the button only toggles between the
  // two.
  Click(menu, menu->pages, "CHANGEORIENT");
  EXPECT_EQ(gGame->settings.orientation, OrientationClockwise);
  EXPECT_EQ(gDisplayOrientation, OrientationClockwise);
  EXPECT_EQ(files->Writes("settings.dat"), 0);
}

TEST_F(MenuScreenTest, ContinueGoesToTheCareerGameLastEntered) {
  // Indexed by the career game number. Both ends, 0 and 6, have no screen, so the loop also covers
  // a number just outside the valid 1 to 5.
  const char* screens[] = {nullptr, "PUZZLESCREEN", "PICKERSCREEN", "MEMORYSCREEN", "SELECTORSCREEN",
                           "BALLOONSCREEN", nullptr};
  Start();
  for (int32_t game = 0; game <= 6; ++game) {
    SCOPED_TRACE(game);
    Enter(0);
    gGame->profile.careerGame = game;
    // Starts from the opposite mode, so career mode after the click is known to come from
    // CONTINUE, even where no screen follows.
    gGame->profile.playMode = PlayModePractice;
    Click(menu, menu->pages, "CONTINUE");
    EXPECT_EQ(gGame->profile.playMode, PlayModeCareer);
    if (screens[game] == nullptr) {
      // No game entered yet: only the pop.
      EXPECT_EQ(gCurrentScreen, menu);
      EXPECT_EQ(files->Writes("profile.dat"), 0);
    } else {
      EXPECT_EQ(gCurrentScreen, stubs[screens[game]]);
      EXPECT_EQ(stubs[screens[game]]->lastParam, 0);
      // Saved by the screen change, in career mode.
      ASSERT_EQ(files->Writes("profile.dat"), 1);
      EXPECT_EQ(SavedField("profile.dat", 60), PlayModeCareer);
      // Once another screen has taken over, the menu must have given up its scene; the next round
      // enters it again and builds a new one.
      EXPECT_EQ(menu->scene, nullptr);
    }
  }
}

TEST_F(MenuScreenTest, PracticeButtonsStartTheirGameFromLevelOne) {
  const char* buttons[] = {"START_PUZZLE", "START_PICKER", "START_MEMORY", "START_SELECTOR", "START_BALLOON"};
  const char* screens[] = {"PUZZLESCREEN", "PICKERSCREEN", "MEMORYSCREEN", "SELECTORSCREEN", "BALLOONSCREEN"};
  Start();
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(buttons[i]);
    Enter(2);
    // Every value is set to something other than what a fresh round has, so a reset that is left
    // out shows up in the saved profile.
    gGame->profile.playMode = PlayModeCareer;
    gGame->profile.practiceLevel = 4;
    gGame->profile.practiceScore = 500;
    gGame->profile.practiceFailed = 1;
    Click(menu, menu->pages, buttons[i]);
    EXPECT_EQ(gCurrentScreen, stubs[screens[i]]);
    ASSERT_EQ(files->Writes("profile.dat"), 1);
    EXPECT_EQ(SavedField("profile.dat", 60), PlayModePractice);
    // Offset 64 holds the practice level, back from 4 to 1. The next two offsets must read 0,
    // where a score of 500 and a failed mark had been set.
    EXPECT_EQ(SavedField("profile.dat", 64), 1);
    EXPECT_EQ(SavedField("profile.dat", 68), 0);
    EXPECT_EQ(SavedField("profile.dat", 72), 0);
  }
}

TEST_F(MenuScreenTest, StartAsksFirstOnlyWhenACareerIsRunning) {
  Start();
  // A fresh profile goes straight to the name entry, without the loading overlay.
  Enter(0);
  Show("PAGE_NEW");
  ASSERT_EQ(gGame->profile.freshProfile, 1);
  uint32_t frames = gFrameCount;
  Click(menu, menu->pages, "START");
  EXPECT_EQ(gCurrentScreen, stubs["NAMESCREEN"]);
  // An unchanged frame counter means that nothing was drawn on the way to the name screen.
  EXPECT_EQ(gFrameCount, frames);
  EXPECT_EQ(gGame->profile.playMode, PlayModeCareer);

  // A running career: START asks, NO goes back, YES gives the career up.
  Enter(0);
  // Turns the profile into a running career by hand; the week and score give the later checks
  // something that YES must reset and NO must leave alone.
  gGame->profile.freshProfile = 0;
  gGame->profile.week = 6;
  gGame->profile.careerScore = 4321;
  Show("PAGE_NEW");
  Click(menu, menu->pages, "START");
  EXPECT_EQ(PageName(), "PAGE_YESNO");
  EXPECT_EQ(gCurrentScreen, menu);
  Click(menu, menu->pages, "NO");
  EXPECT_EQ(PageName(), "PAGE_NEW");
  EXPECT_EQ(gGame->profile.week, 6);
  Click(menu, menu->pages, "START");
  // Leaves only the writes made by YES to be counted.
  files->writes.clear();
  frames = gFrameCount;
  Click(menu, menu->pages, "YES");
  EXPECT_EQ(gCurrentScreen, stubs["NAMESCREEN"]);
  EXPECT_EQ(gFrameCount, frames);
  EXPECT_EQ(gGame->profile.week, 1);
  EXPECT_EQ(gGame->profile.careerScore, 0);
  EXPECT_EQ(gGame->profile.freshProfile, 1);
  EXPECT_EQ(gGame->profile.playMode, PlayModeCareer);
  ASSERT_GE(files->Writes("profile.dat"), 1);
  // Offset 24 holds the week, so the reset career has reached the file and not just the profile in
  // memory.
  EXPECT_EQ(SavedField("profile.dat", 24), 1);
  EXPECT_EQ(SavedField("profile.dat", 60), PlayModeCareer);
}

TEST_F(MenuScreenTest, ExitSavesTheSettingsAndStartsTheExitSequence) {
  Start();
  ScreenManager sequenceManager;
  StubScreen* exitStub = new StubScreen(surface, "gameframe");
  sequenceManager.AddScreen(exitStub);
  SequenceScreen sequence(surface, "gameframe");
  SequenceConfig* config = new SequenceConfig();
  config->manager = &sequenceManager;
  sequence.SetConfig(config);
  // The click passes nothing about the sequence, so the global has to be set before EXIT is
  // pressed.
  gSequenceScreen = &sequence;

  Enter(0);
  // Changed in memory only, so the 64 in the written bytes shows that EXIT saves the current
  // settings.
  gGame->settings.musicVolume = 64;
  Click(menu, menu->pages, "EXIT");
  EXPECT_EQ(files->Writes("settings.dat"), 1);
  EXPECT_EQ(files->written["settings.dat"], SettingsBytes(64, 192, 2));
  EXPECT_EQ(config->phase, SequencePhaseExit);
  EXPECT_EQ(exitStub->enters, 1);
  // The fixture's tear-down runs after the locals of this test are destroyed, so neither global
  // may go on pointing at one of their screens.
  gSequenceScreen = nullptr;
  gCurrentScreen = nullptr;
}

TEST_F(MenuScreenTest, APageFileThatIsMissingOrYieldsNoPageIsTheMissingFileReport) {
  // A menu without a page would take no key and no tap, for good.
  struct Case {
    const char* what;
    bool put;
    std::string text;
  };
  // The length 13 takes in the terminating zero of the 12-byte literal, so the text also holds a
  // zero byte.
  const Case cases[] = {{"missing", false, ""}, {"not ini text", true, std::string("\x01\x02 garbage \xff", 13)},
                        {"no section", true, "just = \"a line\"\r\n"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case ends the application, so the next one needs a newly started one.
    RestartExpectingAFatalReport();
    if (c.put) files->Put("menu_ui.ini", c.text);
    Start(false);
    // The expected exit code is 0, so the start value must differ from it: 99 is left when no exit
    // took place.
    UINT code = 99;
    try {
      gGame->ChangeScreen("MENUSCREEN", 0);
    } catch (const HeadlessExit& exit) {
      code = exit.code;
    }
    EXPECT_EQ(code, 0u);
    std::vector<HeadlessMessageBox> boxes = HeadlessMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, u"Failed to open file:\nmenu_ui.ini\nexiting application.");
  }
}

TEST_F(MenuScreenTest, APageTheMenuSwitchesToThatTheFileLacksIsTheMissingFileReportOfTheFile) {
  // Each page the menu's own code shows, missing from a file that has every other page: without it the
  // menu would show nothing where the page should be and take no input, for good.
  struct Case {
    const char* page;
    int32_t param;          // the menu entered with it
    const char* shownFirst; // then, when given: this page shown as the file's scripts would...
    const char* clicked;    // ...and this element of it clicked
  };
  const Case cases[] = {
      {"PAGE_MAIN", MenuEntryMain, nullptr, nullptr},
      {"PAGE_HIGHSCORE", MenuEntryHighScores, nullptr, nullptr},
      {"PAGE_PRACTICE", MenuEntryPractice, nullptr, nullptr},
      {"PAGE_YESNO", MenuEntryHighScores, "PAGE_NEW", "START"},  // a career is running: START asks first
      {"PAGE_NEW", MenuEntryHighScores, "PAGE_YESNO", "NO"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    RestartExpectingAFatalReport();
    const std::string text = IniWithoutSection(MenuUiFile(), c.page);
    // Guards the case itself: if the section were not found, the text would be unchanged and the
    // test would run with a complete file.
    ASSERT_NE(text, MenuUiFile());
    files->Put("menu_ui.ini", text);
    Start(false);
    // Needed for the PAGE_YESNO case, since with a fresh profile START goes straight to the name
    // screen and never asks.
    gGame->profile.freshProfile = 0;
    const std::u16string said = FatalText([&] {
      ASSERT_EQ(gGame->ChangeScreen("MENUSCREEN", c.param), 1);
      // The first three cases have no page to show first: their report must already have come from
      // the screen change, so getting here is a failure.
      ASSERT_NE(c.shownFirst, nullptr) << "entered without the report";
      Show(c.shownFirst);
      Click(menu, menu->pages, c.clicked);
    });
    const std::string page = c.page;
    EXPECT_EQ(said, u"Failed to open file:\nmenu_ui.ini: " + std::u16string(page.begin(), page.end()) +
                        u"\nexiting application.");
    EXPECT_EQ(HeadlessMessageBoxes().size(), 1u);
  }
}

TEST_F(MenuScreenTest, OddPageAndBalloonFilesAreTakenSafely) {
  // High-score rows named on pictures instead of texts, and a balloon wider than the scene.
  UiWriter ui;
  // The names are ones the high-score page looks for, but with the kinds swapped: pictures where
  // texts belong, and a text where an icon belongs.
  ui.Section("PAGE_HIGHSCORE");
  ui.Picture("SPRITE", "name1", "ui/button.spr", 10, 20, 1);
  ui.Picture("BUTTON", "score2", "ui/button.spr", 10, 40, 1);
  ui.Text("icon3", "1", "uifont", 10, 60, 1, "0", 300, "", "AB");
  files->Put("menu_ui.ini", ui.Text());
  // Replaces the sprite from SetUp. The range for the base, scene width minus balloon width, would
  // be -80 here, and 0 is expected in its place.
  AddSprite("balloon/balloons.spr", "balloons.bmp", BackBufferWidth + 80, BalloonH, 6);
  Start(false);
  Enter(1);
  EXPECT_EQ(PageName(), "PAGE_HIGHSCORE");
  EXPECT_EQ(ReadText(menu->pages.FindElement("icon3")->sprite), "AB");
  for (MenuBalloon* b : menu->balloons) EXPECT_EQ(b->baseX, 0);
  // At up to 1.27 pixels per update, 300 updates carry a balloon as far as 380 pixels, enough for
  // a fast one to leave the top and restart, so the base is checked beyond the first placing.
  for (int i = 0; i < 300; ++i) menu->Update();
  for (MenuBalloon* b : menu->balloons) EXPECT_EQ(b->baseX, 0);
}

}  // namespace
