// The picker's crane work on a hand-built screen: the grab at the bottom, the score of a grab, the carry
// under the hook, the break into four flying pieces when the hook is back at the top, the result and
// the belt that is cleared.
#include "game/effects/actor.h"
#include "picker_fixture.h"

namespace {

class PickerCraneTest : public PickerTest {
 protected:
  // Crane 1 at x 100 (hook point x 105) from 0 down to 60 (hook bottom at 100, the items' y), crane 2
  // already gone; belt 1 with the pattern, standing.
  void Build(const char* pattern) {
    MakeScreen();
    screen->crane1 = MakeCrane(100, 0, 60, 30 * 65536);
    screen->crane1->done = 0;
    screen->crane2 = MakeCrane(200, 0, 60, 30 * 65536);
    screen->crane2->leaving = 1;
    screen->belt1.speed = 0;
    screen->belt1.itemsY = 100;
    screen->garbageTotal = PickerTest::Build(&screen->belt1, pattern, {0});
    screen->counter.shownValue = 100;
    screen->counter.targetValue = 100;
  }

  // Steps the cranes (as the play step does after the belts) until crane 1 rests at the top again.
  void RunTrip() {
    ASSERT_EQ(screen->crane1->Lower(), 1);
    for (int i = 0; i < 50; ++i) {
      screen->crane1->Step();
      screen->crane2->Step();
      screen->WorkCranes();
      if (screen->crane1->hook->y == 0 && !screen->crane1->descending && screen->held1 == nullptr) return;
    }
    FAIL() << "the trip did not end";
  }

  void PutUnderHook(BeltItem* item) { item->sprite->SetPosition(90, 100, KeepCoord); }
};

TEST_F(PickerCraneTest, GrabsOfGarbageScoreFiveAndOfGoodItemsCostFive) {
  // Three garbage items and one good one, and a last item that stays in the picture so that the belt
  // is not cleared meanwhile.
  Build("21221");
  ASSERT_EQ(screen->garbageTotal, 3);
  screen->belt1.items[4]->sprite->SetPosition(250, 100, KeepCoord);
  const int32_t targets[] = {105, 100, 105, 110};
  for (int32_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    BeltItem* item = screen->belt1.items[i];
    PutUnderHook(item);
    RunTrip();
    EXPECT_EQ(screen->counter.targetValue, targets[i]);
    EXPECT_EQ(item->grabbed, 1);
    EXPECT_FALSE(item->sprite->IsVisible());
    EXPECT_EQ(screen->crane1->hook->frame, 0);
  }
  EXPECT_EQ(screen->garbageBroken, 3);
  EXPECT_EQ(screen->goodBroken, 1);
  EXPECT_EQ(screen->actors.count, 4 * 4);
  EXPECT_EQ(screen->ResultPercent(), 100);
  EXPECT_EQ(screen->crane1->leaving, 0);
  // Once the last item is gone from the picture too, the belt is cleared and the crane leaves.
  screen->belt1.items[4]->sprite->SetPosition(400, 100, KeepCoord);
  screen->WorkCranes();
  EXPECT_EQ(screen->crane1->leaving, 1);
}

TEST_F(PickerCraneTest, CarriedItemHangsCentredUnderTheRisingHook) {
  Build("21");
  screen->belt1.items[1]->sprite->SetPosition(250, 100, KeepCoord);
  BeltItem* item = screen->belt1.items[0];
  PutUnderHook(item);
  ASSERT_EQ(screen->crane1->Lower(), 1);
  while (screen->held1 == nullptr) {
    screen->crane1->Step();
    screen->WorkCranes();
    ASSERT_LT(screen->crane1->hook->y, 61);
  }
  EXPECT_EQ(screen->held1, item);
  EXPECT_EQ(screen->crane1->hook->frame, 1);
  EXPECT_EQ(screen->counter.targetValue, 105);  // scored at the grab, not at the break
  EXPECT_EQ(screen->garbageBroken, 0);
  screen->crane1->Step();
  screen->WorkCranes();
  Sprite* hook = screen->crane1->hook;
  ASSERT_GT(hook->y, 0);
  EXPECT_EQ(item->sprite->x, hook->x + HookW / 2 - ItemW / 2);
  EXPECT_EQ(item->sprite->y, hook->y + HookH - ItemH / 2);
  EXPECT_TRUE(item->sprite->IsVisible());
}

TEST_F(PickerCraneTest, HookWithNothingUnderItRisesEmpty) {
  Build("21");
  screen->belt1.items[1]->sprite->SetPosition(250, 100, KeepCoord);
  RunTrip();
  EXPECT_EQ(screen->held1, nullptr);
  EXPECT_EQ(screen->counter.targetValue, 100);
  EXPECT_EQ(screen->garbageBroken + screen->goodBroken, 0);
  EXPECT_EQ(screen->actors.count, 0);
  EXPECT_EQ(screen->belt1.items[0]->grabbed, 0);
}

TEST_F(PickerCraneTest, BrokenItemFliesApartInFourFadingPieces) {
  Build("2");
  Sprite* item = screen->belt1.items[0]->sprite;
  item->SetPosition(60, 80, KeepCoord);
  int32_t spritesBefore = screen->playLayer->Count();
  screen->BreakItem(item);
  EXPECT_FALSE(item->IsVisible());
  ASSERT_EQ(screen->actors.count, 4);
  EXPECT_EQ(screen->playLayer->Count(), spritesBefore + 4);
  for (int32_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EffectActor* piece = screen->actors[i];
    bool right = (i & 1) != 0;
    bool bottom = i >= 2;
    EXPECT_EQ(piece->sprite->w, ItemW / 2);
    EXPECT_EQ(piece->sprite->layer, screen->playLayer);
    // 2 or 3 pixels a step up for the top pieces, down for the bottom ones, after one step of gravity.
    int32_t vy = piece->motion.vy - 13107;
    EXPECT_TRUE(vy == (bottom ? 2 : -2) * 65536 || vy == (bottom ? 3 : -3) * 65536) << vy;
    // 1.00 .. 2.40 pixels a step sideways, outward.
    Fixed16 vx = right ? piece->motion.vx : -piece->motion.vx;
    EXPECT_GE(vx, 65536 - 1);
    EXPECT_LE(vx, 2 * 65536 + 26215);
    // Started at its quarter of the item and moved once by its first velocity.
    EXPECT_EQ(piece->x, (60 + (right ? ItemW / 2 : 0)) * 65536 + piece->motion.vx);
    EXPECT_EQ(piece->y, (80 + (bottom ? ItemH / 2 : 0)) * 65536 + vy);
    EXPECT_NE(piece->spin, 0);
    EXPECT_EQ(piece->alphaStep, -1);
  }
  // The pieces fade out and are removed with their sprites.
  for (int i = 0; i < 40 && screen->actors.count > 0; ++i) screen->UpdateEveryStep();
  EXPECT_EQ(screen->actors.count, 0);
  EXPECT_EQ(screen->playLayer->Count(), spritesBefore);
}

struct ResultCase {
  int32_t total;
  int32_t broken;
  int32_t percent;
};

TEST_F(PickerCraneTest, ResultIsTheShareOfGarbageRemovedInTens) {
  MakeScreen();
  // 5 of 9 is 55, rounded to 60 (won); 4 of 9 is 44, rounded to 40 (lost). A level without garbage
  // leaves nothing to remove: 100, not a division by zero.
  const ResultCase cases[] = {{9, 5, 60}, {9, 4, 40}, {8, 8, 100}, {3, 0, 0}, {0, 0, 100}, {2, 1, 50}};
  for (const ResultCase& c : cases) {
    screen->garbageTotal = c.total;
    screen->garbageBroken = c.broken;
    screen->goodBroken = 7;  // good items broken never count
    EXPECT_EQ(screen->ResultPercent(), c.percent) << c.broken << " of " << c.total;
  }
}

// ---- grabbed items out of reach ----

TEST_F(PickerCraneTest, AHookNeverGrabsAgainTheItemItBrokeOrCarries) {
  // A travel of 5 pixels, less than half the 20-pixel item: the broken item hangs where the hook
  // bottom reaches on its next trip.
  MakeScreen();
  screen->crane1 = MakeCrane(100, 55, 60, 5 * 65536);
  screen->crane1->done = 0;
  screen->crane2 = MakeCrane(200, 0, 60, 30 * 65536);
  screen->crane2->leaving = 1;
  screen->belt1.speed = 0;
  screen->belt1.itemsY = 100;
  screen->garbageTotal = PickerTest::Build(&screen->belt1, "21", {0});
  screen->belt1.items[1]->sprite->SetPosition(250, 100, KeepCoord);  // keeps the belt from being cleared
  screen->counter.shownValue = screen->counter.targetValue = 100;
  BeltItem* item = screen->belt1.items[0];
  item->sprite->SetPosition(90, 100, KeepCoord);
  for (int trip = 0; trip < 3; ++trip) {
    SCOPED_TRACE(trip);
    ASSERT_EQ(screen->crane1->Lower(), 1);
    for (int i = 0; i < 20; ++i) {
      screen->crane1->Step();
      screen->crane2->Step();
      screen->WorkCranes();
    }
    ASSERT_EQ(screen->crane1->hook->y, 55);
    EXPECT_EQ(screen->held1, nullptr);
  }
  // The broken item lies under the hook's reach: only the first trip took it.
  EXPECT_EQ(item->sprite->y + item->sprite->h > 100, true);
  EXPECT_EQ(screen->garbageBroken, 1);
  EXPECT_EQ(screen->counter.targetValue, 105);
  EXPECT_EQ(screen->ResultPercent(), 100);
  // Grabbed items are out of reach of every lookup; the item under a grabbed one is found.
  EXPECT_EQ(screen->ItemAt(105, 100, 1), nullptr);
  BeltItem* other = screen->belt1.items[1];
  other->sprite->SetPosition(90, 100, KeepCoord);
  EXPECT_EQ(screen->ItemAt(105, 100, 1), other);
}

}  // namespace
