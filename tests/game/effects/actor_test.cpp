// Actors: sub-pixel motion, spin, fades and the end tests.
#include <gtest/gtest.h>

#include <cmath>

#include "effects_fixture.h"
#include "game/effects/actor.h"
#include "velmar/gfx/scene.h"
#include "velmar/gfx/sprite_layer.h"

namespace {

// Converts to 16.16 fixed point, for example 1.5 to 98304. Halves and quarters come out exact,
// which lets the tests compare positions with equality.
constexpr Fixed16 F(double v) { return static_cast<Fixed16>(v * 65536.0); }

// Fixture with a 320 x 240 scene and one sprite layer. An actor is attached to a sprite of that
// layer, keeps its own position in 16.16 and writes whole pixels to the sprite, so the tests can
// check both sides.
class ActorTest : public EffectsTest {
 protected:
  void SetUp() override {
    EffectsTest::SetUp();
    scene_ = new Scene();
    scene_->SetSize(320, 240);
    layer_ = new SpriteLayer();
    scene_->AddLayer(layer_, 0);
  }
  // The sprites go before the caches they hold descriptions of.
  void TearDown() override {
    delete scene_;
    EffectsTest::TearDown();
  }
  // A 10 x 6 sprite in the layer at (x, y).
  Sprite* AddSprite(int32_t x, int32_t y, int32_t frames = 1) {
    Sprite* sprite = MakeSprite(10, 6, frames, [](int, int) { return static_cast<Rgb565>(0x1111); });
    layer_->AddSprite(sprite, x, y, 3, 0, 0, 0);
    return sprite;
  }

  Scene* scene_ = nullptr;
  SpriteLayer* layer_ = nullptr;  // owned by the scene
};

TEST_F(ActorTest, AttachTakesTheSpritesLayerAndPosition) {
  Sprite* sprite = AddSprite(12, 34);
  Actor actor;
  actor.Attach(scene_, sprite);
  EXPECT_EQ(actor.layer, layer_);
  EXPECT_EQ(actor.owner, scene_);
  // The sprite's whole pixels become 16.16, so 12 is stored as 786432.
  EXPECT_EQ(actor.x, 12 * 65536);
  EXPECT_EQ(actor.y, 34 * 65536);
  EXPECT_EQ(actor.moving, 0);
  actor.Update();  // not moving: stays
  EXPECT_EQ(sprite->x, 12);
}

TEST_F(ActorTest, MovesByTheVelocityBeforeTheAccelerationIsAdded) {
  Sprite* sprite = AddSprite(100, 50);
  Actor actor;
  actor.Attach(scene_, sprite);
  MotionRecord m;
  // The arguments are vx, vy, ax and ay: a steady 1.5 to the right, and a fall that starts at rest
  // and gains 0.5 per step.
  m.Set(F(1.5), 0, 0, F(0.5));
  actor.SetMotion(m);
  EXPECT_EQ(actor.moving, 1);
  for (int step = 1; step <= 6; ++step) {
    actor.Update();
    double ex = 100 + 1.5 * step;
    // Step 3 gives 0.5 x 2 x 3 / 2 = 1.5, so the actor is at 51.5. Adding the acceleration before
    // the move would already give 3.0 there.
    double ey = 50 + 0.5 * (step - 1) * step / 2.0;  // 0, 0.5, 1.5, 3.0, ...: the sum of the earlier speeds
    EXPECT_EQ(actor.x, F(ex)) << step;
    EXPECT_EQ(actor.y, F(ey)) << step;
    EXPECT_EQ(sprite->x, static_cast<int32_t>(std::trunc(ex)));
    // Only the sprite loses the fraction. The actor keeps it, otherwise a speed below one pixel
    // would never move anything.
    EXPECT_EQ(sprite->y, static_cast<int32_t>(std::trunc(ey)));
    EXPECT_EQ(sprite->z, 3u);
  }
}

// Dropping the fraction by a right shift would round down and give -2 for -1.5; the expected -1
// needs a division or an equivalent. Everything strictly between -1 and 1 therefore lands on pixel
// 0.
TEST_F(ActorTest, NegativePositionsTruncateTowardZero) {
  Sprite* sprite = AddSprite(0, 0);
  Actor actor;
  actor.Attach(scene_, sprite);
  struct Case {
    double x, y;
    int32_t sx, sy;
  };
  const Case cases[] = {{-0.5, -0.25, 0, 0}, {-1.5, -2.999, -1, -2}, {0.75, 3.5, 0, 3}};
  for (const Case& c : cases) {
    actor.SetPosition(F(c.x), F(c.y));
    EXPECT_EQ(sprite->x, c.sx) << c.x;
    EXPECT_EQ(sprite->y, c.sy) << c.y;
  }
}

TEST_F(ActorTest, StopMotionKeepsTheActorInPlace) {
  Sprite* sprite = AddSprite(10, 10);
  Actor actor;
  actor.Attach(scene_, sprite);
  MotionRecord m;
  m.Set(F(2), F(2), F(1), F(1));
  actor.SetMotion(m);
  actor.Update();
  actor.StopMotion();
  // The first update moved x from 10 to 12. This one must add nothing, as StopMotion also zeroes
  // the stored speeds and accelerations.
  actor.Update();
  EXPECT_EQ(sprite->x, 12);
  EXPECT_EQ(actor.motion.vx, 0);
  EXPECT_EQ(actor.motion.ay, 0);
}

TEST_F(ActorTest, PlainFadeEndsOneStepAfterTransparency) {
  Sprite* sprite = AddSprite(50, 50);
  EffectActor actor;
  actor.Attach(scene_, sprite);
  actor.SetFade(-1);
  EXPECT_NE(sprite->flags & ALPHA_LAYER, 0u);
  // Alpha runs from 32 to 0. Step 32 reaches 0 with the actor still alive; the next update finds
  // nothing left to fade, clears the step and marks it dead.
  for (int step = 1; step <= 32; ++step) {
    actor.Update();
    EXPECT_EQ(sprite->alpha, 32 - step);
    EXPECT_EQ(actor.dead, 0) << step;
  }
  actor.Update();
  EXPECT_EQ(actor.dead, 1);
  EXPECT_EQ(actor.alphaStep, 0);
}

TEST_F(ActorTest, FadeInAndOut) {
  Sprite* sprite = AddSprite(50, 50);
  EffectActor actor;
  actor.Attach(scene_, sprite);
  // The argument is the speed of the fade out; the fade in runs at twice that, 8 per step from an
  // alpha of 0.
  EXPECT_EQ(actor.StartFadeInOut(4), 1);
  EXPECT_EQ(sprite->alpha, 0);
  std::vector<int> alphas;
  int steps = 0;
  while (!actor.dead && steps < 100) {
    actor.Update();
    alphas.push_back(sprite->alpha);
    ++steps;
  }
  // Up by 8 to 32 (four steps, one more to find it full), down by 4 to 0 (eight steps, one more to find
  // it empty).
  const std::vector<int> expected = {8, 16, 24, 32, 32, 28, 24, 20, 16, 12, 8, 4, 0, 0};
  EXPECT_EQ(alphas, expected);
  EXPECT_EQ(actor.fadeInOut, 0);
}

// The limits are strict. At x = -10 the right edge of the 10 wide sprite lies exactly on 0 and the
// actor lives; at -11 it dies. On the far side 320 still lives and 321 does not.
TEST_F(ActorTest, OffScreenOnlyWhenWhollyOutside) {
  struct Case {
    int32_t x, y, dead;
  };
  // The sprite is 10 x 6 in a 320 x 240 scene.
  const Case cases[] = {
      {-10, 100, 0}, {-11, 100, 1}, {320, 100, 0}, {321, 100, 1},
      {100, -6, 0},  {100, -7, 1},  {100, 240, 0}, {100, 241, 1},
  };
  for (const Case& c : cases) {
    Sprite* sprite = AddSprite(c.x, c.y);
    EffectActor actor;
    actor.Attach(scene_, sprite);
    actor.Update();
    EXPECT_EQ(actor.dead, c.dead) << c.x << "," << c.y;
    layer_->DeleteSprite(sprite);
  }
}

// A sprite without an animation counts as one whose animation has ended. It stands well inside the
// scene, so the death after dieOffScreen is set can come only from the animation test, which that
// field also switches on.
TEST_F(ActorTest, AnimationEndCountsOnlyWhileOffScreenTestsRun) {
  Sprite* sprite = AddSprite(100, 100);
  ASSERT_EQ(sprite->animation, SpriteNoAnimation);
  EffectActor actor;
  actor.Attach(scene_, sprite);
  actor.SetDieWhenAnimationEnds(1);
  actor.dieOffScreen = 0;
  actor.Update();
  EXPECT_EQ(actor.dead, 0);
  actor.dieOffScreen = 1;
  actor.Update();
  EXPECT_EQ(actor.dead, 1);
}

TEST_F(ActorTest, SpinTurnsTheSpriteAboutItsCentre) {
  Sprite* sprite = AddSprite(100, 100);
  EffectActor actor;
  actor.Attach(scene_, sprite);
  actor.SetSpin(-7);
  EXPECT_NE(sprite->flags & RZ_ROTOZOOMED, 0u);
  MotionRecord m;
  m.Set(F(2), F(-1), 0, 0);
  actor.SetMotion(m);
  for (int step = 1; step <= 5; ++step) {
    actor.Update();
    // A spinning sprite is placed by its centre, so half of 10 x 6 is added: step 1 gives x = 100
    // + 2 + 5 = 107 and y = 100 - 1 + 3 = 102.
    EXPECT_EQ(sprite->x, 100 + 2 * step + 5) << step;  // the corner plus half the size
    EXPECT_EQ(sprite->y, 100 - step + 3) << step;
  }
  EXPECT_EQ(sprite->angle, -35 * 65536);
}

// The half size has to be added to the actor's position afresh on each update. Were it added to
// the last result, the sprite would drift by 5 and 3 pixels a step.
TEST_F(ActorTest, ASpinningActorThatDoesNotMoveStaysInPlace) {
  Sprite* sprite = AddSprite(100, 100);
  EffectActor actor;
  actor.Attach(scene_, sprite);
  actor.SetSpin(12);
  for (int step = 0; step < 40; ++step) actor.Update();
  EXPECT_EQ(sprite->x, 105);
  EXPECT_EQ(sprite->y, 103);
  EXPECT_EQ(actor.dead, 0);
  // 480 degrees draw as 120.
  EXPECT_EQ(sprite->angle, 120 * 65536);
}

// Subclasses that count their destructions: an owning list of base pointers must reach them.
template <typename Base>
class CountedActor : public Base {
 public:
  explicit CountedActor(int* deletions) : deletions_(deletions) {}
  // Runs on a delete through a base pointer only if the base destructor is virtual, which is what
  // the count proves.
  ~CountedActor() { ++*deletions_; }

 private:
  int* deletions_;
};

TEST_F(ActorTest, ActorsInAnOwningListAreDeletedThroughTheBase) {
  int deletions = 0;
  GrowArray<Actor*, OwnsObjects> actors;
  Sprite* sprite = AddSprite(10, 10);
  EffectActor* effect = new CountedActor<EffectActor>(&deletions);
  effect->Attach(scene_, sprite);
  actors.Add(effect);
  // This actor and the next are never attached, so destruction must also work without a sprite.
  actors.Add(new CountedActor<Actor>(&deletions));
  actors.Add(new Actor());
  // Removes the counted Actor, for a count of 1. Clear then deletes the effect and the plain
  // Actor, and only the effect is counted, which makes 2.
  actors.RemoveAt(1);
  EXPECT_EQ(deletions, 1);
  actors.Clear();
  EXPECT_EQ(deletions, 2);
  EXPECT_EQ(layer_->Count(), 1);  // the sprite belongs to the layer and stays
  // This list owns its actors as well, so its Clear raises the count to 3.
  EffectActorList effects;
  effects.Add(new CountedActor<EffectActor>(&deletions));
  effects.Clear();
  EXPECT_EQ(deletions, 3);
}

}  // namespace
