// The tile puzzle: tiles cut column by column, mixing timing, drag and drop with swaps, hints, the
// rating, the time-out balloon with its stages and loss, and the time bonus of a solved puzzle.
#include "game/puzzle/puzzle_screen.h"

#include <set>

#include "device/random.h"

#include "tests/game/minigame/minigame_fixture.h"

namespace {

constexpr int TableX = 40;
constexpr int TableY = 30;
constexpr int Tile = 32;
constexpr int BalloonX = 250;
constexpr int BalloonStart = 200;
constexpr int BalloonEnd = 150;

// 24-bit colour of the picture's 32 x 32 block (bx, by).
uint32_t BlockColour(int bx, int by) { return 0x200000u * static_cast<uint32_t>(bx + 1) + 0x002000u * static_cast<uint32_t>(by + 1) + 0x40u; }

struct PuzzleLayout {
  int pictureW = 96, pictureH = 64;
  int mixing = 4;
  int hints = 2;
  int gametime = 60;
  int tileSize = Tile;
  bool effects = true;
  bool withGfx = true;
  bool secondPicture = false;  // "gfx" also names a 64 x 64 picture (four tiles)
};

class PuzzleTest : public MiniGameTest {
 protected:
  void Put(const PuzzleLayout& l) {
    BmpSpec spec;
    spec.width = l.pictureW;
    spec.height = l.pictureH;
    spec.bitCount = 24;
    for (int y = 0; y < l.pictureH; ++y) {
      for (int x = 0; x < l.pictureW; ++x) spec.pixels.push_back(BlockColour(x / Tile, y / Tile));
    }
    files_->Put("gfx/pic.bmp", WriteBmp(spec));
    SprSpec spr;
    spr.bmp = "pic.bmp";
    files_->Put("gfx/pic.spr", WriteSpr(spr));
    PutSprite("gfx/sel", 36, 36);
    PutSprite("gfx/dest", 32, 32);
    PutSprite("gfx/balloon", 20, 20, 2);
    PutSprite("gfx/steam", 10, 10, 2, {}, {{"Loop", 1, "", "AB", ""}});
    PutSprite("gfx/flame", 10, 10, 2, {}, {{"Loop", 1, "", "AB", ""}});
    IniWriter ini;
    ini.Section("1");
    ini.Line("Msg", {IniQuoted("cap"), IniQuoted("GO")});
    ini.Line("score", {IniQuoted("gfx/digits.spr"), "0", "0", "50", "9"});
    ini.Line("tablex", {std::to_string(TableX)});
    ini.Line("tabley", {std::to_string(TableY)});
    ini.Line("tilesize", {std::to_string(l.tileSize)});
    ini.Line("mixing", {std::to_string(l.mixing)});
    ini.Line("maxhint", {std::to_string(l.hints)});
    if (l.secondPicture) {
      PutSprite("gfx/pic2", 64, 64);
      ini.Line("gfx", {IniQuoted("gfx/pic.spr"), IniQuoted("gfx/pic2.spr")});
    } else if (l.withGfx) {
      ini.Line("gfx", {IniQuoted("gfx/pic.spr")});
    }
    ini.Line("selection", {IniQuoted("gfx/sel.spr")});
    ini.Line("destrect", {IniQuoted("gfx/dest.spr")});
    ini.Line("balloon", {IniQuoted("gfx/balloon.spr"), std::to_string(BalloonX), std::to_string(BalloonStart),
                         std::to_string(BalloonEnd)});
    ini.Line("gametime", {std::to_string(l.gametime)});
    ini.Line("timebonus", {"5"});
    if (l.effects) {
      ini.Line("effect", {IniQuoted("gfx/steam.spr"), "200", "0"});
      ini.Line("effect2", {IniQuoted("gfx/flame.spr"), "200", "20"});
    }
    ini.Line("music", {IniQuoted("tune.xm")});
    files_->Put("puzzle/layout.ini", ini.Text());
    files_->Put("puzzle/ui.ini", HudText());
    files_->Put("puzzle/ui_pause.ini", PauseText());
  }

  PuzzleScreen* Start(const PuzzleLayout& l = PuzzleLayout()) {
    Put(l);
    puzzle_ = MakeGameWith<PuzzleScreen>("PUZZLESCREEN");
    SetCareer(1, 0, 0);
    EXPECT_EQ(gGame->ChangeScreen("PUZZLESCREEN", 0), 1);
    return puzzle_;
  }
  // Fade in, caption dismissed, mixing to its end.
  void ToPlay() {
    Steps(puzzle_, 33);
    ASSERT_EQ(puzzle_->state, MiniGameMixing);
    puzzle_->OnPointer(InputPenDown, 5, 5);
    for (int i = 0; i < 500 && puzzle_->state == MiniGameMixing; ++i) puzzle_->Update();
    ASSERT_EQ(puzzle_->state, MiniGamePlay);
  }
  // Every tile back home, then tiles a and b swapped.
  void ArrangeOneSwapAway(int a, int b) {
    for (PuzzleTile* t : puzzle_->tiles) {
      t->cellX = t->homeX - TableX;
      t->cellY = t->homeY - TableY;
    }
    std::swap(puzzle_->tiles[a]->cellX, puzzle_->tiles[b]->cellX);
    std::swap(puzzle_->tiles[a]->cellY, puzzle_->tiles[b]->cellY);
    puzzle_->PlaceTiles();
  }
  // The screen point in the middle of the cell the tile stands in.
  static std::pair<int, int> CellCentre(const PuzzleTile* t) {
    return {TableX + t->cellX + Tile / 2, TableY + t->cellY + Tile / 2};
  }
  void Drag(int from, int toX, int toY) {
    auto [x, y] = CellCentre(puzzle_->tiles[from]);
    puzzle_->OnPointer(InputPenDown, x, y);
    puzzle_->OnPointer(InputPenMove, toX, toY);
    puzzle_->OnPointer(InputPenUp, toX, toY);
  }

  PuzzleScreen* puzzle_ = nullptr;
};

TEST_F(PuzzleTest, TilesAreCutColumnByColumnAndTheRestIsUnused) {
  for (auto size : {std::pair<int, int>{96, 64}, std::pair<int, int>{100, 70}}) {
    SCOPED_TRACE(size.first);
    TearDown();
    SetUp();
    PuzzleLayout l;
    l.pictureW = size.first;
    l.pictureH = size.second;
    Start(l);
    ASSERT_EQ(puzzle_->tiles.count, 6);
    const int expected[6][2] = {{0, 0}, {0, 32}, {32, 0}, {32, 32}, {64, 0}, {64, 32}};
    for (int i = 0; i < 6; ++i) {
      const PuzzleTile* t = puzzle_->tiles[i];
      EXPECT_EQ(t->cellX, expected[i][0]);
      EXPECT_EQ(t->cellY, expected[i][1]);
      EXPECT_EQ(t->homeX, TableX + expected[i][0]);
      EXPECT_EQ(t->homeY, TableY + expected[i][1]);
      EXPECT_EQ(t->sprite->x, t->homeX);
      EXPECT_EQ(t->sprite->y, t->homeY);
      EXPECT_EQ(t->sprite->w, Tile);
      EXPECT_EQ(t->sprite->h, Tile);
    }
    EXPECT_FALSE(puzzle_->picture->IsVisible());
    EXPECT_EQ(puzzle_->IsSolved(), 1);
  }
}

TEST_F(PuzzleTest, TilesShowTheirPartOfThePictureWhereverTheyStand) {
  Start();
  ToPlay();
  ArrangeOneSwapAway(0, 5);  // (0,0) and (2,1) exchanged
  std::vector<Rgb565> pixels = Render(puzzle_->scene);
  for (const PuzzleTile* t : puzzle_->tiles) {
    int homeBx = (t->homeX - TableX) / Tile, homeBy = (t->homeY - TableY) / Tile;
    auto [x, y] = CellCentre(t);
    EXPECT_EQ(pixels[y * BackBufferWidth + x], To565(BlockColour(homeBx, homeBy))) << homeBx << "," << homeBy;
  }
}

TEST_F(PuzzleTest, MixingStartsTwentyStepsAfterTheCaptionAndSwapsEveryThirdStep) {
  PuzzleLayout l;
  l.mixing = 10;
  Start(l);
  Steps(puzzle_, 33);
  ASSERT_EQ(puzzle_->state, MiniGameMixing);
  ASSERT_TRUE(puzzle_->caption.IsVisible());
  Steps(puzzle_, 30);  // nothing is mixed while the caption shows
  EXPECT_EQ(puzzle_->mixesLeft, 10);
  MarkEffects();
  EXPECT_EQ(puzzle_->OnPointer(InputPenDown, 5, 5), 0);
  EXPECT_EQ(Played("puzzleshuffle"), 1);
  Steps(puzzle_, 20);
  EXPECT_EQ(puzzle_->mixesLeft, 10);
  Steps(puzzle_, 1);
  EXPECT_EQ(puzzle_->mixesLeft, 9);
  Steps(puzzle_, 26);  // step 47: the tenth swap is still to come
  EXPECT_EQ(puzzle_->mixesLeft, 1);
  EXPECT_EQ(puzzle_->state, MiniGameMixing);
  EXPECT_EQ(puzzle_->timeBalloon->y, BalloonStart);  // the clock waits for the mixing
  Steps(puzzle_, 1);
  EXPECT_EQ(puzzle_->mixesLeft, 0);
  EXPECT_EQ(puzzle_->state, MiniGamePlay);
  // Every tile stands in its own cell and the cells are still a permutation of the table.
  std::set<std::pair<int, int>> cells;
  for (const PuzzleTile* t : puzzle_->tiles) {
    EXPECT_EQ(t->sprite->x, TableX + t->cellX);
    EXPECT_EQ(t->sprite->y, TableY + t->cellY);
    cells.insert({t->cellX, t->cellY});
  }
  EXPECT_EQ(cells.size(), 6u);
  EXPECT_EQ(puzzle_->OnKey(InputKeyDown, GameKeyApp1, 0), 1);
}

TEST_F(PuzzleTest, DropOnATileSwapsDropElsewhereReturns) {
  Start();
  ToPlay();
  ArrangeOneSwapAway(2, 3);  // tiles 2 and 3 exchanged, the rest home
  MarkEffects();
  // Picking up: the frame around the tile; moving: the tile follows above the others, the marker
  // shows the cell under the stylus.
  auto [x, y] = CellCentre(puzzle_->tiles[2]);
  const int32_t pickedX = puzzle_->tiles[2]->sprite->x;
  puzzle_->OnPointer(InputPenDown, x, y);
  EXPECT_EQ(puzzle_->selectedTile, 2);
  EXPECT_TRUE(puzzle_->selection->IsVisible());
  EXPECT_EQ(puzzle_->selection->x, puzzle_->tiles[2]->sprite->x + 16 - 18);
  auto [tx, ty] = CellCentre(puzzle_->tiles[3]);
  puzzle_->OnPointer(InputPenMove, tx, ty);
  EXPECT_EQ(puzzle_->tiles[2]->sprite->x, tx - (x - pickedX));
  EXPECT_EQ(puzzle_->tiles[2]->sprite->z, 1u);
  EXPECT_TRUE(puzzle_->destMarker->IsVisible());
  EXPECT_EQ(puzzle_->destMarker->x, TableX + puzzle_->tiles[3]->cellX);
  EXPECT_EQ(puzzle_->destMarker->y, TableY + puzzle_->tiles[3]->cellY);
  // Over no tile the marker stays where it was.
  puzzle_->OnPointer(InputPenMove, 300, 200);
  EXPECT_EQ(puzzle_->destMarker->x, TableX + puzzle_->tiles[3]->cellX);
  // Dropped outside: back to its cell, no swap.
  puzzle_->OnPointer(InputPenUp, 300, 200);
  EXPECT_EQ(puzzle_->tiles[2]->sprite->x, TableX + puzzle_->tiles[2]->cellX);
  EXPECT_EQ(puzzle_->tiles[2]->sprite->z, 0u);
  EXPECT_EQ(puzzle_->IsSolved(), 0);
  EXPECT_FALSE(puzzle_->selection->IsVisible());
  EXPECT_FALSE(puzzle_->destMarker->IsVisible());
  EXPECT_EQ(puzzle_->selectedTile, -1);
  // 4 of 6 tiles home: 67 % rounds to 70, phase 0.
  UiElement* rating = puzzle_->hudPages.FindElementInPage("PAGE_GAME", "RATING");
  EXPECT_EQ(rating->sprite->frame, 0);
  // Dropped on its own cell: no swap either.
  Drag(2, CellCentre(puzzle_->tiles[2]).first, CellCentre(puzzle_->tiles[2]).second);
  EXPECT_EQ(puzzle_->IsSolved(), 0);
  EXPECT_EQ(Played("puzzledrop1") + Played("puzzledrop2"), 2);
  EXPECT_EQ(Played("puzzleselect"), 2);
  // Dropped on the other tile: the two swap cells and the picture is whole.
  Drag(2, tx, ty);
  EXPECT_EQ(puzzle_->IsSolved(), 1);
  EXPECT_EQ(puzzle_->tiles[3]->sprite->z, 0u);
  EXPECT_EQ(rating->sprite->frame, 3);
  EXPECT_EQ(puzzle_->state, MiniGameBonus);
  EXPECT_EQ(Played("puzzlehint"), 1);
}

TEST_F(PuzzleTest, HintShowsThePictureWhileHeld) {
  PuzzleLayout l;
  l.hints = 1;
  Start(l);
  ToPlay();
  UiElement* hintNum = puzzle_->hudPages.FindElement("HINTNUM");
  EXPECT_EQ(hintNum->sprite->frame, 1);
  MarkEffects();
  puzzle_->OnPointer(InputPenDown, 305, 45);
  EXPECT_TRUE(puzzle_->picture->IsVisible());
  EXPECT_EQ(puzzle_->hintsLeft, 0);
  EXPECT_EQ(hintNum->sprite->frame, 0);
  EXPECT_EQ(Played("puzzlehint"), 1);
  // Tiles do not follow the stylus while the picture shows.
  puzzle_->selectedTile = 0;
  int32_t before = puzzle_->tiles[0]->sprite->x;
  puzzle_->OnPointer(InputPenMove, 200, 100);
  EXPECT_EQ(puzzle_->tiles[0]->sprite->x, before);
  puzzle_->OnPointer(InputPenUp, 200, 100);
  EXPECT_FALSE(puzzle_->picture->IsVisible());
  EXPECT_EQ(puzzle_->selectedTile, -1);
  // No hint left: nothing shows, nothing plays, the count stays at 0.
  puzzle_->OnPointer(InputPenDown, 305, 45);
  EXPECT_FALSE(puzzle_->picture->IsVisible());
  EXPECT_EQ(puzzle_->hintsLeft, 0);
  EXPECT_EQ(Played("puzzlehint"), 1);
}

TEST_F(PuzzleTest, TimeOutBalloonRampsBurstsFallsAndLoses) {
  PuzzleLayout l;
  l.gametime = 1;  // 50 pixels in 50 steps
  Start(l);
  ToPlay();
  EXPECT_EQ(puzzle_->balloonSpeed, 65536);
  SoundController& sounds = gGame->soundController;
  UiElement* alarm = puzzle_->hudPages.FindElement("ALARM");
  MarkEffects();
  Steps(puzzle_, 25);  // y 175: remaining 25, not below half
  EXPECT_EQ(puzzle_->timeBalloon->y, 175);
  EXPECT_EQ(sounds.rampDirection, 0);
  Steps(puzzle_, 1);  // remaining 24: steam
  EXPECT_EQ(sounds.rampTarget, 85196);
  EXPECT_EQ(puzzle_->effect->alpha, 1);
  EXPECT_EQ(Played("steam"), 1);
  EXPECT_GE(alarm->sprite->animation, 0);
  Steps(puzzle_, 8);  // remaining 16: still steam (16 = 50 / 3 truncated)
  EXPECT_EQ(puzzle_->effect->alpha, 9);
  Steps(puzzle_, 1);  // remaining 15: flame
  EXPECT_EQ(sounds.rampTarget, 98304);
  EXPECT_GE(puzzle_->effect2->animation, 0);
  EXPECT_EQ(puzzle_->effect->alpha, 8);
  EXPECT_EQ(Played("flame"), 1);
  EXPECT_EQ(Played("steam"), 1);
  Steps(puzzle_, 15);  // y 150: at the top
  EXPECT_EQ(puzzle_->timeBalloon->y, BalloonEnd);
  EXPECT_EQ(puzzle_->timeUp, 0);
  Steps(puzzle_, 1);
  EXPECT_EQ(puzzle_->timeUp, 1);
  EXPECT_EQ(puzzle_->timeBalloon->frame, 1);
  EXPECT_EQ(sounds.tempo, 65536);
  EXPECT_EQ(sounds.rampDirection, 0);
  EXPECT_EQ(Played("popballoon"), 1);
  EXPECT_EQ(puzzle_->burst.PieceCount(), 7);
  // Taps are ignored from now on, also on EXIT.
  EXPECT_EQ(puzzle_->OnPointer(InputPenDown, 305, 5), 0);
  EXPECT_EQ(puzzle_->OnPointer(InputPenUp, 305, 5), 0);
  EXPECT_EQ(puzzle_->state, MiniGamePlay);
  // The fall: speed grows by 0.15 pixel per step; count the steps independently.
  int64_t y = static_cast<int64_t>(BalloonEnd) << 16;
  int64_t speed = 65536;
  int fallSteps = 0;
  while ((y >> 16) < BalloonStart) {
    y += speed;
    speed += 9830;
    ++fallSteps;
  }
  Steps(puzzle_, fallSteps);
  EXPECT_EQ(puzzle_->timeBalloon->y, static_cast<int32_t>(y / 65536));
  EXPECT_EQ(puzzle_->state, MiniGamePlay);
  Steps(puzzle_, 1);
  EXPECT_EQ(puzzle_->state, MiniGameBoss);
  EXPECT_EQ(puzzle_->waitTicks, 0);
  EXPECT_EQ(gGame->profile.strikes, 1);
}

TEST_F(PuzzleTest, BalloonSpeedFromGameTimeAndDistance) {
  struct Case {
    int gametime;
    Fixed16 speed;
  };
  // 50 pixels: 50 * 65536 / (50 * seconds), truncated; no time at all counts as one second.
  for (const Case c : {Case{60, 1092}, Case{7, 9362}, Case{1, 65536}, Case{0, 65536}, Case{-3, 65536}}) {
    TearDown();
    SetUp();
    PuzzleLayout l;
    l.gametime = c.gametime;
    Start(l);
    EXPECT_EQ(puzzle_->balloonSpeed, c.speed) << c.gametime;
    EXPECT_EQ(puzzle_->balloonY, BalloonStart << 16);
  }
}

TEST_F(PuzzleTest, SolvedPuzzleTurnsTheRemainingTimeIntoPoints) {
  Start();
  SetCareer(1, 0, 300);
  gGame->profile.weekSum = 10;
  gGame->ChangeScreen("PUZZLESCREEN", 0);
  ToPlay();
  ArrangeOneSwapAway(1, 4);
  Drag(1, CellCentre(puzzle_->tiles[4]).first, CellCentre(puzzle_->tiles[4]).second);
  ASSERT_EQ(puzzle_->state, MiniGameBonus);
  EXPECT_EQ(gGame->profile.weekSum, 110);
  // Rise steps of 128000 / 65536 pixels until the balloon is at the top, one point each.
  int64_t y = static_cast<int64_t>(BalloonStart) << 16;
  int points = 0;
  while (y / 65536 > BalloonEnd) {
    y -= 128000;
    ++points;
  }
  for (int i = 0; i < 3000 && gCurrentScreen == puzzle_; ++i) puzzle_->Update();
  EXPECT_EQ(gCurrentScreen, Recorder("PICKERSCREEN"));
  EXPECT_EQ(gGame->profile.careerScore, 300 + 100 + points);
  EXPECT_EQ(gGame->profile.strikes, 0);
}

TEST_F(PuzzleTest, AppFourEndsTheProgramOnlyInPlay) {
  Start();
  Steps(puzzle_, 33);
  ASSERT_EQ(puzzle_->state, MiniGameMixing);
  EXPECT_EQ(puzzle_->OnKey(InputKeyDown, GameKeyApp4, 0), 0);
  EXPECT_TRUE(HeadlessExitCodes().empty());
  puzzle_->OnPointer(InputPenDown, 5, 5);
  for (int i = 0; i < 500 && puzzle_->state == MiniGameMixing; ++i) puzzle_->Update();
  EXPECT_THROW(puzzle_->OnKey(InputKeyDown, GameKeyApp4, 0), HeadlessExit);
  ASSERT_EQ(HeadlessExitCodes().size(), 1u);
  EXPECT_EQ(HeadlessExitCodes()[0], 0u);
}

TEST_F(PuzzleTest, LayoutsThatCannotBeMixedStillReachPlay) {
  struct Case {
    int tileSize, mixing, pictureW, pictureH;
    bool withGfx;
    int tiles;
  };
  const Case cases[] = {{0, 4, 96, 64, true, 0},    // no tile size
                        {-8, 4, 96, 64, true, 0},
                        {32, 0, 96, 64, true, 6},   // nothing to mix
                        {32, -2, 96, 64, true, 6},
                        {64, 4, 96, 64, true, 1},   // one tile cannot be swapped
                        {32, 4, 96, 64, false, 0}}; // no picture
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tileSize * 100 + c.mixing);
    TearDown();
    SetUp();
    PuzzleLayout l;
    l.tileSize = c.tileSize;
    l.mixing = c.mixing;
    l.pictureW = c.pictureW;
    l.pictureH = c.pictureH;
    l.withGfx = c.withGfx;
    Start(l);
    EXPECT_EQ(puzzle_->tiles.count, c.tiles);
    ToPlay();
    // The table stands as it was cut: the first drop (of the top-left tile onto its own cell) finds
    // the picture whole and wins; without tiles the tap finds nothing and the game plays on.
    EXPECT_EQ(puzzle_->IsSolved(), 1);
    Tap(puzzle_, 60, 50);
    Steps(puzzle_, 5);
    EXPECT_EQ(puzzle_->state, c.tiles > 0 ? MiniGameBonus : MiniGamePlay);
    EXPECT_EQ(puzzle_->selectedTile, -1);
  }
}

TEST_F(PuzzleTest, WithoutLayoutTheScreenFadesInAndCanBeLeft) {
  Start();
  files_->Put("puzzle/layout.ini", std::string("[7]\r\n"));
  gGame->ChangeScreen("PUZZLESCREEN", 0);
  EXPECT_EQ(puzzle_->tiles.count, 0);
  EXPECT_EQ(puzzle_->timeBalloon, nullptr);
  Steps(puzzle_, 33);
  EXPECT_EQ(puzzle_->state, MiniGameMixing);
  Steps(puzzle_, 25);
  EXPECT_EQ(puzzle_->state, MiniGamePlay);
  Tap(puzzle_, 305, 5);
  EXPECT_EQ(puzzle_->state, MiniGamePause);
  puzzle_->OnPointer(InputPenDown, 105, 105);
  EXPECT_EQ(gCurrentScreen, Recorder("MENUSCREEN"));
}

// ---- required layout names ----

TEST_F(PuzzleTest, RequiredLayoutNamesEmptyOrAbsentAreTheMissingFileReportOfTheLayoutFileAndKey) {
  for (const char* key : {"Msg", "score", "selection", "destrect", "balloon"}) {
    for (bool remove : {false, true}) {
      SCOPED_TRACE(std::string(key) + (remove ? " absent" : " empty"));
      TearDown();
      SetUp();
      Put(PuzzleLayout());
      puzzle_ = MakeGameWith<PuzzleScreen>("PUZZLESCREEN");
      SetCareer(1, 0, 0);
      BlankLayoutKey("puzzle/layout.ini", key, remove);
      EXPECT_EQ(FatalText([&] { gGame->ChangeScreen("PUZZLESCREEN", 0); }), LayoutKeyText("puzzle/layout.ini", key));
    }
  }
  // A decoration line whose file is empty.
  TearDown();
  SetUp();
  PuzzleLayout l;
  Put(l);
  std::string layout = files_->Text("puzzle/layout.ini");
  files_->Put("puzzle/layout.ini", layout + "spr = \"\", 1, 2\r\n");
  puzzle_ = MakeGameWith<PuzzleScreen>("PUZZLESCREEN");
  SetCareer(1, 0, 0);
  EXPECT_EQ(FatalText([&] { gGame->ChangeScreen("PUZZLESCREEN", 0); }), LayoutKeyText("puzzle/layout.ini", "spr"));
}

// Every swap step of the mixing exchanges the cells of exactly two tiles; the others stay.
TEST_F(PuzzleTest, EachMixingStepSwapsTheCellsOfTwoTiles) {
  PuzzleLayout l;
  l.mixing = 12;
  Start(l);
  Steps(puzzle_, 33);
  puzzle_->OnPointer(InputPenDown, 5, 5);
  Steps(puzzle_, 20);
  auto cells = [this] {
    std::vector<std::pair<int, int>> v;
    for (const PuzzleTile* t : puzzle_->tiles) v.push_back({t->cellX, t->cellY});
    return v;
  };
  int swaps = 0;
  while (puzzle_->state == MiniGameMixing && swaps < 20) {
    std::vector<std::pair<int, int>> before = cells();
    int32_t left = puzzle_->mixesLeft;
    Steps(puzzle_, 1);
    std::vector<std::pair<int, int>> after = cells();
    if (puzzle_->mixesLeft == left) {
      EXPECT_EQ(after, before);  // the steps between swaps
      continue;
    }
    ++swaps;
    std::vector<int> moved;
    for (size_t i = 0; i < after.size(); ++i) {
      if (after[i] != before[i]) moved.push_back(static_cast<int>(i));
    }
    ASSERT_EQ(moved.size(), 2u) << "swap " << swaps;
    EXPECT_EQ(after[moved[0]], before[moved[1]]);
    EXPECT_EQ(after[moved[1]], before[moved[0]]);
  }
  EXPECT_EQ(swaps, 12);
  EXPECT_EQ(puzzle_->state, MiniGamePlay);
}

// The alarm on the HUD starts its slow loop with the steam and is sent to the fast one (queued behind
// the slow loop, which it then replaces) as the flame starts.
TEST_F(PuzzleTest, AlarmLoopsSlowWithTheSteamAndFastWithTheFlame) {
  PuzzleLayout l;
  l.gametime = 1;  // 50 pixels in 50 steps: steam from remaining 24, flame from remaining 15
  Start(l);
  EXPECT_EQ(puzzle_->effect2->alpha, 32);
  EXPECT_NE(puzzle_->effect2->flags & ALPHA_LAYER, 0u);
  ToPlay();
  MarkEffects();
  Sprite* alarm = puzzle_->hudPages.FindElement("ALARM")->sprite;
  Steps(puzzle_, 25);
  EXPECT_EQ(alarm->animation, SpriteNoAnimation);
  Steps(puzzle_, 1);
  EXPECT_EQ(alarm->animation, 0);  // "LoopAlarm"
  Steps(puzzle_, 8);
  EXPECT_EQ(alarm->animation, 0);
  EXPECT_EQ(alarm->queuedAnimation, SpriteNoAnimation);
  Steps(puzzle_, 1);
  EXPECT_EQ(alarm->queuedAnimation, 1);  // "LoopAlarmFast"
  Steps(puzzle_, 6);
  EXPECT_EQ(alarm->animation, 1);
  // The steam and the flame are each heard once, as their sprites start.
  EXPECT_EQ(Played("steam"), 1);
  EXPECT_EQ(Played("flame"), 1);
}

// One of the level's pictures is chosen per game: over a few seeds both come up.
TEST_F(PuzzleTest, ThePictureIsChosenAmongTheLevelsPictures) {
  std::set<int32_t> tileCounts;
  for (uint32_t seed = 1; seed <= 8; ++seed) {
    TearDown();
    SetUp();
    PuzzleLayout l;
    l.secondPicture = true;
    Put(l);
    puzzle_ = MakeGameWith<PuzzleScreen>("PUZZLESCREEN");
    SetCareer(1, 0, 0);
    PlatformSrand(seed);  // after the game's own seeding
    ASSERT_EQ(gGame->ChangeScreen("PUZZLESCREEN", 0), 1);
    tileCounts.insert(puzzle_->tiles.count);
  }
  EXPECT_EQ(tileCounts, (std::set<int32_t>{4, 6}));
}

}  // namespace
