// The mini-game frame through a small game built from its helpers: level sections, the career step
// stored on entry, the fade and caption, pause and resume, the results with strikes, boss and firing,
// practice runs, the career order of screen changes and the exit key.
#include "game/minigame/minigame_frame.h"

#include "tests/game/minigame/minigame_fixture.h"
#include "velmar/ini/ini_reader.h"

namespace {

// A game with no rules of its own: PlayStep counts its steps, and the test decides the result.
class ProbeGame : public MiniGameFrame {
 public:
  ProbeGame(DisplaySurface* display, const MiniGameInfo* gameInfo) : MiniGameFrame(display, gameInfo) {}

  void Enter(int32_t) override {
    ++enters;
    EnterCareerStep();
    CreateFrameScene();
    layer = new SpriteLayer();
    scene->AddLayer(layer, 2);
    AddFader();
    ResetFrame();
    playSteps = 0;
    IniReader layout;
    if (OpenLayout(&layout)) {
      ReadCaptionAndScore(&layout, layer);
      LoadDecorations(&layout, layer, 0);
      PlayLayoutMusic(&layout);
      LoadBoss(layer);
    }
    state = MiniGameFadeIn;
    LoadPages();
    StartCaption(layer);
  }
  void PlayStep() override { ++playSteps; }
  int32_t PlayPointer(int32_t event, int32_t, int32_t, UiElement*) override {
    lastGameEvent = event;
    return 1;
  }

  SpriteLayer* layer = nullptr;
  int32_t enters = 0;
  int32_t playSteps = 0;
  int32_t lastGameEvent = 0;
};

class FrameTest : public MiniGameTest {
 protected:
  // Layout sections "1" to "10", each with its caption "L<n>" and a score counter at x = n.
  void PutGameFiles(const MiniGameInfo* info) {
    IniWriter ini;
    for (int level = 1; level <= 10; ++level) {
      ini.Section(std::to_string(level));
      ini.Line("Msg", {IniQuoted("cap"), IniQuoted("L" + std::to_string(level))});
      ini.Line("score", {IniQuoted("gfx/digits.spr"), std::to_string(level), "0", "50", "9"});
      ini.Line("music", {IniQuoted("tune.xm")});
      ini.Line("spr", {IniQuoted(ButtonFile), "10", "10"});
    }
    files_->Put(info->layoutFile, ini.Text());
    files_->Put(info->hudFile, HudText());
    files_->Put(info->pauseFile, PauseText());
  }

  ProbeGame* Start(const MiniGameInfo* info = &MiniGamePickerInfo) {
    PutGameFiles(info);
    MakeGame({info->screenName});
    game_ = new ProbeGame(surface_, info);
    gGame->AddScreen(game_);
    return game_;
  }
  void EnterGame() { ASSERT_EQ(gGame->ChangeScreen(game_->info->screenName, 0), 1); }
  // Fade in (33 steps) and a tap that hides the caption.
  void ToPlay() {
    Steps(game_, 33);
    ASSERT_EQ(game_->state, MiniGamePlay);
    game_->OnPointer(InputPenDown, 160, 120);
    ASSERT_FALSE(game_->caption.IsVisible());
  }
  // From a decided result to the screen change: every state machine step until the screen is left.
  void RunToFinish() {
    for (int i = 0; i < 1000 && gCurrentScreen == game_; ++i) game_->Update();
  }

  ProbeGame* game_ = nullptr;
};

TEST(MiniGameFrameRules, LevelIsWeekOrPracticeLevelHeldToTen) {
  struct Case {
    int32_t week, practiceLevel, practice, level;
  };
  const Case cases[] = {{1, 5, 0, 1}, {9, 1, 0, 9}, {10, 1, 0, 10}, {12, 1, 0, 10}, {12, 3, 1, 3},
                        {2, 11, 1, 10}, {0, 0, 1, 1}, {-4, 0, 0, 1}};
  for (const Case& c : cases) {
    PlayerProfile profile;
    profile.week = c.week;
    profile.practiceLevel = c.practiceLevel;
    EXPECT_EQ(MiniGameLevel(&profile, c.practice), c.level) << c.week << " " << c.practiceLevel;
  }
}

TEST(MiniGameFrameRules, RatingPhases) {
  struct Case {
    int32_t percent, b1, b2, b3, phase;
  };
  const Case cases[] = {
      // puzzle
      {70, 80, 85, 95, 0}, {79, 80, 85, 95, 0}, {80, 80, 85, 95, 1}, {84, 80, 85, 95, 1}, {85, 80, 85, 95, 2},
      {90, 80, 85, 95, 2}, {95, 80, 85, 95, -1}, {99, 80, 85, 95, -1}, {100, 80, 85, 95, 3},
      // memory and balloon: 80 and 90 leave the phase as it was
      {0, 40, 60, 80, 0}, {40, 40, 60, 80, 1}, {50, 40, 60, 80, 1}, {60, 40, 60, 80, 2}, {70, 40, 60, 80, 2},
      {80, 40, 60, 80, -1}, {90, 40, 60, 80, -1}, {100, 40, 60, 80, 3}};
  for (const Case& c : cases) {
    EXPECT_EQ(RatingPhase(c.percent, c.b1, c.b2, c.b3), c.phase) << c.percent;
  }
}

TEST(MiniGameFrameRules, CareerOrder) {
  EXPECT_STREQ(NextCareerScreen(CareerStepPuzzle), "PICKERSCREEN");
  EXPECT_STREQ(NextCareerScreen(CareerStepPicker), "MEMORYSCREEN");
  EXPECT_STREQ(NextCareerScreen(CareerStepMemory), "SELECTORSCREEN");
  EXPECT_STREQ(NextCareerScreen(CareerStepSelector), "BALLOONSCREEN");
  EXPECT_STREQ(NextCareerScreen(CareerStepBalloon), "LEVELSCREEN");
  EXPECT_EQ(NextCareerScreen(0), nullptr);
  EXPECT_EQ(NextCareerScreen(6), nullptr);
}

TEST_F(FrameTest, SectionFollowsWeekInCareerAndLevelInPractice) {
  Start();
  struct Case {
    int32_t practice, week, level;
    const char* caption;
    int32_t counterX;
  };
  const Case cases[] = {{0, 3, 7, "L3", 3}, {0, 12, 1, "L10", 10}, {1, 7, 3, "L3", 3}, {1, 1, 14, "L10", 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    if (c.practice) {
      SetPractice(c.level, 0);
      gGame->profile.week = c.week;
    } else {
      SetCareer(c.week, 0, 0);
      gGame->profile.practiceLevel = c.level;
    }
    EnterGame();
    EXPECT_STREQ(game_->msgText, c.caption);
    EXPECT_EQ(game_->counter.x, c.counterX);
    EXPECT_EQ(game_->layoutRead, 1);
  }
}

TEST_F(FrameTest, CareerEntryStoresAndSavesTheStepPracticeLeavesTheProfile) {
  Start(&MiniGameMemoryInfo);
  SetCareer(2, 1, 1234);
  gGame->profile.careerGame = 1;
  RemoveGameFile("profile.dat");
  EnterGame();
  EXPECT_EQ(gGame->profile.careerGame, CareerStepMemory);
  std::vector<uint8_t> saved = GameFile("profile.dat");
  ASSERT_EQ(saved.size(), ProfileFileSize);
  EXPECT_EQ(Le32(saved, 20), CareerStepMemory);
  EXPECT_EQ(game_->updatePeriod, 20u);
  // The counter starts from the carried career score.
  EXPECT_EQ(game_->counter.shownValue, 1234);

  SetPractice(2, 77);
  gGame->profile.careerGame = 1;
  RemoveGameFile("profile.dat");
  EnterGame();
  EXPECT_EQ(gGame->profile.careerGame, 1);
  EXPECT_TRUE(GameFile("profile.dat").empty());
  EXPECT_EQ(game_->counter.shownValue, 77);
}

TEST_F(FrameTest, FadeInThenCaptionThenPlay) {
  Start();
  SetCareer(1, 0, 0);
  EnterGame();
  EXPECT_EQ(game_->fader->level, 32);
  EXPECT_FALSE(game_->caption.IsVisible());
  EXPECT_EQ(game_->caption.sprite->zoom, ZoomOne / 4);
  Steps(game_, 32);
  EXPECT_EQ(game_->fader->level, 0);
  EXPECT_EQ(game_->state, MiniGameFadeIn);
  Steps(game_, 1);  // the step that notices the end of the fade
  EXPECT_EQ(game_->state, MiniGamePlay);
  EXPECT_TRUE(game_->caption.IsVisible());
  // The caption zooms to full size in 12 steps; nothing of the game runs meanwhile.
  Steps(game_, 11);
  EXPECT_LT(game_->caption.sprite->zoom, ZoomOne);
  Steps(game_, 1);
  EXPECT_EQ(game_->caption.sprite->zoom, ZoomOne);
  Steps(game_, 20);
  EXPECT_EQ(game_->playSteps, 0);
  // Keys are taken while the caption shows; a tap only hides it.
  EXPECT_EQ(game_->OnKey(InputKeyDown, GameKeyApp1, 0), 1);
  EXPECT_EQ(game_->OnPointer(InputPenDown, 50, 50), 0);
  EXPECT_FALSE(game_->caption.IsVisible());
  EXPECT_EQ(game_->lastGameEvent, 0);
  Steps(game_, 3);
  EXPECT_EQ(game_->playSteps, 3);
  EXPECT_EQ(game_->OnPointer(InputPenDown, 50, 50), 1);
  EXPECT_EQ(game_->lastGameEvent, InputPenDown);
}

TEST_F(FrameTest, StylusAndKeysOutsidePlayAreNotTaken) {
  Start();
  SetCareer(1, 0, 0);
  EnterGame();
  EXPECT_EQ(game_->OnPointer(InputPenDown, 50, 50), 0);
  EXPECT_EQ(game_->OnKey(InputKeyDown, GameKeyApp4, 0), 0);  // does not end the program in FadeIn
  EXPECT_TRUE(HeadlessExitCodes().empty());
}

TEST_F(FrameTest, PauseAndResume) {
  Start();
  SetCareer(1, 0, 0);
  EnterGame();
  ToPlay();
  UiPage* pausePage = game_->pausePages.FindPage("PAGE_PAUSE");
  ASSERT_NE(pausePage, nullptr);
  EXPECT_FALSE(pausePage->layer->IsVisible());
  // A pen-down on EXIT is the game's; the release pauses.
  game_->OnPointer(InputPenDown, 305, 5);
  EXPECT_EQ(game_->state, MiniGamePlay);
  EXPECT_EQ(game_->OnPointer(InputPenUp, 305, 5), 1);
  EXPECT_EQ(game_->state, MiniGamePause);
  EXPECT_TRUE(pausePage->layer->IsVisible());
  EXPECT_EQ(gGame->soundController.paused, 1);
  int32_t before = game_->playSteps;
  Steps(game_, 10);
  EXPECT_EQ(game_->playSteps, before);
  EXPECT_EQ(game_->OnKey(InputKeyDown, GameKeyApp4, 0), 0);
  EXPECT_TRUE(HeadlessExitCodes().empty());
  // Only a pen-down counts in the pause menu.
  EXPECT_EQ(game_->OnPointer(InputPenUp, 105, 155), 1);
  EXPECT_EQ(game_->state, MiniGamePause);
  EXPECT_EQ(game_->OnPointer(InputPenDown, 105, 155), 1);
  EXPECT_EQ(game_->state, MiniGamePlay);
  EXPECT_FALSE(pausePage->layer->IsVisible());
  EXPECT_EQ(gGame->soundController.paused, 0);
}

TEST_F(FrameTest, MenuFromPauseAbandonsTheGame) {
  struct Case {
    int32_t practice, menuPage;
  };
  for (const Case c : {Case{0, 0}, Case{1, 2}}) {
    SCOPED_TRACE(c.practice);
    if (gGame == nullptr) Start();
    if (c.practice) {
      SetPractice(4, 50);
    } else {
      SetCareer(3, 1, 500);
      gGame->profile.weekSum = 120;
    }
    EnterGame();
    PlayerProfile before = gGame->profile;
    ToPlay();
    game_->counter.Add(300);
    Steps(game_, 5);
    Tap(game_, 305, 5);
    ASSERT_EQ(game_->state, MiniGamePause);
    game_->OnPointer(InputPenDown, 105, 105);
    EXPECT_EQ(gCurrentScreen, Recorder("MENUSCREEN"));
    EXPECT_EQ(Recorder("MENUSCREEN")->lastParam, c.menuPage);
    EXPECT_EQ(game_->scene, nullptr);
    PlayerProfile& after = gGame->profile;
    EXPECT_EQ(after.careerGame, before.careerGame);
    EXPECT_EQ(after.careerScore, before.careerScore);
    EXPECT_EQ(after.weekSum, before.weekSum);
    EXPECT_EQ(after.strikes, before.strikes);
    EXPECT_EQ(after.practiceLevel, before.practiceLevel);
    EXPECT_EQ(after.practiceScore, before.practiceScore);
  }
}

TEST_F(FrameTest, WonCareerGamesFollowTheCareerOrder) {
  struct Case {
    const MiniGameInfo* info;
    const char* next;
    int32_t direct;  // the change skips the profile save
  };
  const Case cases[] = {{&MiniGamePuzzleInfo, "PICKERSCREEN", 0},
                        {&MiniGamePickerInfo, "MEMORYSCREEN", 0},
                        {&MiniGameMemoryInfo, "SELECTORSCREEN", 0},
                        {&MiniGameSelectorInfo, "BALLOONSCREEN", 1},
                        {&MiniGameBalloonInfo, "LEVELSCREEN", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.next);
    TearDown();
    SetUp();
    Start(c.info);
    SetCareer(2, 0, 100);
    EnterGame();
    ToPlay();
    game_->counter.Add(40);
    game_->AddToWeekSum(70);
    game_->WinGame(40);
    EXPECT_EQ(game_->state, MiniGameFadeOut);
    EXPECT_EQ(game_->waitTicks, 40);
    RemoveGameFile("profile.dat");
    RunToFinish();
    EXPECT_EQ(gCurrentScreen, Recorder(c.next));
    EXPECT_EQ(Recorder(c.next)->lastParam, 0);
    EXPECT_EQ(gGame->profile.careerScore, 140);
    EXPECT_EQ(gGame->profile.weekSum, 70);
    EXPECT_EQ(gGame->profile.strikes, 0);
    EXPECT_EQ(GameFile("profile.dat").empty(), c.direct == 1);
  }
}

TEST_F(FrameTest, LostCareerGameShowsTheBossAndCountsAStrike) {
  Start();
  SetCareer(4, 1, 900);
  EnterGame();
  ToPlay();
  game_->LoseGame(40);
  EXPECT_EQ(game_->state, MiniGameBoss);
  EXPECT_EQ(game_->boss->frame, 1);  // the strikes before this one
  EXPECT_EQ(gGame->profile.strikes, 2);
  Steps(game_, 40);  // the pause before the boss
  EXPECT_EQ(game_->boss->alpha, 0);
  Steps(game_, 32);
  EXPECT_EQ(game_->boss->alpha, 32);
  EXPECT_EQ(game_->state, MiniGameBoss);
  Steps(game_, 1);
  EXPECT_EQ(game_->state, MiniGameFadeOut);
  EXPECT_EQ(game_->waitTicks, 100);
  EXPECT_EQ(Played("fired"), 0);
  RunToFinish();
  // Not the third strike: the career goes on with the next game.
  EXPECT_EQ(gCurrentScreen, Recorder("MEMORYSCREEN"));
  EXPECT_EQ(gGame->profile.strikes, 2);
  EXPECT_EQ(gGame->profile.careerScore, 900);
}

TEST_F(FrameTest, ThirdStrikeFiresAndEndsTheCareer) {
  Start();
  SetCareer(6, 2, 5000);  // above every default high score
  std::snprintf(gGame->profile.name, sizeof gGame->profile.name, "ABC");
  EnterGame();
  ToPlay();
  MarkEffects();
  game_->LoseGame(0);
  EXPECT_EQ(game_->boss->frame, 2);
  EXPECT_EQ(gGame->profile.strikes, 3);
  Steps(game_, 33);
  EXPECT_EQ(game_->state, MiniGameFadeOut);
  EXPECT_EQ(Played("fired"), 1);
  RunToFinish();
  EXPECT_EQ(gCurrentScreen, Recorder("MENUSCREEN"));
  EXPECT_EQ(Recorder("MENUSCREEN")->lastParam, 1);
  EXPECT_STREQ(gGame->highScores.entries[0].name, "ABC");
  EXPECT_EQ(gGame->highScores.entries[0].score, 5000u);
  EXPECT_EQ(gGame->profile.week, 1);  // the profile was reset
  EXPECT_EQ(gGame->profile.strikes, 0);
  EXPECT_EQ(gGame->profile.freshProfile, 1);
}

TEST_F(FrameTest, PracticeRunsGoUpALevelOrBackToThePracticePage) {
  Start();
  SetPractice(3, 200);
  gGame->profile.strikes = 1;
  EnterGame();
  ToPlay();
  game_->counter.Add(25);
  game_->WinGame(0);
  RunToFinish();
  // The same game again, one level higher, with the score carried.
  EXPECT_EQ(gCurrentScreen, game_);
  EXPECT_EQ(game_->enters, 2);
  EXPECT_EQ(gGame->profile.practiceLevel, 4);
  EXPECT_EQ(gGame->profile.practiceScore, 225);
  EXPECT_EQ(game_->counter.shownValue, 225);

  ToPlay();
  game_->LoseGame(0);
  EXPECT_EQ(game_->boss->frame, 2);
  EXPECT_EQ(gGame->profile.practiceFailed, 1);
  EXPECT_EQ(gGame->profile.strikes, 1);
  RunToFinish();
  EXPECT_EQ(gCurrentScreen, Recorder("MENUSCREEN"));
  EXPECT_EQ(Recorder("MENUSCREEN")->lastParam, 2);
  EXPECT_EQ(gGame->profile.practiceLevel, 4);
  EXPECT_EQ(gGame->profile.practiceScore, 225);
  EXPECT_EQ(Played("fired"), 0);
}

TEST_F(FrameTest, ExitKeyEndsTheProgramInPlayExceptInTheBalloonGame) {
  for (const MiniGameInfo* info : {&MiniGamePickerInfo, &MiniGameBalloonInfo}) {
    SCOPED_TRACE(info->screenName);
    TearDown();
    SetUp();
    Start(info);
    SetCareer(1, 0, 0);
    EnterGame();
    Steps(game_, 33);  // Play, the caption still shown
    bool exited = false;
    try {
      EXPECT_EQ(game_->OnKey(InputKeyDown, GameKeyApp4, 0), 1);
    } catch (const HeadlessExit&) {
      exited = true;
    }
    EXPECT_EQ(exited, info->exitKeyEnds == 1);
    std::vector<UINT> codes = HeadlessExitCodes();
    if (exited) {
      ASSERT_EQ(codes.size(), 1u);
      EXPECT_EQ(codes[0], 0u);
    } else {
      EXPECT_TRUE(codes.empty());
    }
  }
}

TEST_F(FrameTest, MissingLayoutSectionLeavesAPlayableScreen) {
  Start();
  files_->Put(MiniGamePickerInfo.layoutFile, std::string("[99]\r\nMsg = \"cap\", \"X\"\r\n"));
  SetCareer(1, 0, 0);
  EnterGame();
  EXPECT_EQ(game_->layoutRead, 0);
  EXPECT_EQ(game_->boss, nullptr);
  EXPECT_EQ(game_->caption.sprite, nullptr);
  Steps(game_, 33);
  EXPECT_EQ(game_->state, MiniGamePlay);
  Steps(game_, 2);
  EXPECT_EQ(game_->playSteps, 2);  // no caption to wait for
  // A loss without a boss still runs to its end.
  game_->LoseGame(0);
  RunToFinish();
  EXPECT_EQ(gCurrentScreen, Recorder("MEMORYSCREEN"));
}

TEST_F(FrameTest, RatingShowsOnTheHud) {
  Start();
  SetCareer(1, 0, 0);
  EnterGame();
  UiElement* rating = game_->hudPages.FindElementInPage("PAGE_GAME", "RATING");
  ASSERT_NE(rating, nullptr);
  game_->ShowRating(60, 40, 60, 80);
  EXPECT_EQ(rating->sprite->frame, 2);
  game_->ShowRating(90, 40, 60, 80);  // kept
  EXPECT_EQ(rating->sprite->frame, 2);
  game_->ShowRating(100, 40, 60, 80);
  EXPECT_EQ(rating->sprite->frame, 3);
  game_->ShowRating(10, 40, 60, 80);
  EXPECT_EQ(rating->sprite->frame, 0);
}

TEST_F(FrameTest, LeaveTakesEverythingOut) {
  Start();
  SetCareer(1, 0, 0);
  EnterGame();
  ToPlay();
  EXPECT_GE(HeadlessAudioKit()->CountCalls("StartModule"), 1);
  gGame->ChangeScreen("LEVELSCREEN", 0);
  EXPECT_EQ(game_->scene, nullptr);
  EXPECT_EQ(game_->scenes.count, 0);
  EXPECT_EQ(game_->hudPages.pages.count, 0);
  EXPECT_EQ(game_->pausePages.pages.count, 0);
  // Entering again builds everything anew.
  EnterGame();
  EXPECT_EQ(game_->scenes.count, 1);
  EXPECT_NE(game_->boss, nullptr);
}

// A practice game lost with three strikes left in the profile from a career is no firing: no "fired",
// and a career loss never counts past the third strike.
TEST_F(FrameTest, PracticeWithThreeStrikesIsNotFiredAndStrikesStopAtThree) {
  Start();
  SetPractice(1, 0);
  gGame->profile.strikes = 3;
  EnterGame();
  ToPlay();
  MarkEffects();
  game_->LoseGame(0);
  Steps(game_, 33);
  EXPECT_EQ(game_->state, MiniGameFadeOut);
  EXPECT_EQ(Played("fired"), 0);
  EXPECT_EQ(gGame->profile.strikes, 3);
  SetCareer(1, 3, 0);
  game_->LoseGame(0);
  EXPECT_EQ(gGame->profile.strikes, 3);
}

// The intro caption stands at the middle of the scene.
TEST_F(FrameTest, CaptionIsCentredOnTheScene) {
  Start();
  SetCareer(1, 0, 0);
  EnterGame();
  EXPECT_EQ(game_->caption.x, BackBufferWidth / 2);
  EXPECT_EQ(game_->caption.y, BackBufferHeight / 2);
}

}  // namespace
