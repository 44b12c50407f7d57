// The rolling score counter over a digit sprite file of ten frames.
#include <gtest/gtest.h>

#include <string>

#include "effects_fixture.h"
#include "game/effects/score_counter.h"
#include "velmar/gfx/scene.h"
#include "velmar/gfx/sprite_layer.h"

namespace {

// Each test starts with a loaded, idle counter that shows zero. The tests set its public fields
// directly and judge the result by the sprite frames.
class ScoreCounterTest : public EffectsTest {
 protected:
  void SetUp() override {
    EffectsTest::SetUp();
    PutPlainSprite("level/digits.spr", 9, 14, 10);
    scene_ = new Scene();
    scene_->SetSize(320, 240);
    layer_ = new SpriteLayer();
    scene_->AddLayer(layer_, 0);
    counter_.Load("level/digits.spr", 100, 20, 7, 2, layer_);
  }
  void TearDown() override {
    delete scene_;
    EffectsTest::TearDown();
  }

  // What the five digits show, read back from their frames.
  std::string Shown() const {
    std::string s;
    // Frame numbers stand for decimal digits, so frame 7 reads as '7'. The pointers are followed
    // unchecked, so the counter must be loaded.
    for (Sprite* d : counter_.digits) s += static_cast<char>('0' + d->frame);
    return s;
  }
  static std::string Padded(int v) {
    char text[8];
    // The width matches the five digits, so 42 becomes 00042.
    std::snprintf(text, sizeof text, "%05d", v);
    return text;
  }

  Scene* scene_ = nullptr;
  SpriteLayer* layer_ = nullptr;
  ScoreCounter counter_;
};

TEST_F(ScoreCounterTest, LoadPlacesFiveDigitsInTheLayer) {
  EXPECT_EQ(layer_->Count(), 5);
  for (int i = 0; i < 5; ++i) {
    Sprite* d = counter_.digits[i];
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->layer, layer_);
    // With frames 9 wide the digits stand at 100, 111, 122, 133 and 144.
    EXPECT_EQ(d->x, 100 + (9 + 2) * i);  // each digit's own width plus the spacing
    EXPECT_EQ(d->y, 20);
    EXPECT_EQ(d->z, 7u);
    EXPECT_EQ(d->description, counter_.digits[0]->description);
  }
  EXPECT_EQ(Shown(), "00000");
  EXPECT_EQ(counter_.step, 1);
  EXPECT_EQ(counter_.mode, ScoreCounterIdle);
}

TEST_F(ScoreCounterTest, RedrawShowsLeadingZeros) {
  for (int v : {7, 42, 1230, 99999, 50505}) {
    counter_.shownValue = v;
    counter_.Redraw();
    EXPECT_EQ(Shown(), Padded(v));
  }
}

// One roll at the default step of 1. Start 20 with delta -30 would give -10, which is held at 0,
// so the roll takes 20 updates.
struct RollCase {
  int start;
  int delta;
  int target;  // where it ends
  int steps;   // updates until idle
};

TEST_F(ScoreCounterTest, RollsOnePointPerStepToTheHeldTarget) {
  const RollCase cases[] = {
      {0, 5, 5, 5}, {20, -30, 0, 20}, {99995, 10, 99999, 4}, {99999, 3, 99999, 1}, {500, -1, 499, 1}, {0, -5, 0, 1},
  };
  for (const RollCase& c : cases) {
    // One counter serves all the cases. Add builds on the target, so a target left from the case
    // before would shift this one.
    counter_.shownValue = c.start;
    counter_.targetValue = c.start;
    counter_.mode = ScoreCounterIdle;
    counter_.Redraw();
    counter_.Add(c.delta);
    EXPECT_EQ(counter_.targetValue, c.target);
    EXPECT_EQ(Shown(), Padded(c.start)) << "nothing redrawn by Add";
    int steps = 0;
    int expected = c.start;
    // The limit ends the loop if the counter never goes idle; the step count below then fails.
    while (counter_.mode != ScoreCounterIdle && steps < 100000) {
      counter_.Update();
      ++steps;
      expected += c.delta > 0 ? 1 : -1;
      // The model steps first and is then held: from 99999 with +3 it reaches 100000 and returns
      // to 99999.
      if ((c.delta > 0 && expected > c.target) || (c.delta < 0 && expected < c.target)) expected = c.target;
      ASSERT_EQ(counter_.shownValue, expected) << c.start << "+" << c.delta;
      ASSERT_EQ(Shown(), Padded(expected));
    }
    // A start already at the held target still takes one step to find out.
    EXPECT_EQ(steps, c.steps) << c.start << "+" << c.delta;
    EXPECT_EQ(counter_.shownValue, c.target);
    counter_.Update();
    EXPECT_EQ(counter_.shownValue, c.target);
  }
}

TEST_F(ScoreCounterTest, ASecondAddJumpsTheFirstToItsEnd) {
  counter_.Add(100);
  for (int i = 0; i < 10; ++i) counter_.Update();
  EXPECT_EQ(counter_.shownValue, 10);
  counter_.Add(50);
  // The first roll had only reached 10. The second Add finishes it at 100 and aims at 150, which
  // leaves 50 steps.
  EXPECT_EQ(counter_.shownValue, 100);
  EXPECT_EQ(counter_.targetValue, 150);
  int steps = 0;
  while (counter_.mode != ScoreCounterIdle) {
    counter_.Update();
    ++steps;
  }
  EXPECT_EQ(steps, 50);
  EXPECT_EQ(Shown(), "00150");
  counter_.Add(0);  // nothing at all
  EXPECT_EQ(counter_.mode, ScoreCounterIdle);
}

TEST_F(ScoreCounterTest, StepSizeAndItsEdges) {
  // The sign of the step is dropped. Rolling to 20 by 7 gives 7 and 14, then 21 is held at 20.
  counter_.SetStep(-7);
  EXPECT_EQ(counter_.step, 7);
  counter_.Add(20);
  std::vector<int> shown;
  while (counter_.mode != ScoreCounterIdle) {
    counter_.Update();
    shown.push_back(counter_.shownValue);
  }
  EXPECT_EQ(shown, (std::vector<int>{7, 14, 20}));
  // A step of 0 would never arrive: it counts as 1.
  counter_.SetStep(0);
  EXPECT_EQ(counter_.step, 1);
}

TEST_F(ScoreCounterTest, AnUnloadedCounterCountsWithoutSprites) {
  // Load is never called, so there are no digits to draw. One update still takes the value from 0
  // to 1.
  ScoreCounter bare;
  bare.Add(3);
  bare.Update();
  bare.Redraw();
  EXPECT_EQ(bare.shownValue, 1);
}

}  // namespace
