// The balloon game as the player meets it: entered through the game object from a generated layout,
// played with the stylus to its end, and judged: the week sum, the strike, the rating, the wait for the
// last burst pieces and the screen that follows.
#include "game/balloon/balloon_screen.h"
#include "game/effects/burst_manager.h"
#include "tests/game/minigame/minigame_fixture.h"

namespace {

class BalloonGameTest : public MiniGameTest {
 protected:
  // Balloons 20 x 30 whose first four columns are magenta; the field at (0, 20), 320 x 200.
  void PutFiles(int32_t maxBalloons, int32_t maxOnScreen) {
    std::vector<std::pair<int, int>> clear;
    for (int f = 0; f < 6; ++f)
      for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 4; ++x) clear.push_back({x, f * 30 + y});
    PutSprite("balloon/balloon", 20, 30, 6, clear);
    for (int k = 1; k <= 6; ++k) PutSprite("balloon/balloon" + std::to_string(k) + "_piece", 4, 4, 2);
    IniWriter ini;
    ini.Section("1")
        .Line("Msg", {IniQuoted("cap"), IniQuoted("GO")})
        .Line("pointfont", {IniQuoted("namefont")})
        .Line("score", {IniQuoted("gfx/digits.spr"), "200", "0", "10", "1"})
        .Line("Layerpos", {"0", "20", "320", "200"})
        .Line("maxballoon", {std::to_string(maxBalloons)})
        .Line("maxscreenballoon", {std::to_string(maxOnScreen)})
        .Line("balloonfile", {IniQuoted("balloon/balloon.spr")})
        .Line("music", {IniQuoted("tune.xm")});
    files_->Put("balloon/layout.ini", ini.Text());
    files_->Put("balloon/ui.ini", HudText());
    files_->Put("balloon/ui_pause.ini", PauseText());
  }

  void Start(int32_t maxBalloons, int32_t maxOnScreen) {
    PutFiles(maxBalloons, maxOnScreen);
    game = MakeGameWith<BalloonScreen>("BALLOONSCREEN");
  }
  void Enter() { ASSERT_EQ(gGame->ChangeScreen("BALLOONSCREEN", 0), 1); }
  // Through the fade and the caption (hidden by a tap, which hits nothing).
  void ToPlay() {
    Steps(game, 33);
    ASSERT_EQ(game->state, MiniGamePlay);
    game->OnPointer(InputPenDown, 100, 100);
    game->OnPointer(InputPenUp, 100, 100);
    ASSERT_FALSE(game->caption.IsVisible());
  }
  // Moves the first balloon into the field at (100, 50) of the field and taps its opaque middle.
  void HitOne() {
    ASSERT_GT(game->balloons.count, 0);
    BalloonRecord* record = game->balloons[0];
    record->sprite->SetPosition(100, 50, KeepCoord);
    int32_t before = game->hits;
    Tap(game, 100 + 10, 20 + 50 + 15);
    ASSERT_EQ(game->hits, before + 1);
  }
  // Update steps until the screen changes or the state leaves Play.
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
  UiElement* Rating() { return game->hudPages.FindElement("RATING"); }

  BalloonScreen* game = nullptr;
};

TEST_F(BalloonGameTest, EntryBuildsTheFieldFromTheLayout) {
  Start(20, 5);
  SetCareer(1, 0, 321);
  Enter();
  EXPECT_EQ(gGame->profile.careerGame, CareerStepBalloon);
  EXPECT_EQ(game->updatePeriod, 20u);
  EXPECT_EQ(game->balloonLayer->x, 0);
  EXPECT_EQ(game->balloonLayer->y, 20);
  EXPECT_EQ(game->balloonLayer->w, 320);
  EXPECT_EQ(game->balloonLayer->h, 200);
  EXPECT_EQ(game->balloons.count, 5);
  EXPECT_EQ(game->balloonsLeft, 15);
  EXPECT_EQ(game->counter.shownValue, 321);
  EXPECT_EQ(game->state, MiniGameFadeIn);
  ASSERT_NE(game->burst.layer, nullptr);
  EXPECT_EQ(game->burst.layer->scene, game->scene);
  EXPECT_NE(game->pointFont, nullptr);
  // Nothing moves while the caption shows.
  Steps(game, 33 + 20);
  for (BalloonRecord* r : game->balloons) EXPECT_EQ(r->sprite->y, r->y / 65536);
  Fixed16 y0 = game->balloons[0]->y;
  Steps(game, 5);
  EXPECT_EQ(game->balloons[0]->y, y0);
}

// "pointhold" of the level: the steps a hit's points stay whole, none when the key is missing, held to
// 0 .. 10 s of steps (500).
TEST_F(BalloonGameTest, PointHoldIsReadFromTheLevelAndHeldToItsRange) {
  struct Case {
    const char* line;  // appended to the level's section; "" for none
    int32_t steps;
  };
  const Case cases[] = {{"", 0}, {"pointhold = 30\r\n", 30}, {"pointhold = -5\r\n", 0},
                        {"pointhold = 100000\r\n", 500}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    TearDown();
    SetUp();
    Start(20, 5);
    files_->Put("balloon/layout.ini", files_->Text("balloon/layout.ini") + c.line);
    SetCareer(1, 0, 0);
    Enter();
    EXPECT_EQ(game->pointHoldSteps, c.steps);
  }
}

TEST_F(BalloonGameTest, FourteenHitsOfTwentyWinSeventy) {
  Start(20, 5);
  SetCareer(1, 0, 0);
  gGame->profile.weekSum = 100;
  Enter();
  ToPlay();
  EXPECT_EQ(game->hits, 0);  // the tap that hid the caption hit nothing
  for (int i = 0; i < 14; ++i) HitOne();
  EXPECT_EQ(game->balloonsLeft, 1);
  EXPECT_EQ(Rating()->sprite->frame, 2);  // 70: phase 2
  // The rest escape at the top; the game ends with the last balloon and the last burst piece.
  StepsWhilePlaying(5000);
  EXPECT_EQ(game->balloons.count, 0);
  EXPECT_EQ(game->burst.PieceCount(), 0);
  EXPECT_EQ(game->state, MiniGameFadeOut);
  EXPECT_EQ(game->waitTicks, 40);  // steps before the fade out or the boss
  EXPECT_EQ(gGame->profile.weekSum, 170);
  EXPECT_EQ(gGame->profile.strikes, 0);
  RunToFinish();
  EXPECT_EQ(Recorder("LEVELSCREEN")->enters, 1);
  EXPECT_GT(gGame->profile.careerScore, 0);
}

TEST_F(BalloonGameTest, TenHitsOfTwentyAreALostGame) {
  Start(20, 5);
  SetCareer(1, 1, 0);
  Enter();
  ToPlay();
  for (int i = 0; i < 10; ++i) HitOne();
  StepsWhilePlaying(5000);
  EXPECT_EQ(game->state, MiniGameBoss);
  EXPECT_EQ(game->waitTicks, 40);  // steps before the fade out or the boss
  EXPECT_EQ(gGame->profile.weekSum, 50);
  EXPECT_EQ(gGame->profile.strikes, 2);
  EXPECT_EQ(game->boss->frame, 1);  // the strikes before this one
}

TEST_F(BalloonGameTest, GameWaitsForTheLastBurstPieces) {
  Start(1, 1);
  SetCareer(1, 0, 0);
  Enter();
  ToPlay();
  HitOne();
  EXPECT_EQ(game->balloons.count, 0);
  EXPECT_EQ(game->burst.PieceCount(), 7);
  // The pieces live 32 steps; the step that removes the last one also ends the game.
  int32_t steps = StepsWhilePlaying(100);
  EXPECT_EQ(game->burst.PieceCount(), 0);
  EXPECT_EQ(steps, 32);
  EXPECT_EQ(game->state, MiniGameFadeOut);
  EXPECT_EQ(Rating()->sprite->frame, 3);
}

TEST_F(BalloonGameTest, MoreOnScreenThanInTheLevelIsHeldToTheLevel) {
  // A layout asking for more balloons in flight than the level has: only the level's balloons fly, so
  // the result never passes 100.
  Start(3, 8);
  SetCareer(1, 0, 0);
  Enter();
  EXPECT_EQ(game->balloons.count, 3);
  EXPECT_EQ(game->balloonsLeft, 0);
  ToPlay();
  for (int i = 0; i < 3; ++i) HitOne();
  EXPECT_EQ(game->ResultPercent(), 100);
}

TEST_F(BalloonGameTest, LeaveTakesTheGameOut) {
  Start(20, 5);
  SetCareer(1, 0, 0);
  Enter();
  ToPlay();
  HitOne();
  ASSERT_EQ(gGame->ChangeScreen("MENUSCREEN", 0), 1);
  EXPECT_EQ(game->balloons.count, 0);
  EXPECT_EQ(game->pointTexts.count, 0);
  EXPECT_EQ(game->pointFont, nullptr);
  EXPECT_EQ(game->burst.layer, nullptr);
  EXPECT_EQ(game->scene, nullptr);
  // And it can be entered again.
  Enter();
  EXPECT_EQ(game->balloons.count, 5);
}

// ---- required layout names ----

TEST_F(BalloonGameTest, RequiredLayoutNamesEmptyOrAbsentAreTheMissingFileReportOfTheLayoutFileAndKey) {
  for (const char* key : {"Msg", "pointfont", "score", "balloonfile"}) {
    for (bool remove : {false, true}) {
      SCOPED_TRACE(std::string(key) + (remove ? " absent" : " empty"));
      TearDown();
      SetUp();
      Start(20, 5);
      SetCareer(1, 0, 0);
      BlankLayoutKey("balloon/layout.ini", key, remove);
      EXPECT_EQ(FatalText([&] { gGame->ChangeScreen("BALLOONSCREEN", 0); }),
                LayoutKeyText("balloon/layout.ini", key));
    }
  }
  // The balloon game reads its keys also when the level has no section: every name is then empty,
  // the first required one ("Msg") is reported.
  TearDown();
  SetUp();
  Start(20, 5);
  SetCareer(4, 0, 0);
  EXPECT_EQ(FatalText([&] { gGame->ChangeScreen("BALLOONSCREEN", 0); }), LayoutKeyText("balloon/layout.ini", "Msg"));
}

// "RATING" by the share hit: phase 0 below 40 %, 1 below 60, 2 below 80, 3 at 100; 80 and 90 leave it.
TEST_F(BalloonGameTest, RatingBoundsOfTheShareHit) {
  Start(20, 5);
  SetCareer(1, 0, 0);
  Enter();
  struct Case {
    int32_t hits, frame;
  };
  // Of 10 balloons; in this order every bound is crossed both ways.
  for (const Case c : {Case{10, 3}, Case{3, 0}, Case{4, 1}, Case{5, 1}, Case{6, 2}, Case{7, 2}, Case{8, 2},
                       Case{9, 2}, Case{3, 0}, Case{8, 0}}) {
    game->maxBalloons = 10;
    game->hits = c.hits;
    game->UpdateRating();
    EXPECT_EQ(Rating()->sprite->frame, c.frame) << c.hits;
  }
}

}  // namespace
