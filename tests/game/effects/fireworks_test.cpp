// Fireworks: rocket launches, bursts into rings and quarters, sparks, removal and restart.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "effects_fixture.h"
#include "game/effects/fireworks.h"
#include "velmar/gfx/scene.h"
#include "velmar/gfx/sprite_layer.h"

namespace {

// Steps a Fireworks object through its updates in a 320 x 240 scene and inspects its particle list
// and sprite layer after them. Start loads template sprites, launches and bursts add particles
// that show clones, Update moves and removes them, and Stop empties everything so that Start can
// run again. Sprites of distinct widths tell what a particle shows, and repeated seeds sample the
// random ranges. An update may free a particle, so a kept pointer may be read only while its
// particle is known to be listed. D turns a 16.16 value into pixels: 0x40000 becomes 4.0.
double D(Fixed16 v) { return v / 65536.0; }

// Sizes that tell the particles apart.
constexpr int BulletSize = 8;     // its quarters are 4 x 4
constexpr int SparkSize = 3;
// Both the boom and the firew pictures have this width, so CountWidth counts the pieces of a burst
// whichever set they come from.
constexpr int PieceSize = 5;
constexpr int ExplosionSize = 24;

class FireworksTest : public EffectsTest {
 protected:
  void SetUp() override {
    EffectsTest::SetUp();
    auto solid = [](int, int, int f) { return 0x00406080u + static_cast<uint32_t>(f); };
    // Sparks and explosions get this three-frame animation because their particles end with it;
    // the bullet and the burst pieces have none.
    std::vector<SprAnimationSpec> show = {{"Show", 0, "ABC", "", ""}};
    PutSprite("gfx/bullet.spr", BulletSize, BulletSize, 3, solid);
    for (int i = 1; i <= 4; ++i) PutSprite("gfx/sparks" + std::to_string(i) + ".spr", SparkSize, SparkSize, 3, solid, show);
    for (int i = 1; i <= 5; ++i) {
      PutSprite("gfx/boom" + std::to_string(i) + ".spr", PieceSize, PieceSize, 1, solid);
      PutSprite("gfx/firew" + std::to_string(i) + ".spr", PieceSize, PieceSize, 1, solid);
    }
    PutSprite("gfx/explode.spr", ExplosionSize, ExplosionSize, 3, solid, show);
    PutSprite("gfx/explode_space.spr", ExplosionSize, ExplosionSize, 3, solid, show);
    scene_ = new Scene();
    // The tests' positions follow from this size: the bottom edge is 240, and a third of the width
    // is 320 / 3 = 106 whole pixels.
    scene_->SetSize(320, 240);
  }
  void TearDown() override {
    // Stop has to come before the scene is deleted, because the effect works on a layer that was
    // added to that scene. The check skips an effect that a test has already stopped.
    if (fireworks_.started) fireworks_.Stop();
    delete scene_;
    EffectsTest::TearDown();
  }
  void Start(int32_t mode = FireworksModeShow) {
    fireworks_.Start(scene_, mode);
    // The layer is read after Start has run and joins the scene here, so a test that stops and
    // restarts the effect must come through this helper again.
    scene_->AddLayer(fireworks_.layer, 100);
  }
  int CountKind(int32_t kind) const {
    int n = 0;
    for (const Particle* p : fireworks_.particles) n += p->kind == kind ? 1 : 0;
    return n;
  }
  int CountWidth(int32_t w, int from = 0) const {
    int n = 0;
    for (int i = from; i < fireworks_.particles.count; ++i) n += fireworks_.particles.data[i]->sprite->w == w ? 1 : 0;
    return n;
  }

  Scene* scene_ = nullptr;
  Fireworks fireworks_;
};

TEST_F(FireworksTest, StartLoadsTheTemplatesOutsideTheLayer) {
  Start();
  EXPECT_EQ(fireworks_.started, 1);
  EXPECT_EQ(fireworks_.mode, FireworksModeShow);
  ASSERT_NE(fireworks_.bullet, nullptr);
  // The template belongs to no layer, so it is not drawn itself; the layer stays empty until
  // something is launched.
  EXPECT_EQ(fireworks_.bullet->layer, nullptr);
  for (Sprite* s : fireworks_.sparks) ASSERT_NE(s, nullptr);
  for (int i = 0; i < 5; ++i) {
    ASSERT_NE(fireworks_.boom[i], nullptr);
    ASSERT_NE(fireworks_.firew[i], nullptr);
  }
  EXPECT_EQ(fireworks_.layer->Count(), 0);
}

TEST_F(FireworksTest, ARocketEveryThirtyUpdatesFromASideThird) {
  // The side, speeds and spin are random, so one seed would show a single combination; twelve are
  // tried against the same limits.
  for (uint32_t seed = 1; seed <= 12; ++seed) {
    PlatformSrand(seed);
    Start();
    for (int u = 1; u <= 29; ++u) fireworks_.Update();
    EXPECT_EQ(fireworks_.particles.count, 0) << "nothing before the 30th update";
    fireworks_.Update();
    ASSERT_EQ(CountKind(ParticleKindRocket), 1);
    const Particle* rocket = fireworks_.particles.data[0];
    EXPECT_EQ(rocket->sprite->y, 240);  // the bottom edge
    // Dividing drops the fraction, so the limits compare whole pixels: at most 106 on the left, at
    // least 320 - 106 = 214 on the right.
    int32_t x = rocket->x / 65536;
    if (rocket->motion.vx > 0) {
      EXPECT_LE(x, 106) << "a rocket flying right starts in the left third";
    } else {
      EXPECT_GE(x, 320 - 106) << "a rocket flying left starts in the right third";
    }
    // Only the sideways speed loses its sign, since it depends on the side. The vertical speed
    // stays signed: negative is upward, and the positive acceleration pulls the rocket back down.
    double vx = std::fabs(D(rocket->motion.vx)), vy = D(rocket->motion.vy), ay = D(rocket->motion.ay);
    EXPECT_TRUE(vx >= 0.39 && vx <= 1.2) << vx;
    EXPECT_TRUE(vy >= -8.5 && vy <= -5.99) << vy;
    EXPECT_TRUE(ay >= 0.119 && ay <= 0.22) << ay;
    EXPECT_EQ(rocket->spin > 0, rocket->motion.vx < 0) << "spin against the flight";
    EXPECT_GE(std::abs(rocket->spin), 6);
    EXPECT_LE(std::abs(rocket->spin), 12);
    for (int u = 31; u <= 60; ++u) fireworks_.Update();
    EXPECT_EQ(CountKind(ParticleKindRocket), 2) << "the second at the 60th update";
    // Stopping clears the update counter, so the next seed again counts its thirty updates from
    // zero.
    fireworks_.Stop();
  }
}

TEST_F(FireworksTest, ARocketBurstsOnceItFallsFasterThanFourPixels) {
  Start();
  // A direct launch avoids the wait of thirty updates. The counter still runs, so further rockets
  // may join during the loop.
  fireworks_.LaunchRocket();
  Particle* rocket = fireworks_.particles.data[0];
  Sprite* rocketSprite = rocket->sprite;
  int updates = 0;
  for (;;) {
    // The slowest rocket starts at -8.5 with a pull of 0.119 and passes 4 after about 12.5 / 0.119
    // = 105 updates, well within the limit.
    ASSERT_LT(updates, 200);
    // The speed and position are taken before the update, because the rocket and its sprite may be
    // freed during it.
    Fixed16 vy = rocket->motion.vy;
    const int32_t lastX = rocketSprite->x, lastY = rocketSprite->y;
    int before = fireworks_.particles.count;
    fireworks_.Update();
    ++updates;
    // The rocket is known by its address, kind and age: a particle of the burst may take the freed
    // rocket's address in the same update.
    bool gone = true;
    // The age matches the update count because the rocket was launched before the first update and
    // ages by one in each. The fields are read through listed particles, not through the old
    // pointer.
    for (const Particle* p : fireworks_.particles)
      gone = gone && !(p == rocket && p->kind == ParticleKindRocket && p->age == updates);
    if (!gone) {
      EXPECT_LE(vy, 0x40000) << "not yet past its top";
      continue;
    }
    EXPECT_GT(vy, 0x40000);
    // The flash is centred on the middle of the rocket's left edge, where the rocket last stood.
    for (const Particle* p : fireworks_.particles) {
      if (p->sprite->w != ExplosionSize) continue;
      // Half of the 24-pixel flash is 12, so it lies 12 left of the rocket's x. Vertically it is 4
      // down to the middle and 12 back up, 8 above the rocket's y.
      EXPECT_EQ(p->x / 65536, lastX - ExplosionSize / 2);
      EXPECT_EQ(p->y / 65536, lastY + BulletSize / 2 - ExplosionSize / 2);
    }
    // One explosion sprite, forty ring pieces and four quarters: the first burst of the effect.
    EXPECT_EQ(CountWidth(ExplosionSize), 1);
    EXPECT_EQ(CountWidth(PieceSize), 40);
    EXPECT_EQ(CountWidth(BulletSize / 2), 4);
    // The burst removes the rocket and adds 1 + 40 + 4 = 45 particles. More are allowed, since
    // another rocket or a spark may appear in the same update.
    EXPECT_GE(fireworks_.particles.count, before - 1 + 45);
    // Gone from the layer (a sprite of the burst, narrower, may have the freed sprite's address).
    for (int i = 0; i < fireworks_.layer->Count(); ++i) {
      const Sprite* s = fireworks_.layer->At(i);
      EXPECT_FALSE(s == rocketSprite && s->w == BulletSize);
    }
    break;
  }
  // Even the quickest rocket, from -5.99 with a pull of 0.22, needs about 10 / 0.22 = 45 updates
  // to pass 4.
  EXPECT_GT(updates, 30);
}

TEST_F(FireworksTest, ExplosionRingsFlyOutFromThePoint) {
  Start();
  for (uint32_t seed = 1; seed <= 18; ++seed) {
    PlatformSrand(seed);
    fireworks_.Explode(160, 120);
    // One flash and five rings of eight pieces make 41.
    ASSERT_EQ(fireworks_.particles.count, 41);
    EXPECT_EQ(fireworks_.layer->Count(), 41) << "the shared colour clone is gone again";
    const Particle* flash = fireworks_.particles.data[0];
    EXPECT_EQ(flash->endsWithAnimation, 1);
    EXPECT_EQ(flash->sprite->x, 160 - ExplosionSize / 2);
    EXPECT_EQ(flash->sprite->y, 120 - ExplosionSize / 2);
    EXPECT_NE(flash->sprite->animation, SpriteNoAnimation);
    const double speeds[5] = {3.5, 3.2, 2.9, 2.5, 1.0};
    // The directions run clockwise from the upper left, with y growing downward. Diagonals are
    // divided by their length, so a piece of the first ring moves 3.5 / 1.414 = 2.47 along both
    // axes and not 3.5.
    const int dirs[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}};
    for (int ring = 0; ring < 5; ++ring) {
      for (int d = 0; d < 8; ++d) {
        // The flash holds index 0 and the rings follow in order: ring 2, direction 3 is particle 1
        // + 16 + 3 = 20.
        const Particle* p = fireworks_.particles.data[1 + ring * 8 + d];
        double len = std::hypot(dirs[d][0], dirs[d][1]);
        EXPECT_NEAR(D(p->motion.vx), speeds[ring] * dirs[d][0] / len, 0.05) << ring << "/" << d;
        EXPECT_NEAR(D(p->motion.vy), speeds[ring] * dirs[d][1] / len, 0.05) << ring << "/" << d;
        // The combined value is 0 only if both parts are, so the pieces fly straight without
        // gravity.
        EXPECT_EQ(p->motion.ax | p->motion.ay, 0);
        EXPECT_EQ(p->fadeStep, -1);
        EXPECT_EQ(p->jitter, 1);
        EXPECT_EQ(p->kind, ParticleKindDebris);
        // Explode places the pieces without updating them, so they all still stand at the centre.
        EXPECT_EQ(p->x, 160 * 65536);
      }
    }
    fireworks_.Stop();
    Start();
  }
}

TEST_F(FireworksTest, ExplosionPiecesShareOneColourEightTimesInNine) {
  Start();
  int shared = 0;
  // The fixed seed from the base set-up makes the draws repeatable. Eight ninths of 180 is 160,
  // and both limits lie 20 from it.
  const int runs = 180;
  for (int run = 0; run < runs; ++run) {
    fireworks_.Explode(100, 100);
    // Clones of one template share its description, so equal pointers mean equal pictures. Index 0
    // is skipped because it holds the flash.
    const SpriteDef* first = fireworks_.particles.data[1]->sprite->description;
    bool same = true;
    for (int i = 2; i <= 40; ++i) same = same && fireworks_.particles.data[i]->sprite->description == first;
    shared += same ? 1 : 0;
    fireworks_.Stop();
    Start();
  }
  // One colour per burst about 160 times in 180; a mixed burst of ten colours is never all one colour.
  EXPECT_GT(shared, 140);
  EXPECT_LT(shared, 180);
}

TEST_F(FireworksTest, BrokenSpriteQuartersTumbleApart) {
  Start();
  for (uint32_t seed = 1; seed <= 10; ++seed) {
    PlatformSrand(seed);
    Sprite* source = fireworks_.layer->CloneSprite(fireworks_.bullet, 50, 60, 0, 0, 0, 0);
    // The ranges are in hundredths of a pixel: 100 to 240 sideways gives 1.0 to 2.4, and 200 to
    // 340 vertically is cut to whole pixels, 2 or 3. The 13107 is 0.2 pixels of gravity per
    // update, and the final 0 hides the source.
    fireworks_.BreakSprite(source, 100, 240, 200, 340, 13107, 0);
    EXPECT_FALSE(source->IsVisible());
    ASSERT_EQ(fireworks_.particles.count, 4);
    for (int q = 0; q < 4; ++q) {
      const Particle* p = fireworks_.particles.data[q];
      // Bit 0 of the index picks the right half and bit 1 the lower half, so quarter 2 is at the
      // bottom left and must fly left and down.
      bool left = (q & 1) == 0, top = (q & 2) == 0;
      EXPECT_EQ(p->sprite->w, 4);
      EXPECT_EQ(p->sprite->layer, fireworks_.layer);
      EXPECT_EQ(p->age, 1) << "updated once at once";
      EXPECT_EQ(p->motion.ay, 13107);
      // After that one update the vertical speed is a whole number of pixels plus one gravity step.
      Fixed16 vy0 = p->motion.vy - 13107;
      EXPECT_EQ(vy0 % 65536, 0);
      int whole = vy0 / 65536;
      EXPECT_TRUE(top ? (whole == -2 || whole == -3) : (whole == 2 || whole == 3)) << whole;
      double vx = D(p->motion.vx);
      EXPECT_TRUE(left ? (vx <= -0.99 && vx >= -2.4) : (vx >= 0.99 && vx <= 2.4)) << vx;
      EXPECT_GE(std::abs(p->spin), 6);
      EXPECT_LE(std::abs(p->spin), 13);
      EXPECT_EQ(p->fadeStep, -1);
    }
    fireworks_.Stop();
    Start();
  }
}

TEST_F(FireworksTest, QuartersStartWhereTheyWereInTheSource) {
  Start();
  Sprite* source = fireworks_.layer->CloneSprite(fireworks_.bullet, 50, 60, 0, 0, 0, 0);
  // Unequal scroll values of opposite sign would reveal swapped axes or a wrong sign.
  fireworks_.layer->scrollX = 7;
  fireworks_.layer->scrollY = -3;
  // Equal limits remove the randomness, and there is no gravity, so the first move is exactly 1
  // pixel sideways and 2 vertically. The final 1 keeps the source visible.
  fireworks_.BreakSprite(source, 100, 100, 200, 200, 0, 1);
  EXPECT_TRUE(source->IsVisible());
  const int ox[4] = {0, 4, 0, 4}, oy[4] = {0, 0, 4, 4};
  for (int q = 0; q < 4; ++q) {
    const Particle* p = fireworks_.particles.data[q];
    // One update has moved it by its first velocity; before that it sat at the quarter's place less
    // the layer's scroll.
    EXPECT_EQ(p->x - (q & 1 ? 65536 : -65536), (50 + ox[q] - 7) * 65536) << q;
    // For quarter 3 the start is x = 50 + 4 - 7 = 47 and y = 60 + 4 + 3 = 67, and the built-in
    // first update takes it to 48 and 69.
    EXPECT_EQ(p->y - (q & 2 ? 2 * 65536 : -2 * 65536), (60 + oy[q] + 3) * 65536) << q;
  }
}

TEST_F(FireworksTest, SparksShakeInPlaceUntilTheirAnimationEnds) {
  Start();
  fireworks_.AddTrailSpark(70, 80);
  ASSERT_EQ(fireworks_.particles.count, 1);
  Particle* spark = fireworks_.particles.data[0];
  EXPECT_EQ(spark->endsWithAnimation, 1);
  EXPECT_EQ(spark->jitter, 1);
  EXPECT_EQ(spark->fadeStep, -1);
  EXPECT_EQ(spark->kind, ParticleKindDebris);
  int updates = 0;
  while (fireworks_.particles.count > 0 && updates < 50) {
    fireworks_.Update();
    ++updates;
    // Once the list is empty the spark has been freed, so the loop must leave before reading it
    // again.
    if (fireworks_.particles.count == 0) break;
    // The shaking moves just the sprite, by up to 2 pixels; the particle's own position stays
    // exact, so the offsets do not add up over time.
    EXPECT_LE(std::abs(spark->sprite->x - 70), 2);
    EXPECT_LE(std::abs(spark->sprite->y - 80), 2);
    EXPECT_EQ(spark->x, 70 * 65536);
  }
  // Three frames of "Show", then one update finds the animation over and one removes it.
  EXPECT_LT(updates, 10);
  EXPECT_EQ(fireworks_.layer->Count(), 0);
}

TEST_F(FireworksTest, ARemovedParticleDoesNotSkipTheNext) {
  Start();
  for (int i = 0; i < 4; ++i) fireworks_.AddTrailSpark(10 * i, 10);
  Particle* p1 = fireworks_.particles.data[1];
  Particle* p3 = fireworks_.particles.data[3];
  // A spark fades by 1 per update, so an alpha of 1 reaches 0 in the next one and the particle is
  // removed.
  fireworks_.particles.data[0]->sprite->SetAlpha(1);
  fireworks_.particles.data[2]->sprite->SetAlpha(1);
  fireworks_.Update();
  ASSERT_EQ(fireworks_.particles.count, 2);
  EXPECT_EQ(fireworks_.particles.data[0], p1);
  EXPECT_EQ(fireworks_.particles.data[1], p3);
  // An age of 1 shows that both survivors were updated exactly once. A loop that stepped on after
  // a removal would pass over them and leave the age at 0.
  EXPECT_EQ(p1->age, 1);
  EXPECT_EQ(p3->age, 1);
}

TEST_F(FireworksTest, HitRocketsAndDebrisLeaveThroughTheBottom) {
  Start();
  fireworks_.LaunchRocket();
  Particle* rocket = fireworks_.particles.data[0];
  rocket->hit = 1;
  rocket->motion.Set(0, 0x80000, 0, 0);  // falling fast, but a hit rocket does not burst
  rocket->spin = 0;
  // The search compares addresses without reading through the rocket pointer, so it still works
  // after the rocket has been freed.
  auto present = [&] {
    for (const Particle* p : fireworks_.particles)
      if (p == rocket) return true;
    return false;
  };
  int updates = 0;
  while (present() && updates < 10) {
    fireworks_.Update();
    ++updates;
    EXPECT_EQ(CountWidth(PieceSize), 0) << "no burst";
  }
  // The first update takes the rocket from 240 to 248, and the second finds it below the edge and
  // removes it.
  EXPECT_EQ(updates, 2) << "below the bottom edge after one move";
}

TEST_F(FireworksTest, MoveOnlyModeLaunchesNothing) {
  Start(FireworksModeMoveOnly);
  // In show mode 90 updates would launch three rockets.
  for (int u = 0; u < 90; ++u) fireworks_.Update();
  EXPECT_EQ(fireworks_.particles.count, 0);
  fireworks_.LaunchRocket();
  Particle* rocket = fireworks_.particles.data[0];
  // A speed of 5 is above the burst limit of 4, so in show mode this rocket would leave 45
  // particles behind.
  rocket->motion.Set(0, 0x50000, 0, 0);
  fireworks_.Update();
  EXPECT_EQ(fireworks_.particles.count, 0) << "the dead rocket goes without a burst";
}

TEST_F(FireworksTest, StopEmptiesTheLayerAndStartLoadsAgain) {
  Start();
  for (int u = 0; u < 75; ++u) fireworks_.Update();
  EXPECT_GT(fireworks_.particles.count, 0);
  // The pointer is kept from before Stop so that the same layer can be checked afterwards.
  SpriteLayer* first = fireworks_.layer;
  fireworks_.Stop();
  EXPECT_EQ(first->Count(), 0);
  EXPECT_EQ(fireworks_.particles.count, 0);
  EXPECT_EQ(fireworks_.bullet, nullptr);
  for (Sprite* s : fireworks_.boom) EXPECT_EQ(s, nullptr);
  EXPECT_EQ(fireworks_.counter, 0);
  EXPECT_EQ(fireworks_.mode, 0);
  EXPECT_EQ(fireworks_.started, 0);
  fireworks_.Update();  // stopped: nothing happens
  EXPECT_EQ(first->Count(), 0);
  Start();
  EXPECT_NE(fireworks_.bullet, nullptr);
  // The 75 earlier updates must not count: carried over, they would launch a rocket after 15 more.
  // A single particle at the 30th update means a rocket just launched, with no spark yet.
  for (int u = 0; u < 30; ++u) fireworks_.Update();
  EXPECT_EQ(fireworks_.particles.count, 1);
}

// A rising rocket drops a spark on every even update, from the first three spark pictures, at its
// sprite's position less half its size.
TEST_F(FireworksTest, ARisingRocketDropsASparkEverySecondUpdate) {
  Start();
  fireworks_.LaunchRocket();
  const Particle* rocket = fireworks_.particles.data[0];
  // Twenty updates stay below the thirty that would launch a second rocket. The first is still
  // climbing, since a pull of 0.22 takes at most 4.4 from a launch speed of at least 5.99.
  for (int u = 1; u <= 20; ++u) {
    SCOPED_TRACE(u);
    // The listed addresses are noted before the update, so particles added by it can be picked out
    // afterwards.
    std::set<const Particle*> before(fireworks_.particles.begin(), fireworks_.particles.end());
    fireworks_.Update();
    ASSERT_EQ(fireworks_.particles.data[0], rocket);  // still rising
    std::vector<const Particle*> added;
    for (const Particle* p : fireworks_.particles) {
      if (before.count(p) == 0) added.push_back(p);
    }
    ASSERT_EQ(added.size(), u % 2 == 0 ? 1u : 0u);
    if (added.empty()) continue;
    const Particle* spark = added[0];
    EXPECT_EQ(spark->jitter, 1);
    EXPECT_EQ(spark->x / 65536, rocket->sprite->x - rocket->sprite->w / 2);
    EXPECT_EQ(spark->y / 65536, rocket->sprite->y - rocket->sprite->h / 2);
    bool firstThree = false;
    // A clone shares its template's description, so the pointer tells which spark picture was
    // chosen; the fourth is not accepted.
    for (int k = 0; k < 3; ++k) firstThree = firstThree || spark->sprite->description == fireworks_.sparks[k]->description;
    EXPECT_TRUE(firstThree);
  }
}

// A spinning particle turns by its spin each update; an angle whose whole part falls below -90 starts
// again at 0, a positive one keeps growing.
TEST_F(FireworksTest, SpinWrapsOnlyBelowMinusNinety) {
  Start();
  // With -10 the angle reaches -90 at the ninth update and is kept; the tenth would make -100 and
  // gives 0, then -10 and -20 follow. With 100 it grows to 1200 without wrapping.
  for (int32_t spin : {-10, 100}) {
    SCOPED_TRACE(spin);
    Sprite* sprite = fireworks_.layer->CloneSprite(fireworks_.bullet, 0, 0, 0, 0, 0, 0);
    Particle particle;
    particle.Init(sprite, 50, 50, ParticleKindDebris, scene_);
    particle.SetSpin(spin);
    int32_t expected = 0;
    for (int u = 0; u < 12; ++u) {
      particle.Update();
      expected += spin;
      if (expected < -90) expected = 0;
      EXPECT_EQ(sprite->angle, expected * 65536) << u;
    }
    // The particle is local and does not join the effect's list, so the test removes its sprite
    // itself.
    fireworks_.layer->DeleteSprite(sprite);
  }
}

}  // namespace
