// The five mini-games entered without their layout file or without the level's section: each fades in
// to an empty game that never ends by itself, takes its HUD's EXIT, and its pause menu leads out.
#include "game/balloon/balloon_screen.h"
#include "game/memory/memory_screen.h"
#include "game/picker/picker_screen.h"
#include "game/puzzle/puzzle_screen.h"
#include "game/selector/selector_screen.h"
#include "tests/game/minigame/minigame_fixture.h"
#include "tests/support/ini_text_edit.h"

namespace {

struct GameCase {
  const MiniGameInfo* info;
  MiniGameFrame* (*make)(DisplaySurface* display);
};

const GameCase kGames[] = {
    {&MiniGamePuzzleInfo, [](DisplaySurface* d) -> MiniGameFrame* { return new PuzzleScreen(d); }},
    {&MiniGamePickerInfo, [](DisplaySurface* d) -> MiniGameFrame* { return new PickerScreen(d); }},
    {&MiniGameMemoryInfo, [](DisplaySurface* d) -> MiniGameFrame* { return new MemoryScreen(d); }},
    {&MiniGameSelectorInfo, [](DisplaySurface* d) -> MiniGameFrame* { return new SelectorScreen(d); }},
    {&MiniGameBalloonInfo, [](DisplaySurface* d) -> MiniGameFrame* { return new BalloonScreen(d); }},
};

class MissingLayoutTest : public MiniGameTest {
 protected:
  // The HUD (EXIT at (300, 0) on every page a game may show) and the pause page; the layout as given
  // ("" for none).
  MiniGameFrame* Start(const GameCase& g, const std::string& layout) {
    UiWriter ui;
    for (const char* page : {"PAGE_GAME", "PAGE_GAME_ONELIFT", "PAGE_GAME_TWOLIFT"}) {
      ui.Section(page);
      ui.Picture("BUTTON", "EXIT", ButtonFile, 300, 0, 5);
    }
    files_->Put(g.info->hudFile, ui.Text());
    files_->Put(g.info->pauseFile, PauseText());
    if (!layout.empty()) files_->Put(g.info->layoutFile, layout);
    MakeGame({g.info->screenName});
    MiniGameFrame* game = g.make(surface_);
    gGame->AddScreen(game);
    SetCareer(1, 0, 30);
    return game;
  }
};

TEST_F(MissingLayoutTest, EveryGameFadesInToAnEmptyGameThatOnlyThePauseMenuEnds) {
  // Level 1 is played; the file holds only a section for level 7.
  const std::string otherSection = "[7]\r\nMsg = \"cap\", \"SEVEN\"\r\n";
  for (const GameCase& g : kGames) {
    for (const std::string& layout : {std::string(), otherSection}) {
      // The balloon game reads its keys whenever the file loads (see the required-name test).
      if (g.info == &MiniGameBalloonInfo && !layout.empty()) continue;
      SCOPED_TRACE(std::string(g.info->screenName) + (layout.empty() ? " without a file" : " without a section"));
      TearDown();
      SetUp();
      MiniGameFrame* game = Start(g, layout);
      ASSERT_EQ(gGame->ChangeScreen(g.info->screenName, 0), 1);
      EXPECT_EQ(game->state, MiniGameFadeIn);
      EXPECT_EQ(game->fader->level, FadeLevelMax);
      int steps = 0;
      while (game->state != MiniGamePlay && steps < 200) {
        game->Update();
        ++steps;
      }
      ASSERT_EQ(game->state, MiniGamePlay);
      EXPECT_EQ(game->fader->level, 0);
      // No caption to wait for, nothing to win or lose: the game stays in play.
      EXPECT_FALSE(game->caption.IsVisible());
      Steps(game, 600);
      EXPECT_EQ(game->state, MiniGamePlay);
      EXPECT_EQ(gCurrentScreen, game);
      EXPECT_EQ(gGame->profile.strikes, 0);
      EXPECT_EQ(gGame->profile.weekSum, 0);
      // EXIT pauses; MENU leaves for the menu's main page and stores nothing.
      Tap(game, 305, 5);
      ASSERT_EQ(game->state, MiniGamePause);
      game->OnPointer(InputPenDown, 105, 105);
      EXPECT_EQ(gCurrentScreen, Recorder("MENUSCREEN"));
      EXPECT_EQ(Recorder("MENUSCREEN")->lastParam, 0);
      EXPECT_EQ(gGame->profile.careerScore, 30);
    }
  }
}

TEST_F(MissingLayoutTest, AHudOrPauseFileWithoutThePageTheGameShowsIsTheMissingFileReportOfTheFile) {
  // Without its HUD page a game has no EXIT; without the pause page no way back to the menu. The page
  // each game shows on a level without a layout (the picker's two-lift page: see the picker's tests).
  struct PageCase {
    const MiniGameInfo* info;
    const char* hudPage;
  };
  const PageCase pages[] = {{&MiniGamePuzzleInfo, "PAGE_GAME"},
                            {&MiniGamePickerInfo, "PAGE_GAME_ONELIFT"},
                            {&MiniGameMemoryInfo, "PAGE_GAME"},
                            {&MiniGameSelectorInfo, "PAGE_GAME"},
                            {&MiniGameBalloonInfo, "PAGE_GAME"}};
  for (const GameCase& g : kGames) {
    const char* hudPage = nullptr;
    for (const PageCase& p : pages) {
      if (p.info == g.info) hudPage = p.hudPage;
    }
    ASSERT_NE(hudPage, nullptr);
    for (bool pause : {false, true}) {
      const std::string file = pause ? g.info->pauseFile : g.info->hudFile;
      const std::string page = pause ? "PAGE_PAUSE" : hudPage;
      SCOPED_TRACE(file + " without " + page);
      TearDown();
      SetUp();
      Start(g, "");
      const std::string text = files_->Text(file);
      const std::string edited = IniWithoutSection(text, page);
      ASSERT_NE(edited, text);
      files_->Put(file, edited);
      EXPECT_EQ(FatalText([&] { gGame->ChangeScreen(g.info->screenName, 0); }), MissingFileText(file + ": " + page));
    }
  }
}

}  // namespace
