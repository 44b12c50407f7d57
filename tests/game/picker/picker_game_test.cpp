// The picker as the player meets it: entered through the game object from a generated layout, the
// cranes lowered with the HUD's buttons onto the moving belts, and the game judged when both cranes
// have left: the week sum, the strike, the rating and the screen that follows.
#include "game/effects/actor.h"
#include "game/picker/picker_screen.h"
#include "tests/game/minigame/minigame_fixture.h"
#include "tests/support/ini_text_edit.h"

namespace {

// Buttons of the HUD: "LIFT1" at (0, 200), "LIFT2" at (40, 200).
constexpr int32_t Lift1X = 5;
constexpr int32_t Lift2X = 45;
constexpr int32_t LiftY = 205;
// Belt 1 moves left at 8 pixels a step, its items 30 wide at y 100; hook 1 (10 x 40) at x 100 goes
// from 0 to 60 at 20 pixels a step, so its bottom-centre point (105, 100) reaches the items' row on
// the third step after the tap.
constexpr int32_t BeltSpeed = 8;
constexpr int32_t HookPointX = 105;

class PickerGameTest : public MiniGameTest {
 protected:
  void PutFiles(const std::string& pattern1, const std::string& pattern2, const std::string& lift2Speed) {
    PutSprite("picker/items", 30, 20, 6);
    PutSprite("picker/hook", 10, 40, 2);
    PutSprite("picker/spot", 8, 8, 1);
    PutSprite("picker/bg", 320, 240, 1);
    PutSprite("picker/belt", 320, 10, 2, {}, {{"loop", 1, "", "AB", ""}, {"loop2", 1, "", "BA", ""}});
    PutSprite("picker/alarm", 10, 10, 2, {}, {{"alarm", 1, "AB", "", ""}});
    IniWriter ini;
    ini.Section("1")
        .Line("Msg", {IniQuoted("cap"), IniQuoted("GO")})
        .Line("score", {IniQuoted("gfx/digits.spr"), "200", "0", "10", "1"})
        .Line("itemspr", {IniQuoted("picker/items.spr")})
        .Line("bg", {IniQuoted("picker/bg.spr"), "0", "0"})
        .Line("items1Y", {"100"})
        .Line("items2Y", {"180"})
        .Line("Garbage1diffY", {"0"})
        .Line("Garbage2diffY", {"0"})
        .Line("belt1", {IniQuoted("picker/belt.spr"), "0", "120"})
        .Line("belt2", {IniQuoted("picker/belt.spr"), "0", "200"})
        .Line("itemdiffx1", {"40"})
        .Line("itemdiffx2", {"40"})
        .Line("speed1", {IniQuoted("-" + std::to_string(BeltSpeed) + ".0")})
        .Line("speed2", {IniQuoted(std::to_string(BeltSpeed) + ".0")})
        .Line("lift1", {IniQuoted("picker/hook.spr"), "100", "0", "60", IniQuoted("20.0")})
        .Line("lift2", {IniQuoted("picker/hook.spr"), "200", "80", "140", IniQuoted(lift2Speed)})
        .Line("spot1", {IniQuoted("picker/spot.spr"), "100", "0", "5"})
        .Line("spot2", {IniQuoted("picker/spot.spr"), "200", "0", "5"})
        .Line("spr", {IniQuoted(ButtonFile), "10", "10", "7"})
        .Line("tileset", {"1"})
        .Line("tileset2", {"2"})
        .Line("music", {IniQuoted("tune.xm")});
    if (!pattern1.empty()) ini.Line("itempattern1", {IniQuoted(pattern1)});
    if (!pattern2.empty()) ini.Line("itempattern2", {IniQuoted(pattern2)});
    for (const auto& [key, values] : extraLines) ini.Line(key, values);
    files_->Put("picker/layout.ini", ini.Text());
    UiWriter ui;
    for (const char* page : {"PAGE_GAME_ONELIFT", "PAGE_GAME_TWOLIFT"}) {
      ui.Section(page);
      ui.Picture("BUTTON", "EXIT", ButtonFile, 300, 0, 5);
      ui.Picture("BUTTON", "LIFT1", ButtonFile, 0, 200, 5);
      if (std::string(page) == "PAGE_GAME_TWOLIFT") ui.Picture("BUTTON", "LIFT2", ButtonFile, 40, 200, 5);
      ui.Picture("SPRITE", "RATING", "gfx/rating.spr", 80, 220, 5);
      ui.Picture("SPRITE", "ALARM", "picker/alarm.spr", 100, 220, 5);
    }
    files_->Put("picker/ui.ini", ui.Text());
    files_->Put("picker/ui_pause.ini", PauseText());
  }

  void Start(const std::string& pattern1, const std::string& pattern2, const std::string& lift2Speed = "20.0") {
    PutFiles(pattern1, pattern2, lift2Speed);
    game = MakeGameWith<PickerScreen>("PICKERSCREEN");
  }
  void Enter() { ASSERT_EQ(gGame->ChangeScreen("PICKERSCREEN", 0), 1); }
  void ToPlay() {
    Steps(game, 33);
    ASSERT_EQ(game->state, MiniGamePlay);
    game->OnPointer(InputPenDown, 160, 120);
    ASSERT_FALSE(game->caption.IsVisible());
  }
  // Steps until item i of belt 1 will be under hook 1 when a trip started now reaches the bottom, then
  // taps "LIFT1".
  void GrabFromBelt1(int32_t i) {
    Sprite* item = game->belt1.items[i]->sprite;
    for (int n = 0; n < 500; ++n) {
      int32_t arrival = item->x - 3 * BeltSpeed;
      if (arrival <= HookPointX && HookPointX < arrival + 30 && game->crane1->hook->y == 0) break;
      game->Update();
    }
    Tap(game, Lift1X, LiftY);
    ASSERT_EQ(game->crane1->descending, 1);
  }
  UiElement* Element(const char* name) { return game->hudPages.FindElement(name); }
  int32_t StepsWhilePlaying(int32_t limit) {
    int32_t n = 0;
    while (game->state == MiniGamePlay && gCurrentScreen == game && n < limit) {
      game->Update();
      ++n;
    }
    return n;
  }
  void RunToFinish() {
    for (int i = 0; i < 2000 && gCurrentScreen == game; ++i) game->Update();
  }

  PickerScreen* game = nullptr;
  // Layout lines written after the fixture's own.
  std::vector<std::pair<std::string, std::vector<std::string>>> extraLines;
};

TEST_F(PickerGameTest, EntryBuildsBeltsCranesAndTheTwoLiftPage) {
  Start("2001", "12");
  SetCareer(1, 0, 40);
  Enter();
  EXPECT_EQ(gGame->profile.careerGame, CareerStepPicker);
  EXPECT_EQ(game->state, MiniGameFadeIn);
  EXPECT_EQ(game->counter.shownValue, 40);
  EXPECT_EQ(game->garbageTotal, 2);
  ASSERT_EQ(game->belt1.items.count, 2);
  ASSERT_EQ(game->belt2.items.count, 2);
  // Belt 1 comes from the right, belt 2 (moving right) from the left.
  EXPECT_EQ(game->belt1.items[0]->sprite->x, 320);
  EXPECT_EQ(game->belt1.items[1]->sprite->x, 320 + 30 + 2 * 40);
  EXPECT_EQ(game->belt2.items[0]->sprite->x, -30);
  EXPECT_EQ(game->belt2.items[1]->sprite->x, -60);
  EXPECT_EQ(game->belt2.items[0]->sprite->z, 1000u);
  EXPECT_EQ(game->belt1.items[0]->sprite->frame, 0 + 5 / 2 + 1);  // garbage of tile 1
  EXPECT_EQ(game->belt2.items[0]->sprite->frame, 1);               // good item of tile 2
  EXPECT_EQ(game->belt2.items[1]->sprite->frame, 1 + 5 / 2 + 1);   // garbage of tile 2
  EXPECT_EQ(game->crane1->done, 0);
  EXPECT_EQ(game->crane2->done, 0);
  EXPECT_EQ(game->crane1->hook->z, static_cast<uint32_t>(PickerHookZ));
  EXPECT_EQ(game->crane1->speed, 20 * 65536);
  EXPECT_NE(game->hudPages.FindElementInPage("PAGE_GAME_TWOLIFT", "LIFT2"), nullptr);
  EXPECT_NE(Element("LIFT2"), nullptr);  // the two-lift page is shown
  // Nothing moves before the caption is gone.
  Steps(game, 33 + 10);
  EXPECT_EQ(game->belt1.items[0]->sprite->x, 320);
  Tap(game, Lift1X, LiftY);  // only hides the caption
  EXPECT_EQ(game->crane1->descending, 0);
  Steps(game, 1);
  EXPECT_EQ(game->belt1.items[0]->sprite->x, 320 - BeltSpeed);
}

TEST_F(PickerGameTest, GarbageRemovedWinsAndTheGoodItemCostsFive) {
  // Garbage, good, garbage, garbage: three grabs of garbage and one of the good item make +10.
  Start("2010202", "");
  SetCareer(1, 0, 100);
  gGame->profile.weekSum = 30;
  Enter();
  ToPlay();
  EXPECT_EQ(Element("LIFT2"), nullptr);  // the one-lift page
  EXPECT_EQ(game->crane2->leaving, 1);
  GrabFromBelt1(0);
  GrabFromBelt1(1);
  for (int n = 0; n < 10 && game->held1 == nullptr; ++n) game->Update();
  ASSERT_NE(game->held1, nullptr);
  EXPECT_EQ(game->held1->garbage, 0);
  EXPECT_EQ(game->counter.targetValue, 100);  // +5 for the garbage, -5 at the grab of the good item
  GrabFromBelt1(2);
  GrabFromBelt1(3);
  // Let the last trip end.
  StepsWhilePlaying(10);
  EXPECT_EQ(game->garbageBroken, 3);
  EXPECT_EQ(game->goodBroken, 1);
  EXPECT_EQ(game->counter.targetValue, 110);
  // The good item broken does not lower the result: every garbage item is gone.
  EXPECT_EQ(game->ResultPercent(), 100);
  EXPECT_EQ(Element("RATING")->sprite->frame, 3);
  EXPECT_GE(game->actors.count, 4);
  // The belt runs empty, crane 1 leaves, and the game is won with 100.
  StepsWhilePlaying(2000);
  EXPECT_EQ(game->crane1->done, 1);
  EXPECT_EQ(game->crane2->done, 1);
  EXPECT_EQ(game->state, MiniGameFadeOut);
  EXPECT_EQ(gGame->profile.weekSum, 130);
  EXPECT_EQ(gGame->profile.strikes, 0);
  RunToFinish();
  EXPECT_EQ(Recorder("MEMORYSCREEN")->enters, 1);
  EXPECT_EQ(gGame->profile.careerScore, 110);
}

TEST_F(PickerGameTest, GoodItemGrabbedRaisesTheAlarmAtTheTop) {
  Start("1", "");
  SetCareer(1, 0, 100);
  Enter();
  ToPlay();
  GrabFromBelt1(0);
  for (int n = 0; n < 10 && game->held1 == nullptr; ++n) game->Update();
  ASSERT_NE(game->held1, nullptr);
  EXPECT_EQ(game->counter.targetValue, 95);  // at the grab
  EXPECT_LT(Element("ALARM")->sprite->animation, 0);
  for (int n = 0; n < 10 && game->held1 != nullptr; ++n) game->Update();
  EXPECT_EQ(game->goodBroken, 1);
  EXPECT_GE(Element("ALARM")->sprite->animation, 0);  // at the break, back at the top
}

TEST_F(PickerGameTest, LettingTheGarbagePassIsALostGame) {
  Start("2020", "");
  SetCareer(1, 2, 0);
  Enter();
  ToPlay();
  StepsWhilePlaying(3000);
  EXPECT_EQ(game->state, MiniGameBoss);
  EXPECT_EQ(gGame->profile.weekSum, 0);
  EXPECT_EQ(gGame->profile.strikes, 3);
  EXPECT_EQ(game->boss->frame, 2);
  RunToFinish();
  EXPECT_EQ(Recorder("MENUSCREEN")->enters, 1);
  EXPECT_EQ(Recorder("MENUSCREEN")->lastParam, 1);  // fired: the high-score page
}

TEST_F(PickerGameTest, PracticeLevelWithoutGarbageIsWonAndGoesUpALevel) {
  Start("111", "");
  SetPractice(1, 7);
  Enter();
  ToPlay();
  StepsWhilePlaying(3000);
  EXPECT_EQ(game->state, MiniGameFadeOut);
  EXPECT_EQ(game->ResultPercent(), 100);
  // The won practice game enters the picker again, one level higher, with the score carried.
  for (int i = 0; i < 2000 && gGame->profile.practiceLevel == 1; ++i) game->Update();
  EXPECT_EQ(gGame->profile.practiceLevel, 2);
  EXPECT_EQ(gGame->profile.practiceScore, 7);
  EXPECT_EQ(gGame->profile.practiceFailed, 0);
  EXPECT_EQ(gCurrentScreen, game);
}

TEST_F(PickerGameTest, HookWithoutSpeedStillLeavesSoTheGameEnds) {
  // A crane that could never rise out would keep the game from ending: it moves a pixel a step.
  Start("1", "1", "0");
  SetCareer(1, 0, 0);
  Enter();
  EXPECT_EQ(game->crane2->speed, 65536);
  ToPlay();
  StepsWhilePlaying(3000);
  EXPECT_EQ(game->crane2->done, 1);
  EXPECT_EQ(game->crane2->hook->y, -40);
  EXPECT_EQ(game->state, MiniGameFadeOut);
}

TEST_F(PickerGameTest, MissingSectionFadesInWithoutBeltsOrCranes) {
  Start("2", "");
  SetCareer(5, 0, 0);  // no section "5"
  Enter();
  EXPECT_EQ(game->state, MiniGameFadeIn);
  EXPECT_EQ(game->crane1, nullptr);
  Steps(game, 50);
  EXPECT_EQ(game->state, MiniGamePlay);
  Tap(game, Lift1X, LiftY);
  EXPECT_EQ(game->crane1, nullptr);
  EXPECT_EQ(game->OnKey(InputKeyDown, GameKeyApp1, 0), 1);
  ASSERT_EQ(gGame->ChangeScreen("MENUSCREEN", 0), 1);
}

// ---- required layout names ----

TEST_F(PickerGameTest, RequiredLayoutNamesEmptyOrAbsentAreTheMissingFileReportOfTheLayoutFileAndKey) {
  for (const char* key : {"Msg", "score", "itemspr", "bg", "belt1", "belt2", "lift1", "lift2", "spot1", "spot2"}) {
    for (bool remove : {false, true}) {
      SCOPED_TRACE(std::string(key) + (remove ? " absent" : " empty"));
      TearDown();
      SetUp();
      Start("2001", "12");
      SetCareer(1, 0, 0);
      BlankLayoutKey("picker/layout.ini", key, remove);
      EXPECT_EQ(FatalText([&] { gGame->ChangeScreen("PICKERSCREEN", 0); }), LayoutKeyText("picker/layout.ini", key));
    }
  }
}

// The sounds of crane 1's work in the order they play: down, the grab, at the top "correct" (garbage)
// or "wrong" (a good item) with "break", and the rise out once the belt is cleared.
TEST_F(PickerGameTest, CraneSoundsFollowItsWork) {
  Start("201", "");
  SetCareer(1, 0, 100);
  Enter();
  ToPlay();
  MarkEffects();
  GrabFromBelt1(0);
  GrabFromBelt1(1);
  StepsWhilePlaying(3000);
  ASSERT_EQ(game->state, MiniGameFadeOut);
  EXPECT_EQ(EffectKinds(), (std::vector<std::string>{"crane1down", "cranegrab", "correct", "break", "crane1down",
                                                     "cranegrab", "wrong", "break", "crane1endup"}));
  // Crane 2 of a two-lift level: down (it comes back empty) and its rise out.
  TearDown();
  SetUp();
  Start("1", "1");
  SetCareer(1, 0, 100);
  Enter();
  ToPlay();
  MarkEffects();
  Tap(game, Lift2X, LiftY);
  EXPECT_EQ(EffectKinds(), (std::vector<std::string>{"crane2down"}));
  Steps(game, 1);
  Tap(game, Lift2X, LiftY);  // on its way down: nothing
  EXPECT_EQ(EffectKinds().size(), 1u);
  StepsWhilePlaying(3000);
  EXPECT_EQ(Played("crane2endup"), 1);
  EXPECT_EQ(Played("crane1endup"), 1);
  EXPECT_EQ(Played("cranegrab"), 0);
}

// The belt sprites play "loop" when their speed is above 0 and "loop2" otherwise; "effect2" starts on
// its last frame. With the caption gone, every 200th step plays "effect" on effect2 with the steam
// sound and every 1500th plays it on effect with the flame, each only while the sprite is at rest.
TEST_F(PickerGameTest, BeltLoopsByTheSpeedsSignAndTheEffectsTimers) {
  PutSprite("picker/flame", 10, 10, 3, {}, {{"effect", 1, "ABC", "", ""}});
  // The steam's animation runs for 3 x 81 steps: it is still running when the next 200th step comes.
  PutSprite("picker/steam", 10, 10, 3, {}, {{"effect", 80, "CBA", "", ""}});
  extraLines = {{"effect", {IniQuoted("picker/flame.spr"), "0", "0"}},
                {"effect2", {IniQuoted("picker/steam.spr"), "20", "0"}}};
  // 240 good items a slot apart (70 pixels, 8.75 steps): the belt is busy past step 1500. (A gap
  // wider than the picture would leave it cleared.)
  std::string row;
  for (int i = 0; i < 60; ++i) row += "10";
  for (int i = 0; i < 3; ++i) extraLines.push_back({"itempattern1", {IniQuoted(row)}});
  Start(row, "");
  SetCareer(1, 0, 0);
  Enter();
  EXPECT_EQ(game->belt1.sprite->animation, 1);  // speed1 is -8: "loop2"
  EXPECT_EQ(game->belt2.sprite->animation, 0);  // speed2 is +8: "loop"
  ASSERT_NE(game->effect, nullptr);
  ASSERT_NE(game->effect2, nullptr);
  EXPECT_EQ(game->effect->frame, 0);
  EXPECT_EQ(game->effect2->frame, 2);
  ToPlay();
  ASSERT_EQ(game->belt1.items.count, 240);
  MarkEffects();
  Steps(game, 199);
  ASSERT_EQ(game->state, MiniGamePlay);
  EXPECT_EQ(game->effect2->animation, SpriteNoAnimation);
  EXPECT_EQ(Played("steam"), 0);
  Steps(game, 1);
  EXPECT_EQ(game->effect2->animation, 0);
  EXPECT_EQ(Played("steam"), 1);
  Steps(game, 1299);
  ASSERT_EQ(game->state, MiniGamePlay);
  EXPECT_EQ(Played("steam"), 4);  // steps 200, 600, 1000 and 1400
  EXPECT_EQ(Played("flame"), 0);
  EXPECT_EQ(game->effect->animation, SpriteNoAnimation);
  Steps(game, 1);
  EXPECT_EQ(game->effect->animation, 0);
  EXPECT_EQ(Played("flame"), 1);
  EXPECT_EQ(game->state, MiniGamePlay);
}

// "RATING" of the page that shows (two lifts or one): 0 below 80 %, 1 below 85, 2 below 95, 3 at 100;
// the other page's element is left alone.
TEST_F(PickerGameTest, RatingBoundsOnTheCurrentPage) {
  for (bool twoLifts : {false, true}) {
    SCOPED_TRACE(twoLifts);
    TearDown();
    SetUp();
    Start("2", twoLifts ? "1" : "");
    SetCareer(1, 0, 0);
    Enter();
    const char* shown = twoLifts ? "PAGE_GAME_TWOLIFT" : "PAGE_GAME_ONELIFT";
    const char* hidden = twoLifts ? "PAGE_GAME_ONELIFT" : "PAGE_GAME_TWOLIFT";
    struct Case {
      int32_t total, broken, frame;
    };
    for (const Case c : {Case{10, 10, 3}, Case{10, 7, 0}, Case{10, 8, 1}, Case{10, 9, 2}, Case{9, 5, 0}}) {
      game->garbageTotal = c.total;
      game->garbageBroken = c.broken;
      game->UpdateRating();
      EXPECT_EQ(game->hudPages.FindElementInPage(shown, "RATING")->sprite->frame, c.frame) << c.broken;
      EXPECT_EQ(game->hudPages.FindElementInPage(hidden, "RATING")->sprite->frame, 0);
    }
  }
}

// The HUD page the level's belts choose, missing from the HUD file, is the missing-file report of the file.
TEST_F(PickerGameTest, TheHudPageOfTheLevelsLiftsMissingIsTheMissingFileReportOfTheFile) {
  for (bool twoLifts : {false, true}) {
    const std::string page = twoLifts ? "PAGE_GAME_TWOLIFT" : "PAGE_GAME_ONELIFT";
    SCOPED_TRACE(page);
    TearDown();
    SetUp();
    Start("2", twoLifts ? "1" : "");
    SetCareer(1, 0, 0);
    const std::string text = files_->Text("picker/ui.ini");
    const std::string edited = IniWithoutSection(text, page);
    ASSERT_NE(edited, text);
    files_->Put("picker/ui.ini", edited);
    EXPECT_EQ(FatalText([&] { gGame->ChangeScreen("PICKERSCREEN", 0); }), MissingFileText("picker/ui.ini: " + page));
  }
}

// Pause, resume and the way out to the menu on the picker itself, in the career and in practice.
TEST_F(PickerGameTest, PauseStopsTheBeltsResumeGoesOnMenuLeads) {
  for (bool practice : {false, true}) {
    SCOPED_TRACE(practice);
    TearDown();
    SetUp();
    Start("2", "");
    if (practice) {
      SetPractice(1, 20);
    } else {
      SetCareer(1, 1, 40);
    }
    Enter();
    ToPlay();
    Steps(game, 2);
    Sprite* item = game->belt1.items[0]->sprite;
    const int32_t x = item->x;
    Tap(game, 305, 5);  // "EXIT"
    ASSERT_EQ(game->state, MiniGamePause);
    EXPECT_TRUE(game->pausePages.FindPage("PAGE_PAUSE")->layer->IsVisible());
    EXPECT_EQ(gGame->soundController.paused, 1);
    Tap(game, Lift1X, LiftY);  // the HUD is not taken while paused
    Steps(game, 20);
    EXPECT_EQ(item->x, x);
    EXPECT_EQ(game->crane1->descending, 0);
    EXPECT_EQ(game->playTicks, 2);
    game->OnPointer(InputPenDown, 105, 155);  // "RESUME"
    EXPECT_EQ(game->state, MiniGamePlay);
    EXPECT_FALSE(game->pausePages.FindPage("PAGE_PAUSE")->layer->IsVisible());
    EXPECT_EQ(gGame->soundController.paused, 0);
    Steps(game, 1);
    EXPECT_EQ(item->x, x - BeltSpeed);
    Tap(game, 305, 5);
    game->OnPointer(InputPenDown, 105, 105);  // "MENU"
    EXPECT_EQ(gCurrentScreen, Recorder("MENUSCREEN"));
    EXPECT_EQ(Recorder("MENUSCREEN")->lastParam, practice ? 2 : 0);
    EXPECT_EQ(gGame->profile.strikes, practice ? 0 : 1);
  }
}

// A practice game that lets the garbage pass: the boss with frame 2, no strike, the practice page.
TEST_F(PickerGameTest, LostPracticeGameShowsTheBossAndReturnsToThePracticePage) {
  Start("2020", "");
  SetPractice(1, 30);
  gGame->profile.strikes = 1;
  Enter();
  ToPlay();
  StepsWhilePlaying(3000);
  EXPECT_EQ(game->state, MiniGameBoss);
  EXPECT_EQ(game->boss->frame, 2);
  EXPECT_EQ(gGame->profile.practiceFailed, 1);
  EXPECT_EQ(gGame->profile.strikes, 1);
  RunToFinish();
  EXPECT_EQ(gCurrentScreen, Recorder("MENUSCREEN"));
  EXPECT_EQ(Recorder("MENUSCREEN")->lastParam, 2);
  EXPECT_EQ(gGame->profile.practiceLevel, 1);
}

// Half the garbage removed is 50 %: a lost game, with the 50 still added to the week sum.
TEST_F(PickerGameTest, HalfTheGarbageIsALostGameThatStillCountsItsShare) {
  Start("202", "");
  SetCareer(1, 0, 0);
  gGame->profile.weekSum = 10;
  Enter();
  ToPlay();
  GrabFromBelt1(0);
  StepsWhilePlaying(3000);
  EXPECT_EQ(game->garbageBroken, 1);
  EXPECT_EQ(game->ResultPercent(), 50);
  EXPECT_EQ(game->state, MiniGameBoss);
  EXPECT_EQ(gGame->profile.strikes, 1);
  EXPECT_EQ(gGame->profile.weekSum, 60);
}

// The alarm starts only when it is at rest: a running alarm is not queued again.
TEST_F(PickerGameTest, AlarmStartsOnlyAtRest) {
  Start("1", "");
  SetCareer(1, 0, 0);
  Enter();
  Sprite* alarm = Element("ALARM")->sprite;
  game->RaiseAlarm();
  EXPECT_EQ(alarm->animation, 0);
  alarm->UpdateAnimation();
  game->RaiseAlarm();
  EXPECT_EQ(alarm->animation, 0);
  EXPECT_EQ(alarm->queuedAnimation, SpriteNoAnimation);
}

}  // namespace
