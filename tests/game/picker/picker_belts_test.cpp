// The picker's belts and cranes: items made from the patterns and tile sets, their placement outside
// the picture, the belt step, the cleared test, the item under a point and the crane's trips.
#include <string>

#include "picker_fixture.h"
#include "tools/format_writers/ini_writer.h"
#include "velmar/gfx/sprite_tools.h"
#include "velmar/ini/ini_reader.h"

namespace {

struct PlacementCase {
  const char* pattern;
  double speed;
  std::vector<int32_t> x;
  std::vector<uint32_t> z;
};

TEST_F(PickerTest, ItemsStartOutsideThePictureWithTheGapsOfThePattern) {
  // Slot width 20, items 30 wide, a 320-pixel scene. Moving left the row starts at the right edge and
  // extends to the right; moving right it starts one item width left of 0 and extends to the left.
  const PlacementCase cases[] = {
      {"1001", -1.5, {320, 320 + 30 + 2 * 20}, {2000, 1997}},
      {"1001", 1.5, {-30, -30 - 2 * 20 - 30}, {2000, 1997}},
      {"1001", 0.0, {320, 390}, {2000, 1997}},
      {"0011", -1.5, {320, 350}, {2000, 1997}},  // leading gaps do not move the first item
      {"1a 1", -1.0, {320, 350, 380, 410}, {2000, 1999, 1998, 1997}},
  };
  for (const PlacementCase& c : cases) {
    SCOPED_TRACE(std::string(c.pattern) + " speed " + std::to_string(c.speed));
    MakeScreen();
    PickerBelt belt;
    belt.slotWidth = 20;
    belt.speed = static_cast<Fixed16>(c.speed * 65536);
    belt.itemsY = 100;
    EXPECT_EQ(Build(&belt, c.pattern, {0}), 0);
    ASSERT_EQ(belt.items.count, static_cast<int32_t>(c.x.size()));
    for (int32_t i = 0; i < belt.items.count; ++i) {
      EXPECT_EQ(belt.items[i]->sprite->x, c.x[i]);
      EXPECT_EQ(belt.items[i]->x, c.x[i] * 65536);
      EXPECT_EQ(belt.items[i]->sprite->z, c.z[i]);
      EXPECT_EQ(belt.items[i]->sprite->y, 100);
      EXPECT_EQ(belt.items[i]->garbage, 0);
    }
    delete screen;
    screen = nullptr;
  }
}

TEST_F(PickerTest, OnlyTwoMakesGarbageInTheSecondHalfOfTheStrip) {
  MakeScreen();
  PickerBelt belt;
  belt.slotWidth = 20;
  belt.speed = -65536;
  belt.itemsY = 100;
  // One kind (frame 1): the good form shows frame 1, the garbage form 1 + 5 / 2 + 1 = 4.
  EXPECT_EQ(Build(&belt, "21x2 0", {1}, 1000, 7), 2);
  ASSERT_EQ(belt.items.count, 5);
  const int32_t garbage[] = {1, 0, 0, 1, 0};
  for (int32_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(belt.items[i]->garbage, garbage[i]);
    EXPECT_EQ(belt.items[i]->sprite->frame, garbage[i] ? 1 + (ItemFrames - 1) / 2 + 1 : 1);
    EXPECT_EQ(belt.items[i]->sprite->y, garbage[i] ? 107 : 100);
  }
  EXPECT_EQ(belt.items[0]->sprite->z, 1000u);
  EXPECT_EQ(belt.items[4]->sprite->z, 1000u - 4u);
}

TEST_F(PickerTest, KindsComeFromTheTileSetAndBadKindsShowTheFirst) {
  MakeScreen();
  PickerBelt belt;
  belt.speed = -65536;
  // Every item picks one of the two kinds at random.
  Build(&belt, "111111111111111111112222222222", {0, 2});
  bool seen[ItemFrames] = {};
  for (BeltItem* item : belt.items) {
    int32_t frame = item->sprite->frame;
    ASSERT_TRUE(frame == 0 || frame == 2 || frame == 3 || frame == 5) << frame;
    seen[frame] = true;
  }
  EXPECT_TRUE(seen[0] && seen[2] && seen[3] && seen[5]);

  // No kinds, and kinds outside the good half (a garbage frame, a frame past the strip, a negative
  // one): kind 0, never a division by zero or a frame of the other half.
  PickerBelt none;
  none.speed = -65536;
  Build(&none, "12", {});
  PickerBelt bad;
  bad.speed = -65536;
  Build(&bad, "12121212", {3, 99, -4});
  for (PickerBelt* b : {&none, &bad})
    for (BeltItem* item : b->items) EXPECT_EQ(item->sprite->frame, item->garbage ? 3 : 0);
}

TEST_F(PickerTest, PatternRowsJoinInOrderAndTileSetsStopAtZero) {
  IniWriter ini;
  std::string longRow(200, '1');
  ini.Section("1")
      .Line("itempattern1", {IniQuoted("1020")})
      .Line("itempattern1", {IniQuoted("0002")})
      .Line("itempattern2", {IniQuoted(longRow)})
      .Line("itempattern2", {IniQuoted("2")})
      .Line("tileset", {"3", "1", "0", "2"})
      .Line("tileset2", {"2"});
  source->Put("picker/layout.ini", ini.Text());
  IniReader layout;
  ASSERT_EQ(layout.Load("picker/layout.ini"), 1);
  ASSERT_EQ(layout.SelectSection("1"), 1);
  char pattern[PatternSize];
  ReadBeltPattern(&layout, "itempattern1", pattern);
  EXPECT_STREQ(pattern, "10200002");
  ReadBeltPattern(&layout, "itempattern2", pattern);
  EXPECT_EQ(std::string(pattern), std::string(PatternRowSize - 1, '1') + "2");  // each row cut to 127
  ReadBeltPattern(&layout, "itempattern3", pattern);
  EXPECT_STREQ(pattern, "");

  int32_t kinds[4];
  ASSERT_EQ(ReadTileSet(&layout, "tileset", kinds, 4), 2);
  EXPECT_EQ(kinds[0], 2);
  EXPECT_EQ(kinds[1], 0);
  EXPECT_EQ(ReadTileSet(&layout, "tileset2", kinds, 4), 1);
  EXPECT_EQ(kinds[0], 1);
  EXPECT_EQ(ReadTileSet(&layout, "tileset3", kinds, 4), 0);
}

TEST_F(PickerTest, JoinedPatternIsCutAtItsBuffer) {
  IniWriter ini;
  ini.Section("1");
  for (int i = 0; i < 10; ++i) ini.Line("itempattern1", {IniQuoted(std::string(120, '0'))});
  source->Put("picker/layout.ini", ini.Text());
  IniReader layout;
  ASSERT_EQ(layout.Load("picker/layout.ini"), 1);
  ASSERT_EQ(layout.SelectSection("1"), 1);
  char pattern[PatternSize];
  ReadBeltPattern(&layout, "itempattern1", pattern);
  EXPECT_EQ(std::string(pattern).size(), static_cast<size_t>(PatternSize - 1));
}

TEST_F(PickerTest, BeltStepMovesFreeItemsUntilTheyLeaveThePicture) {
  MakeScreen();
  PickerBelt belt;
  belt.slotWidth = 0;
  belt.speed = -655;  // -0.01 pixel per step
  Build(&belt, "11", {0});
  EXPECT_EQ(BeltIsCleared(belt.items, 320, 240), 1);  // both wait outside the right edge
  MoveBeltItems(&belt, 320);
  // 320 - 0.01 truncates to 319: the first step already brings the item into the picture.
  EXPECT_EQ(belt.items[0]->sprite->x, 319);
  EXPECT_EQ(belt.items[0]->x, 320 * 65536 - 655);
  EXPECT_EQ(BeltIsCleared(belt.items, 320, 240), 0);

  // A grabbed item stays where it is; an item that has left at the far side stops.
  belt.speed = -40 * 65536;
  belt.items[1]->grabbed = 1;
  for (int i = 0; i < 20; ++i) MoveBeltItems(&belt, 320);
  EXPECT_EQ(belt.items[1]->sprite->x, 349);  // moved in the first step only
  // From 319.99 by 40 a step: the first x at or below -30 is 319.99 - 40 * 9 = -40.01, which truncates
  // to -40 and is where the item stops.
  EXPECT_EQ(belt.items[0]->sprite->x, -40);
  EXPECT_EQ(belt.items[0]->x, 320 * 65536 - 655 - 9 * 40 * 65536);

  // Moving right: an item stops once its x reaches the scene width.
  PickerBelt right;
  right.speed = 50 * 65536;
  Build(&right, "1", {0});
  for (int i = 0; i < 20; ++i) MoveBeltItems(&right, 320);
  EXPECT_EQ(right.items[0]->sprite->x, -30 + 7 * 50);
}

TEST_F(PickerTest, ClearedBeltsAndTheItemUnderAPoint) {
  MakeScreen();
  PickerBelt belt;
  EXPECT_EQ(BeltIsCleared(belt.items, 320, 240), 1);  // no items
  belt.speed = 0;
  Build(&belt, "101", {0});
  // A standing belt never brings its items in.
  for (int i = 0; i < 5; ++i) MoveBeltItems(&belt, 320);
  EXPECT_EQ(BeltIsCleared(belt.items, 320, 240), 1);

  // Items in the picture: the first listed one that holds the point; edges right and bottom outside.
  belt.items[0]->sprite->SetPosition(100, 50, KeepCoord);
  belt.items[1]->sprite->SetPosition(110, 50, KeepCoord);
  EXPECT_EQ(BeltIsCleared(belt.items, 320, 240), 0);
  EXPECT_EQ(BeltItemAt(belt.items, 100, 50), belt.items[0]);
  EXPECT_EQ(BeltItemAt(belt.items, 129, 69), belt.items[0]);
  EXPECT_EQ(BeltItemAt(belt.items, 130, 50), belt.items[1]);
  EXPECT_EQ(BeltItemAt(belt.items, 140, 70), nullptr);
  EXPECT_EQ(BeltItemAt(belt.items, 99, 60), nullptr);
  // Hidden (broken) items no longer keep the belt from being cleared, but are still found.
  belt.items[0]->sprite->SetVisible(false);
  belt.items[1]->sprite->SetVisible(false);
  EXPECT_EQ(BeltIsCleared(belt.items, 320, 240), 1);
  EXPECT_EQ(BeltItemAt(belt.items, 100, 50), belt.items[0]);
}

TEST_F(PickerTest, CraneGoesDownToTheBottomAndBackUpOnItsOwn) {
  MakeScreen();
  Crane* crane = MakeCrane(50, 10, 25, 4 * 65536);
  EXPECT_EQ(crane->hook->x, 50);
  EXPECT_EQ(crane->hook->y, 10);
  EXPECT_NE(crane->spot->flags & ALPHA_LAYER, 0u);
  crane->Step();  // resting: nothing moves
  EXPECT_EQ(crane->hook->y, 10);

  ASSERT_EQ(crane->Lower(), 1);
  const int32_t down[] = {14, 18, 22, 25};  // the last step lands on bottomY exactly
  for (int32_t y : down) {
    EXPECT_EQ(crane->atBottom, 0);
    crane->Step();
    EXPECT_EQ(crane->hook->y, y);
  }
  EXPECT_EQ(crane->atBottom, 1);
  EXPECT_EQ(crane->descending, 0);
  EXPECT_EQ(crane->Lower(), 0);  // not at the top: ignored
  crane->atBottom = 0;
  // The exact height went on to 26 before the hook was put on bottomY, and rises from there.
  const int32_t up[] = {22, 18, 14, 10};
  for (int32_t y : up) {
    crane->Step();
    EXPECT_EQ(crane->hook->y, y);
    if (y != 10) {
      EXPECT_EQ(crane->Lower(), 0);  // still rising: ignored
    }
  }
  crane->Step();
  EXPECT_EQ(crane->hook->y, 10);
  EXPECT_EQ(crane->Lower(), 1);  // back at the top: the next tap lowers it
  delete crane;
}

TEST_F(PickerTest, LeavingCraneRisesOutFadingItsSpotAndIsDone) {
  MakeScreen();
  Crane* crane = MakeCrane(50, 30, 60, 20 * 65536);
  crane->done = 0;
  crane->leaving = 1;
  EXPECT_EQ(crane->Lower(), 0);  // a leaving crane is never lowered
  crane->spot->SetAlpha(32);
  // 30 -> 10 -> -10 -> -30 -> -50: the hook (40 high) is out once y + 40 <= 0.
  int32_t steps = 0;
  while (!crane->done && steps < 10) {
    crane->Step();
    ++steps;
  }
  EXPECT_EQ(crane->hook->y, -50);
  EXPECT_EQ(steps, 5);  // four rising steps, then the one that sees it out
  EXPECT_EQ(crane->spot->alpha, 32 - 4);
  delete crane;
}

// ---- the belt's extent ----

TEST_F(PickerTest, ALongPatternEndsWhereThePositionsWouldLeaveTheFixedRange) {
  // 1023 items of 30 pixels side by side: from the edge (320) a belt moving left holds the items up to
  // x 30000, (30000 - 320) / 30 + 1 = 990 of them; one moving right from -30 down to -30000: 1000.
  const std::string pattern(1023, '2');
  struct Case {
    Fixed16 speed;
    int32_t items;
    int32_t last;
  };
  for (const Case& c : {Case{-65536, 990, 320 + 989 * 30}, Case{65536, 1000, -30 - 999 * 30}}) {
    SCOPED_TRACE(c.speed);
    TearDown();
    SetUp();
    MakeScreen();
    PickerBelt belt;
    belt.speed = c.speed;
    EXPECT_EQ(Build(&belt, pattern.c_str(), {0}), c.items);
    ASSERT_EQ(belt.items.count, c.items);
    EXPECT_EQ(belt.items[c.items - 1]->sprite->x, c.last);
    for (BeltItem* item : belt.items) ASSERT_EQ(item->x, static_cast<int64_t>(item->sprite->x) * 65536);
    EXPECT_EQ(screen->playLayer->sprites.count, c.items);  // no sprite left over for the cut items
    // The far items move like the near ones.
    for (int i = 0; i < 3; ++i) MoveBeltItems(&belt, 320);
    EXPECT_EQ(belt.items[c.items - 1]->sprite->x, c.last + (c.speed > 0 ? 3 : -3));
    belt.items.Clear();
  }
  // Gaps too wide for any position: the second item is never made.
  TearDown();
  SetUp();
  MakeScreen();
  PickerBelt wide;
  wide.speed = -65536;
  wide.slotWidth = 1 << 30;
  Build(&wide, "100001", {0});
  EXPECT_EQ(wide.items.count, 1);
  wide.items.Clear();
}

}  // namespace
