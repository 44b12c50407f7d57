// The whole game on the generated archive, on the headless device: the start-up runs the intro into
// the menu, and every screen enters, runs and draws through a few thousand update steps of taps without
// a missing file or any other fatal message. This is what proves that every file the screens load by a
// name the archive gives them is there and reads.
#include "tests/tools/game_run_fixture.h"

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
