// The belt selector as it is played: the rhythm in which the pattern sends items out, the roll of an
// item through the roads and switches into a box or to its break, the colours chosen, and the end of
// the game: the result rounded to tens, the rating, the week sum, strikes and the screen that follows.
#include <algorithm>

#include "tests/game/selector/selector_fixture.h"
#include "tests/support/case_names.h"

namespace {

// The junction map of the routing tests: the start (0, 1), a road, the junction (2, 1) with arms left,
// up (the red box) and down (a corner turning right into the yellow box).
const std::vector<std::string> JunctionMap = {"..r.", "S##.", "..#y"};
constexpr int32_t Red = 0;
constexpr int32_t Yellow = 1;

// Where an item rolls: the switch's frame and the item's colour give the last cell it reached and
// whether it was delivered there.
struct RouteCase {
  const char* name;
  int32_t switchFrame;
  int32_t colour;
  int32_t delivered;
  int32_t lastCol, lastRow;
};

class SelectorRouteTest : public SelectorTest, public ::testing::WithParamInterface<RouteCase> {};

TEST_P(SelectorRouteTest, SwitchAndColourDecideTheBox) {
  const RouteCase& c = GetParam();
  Start({JunctionMap});
  SetCareer(1, 0, 50);
  Enter();
  ToPlay();
  ASSERT_EQ(game->switches.count, 1);
  // Set as the switch is left by a tap or by the junction's own set-up; frame 1 (right, onto nothing)
  // only a broken switch picture could show.
  game->switches[0]->sprite->SetFrame(c.switchFrame);
  game->nextColour = c.colour;
  int32_t lastCol = -1, lastRow = -1, lastDirection = DirectionNone;
  int32_t n = 0;
  while (game->state == MiniGamePlay && n++ < 1000) {
    game->Update();
    if (game->items.count == 1) {
      ASSERT_EQ(game->items[0]->colour, c.colour);
      ASSERT_EQ(game->items[0]->sprite->frame, c.colour);
      lastCol = game->items[0]->col;
      lastRow = game->items[0]->row;
      lastDirection = game->items[0]->direction;
    }
  }
  // A delivered item leaves in the step it enters its box: the box is the next cell on its way.
  if (game->delivered == 1) {
    lastCol += lastDirection == DirectionRight ? 1 : lastDirection == DirectionLeft ? -1 : 0;
    lastRow += lastDirection == DirectionDown ? 1 : lastDirection == DirectionUp ? -1 : 0;
  }
  EXPECT_EQ(game->spawned, 1);
  EXPECT_EQ(game->delivered, c.delivered);
  EXPECT_EQ(lastCol, c.lastCol);
  EXPECT_EQ(lastRow, c.lastRow);
  EXPECT_EQ(game->counter.targetValue, c.delivered ? 55 : 45);
  // A broken item flies apart in four pieces.
  EXPECT_EQ(game->actors.count, c.delivered ? 0 : 4);
  EXPECT_EQ(game->state, c.delivered ? MiniGameFadeOut : MiniGameBoss);
}

INSTANTIATE_TEST_SUITE_P(
    Junction, SelectorRouteTest,
    ::testing::Values(RouteCase{"UpRedIntoRed", 0, Red, 1, 2, 0},
                      RouteCase{"UpYellowBreaksAtRed", 0, Yellow, 0, 2, 0},
                      RouteCase{"DownYellowTurnsIntoYellow", 2, Yellow, 1, 3, 2},
                      RouteCase{"DownRedBreaksAtYellow", 2, Red, 0, 3, 2},
                      // Pointing back at the item: it breaks as it enters the cell before the junction.
                      RouteCase{"LeftBreaksBeforeTheJunction", 3, Red, 0, 1, 1},
                      // Pointing onto nothing: the item breaks in the junction.
                      RouteCase{"RightBreaksInTheJunction", 1, Red, 0, 2, 1}),
    [](const ::testing::TestParamInfo<RouteCase>& info) { return std::string(info.param.name); });

TEST_F(SelectorTest, ItemLeavesTheStartToTheRightAndRollsIntoItsBox) {
  // Black, green, green, red: the left of the start is outside the map, so the item goes right.
  Start({{"S##r"}});
  SetCareer(1, 0, 0);
  Enter();
  ToPlay();
  EXPECT_EQ(game->nextColour, Red);  // the only colour
  Steps(game, 25);
  ASSERT_EQ(game->items.count, 1);
  SelectorItem* item = game->items[0];
  EXPECT_EQ(item->direction, DirectionRight);
  EXPECT_EQ(item->sprite->x, TableX);
  EXPECT_EQ(item->sprite->y, TableY);
  EXPECT_EQ(item->sprite->z, 2u);
  StepsWhilePlaying(200);
  EXPECT_EQ(game->delivered, 1);
  EXPECT_EQ(game->items.count, 0);
}

TEST_F(SelectorTest, PatternSendsItemsInItsRhythmAndItemsRestInPatternSteps) {
  // "1001" with a wait of 25: items on the 25th and the 100th play step, none in between. Speed 1 on a
  // long road keeps the first item rolling all the while.
  SelectorLevel level{{"S########r"}, "1001", 25, "1.0"};
  Start(level);
  SetCareer(1, 0, 0);
  Enter();
  EXPECT_EQ(game->itemTotal, 2);
  ToPlay();
  Steps(game, 24);
  EXPECT_EQ(game->spawned, 0);
  Steps(game, 1);
  ASSERT_EQ(game->spawned, 1);
  ASSERT_EQ(game->items.count, 1);
  Sprite* first = game->items[0]->sprite;
  // Steps 26 to 49 move it 24 pixels; step 50 reads the next pattern character and moves nothing.
  Steps(game, 24);
  EXPECT_EQ(first->x, TableX + 24);
  Steps(game, 1);
  EXPECT_EQ(first->x, TableX + 24);
  Steps(game, 1);
  EXPECT_EQ(first->x, TableX + 25);
  // Over four full rounds of 25 steps it moves 24 pixels a round.
  Steps(game, 48);  // up to step 99, with the pattern step 75
  EXPECT_EQ(game->spawned, 1);
  EXPECT_EQ(first->x, TableX + 25 + 48 - 1);
  EXPECT_GT(game->preview->alpha, 0);  // still pulsing: an item is to come
  Steps(game, 1);
  EXPECT_EQ(game->spawned, 2);
  // Once the last item has left the start the preview stays transparent.
  for (int i = 0; i < 60; ++i) {
    game->Update();
    ASSERT_EQ(game->preview->alpha, 0);
  }
}

TEST_F(SelectorTest, PreviewPulsesAndShowsTheNextColour) {
  SelectorLevel level{{"S########r"}, "11", 200};
  Start(level);
  SetCareer(1, 0, 0);
  Enter();
  ToPlay();
  EXPECT_EQ(game->preview->frame, Red);
  std::vector<int32_t> alphas;
  for (int i = 0; i < 70; ++i) {
    game->Update();
    alphas.push_back(game->preview->alpha);
  }
  // Up by one a step to 32, one step to notice, then down by one a step.
  EXPECT_EQ(alphas[0], 1);
  EXPECT_EQ(alphas[31], 32);
  EXPECT_EQ(alphas[32], 32);
  EXPECT_EQ(alphas[33], 31);
  EXPECT_EQ(alphas[64], 0);
  EXPECT_EQ(*std::max_element(alphas.begin(), alphas.end()), 32);
}

TEST_F(SelectorTest, ColoursOfTwoItemsInARowDifferWithTwoBoxColours) {
  Start({JunctionMap});
  SetCareer(1, 0, 0);
  Enter();
  int32_t previous = game->nextColour;
  for (int i = 0; i < 40; ++i) {
    game->ChooseNextColour();
    ASSERT_TRUE(game->nextColour == Red || game->nextColour == Yellow);
    if (i > 0) {
      ASSERT_NE(game->nextColour, previous);
    }
    previous = game->nextColour;
    EXPECT_EQ(game->preview->frame, game->nextColour);
    EXPECT_EQ(game->preview->alpha, 0);
  }
}

TEST_F(SelectorTest, ItemComingBackToTheStartBreaks) {
  // Start (0, 0) right to (1, 0), down to (1, 1), left to (0, 1), up into the start. The junction
  // (1, 1) also has an arm right to the box; its switch is set to send the item left.
  Start({{"S#..", "###r"}});
  SetCareer(1, 0, 0);
  Enter();
  ToPlay();
  ASSERT_EQ(game->switches.count, 1);
  Switch* sw = game->switches[0];
  ASSERT_EQ(sw->col, 1);
  ASSERT_EQ(sw->row, 1);
  sw->sprite->SetFrame(3);  // left
  std::vector<std::pair<int32_t, int32_t>> cells;
  for (int n = 0; n < 400 && game->state == MiniGamePlay; ++n) {
    game->Update();
    if (game->items.count == 1) {
      std::pair<int32_t, int32_t> cell{game->items[0]->col, game->items[0]->row};
      if (cells.empty() || cells.back() != cell) cells.push_back(cell);
    }
  }
  EXPECT_EQ(cells, (std::vector<std::pair<int32_t, int32_t>>{{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}));
  EXPECT_EQ(game->delivered, 0);
  EXPECT_EQ(game->actors.count, 4);
}

TEST_F(SelectorTest, WallOrDeadEndBreaksTheItemSoTheGameEnds) {
  // The road ends at a value outside the colour code, which stops items like a wall: a dead end.
  Start({{"S##x", "...r"}});
  SetCareer(1, 0, 20);
  Enter();
  EXPECT_EQ(game->IsRoad(3, 0), 0);
  ToPlay();
  int32_t steps = StepsWhilePlaying(1000);
  EXPECT_LT(steps, 1000);
  EXPECT_EQ(game->delivered, 0);
  EXPECT_EQ(game->counter.targetValue, 15);
  EXPECT_EQ(game->state, MiniGameBoss);
}

// The end of a game from its counts: the share delivered rounded to tens, lost at 50 or less.
struct ResultCase {
  int32_t total, delivered;
  int32_t percent;
  bool lost;
  int32_t ratingFrame;  // after the last delivery; -1: as it was before (frame 0 here)
};

class SelectorResultTest : public SelectorTest, public ::testing::WithParamInterface<ResultCase> {};

TEST_P(SelectorResultTest, ShareDeliveredRoundedToTensDecidesTheGame) {
  const ResultCase& c = GetParam();
  Start({{"S#r"}, std::string(static_cast<size_t>(c.total), '1')});
  SetCareer(1, 1, 300);
  gGame->profile.weekSum = 100;
  Enter();
  ToPlay();
  ASSERT_EQ(game->itemTotal, c.total);
  // The pattern used up and the roads empty, with the counts of the case.
  game->patternPos = c.total;
  game->delivered = c.delivered;
  game->UpdateRating();
  game->Update();
  EXPECT_EQ(game->ResultPercent(), c.percent);
  EXPECT_EQ(gGame->profile.weekSum, 100 + c.percent);
  EXPECT_EQ(game->waitTicks, SelectorEndPause);
  EXPECT_EQ(Element("RATING")->sprite->frame, c.ratingFrame < 0 ? 0 : c.ratingFrame);
  if (c.lost) {
    EXPECT_EQ(game->state, MiniGameBoss);
    EXPECT_EQ(gGame->profile.strikes, 2);
    EXPECT_EQ(game->boss->frame, 1);
  } else {
    EXPECT_EQ(game->state, MiniGameFadeOut);
    EXPECT_EQ(gGame->profile.strikes, 1);
  }
}

INSTANTIATE_TEST_SUITE_P(Counts, SelectorResultTest,
                         ::testing::Values(ResultCase{8, 5, 60, false, 2},   // 62.5 -> 62 -> 60
                                           ResultCase{2, 1, 50, true, 1},    // 50 is lost
                                           ResultCase{9, 5, 60, false, 2},   // 55.5 -> 55 -> 60
                                           ResultCase{9, 4, 40, true, 1},    // 44.4 -> 40
                                           ResultCase{3, 2, 70, false, 2},   // 66.6 -> 70
                                           ResultCase{5, 4, 80, false, -1},  // 80 keeps the frame
                                           ResultCase{4, 4, 100, false, 3},
                                           ResultCase{6, 0, 0, true, 0}),
                         [](const auto& info) {
                           return "Delivered" + case_names::Number(info.param.delivered) + "Of" +
                                  case_names::Number(info.param.total);
                         });

// The career game as it is played: a player who sets the switch for each item as it leaves the start,
// right for the first `right` items and wrong for the rest.
class SelectorCareerTest : public SelectorTest {
 protected:
  void Play(int32_t right) {
    int32_t seen = 0;
    for (int n = 0; n < 5000 && game->state == MiniGamePlay; ++n) {
      game->Update();
      if (game->spawned == seen) continue;
      seen = game->spawned;
      int32_t colour = game->items[game->items.count - 1]->colour;
      bool toRed = (colour == Red) == (seen <= right);
      game->switches[0]->sprite->SetFrame(toRed ? 0 : 2);
    }
  }
};

TEST_F(SelectorCareerTest, FiveOfEightDeliveredWinsAndTheBalloonGameFollowsDirectly) {
  SelectorLevel level{JunctionMap, "11111111", 60};
  Start(level);
  SetCareer(1, 0, 100);
  gGame->profile.weekSum = 20;
  Enter();
  EXPECT_EQ(gGame->profile.careerGame, CareerStepSelector);
  const std::vector<uint8_t> savedOnEntry = GameFile("profile.dat");
  ASSERT_FALSE(savedOnEntry.empty());
  ToPlay();
  Play(5);
  EXPECT_EQ(game->spawned, 8);
  EXPECT_EQ(game->delivered, 5);
  EXPECT_EQ(game->state, MiniGameFadeOut);
  EXPECT_EQ(Element("RATING")->sprite->frame, 2);
  EXPECT_EQ(gGame->profile.weekSum, 20 + 60);
  EXPECT_EQ(gGame->profile.strikes, 0);
  EXPECT_EQ(game->counter.targetValue, 100 + 5 * 5 - 3 * 5);
  RunToScreenChange();
  EXPECT_EQ(Recorder("BALLOONSCREEN")->enters, 1);
  EXPECT_EQ(gGame->profile.careerScore, 110);
  // The change to the balloon game saves nothing: the file is as the entry wrote it.
  EXPECT_EQ(GameFile("profile.dat"), savedOnEntry);
}

TEST_F(SelectorCareerTest, AllWrongAtTheThirdStrikeFiresThePlayer) {
  SelectorLevel level{JunctionMap, "1111", 60};
  Start(level);
  SetCareer(1, 2, 40);
  Enter();
  ToPlay();
  Play(0);
  EXPECT_EQ(game->delivered, 0);
  EXPECT_EQ(game->state, MiniGameBoss);
  EXPECT_EQ(game->boss->frame, 2);
  EXPECT_EQ(gGame->profile.strikes, 3);
  EXPECT_EQ(Element("RATING")->sprite->frame, 0);
  RunToScreenChange();
  EXPECT_EQ(Recorder("MENUSCREEN")->enters, 1);
  EXPECT_EQ(Recorder("MENUSCREEN")->lastParam, 1);
  EXPECT_EQ(Recorder("BALLOONSCREEN")->enters, 0);
}

TEST_F(SelectorCareerTest, LostPracticeGameReturnsToThePracticePageWithoutAStrike) {
  SelectorLevel level{JunctionMap, "11", 60};
  Start(level);
  SetPractice(1, 30);
  gGame->profile.strikes = 1;
  gGame->profile.careerGame = CareerStepPicker;
  Enter();
  EXPECT_EQ(gGame->profile.careerGame, CareerStepPicker);  // practice leaves the career alone
  ToPlay();
  Play(1);  // one of two: 50, lost
  EXPECT_EQ(game->delivered, 1);
  EXPECT_EQ(game->state, MiniGameBoss);
  EXPECT_EQ(game->boss->frame, 2);
  EXPECT_EQ(gGame->profile.strikes, 1);
  EXPECT_EQ(gGame->profile.practiceFailed, 1);
  RunToScreenChange();
  EXPECT_EQ(Recorder("MENUSCREEN")->lastParam, 2);
}

TEST_F(SelectorCareerTest, WonPracticeGameEntersTheSelectorAgainOneLevelHigher) {
  SelectorLevel level{JunctionMap, "11", 60};
  Start(level);
  SetPractice(1, 30);
  Enter();
  ToPlay();
  Play(2);
  EXPECT_EQ(game->state, MiniGameFadeOut);
  for (int i = 0; i < 2000 && gGame->profile.practiceLevel == 1; ++i) game->Update();
  EXPECT_EQ(gGame->profile.practiceLevel, 2);
  EXPECT_EQ(gGame->profile.practiceScore, 40);
  EXPECT_EQ(gCurrentScreen, game);
  // Level 2 has no section: the screen entered again fades in to an empty game.
  EXPECT_EQ(game->state, MiniGameFadeIn);
  EXPECT_EQ(game->items.count, 0);
}

TEST_F(SelectorTest, RequiredLayoutNamesEmptyOrAbsentAreTheMissingFileReportOfTheLayoutFileAndKey) {
  // A level without a caption has no font to show one with: that is the missing file of "Msg".
  SelectorLevel level{{"..r.", "S##.", "..#y"}, "1", 25};
  level.withCaption = false;
  Start(level);
  SetCareer(1, 0, 0);
  EXPECT_EQ(FatalText([&] { gGame->ChangeScreen("SELECTORSCREEN", 0); }),
            LayoutKeyText("selector/layout.ini", "Msg"));
  for (const char* key : {"Msg", "score", "level", "itemgfx", "roadgfx", "switchgfx"}) {
    for (bool remove : {false, true}) {
      SCOPED_TRACE(std::string(key) + (remove ? " absent" : " empty"));
      TearDown();
      SetUp();
      Start(SelectorLevel{{"..r.", "S##.", "..#y"}, "1", 25});
      SetCareer(1, 0, 0);
      BlankLayoutKey("selector/layout.ini", key, remove);
      EXPECT_EQ(FatalText([&] { gGame->ChangeScreen("SELECTORSCREEN", 0); }),
                LayoutKeyText("selector/layout.ini", key));
    }
  }
  // Given and missing, the loader names the file.
  TearDown();
  SetUp();
  Start(SelectorLevel{{"S#r"}, "1", 25});
  SetCareer(1, 0, 0);
  std::string layout = files_->Text("selector/layout.ini");
  layout.replace(layout.find("selector/road.spr"), 17, "selector/gone.spr");
  files_->Put("selector/layout.ini", layout);
  EXPECT_EQ(FatalText([&] { gGame->ChangeScreen("SELECTORSCREEN", 0); }), MissingFileText("selector/gone.spr"));
}

TEST_F(SelectorTest, ItemWaitBelowTwoStillLetsItemsMove) {
  SelectorLevel level{{"S##r"}, "11", 1};
  Start(level);
  SetCareer(1, 0, 0);
  Enter();
  EXPECT_EQ(game->itemWait, SelectorMinItemWait);
  ToPlay();
  EXPECT_LT(StepsWhilePlaying(500), 500);
  EXPECT_EQ(game->spawned, 2);
}

// The sounds of the roads: a tap that turns a switch, an item leaving the start, an item delivered
// into its box ("beltinbox" and "correct") and one that breaks.
TEST_F(SelectorTest, SwitchItemBoxAndBreakSounds) {
  Start({JunctionMap, "11", 60});
  SetCareer(1, 0, 0);
  Enter();
  ToPlay();
  MarkEffects();
  Tap(game, SwitchCentreX(2), SwitchCentreY(1));
  EXPECT_EQ(EffectKinds(), (std::vector<std::string>{"beltselector"}));
  Tap(game, 300, 100);  // on no switch: silent
  EXPECT_EQ(EffectKinds().size(), 1u);
  game->switches[0]->sprite->SetFrame(0);  // up, into the red box
  game->nextColour = Red;
  for (int n = 0; n < 100 && game->spawned == 0; ++n) game->Update();
  game->nextColour = Yellow;
  StepsWhilePlaying(1000);
  EXPECT_EQ(game->delivered, 1);  // the second item, yellow, breaks at the red box
  EXPECT_EQ(EffectKinds(), (std::vector<std::string>{"beltselector", "beltappear", "beltinbox", "correct",
                                                     "beltappear", "break"}));
}

// The effect sprite plays its "Loop" (found by name, not the first animation) and runs every step.
TEST_F(SelectorTest, EffectPlaysItsLoop) {
  PutSprite("selector/effect", 10, 10, 3, {}, {{"Other", 1, "", "AB", ""}, {"Loop", 0, "", "CB", ""}});
  effectFile = "selector/effect.spr";
  Start({{"S##r"}});
  SetCareer(1, 0, 0);
  Enter();
  ASSERT_NE(game->effect, nullptr);
  EXPECT_EQ(game->effect->animation, 1);
  std::vector<int32_t> frames;
  for (int i = 0; i < 4; ++i) {
    game->Update();
    frames.push_back(game->effect->frame);
  }
  EXPECT_EQ(frames, (std::vector<int32_t>{2, 1, 2, 1}));
}

// Pause, resume and the way out to the menu on the selector itself, in the career and in practice.
TEST_F(SelectorTest, PauseStopsTheItemsResumeGoesOnMenuLeads) {
  for (bool practice : {false, true}) {
    SCOPED_TRACE(practice);
    TearDown();
    SetUp();
    Start({{"S########r"}, "1", 2, "1.0"});
    if (practice) {
      SetPractice(1, 20);
    } else {
      SetCareer(1, 1, 40);
    }
    Enter();
    ToPlay();
    Steps(game, 5);
    ASSERT_EQ(game->items.count, 1);
    Sprite* item = game->items[0]->sprite;
    const int32_t x = item->x;
    const uint32_t steps = game->stepCount;
    Tap(game, 305, 5);  // "EXIT"
    ASSERT_EQ(game->state, MiniGamePause);
    EXPECT_TRUE(game->pausePages.FindPage("PAGE_PAUSE")->layer->IsVisible());
    EXPECT_EQ(gGame->soundController.paused, 1);
    Steps(game, 20);
    EXPECT_EQ(item->x, x);
    EXPECT_EQ(game->stepCount, steps);
    game->OnPointer(InputPenDown, 105, 155);  // "RESUME"
    EXPECT_EQ(game->state, MiniGamePlay);
    EXPECT_FALSE(game->pausePages.FindPage("PAGE_PAUSE")->layer->IsVisible());
    EXPECT_EQ(gGame->soundController.paused, 0);
    Steps(game, 2);
    EXPECT_GT(item->x, x);
    Tap(game, 305, 5);
    game->OnPointer(InputPenDown, 105, 105);  // "MENU"
    EXPECT_EQ(gCurrentScreen, Recorder("MENUSCREEN"));
    EXPECT_EQ(Recorder("MENUSCREEN")->lastParam, practice ? 2 : 0);
    EXPECT_EQ(gGame->profile.strikes, practice ? 0 : 1);
  }
}

// Roads on several sides of the start: an item leaves to the left first, then right, up, down.
TEST_F(SelectorTest, ItemLeavesTheStartByTheFirstRoadOfLeftRightUpDown) {
  struct Case {
    std::vector<std::string> map;
    int32_t direction;
  };
  const Case cases[] = {{{"r#S#y"}, DirectionLeft},
                        {{"..y", ".S#", ".#r"}, DirectionRight},
                        {{".y.", ".#.", ".S.", ".#.", ".r."}, DirectionUp}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.direction);
    TearDown();
    SetUp();
    Start({c.map, "1", 2});
    SetCareer(1, 0, 0);
    Enter();
    ToPlay();
    for (int i = 0; i < 10 && game->spawned == 0; ++i) game->Update();
    ASSERT_EQ(game->items.count, 1);
    EXPECT_EQ(game->items[0]->direction, c.direction);
  }
}

// The end of the game waits 40 steps before the fade out starts.
TEST_F(SelectorTest, TheEndWaitsFortyStepsBeforeTheFade) {
  Start({{"S##r"}, "1", 2});
  SetCareer(1, 0, 0);
  Enter();
  ToPlay();
  game->nextColour = Red;
  StepsWhilePlaying(500);
  ASSERT_EQ(game->state, MiniGameFadeOut);
  EXPECT_EQ(game->waitTicks, 40);
  const int32_t level = game->fader->level;
  Steps(game, 40);
  EXPECT_EQ(game->fader->level, level);
  Steps(game, 1);
  EXPECT_EQ(game->fader->level, level + 1);
}

}  // namespace
