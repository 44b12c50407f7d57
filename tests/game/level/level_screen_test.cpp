/*
 * Takes a LevelScreen through the end of a week: the week's sum becomes a rating, entering books
 * that rating in the profile, and the picture runs from fade-in to the next screen. Tests call
 * Start, set profile fields, then Enter, because the screen reads the profile on entry. Time then
 * advances by Updates, so the counts in the tests are positions on one timeline: shown at 33,
 * stamp at 50, fanfare at 80.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/level/level_screen.h"
#include "tests/game/menu/game_screen_fixture.h"
#include "tests/support/fatal_text.h"
#include "tests/support/ini_text_edit.h"
#include "tools/format_writers/ui_writer.h"
#include "velmar/gfx/fade_layer.h"
#include "velmar/gfx/scene.h"
#include "velmar/gfx/sprite_layer.h"

namespace {

constexpr int32_t DigitW = 6;
// The counter test predicts positions from these: digit i stands at DigitX + (DigitW +
// DigitSpacing) * i, so 100, 108, 116, 124, 132.
constexpr int32_t DigitX = 100, DigitY = 20, DigitZ = 5, DigitSpacing = 2;
constexpr int32_t StampX = 60, StampY = 80;

// A rating's page: MENU and NEXT, the "PERCENT" sprite and a marker naming the rating.
std::string LevelUiFile(int32_t rating) {
  UiWriter ui;
  ui.Section("PAGE_MAIN");
  ui.Picture("BUTTON", "MENU", "ui/button.spr", 10, 200, 1);
  ui.Picture("BUTTON", "NEXT", "ui/button.spr", 100, 200, 1);
  ui.Picture("SPRITE", "PERCENT", "ui/level.spr", 200, 200, 1);
  // This name is the only difference between the four files, so finding "R2" on the page proves
  // that rating 2 loaded its own file.
  ui.Picture("SPRITE", "R" + std::to_string(rating), "ui/button.spr", 250, 10, 1);
  return ui.Text();
}

class LevelScreenTest : public GameScreenTest {
 protected:
  void SetUp() override {
    GameScreenTest::SetUp();
    AddSprite("level/digits.spr", "digits.bmp", DigitW, 8, 10);
    // Four frames, one per rating in reverse: rating 1 uses frame 3, rating 4 frame 0.
    AddSprite("level/stamp.spr", "stamp.bmp", 40, 20, 4);
    for (int32_t r = 1; r <= 4; ++r) files->Put("level/ui" + std::to_string(r) + ".ini", LevelUiFile(r));
    // The fireworks of a leader week.
    AddSprite("gfx/bullet.spr", "bullet.bmp", 4, 4, 3);
    for (const char* base : {"sparks1", "sparks2", "sparks3", "sparks4", "boom1", "boom2", "boom3", "boom4", "boom5",
                             "firew1", "firew2", "firew3", "firew4", "firew5", "explode", "explode_space"}) {
      AddSprite(std::string("gfx/") + base + ".spr", std::string(base) + ".bmp", 4, 4, 1);
    }
  }

  // With withLayout false level/layout.ini is not written; the screen then has no stamp, and no
  // rockets fly even in a leader week.
  void Start(bool withLayout = true) {
    if (withLayout) {
      IniWriter layout;
      layout.Section("LAYOUT");
      layout.Line("score", {IniQuoted("level/digits.spr"), std::to_string(DigitX), std::to_string(DigitY),
                            std::to_string(DigitZ), std::to_string(DigitSpacing)});
      layout.Line("stamp", {IniQuoted("level/stamp.spr"), std::to_string(StampX), std::to_string(StampY)});
      layout.Line("music", {IniQuoted("week.xm")});
      files->Put("level/layout.ini", layout.Text());
    }
    StartGame([](DisplaySurface* d) -> Screen* { return new LevelScreen(d, "LEVELSCREEN"); }, "LEVELSCREEN");
    level = static_cast<LevelScreen*>(tested);
  }
  void Enter() {
    ASSERT_EQ(gGame->ChangeScreen("LEVELSCREEN", 0), 1);
    // Both logs are emptied after the screen change, so later checks count only what follows the
    // entry, not what was written or played during it.
    files->writes.clear();
    TakePlayedEffects();
  }
  void Updates(int32_t n) {
    for (int32_t i = 0; i < n; ++i) level->Update();
  }
  UiElement* Element(const char* name) { return level->pages.FindElementInPage("PAGE_MAIN", name); }

  LevelScreen* level = nullptr;
};

TEST_F(LevelScreenTest, WeekSumsRateTheWeekAndCountIt) {
  struct Case {
    int32_t weekSum;
    int32_t rating;
  };
  // The sums sit on both sides of the boundaries: 430 and 429, 351 and 350, 281 and 280.
  const Case cases[] = {{430, 1}, {500, 1}, {429, 2}, {351, 2}, {350, 3}, {281, 3}, {280, 4}, {0, 4}};
  Start();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.weekSum);
    EXPECT_EQ(RateWeek(c.weekSum), c.rating);
    PlayerProfile& p = gGame->profile;
    // The four counters start at different values, so a week booked under the wrong rating gives a
    // wrong number: a sum of 351 must leave 10, 20, 31 and 40.
    p.lazyWeeks = 10;
    p.juniorWeeks = 20;
    p.seniorWeeks = 30;
    p.leaderWeeks = 40;
    p.strikes = 2;
    p.weekSum = c.weekSum;
    p.careerGame = 5;
    Enter();
    EXPECT_EQ(p.leaderWeeks, 40 + (c.rating == 1 ? 1 : 0));
    EXPECT_EQ(p.seniorWeeks, 30 + (c.rating == 2 ? 1 : 0));
    EXPECT_EQ(p.juniorWeeks, 20 + (c.rating == 3 ? 1 : 0));
    EXPECT_EQ(p.lazyWeeks, 10 + (c.rating == 4 ? 1 : 0));
    // Only a leader week clears the strikes.
    EXPECT_EQ(p.strikes, c.rating == 1 ? 0 : 2);
    // The sum is back at 0 once entry is done, so the rating has to be worked out before the
    // reset; resetting first would rate every week 4.
    EXPECT_EQ(p.weekSum, 0);
    EXPECT_EQ(p.careerGame, 1);
    // The rating's own page file, and the frames counted from lazy 0 up to leader 3.
    EXPECT_NE(Element(("R" + std::to_string(c.rating)).c_str()), nullptr);
    ASSERT_NE(Element("PERCENT"), nullptr);
    EXPECT_EQ(Element("PERCENT")->sprite->frame, 4 - c.rating);
    ASSERT_NE(level->stamp, nullptr);
    EXPECT_EQ(level->stamp->frame, 4 - c.rating);
    EXPECT_EQ(level->stamp->x, StampX);
    EXPECT_EQ(level->stamp->y, StampY);
    EXPECT_FALSE(level->stamp->IsVisible());
    // Fireworks only for a leader, in their own layer at z 100.
    EXPECT_EQ(level->fireworks.started, c.rating == 1 ? 1 : 0);
    if (c.rating == 1) {
      bool found = false;
      for (int32_t i = 0; i < level->scene->LayerCount(); ++i) {
        found |= level->scene->LayerAt(i) == level->fireworks.layer && level->scene->layers.data[i].key == 100;
      }
      EXPECT_TRUE(found);
    }
    // Nothing is saved until the screen is left.
    EXPECT_EQ(files->Writes("profile.dat"), 0);
  }
}

TEST_F(LevelScreenTest, MenuButtonIsHiddenFromTheFifthWeekOn) {
  Start();
  // Weeks 4 and 5 are the two sides of the limit. Week 9 comes last, which leaves MENU hidden for
  // the tap below.
  for (int32_t week : {1, 4, 5, 9}) {
    SCOPED_TRACE(week);
    gGame->profile.week = week;
    Enter();
    EXPECT_EQ(Element("MENU")->sprite->IsVisible(), week < 5);
    EXPECT_TRUE(Element("NEXT")->sprite->IsVisible());
  }
  // A hidden MENU takes no tap.
  Updates(33);
  // The screen takes input in this state, so a tap without effect is due to the hidden button and
  // not to the fade.
  ASSERT_EQ(level->state, LevelStateShown);
  Click(level, level->pages, "MENU");
  EXPECT_EQ(gCurrentScreen, level);
  EXPECT_EQ(gGame->profile.week, 9);
}

TEST_F(LevelScreenTest, FadeInThenStampAtFiftyAndFanfareAtEighty) {
  struct Case {
    int32_t weekSum;
    std::vector<std::string> fanfare;
  };
  // Whole lists are compared, so the order of the sounds counts too; rating 3 has just its
  // fanfare.
  const Case cases[] = {{450, {"sfx/leaderfanfare.wav", "sfx/leaderlevel.wav"}},
                        {400, {"sfx/seniorfanfare.wav", "sfx/seniorlevel.wav"}},
                        {300, {"sfx/juniorfanfare.wav"}},
                        {100, {"sfx/lazyfanfare.wav", "sfx/lazylevel.wav"}}};
  Start();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.weekSum);
    gGame->profile.weekSum = c.weekSum;
    Enter();
    EXPECT_EQ(level->state, LevelStateFadingIn);
    EXPECT_EQ(level->fader->level, FadeLevelMax);
    // Input is ignored while the picture fades in.
    EXPECT_EQ(level->OnPointer(InputPenDown, 0, 0), 0);
    EXPECT_EQ(level->OnKey(InputKeyDown, GameKeyReturn, 0), 0);
    // The fade reaches 0 after 32 updates, but the state changes one update later, so input opens
    // at 33 and not when the picture is first clear.
    Updates(32);
    EXPECT_EQ(level->fader->level, 0);
    EXPECT_EQ(level->state, LevelStateFadingIn);
    Updates(1);
    EXPECT_EQ(level->state, LevelStateShown);
    EXPECT_EQ(level->OnKey(InputKeyDown, GameKeyReturn, 0), 1);
    // 33 updates have run, so these 16 reach update 49, the last one before the stamp.
    Updates(49 - 33);
    EXPECT_FALSE(level->stamp->IsVisible());
    EXPECT_TRUE(TakePlayedEffects().empty());
    Updates(1);
    EXPECT_TRUE(level->stamp->IsVisible());
    EXPECT_EQ(TakePlayedEffects(), std::vector<std::string>{"sfx/stamp.wav"});
    Updates(29);
    EXPECT_TRUE(TakePlayedEffects().empty());
    Updates(1);
    EXPECT_EQ(TakePlayedEffects(), c.fanfare);
    Updates(100);
    EXPECT_TRUE(TakePlayedEffects().empty());
    // The rockets fly once the stamp is shown.
    EXPECT_EQ(level->fireworks.particles.count > 0, c.weekSum >= 430);
  }
}

TEST_F(LevelScreenTest, NextFadesOutAndStartsTheNextWeek) {
  Start();
  gGame->profile.week = 3;
  gGame->profile.weekSum = 300;
  Enter();
  // 40 lies between 33, when taps are accepted, and 80, when the fanfare would play. Leaving takes
  // 34 more updates (32 of fade, one to change the state, one to change the screen), so the screen
  // is left at 74.
  Updates(40);
  Click(level, level->pages, "NEXT");
  EXPECT_EQ(level->state, LevelStateFadingOut);
  // Taps during the fade are ignored.
  EXPECT_EQ(level->OnPointer(InputPenDown, 0, 0), 0);
  Updates(32);
  EXPECT_EQ(level->fader->level, FadeLevelMax);
  EXPECT_EQ(level->state, LevelStateFadingOut);
  Updates(1);
  EXPECT_EQ(level->state, LevelStateLeaving);
  EXPECT_EQ(gCurrentScreen, level);
  EXPECT_EQ(gGame->profile.week, 3);
  Updates(1);
  EXPECT_EQ(gCurrentScreen, stubs["PUZZLESCREEN"]);
  // The week goes up and the profile is saved in the update that changes the screen, not at the
  // tap, which is why the week is still 3 one update earlier.
  EXPECT_EQ(gGame->profile.week, 4);
  ASSERT_EQ(files->Writes("profile.dat"), 1);
  EXPECT_EQ(SavedField("profile.dat", 24), 4);
  // Pressed before update 80: the fanfare never played.
  for (const std::string& played : TakePlayedEffects()) EXPECT_EQ(played.find("fanfare"), std::string::npos);
}

TEST_F(LevelScreenTest, MenuLeavesAtOnceForTheNextWeek) {
  Start();
  gGame->profile.week = 2;
  gGame->profile.weekSum = 444;
  gGame->profile.careerGame = 5;
  Enter();
  Updates(33);
  // No Updates follow the click: MENU has no fade-out and changes the screen from within the tap,
  // yet still advances the week from 2 to 3.
  Click(level, level->pages, "MENU");
  EXPECT_EQ(gCurrentScreen, stubs["MENUSCREEN"]);
  EXPECT_EQ(stubs["MENUSCREEN"]->lastParam, 0);
  ASSERT_EQ(files->Writes("profile.dat"), 1);
  EXPECT_EQ(SavedField("profile.dat", 24), 3);  // week
  EXPECT_EQ(SavedField("profile.dat", 20), 1);  // careerGame
  EXPECT_EQ(SavedField("profile.dat", 36), 0);  // weekSum
  EXPECT_EQ(SavedField("profile.dat", 56), 1);  // leaderWeeks
  // Leaving stopped the fireworks and dropped the scene.
  EXPECT_EQ(level->fireworks.started, 0);
  EXPECT_EQ(level->scene, nullptr);
}

TEST_F(LevelScreenTest, CounterShowsTheCareerScoreWithoutRolling) {
  Start();
  gGame->profile.careerScore = 4207;
  Enter();
  const int32_t digits[] = {0, 4, 2, 0, 7};
  // The first pass looks right after entry with no update run, when a counter rolling up from 0
  // would not show 4207 yet.
  for (int32_t n : {0, 120}) {
    Updates(n);
    for (int32_t i = 0; i < 5; ++i) {
      SCOPED_TRACE(i);
      ASSERT_NE(level->counter.digits[i], nullptr);
      EXPECT_EQ(level->counter.digits[i]->frame, digits[i]);
      EXPECT_EQ(level->counter.digits[i]->x, DigitX + (DigitW + DigitSpacing) * i);
      EXPECT_EQ(level->counter.digits[i]->y, DigitY);
    }
  }
  EXPECT_EQ(level->counter.shownValue, 4207);
}

TEST_F(LevelScreenTest, WithoutALayoutThePictureStillFadesInAndNextWorks) {
  Start(false);
  gGame->profile.weekSum = 440;
  gGame->profile.week = 7;
  Enter();
  EXPECT_EQ(level->stamp, nullptr);
  Updates(100);
  EXPECT_EQ(level->state, LevelStateShown);
  EXPECT_EQ(level->fireworks.particles.count, 0);
  Click(level, level->pages, "NEXT");
  Updates(35);
  EXPECT_EQ(gCurrentScreen, stubs["PUZZLESCREEN"]);
  EXPECT_EQ(gGame->profile.week, 8);
}

TEST_F(LevelScreenTest, AFailedChangeCountsTheWeekOnce) {
  Start();
  // No screen answers to the puzzle's name any more.
  stubs["PUZZLESCREEN"]->name[0] = 'X';
  gGame->profile.week = 2;
  Enter();
  Updates(40);
  Click(level, level->pages, "NEXT");
  // The change is tried at the 34th update. The 50 after it show that staying on the screen
  // neither advances the week past 3 nor saves again.
  Updates(34 + 50);
  EXPECT_EQ(gCurrentScreen, level);
  EXPECT_EQ(gGame->profile.week, 3);
  EXPECT_EQ(files->Writes("profile.dat"), 1);
}

TEST_F(LevelScreenTest, ARatingPageFileWithoutItsPageOrMissingIsTheMissingFileReportOfTheFile) {
  // Each rating's file, from the week sum that selects it: without "PAGE_MAIN" the picture would show no
  // button and the week could never go on.
  struct Case {
    int32_t weekSum;
    const char* file;
    bool whole;  // the file missing altogether, else only its page
  };
  const Case cases[] = {{440, "level/ui1.ini", false}, {400, "level/ui2.ini", false}, {300, "level/ui3.ini", false},
                        {100, "level/ui4.ini", false}, {300, "level/ui3.ini", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + (c.whole ? " missing" : " without its page"));
    RestartExpectingAFatalReport();
    const std::string text = files->Text(c.file);
    if (c.whole) {
      files->Remove(c.file);
    } else {
      const std::string edited = IniWithoutSection(text, "PAGE_MAIN");
      // If nothing was cut, the file would still be intact and the check below would say nothing
      // about a missing page.
      ASSERT_NE(edited, text);
      files->Put(c.file, edited);
    }
    Start();
    gGame->profile.weekSum = c.weekSum;
    // A missing file is named alone, a missing page adds its name: "level/ui3.ini" against
    // "level/ui3.ini: PAGE_MAIN".
    const std::string named = std::string(c.file) + (c.whole ? "" : ": PAGE_MAIN");
    // The report is expected on entry, since the sum set above selects the file. Widening the name
    // char by char works because it is plain ASCII.
    EXPECT_EQ(FatalText([&] { gGame->ChangeScreen("LEVELSCREEN", 0); }),
              u"Failed to open file:\n" + std::u16string(named.begin(), named.end()) + u"\nexiting application.");
  }
}

TEST_F(LevelScreenTest, AnEmptyOrAbsentFileNameOfTheLayoutIsTheMissingFileReportOfTheLayoutFileAndKey) {
  for (const std::string key : {"score", "stamp"}) {
    // False keeps the key with an empty value, true removes the key; both must give the same
    // report, such as "level/layout.ini: score".
    for (bool remove : {false, true}) {
      SCOPED_TRACE(key + (remove ? " absent" : " empty"));
      RestartExpectingAFatalReport();
      Start();
      // Start writes the layout, so the edit has to come after it; it still takes effect because
      // the layout is read when the screen is entered.
      const std::string layout = files->Text("level/layout.ini");
      const std::string edited = IniWithKeyBlanked(layout, key, remove);
      ASSERT_NE(edited, layout);
      files->Put("level/layout.ini", edited);
      EXPECT_EQ(FatalText([&] { gGame->ChangeScreen("LEVELSCREEN", 0); }),
                u"Failed to open file:\nlevel/layout.ini: " + std::u16string(key.begin(), key.end()) +
                    u"\nexiting application.");
    }
  }
}

}  // namespace
