// The belt selector's road map as the screen makes it on entry: the colour code of the level bitmap,
// the road shapes, the switches at the T-junctions and what they point at, the boxes and their colours,
// and the level bitmaps that are not as they should be.
#include <algorithm>

#include "tests/game/selector/selector_fixture.h"
#include "tests/support/case_names.h"
#include "tools/format_writers/rl_writer.h"
#include "velmar/gfx/image.h"

namespace {

// Road shapes from the four neighbours of a road cell, as the frame of its road sprite.
struct ShapeCase {
  bool n, s, w, e;
  int32_t frame;
};

class SelectorShapeTest : public SelectorTest, public ::testing::WithParamInterface<ShapeCase> {};

TEST_P(SelectorShapeTest, RoadFrameFollowsTheRoadNeighbours) {
  const ShapeCase& c = GetParam();
  // A road cell at (1, 1) with roads (or nothing) around it; the corners stay empty. A red box far off
  // gives the map its one colour.
  std::vector<std::string> map = {std::string(".") + (c.n ? '#' : '.') + ".",
                                  std::string(c.w ? "#" : ".") + "#" + (c.e ? '#' : '.'),
                                  std::string(".") + (c.s ? '#' : '.') + ".", "...S...r"};
  Start({map});
  SetCareer(1, 0, 0);
  Enter();
  EXPECT_EQ(game->RoadShape(1, 1), c.frame);
  ASSERT_NE(game->cells[1][1], nullptr);
  EXPECT_EQ(game->cells[1][1]->frame, c.frame);
  EXPECT_EQ(game->cells[1][1]->z, static_cast<uint32_t>(SelectorRoadZ));
  // Only the four T-junctions get a switch.
  bool junction = c.frame >= 6 && c.frame <= 9;
  EXPECT_EQ(game->SwitchAtCell(1, 1) != nullptr, junction);
}

INSTANTIATE_TEST_SUITE_P(AllNeighbourhoods, SelectorShapeTest,
                         ::testing::Values(ShapeCase{true, true, false, false, 0},
                                           ShapeCase{false, false, true, true, 1},
                                           ShapeCase{false, true, false, true, 2},
                                           ShapeCase{true, false, false, true, 3},
                                           ShapeCase{false, true, true, false, 4},
                                           ShapeCase{true, false, true, false, 5},
                                           ShapeCase{true, true, false, true, 6},
                                           ShapeCase{true, true, true, false, 7},
                                           ShapeCase{true, false, true, true, 8},
                                           ShapeCase{false, true, true, true, 9},
                                           ShapeCase{true, true, true, true, 10},
                                           ShapeCase{false, false, false, false, 0},
                                           ShapeCase{true, false, false, false, 0},
                                           ShapeCase{false, false, false, true, 0}),
                         [](const auto& info) {
                           const ShapeCase& c = info.param;
                           std::string roads = std::string(c.n ? "N" : "") + (c.s ? "S" : "") + (c.w ? "W" : "") +
                                               (c.e ? "E" : "");
                           return roads.empty() ? std::string("NoRoads") : "Roads" + roads;
                         });

TEST_F(SelectorTest, ColourCodeGivesCellsFramesBoxesAndTheStart) {
  // Every colour of the code once, two starts (the last one counts), a second red box and a value
  // outside the code.
  Start({{"S#rycgp", "#....xr", "S#....."}});
  SetCareer(1, 0, 0);
  Enter();
  ASSERT_EQ(game->mapColumns, 7);
  ASSERT_EQ(game->mapRows, 3);
  const std::string rows[3] = {"S#rycgp", "#....xr", "S#....."};
  for (int32_t row = 0; row < 3; ++row) {
    for (int32_t col = 0; col < 7; ++col) {
      char c = rows[row][col];
      SCOPED_TRACE(std::string("cell ") + c + " at " + std::to_string(col) + "," + std::to_string(row));
      EXPECT_EQ(game->CellValue(col, row), MapCharValue(c));
      EXPECT_EQ(game->IsRoad(col, row), c != '.' && c != 'x' ? 1 : 0);
      const std::string boxes = "rycgp";
      int32_t code = static_cast<int32_t>(boxes.find(c)) + 1;  // npos + 1 is 0
      EXPECT_EQ(game->BoxAt(col, row), c == '.' || c == '#' || c == 'S' || c == 'x' ? 0 : code);
      Sprite* cell = game->cells[col][row];
      if (c == '.') {
        EXPECT_EQ(cell, nullptr);
        continue;
      }
      ASSERT_NE(cell, nullptr);
      EXPECT_EQ(cell->x, TableX + col * CellPixels);
      EXPECT_EQ(cell->y, TableY + row * CellPixels);
      EXPECT_EQ(cell->layer, game->gameLayer);
      if (c == 'S') {
        EXPECT_EQ(cell->frame, 16);
        EXPECT_EQ(cell->z, 3u);
      } else if (code > 0) {
        EXPECT_EQ(cell->frame, 10 + code);
        EXPECT_EQ(cell->z, 3u);
      } else if (c == 'x') {
        EXPECT_EQ(cell->frame, 0);  // the road sprite's own first frame
        EXPECT_EQ(cell->z, 0u);
      }
    }
  }
  // Outside the bitmap nothing is road.
  EXPECT_EQ(game->IsRoad(-1, 0), 0);
  EXPECT_EQ(game->IsRoad(7, 0), 0);
  EXPECT_EQ(game->IsRoad(0, 3), 0);
  EXPECT_EQ(game->BoxAt(0, -1), 0);
  EXPECT_EQ(game->startCol, 0);
  EXPECT_EQ(game->startRow, 2);
  EXPECT_EQ(game->startX, TableX);
  EXPECT_EQ(game->startY, TableY + 2 * CellPixels);
  EXPECT_EQ(game->cellSize, CellPixels);
  EXPECT_EQ(game->boxColours, 5);
  EXPECT_EQ(game->redBox + game->yellowBox + game->cyanBox + game->greenBox + game->purpleBox, 5);
  // The preview waits transparent on the start cell.
  ASSERT_NE(game->preview, nullptr);
  EXPECT_EQ(game->preview->x, TableX);
  EXPECT_EQ(game->preview->y, TableY + 2 * CellPixels);
  EXPECT_EQ(game->preview->alpha, 0);
}

TEST_F(SelectorTest, SwitchIsCentredAndOnlyEverPointsOntoRoad) {
  // The junction at (2, 1) has arms left, up and down; right is empty.
  Start({{"..r.", "S##.", "..y."}});
  SetCareer(1, 0, 0);
  for (unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u}) {
    SCOPED_TRACE(seed);
    PlatformSrand(seed);
    Enter();
    ASSERT_EQ(game->switches.count, 1);
    Switch* sw = game->switches[0];
    EXPECT_EQ(sw->col, 2);
    EXPECT_EQ(sw->row, 1);
    EXPECT_EQ(sw->sprite->x, TableX + 2 * CellPixels + CellPixels / 2 - SwitchPixels / 2);
    EXPECT_EQ(sw->sprite->y, TableY + 1 * CellPixels + CellPixels / 2 - SwitchPixels / 2);
    EXPECT_EQ(sw->sprite->z, 1u);
    EXPECT_NE(sw->sprite->frame, 1);  // never right, onto nothing
    ASSERT_EQ(gGame->ChangeScreen("MENUSCREEN", 0), 1);
  }
  Enter();
  ToPlay();
  // Taps on the switch cycle left, up, down: frames 3, 0, 2.
  game->switches[0]->sprite->SetFrame(3);
  std::vector<int32_t> frames;
  for (int i = 0; i < 4; ++i) {
    Tap(game, SwitchCentreX(2), SwitchCentreY(1));
    frames.push_back(game->switches[0]->sprite->frame);
  }
  EXPECT_EQ(frames, (std::vector<int32_t>{0, 2, 3, 0}));
  // A tap beside the switch sprite (still in its cell) turns nothing.
  Tap(game, TableX + 2 * CellPixels + 1, TableY + CellPixels + 1);
  EXPECT_EQ(game->switches[0]->sprite->frame, 0);
  EXPECT_EQ(game->SwitchAt(SwitchCentreX(2), SwitchCentreY(1)), game->switches[0]);
  EXPECT_EQ(game->SwitchAt(TableX, TableY), nullptr);
}

TEST_F(SelectorTest, TapOnAHudElementOverASwitchActsOnBoth) {
  // The junction (1, 0) has arms left, right and down. With the table at (275, -5) its switch sprite
  // lies at (275 + 20 + 10 - 5, -5 + 10 - 5) = (300, 0), under the "EXIT" button (300, 0, 20 x 20).
  SelectorLevel level{{"S###", ".r.y"}};
  level.tableX = 275;
  level.tableY = -5;
  Start(level);
  SetCareer(1, 0, 0);
  Enter();
  ASSERT_EQ(game->switches.count, 1);
  Switch* sw = game->switches[0];
  ASSERT_EQ(sw->sprite->x, 300);
  ASSERT_EQ(sw->sprite->y, 0);
  ToPlay();
  int32_t before = sw->sprite->frame;
  Tap(game, 305, 5);
  EXPECT_NE(sw->sprite->frame, before);   // turned on the pen-down
  EXPECT_EQ(game->state, MiniGamePause);  // paused on the pen-up over "EXIT"
}

TEST_F(SelectorTest, SwitchPictureWithOneFrameDoesNotHangTheEntry) {
  // The only frame points up, where the junction has no road: the switch stays on it, and an item that
  // reaches the junction breaks there.
  SelectorLevel level{{"S##r", "..#.", "..y."}};
  level.switchFrames = 1;
  level.itemWait = 2;
  Start(level);
  SetCareer(1, 0, 50);
  Enter();
  ASSERT_EQ(game->switches.count, 1);
  EXPECT_EQ(game->switches[0]->sprite->frame, 0);
  ToPlay();
  game->TurnSwitch(game->switches[0]);
  EXPECT_EQ(game->switches[0]->sprite->frame, 0);
  StepsWhilePlaying(500);
  EXPECT_EQ(game->delivered, 0);
  EXPECT_EQ(game->spawned, 1);
  EXPECT_EQ(game->counter.targetValue, 45);
  EXPECT_EQ(game->state, MiniGameBoss);
}

TEST_F(SelectorTest, LevelBitmapLargerThanTheMapIsReadInItsTopLeftPart) {
  // 12 x 8 pixels: the start and box in the part that is read, roads leaving it.
  std::vector<std::string> map(8, std::string(12, '#'));
  map[0] = "S#######r###";
  Start({map});
  SetCareer(1, 0, 0);
  Enter();
  EXPECT_EQ(game->mapColumns, SelectorMapColumns);
  EXPECT_EQ(game->mapRows, SelectorMapRows);
  EXPECT_EQ(game->IsRoad(9, 5), 1);
  EXPECT_EQ(game->IsRoad(10, 0), 0);
  EXPECT_EQ(game->IsRoad(0, 6), 0);
  EXPECT_EQ(game->gameLayer->Count(), 10 * 6 + game->switches.count + 1 /* preview */ + 5 /* digits */ +
                                          1 /* boss */ + 1 /* caption */);
}

TEST_F(SelectorTest, MapWithoutBoxOrStartSendsNoItemsAndTheGameEnds) {
  for (const std::vector<std::string>& map : {std::vector<std::string>{"S###"}, std::vector<std::string>{"###r"}}) {
    SCOPED_TRACE(map[0]);
    Start({map, "1111"});
    SetCareer(1, 0, 0);
    Enter();
    EXPECT_EQ(game->itemTotal, 0);
    ToPlay();
    StepsWhilePlaying(10);
    EXPECT_EQ(game->spawned, 0);
    EXPECT_EQ(game->state, MiniGameFadeOut);
    EXPECT_EQ(game->ResultPercent(), 100);
    delete gGame;
    gGame = nullptr;
    gCurrentScreen = nullptr;
  }
}

TEST_F(SelectorTest, TablePositionOutOfRangeSendsNoItems) {
  // Item positions are 16.16 fixed point: a map placed beyond that range could not be rolled on.
  for (int32_t x : {2000000000, 32700, -32760}) {
    SCOPED_TRACE(x);
    SelectorLevel level{{"S#r"}, "11"};
    level.tableX = x;
    Start(level);
    SetCareer(1, 0, 0);
    Enter();
    EXPECT_EQ(game->tableX, std::clamp(x, -32767, 32767));
    EXPECT_EQ(game->itemTotal, 0);
    ToPlay();
    StepsWhilePlaying(10);
    EXPECT_EQ(game->spawned, 0);
    EXPECT_EQ(game->state, MiniGameFadeOut);
    delete gGame;
    gGame = nullptr;
    gCurrentScreen = nullptr;
  }
}

TEST_F(SelectorTest, RunLengthLevelPictureHoldsNoMap) {
  // An RL picture keeps codes, not pixel values: read as a map it would give cells that are not there
  // (and a short picture would be read past its end). It makes an empty map.
  Start({{"S#r"}, "1"});
  RlSpec rl;
  rl.width = 3;
  rl.height = 1;
  rl.palette = {0x0000, 0x07E0, 0xF800};
  rl.pixels = {0, 1, 2};
  files_->Put("selector/level.rl", WriteRl(rl));
  SprSpec spr;
  spr.bmp = "level.rl";
  files_->Put("selector/level.spr", WriteSpr(spr));
  SetCareer(1, 0, 0);
  Enter();
  ASSERT_NE(game->levelMap->GetImage(), nullptr);
  ASSERT_TRUE(game->levelMap->GetImage()->IsRl());
  EXPECT_EQ(game->mapColumns, 0);
  EXPECT_EQ(game->IsRoad(0, 0), 0);
  EXPECT_EQ(game->itemTotal, 0);
  ToPlay();
  StepsWhilePlaying(10);
  EXPECT_EQ(game->state, MiniGameFadeOut);
}

TEST_F(SelectorTest, MissingSectionFadesInToAnEmptyGameThatCanBeLeft) {
  Start({{"S#r"}});
  SetCareer(4, 0, 0);  // no section "4"
  Enter();
  EXPECT_EQ(game->state, MiniGameFadeIn);
  EXPECT_EQ(game->levelMap, nullptr);
  EXPECT_EQ(game->switches.count, 0);
  Steps(game, 50);
  EXPECT_EQ(game->state, MiniGamePlay);
  Tap(game, 50, 30);
  EXPECT_EQ(game->items.count, 0);
  ASSERT_EQ(gGame->ChangeScreen("MENUSCREEN", 0), 1);
}

}  // namespace
