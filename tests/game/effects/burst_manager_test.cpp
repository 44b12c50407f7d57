// Balloon-burst pieces: the spawn recipe, flight, fading out and removal.
#include <gtest/gtest.h>

#include <cmath>

#include "effects_fixture.h"
#include "game/effects/burst_manager.h"
#include "velmar/gfx/scene.h"
#include "velmar/gfx/sprite_layer.h"

namespace {

// 16.16 fixed point from a double. The cast drops the fraction, so F(0.8) is 52428 and not 52429.
constexpr Fixed16 F(double v) { return static_cast<Fixed16>(v * 65536.0); }

// The platform generator's next value in lo..hi, drawn the way the effect draws.
int32_t Draw(int32_t lo, int32_t hi) { return lo + PlatformRand() % (hi - lo + 1); }

// Works on a real scene with the six balloon sprite files in memory. The manager makes its layer
// in Load, but putting that layer into the scene and taking it out again is left to the caller,
// here SetUp and TearDown.
class BurstManagerTest : public EffectsTest {
 protected:
  void SetUp() override {
    EffectsTest::SetUp();
    for (int k = 1; k <= 6; ++k) {
      char name[64];
      std::snprintf(name, sizeof name, "balloon/balloon%d_piece.spr", k);
      PutSprite(name, 6, 4, 3, [k](int, int, int f) { return static_cast<uint32_t>(0x101010 * k + f); });
    }
    scene_ = new Scene();
    scene_->SetSize(320, 240);
    bursts_.Load(scene_);
    scene_->AddLayer(bursts_.layer, 10);
  }
  void TearDown() override {
    // The layer has to leave the scene first, while the manager still points to it: Unload sets
    // that pointer to null. The engine is stopped last.
    scene_->RemoveLayer(bursts_.layer);
    bursts_.Unload();
    delete scene_;
    EffectsTest::TearDown();
  }

  Scene* scene_ = nullptr;
  BurstManager bursts_;
};

TEST_F(BurstManagerTest, LoadMakesTheLayerAndSixTemplatesOutsideIt) {
  ASSERT_NE(bursts_.layer, nullptr);
  EXPECT_EQ(bursts_.scene, scene_);
  for (int k = 0; k < 6; ++k) {
    ASSERT_NE(bursts_.templates[k], nullptr);
    EXPECT_EQ(bursts_.templates[k]->layer, nullptr);
    EXPECT_EQ(bursts_.templates[k]->w, 6);
  }
  EXPECT_EQ(bursts_.layer->Count(), 0);
}

TEST_F(BurstManagerTest, SpawnFollowsTheRecipe) {
  PlatformSrand(777);
  bursts_.Spawn(150, 100, 8, 3);
  ASSERT_EQ(bursts_.PieceCount(), 7);
  EXPECT_EQ(bursts_.layer->Count(), 7);
  // The same seed replays the generator, so the draws below must come in the order Spawn makes
  // them. One draw added, dropped or swapped shifts the values that follow.
  PlatformSrand(777);
  for (int i = 0; i < 7; ++i) {
    const BurstPiece* p = bursts_.pieces.data[i];
    bool right = Draw(0, 1) == 1;
    // One draw picks the fast or the slow range, the next the value in it. Divided by 5 to 10 this
    // gives speeds from 8 / 10 = 0.8 to 30 / 5 = 6 pixels a step.
    int a = Draw(0, 1) == 1 ? Draw(20, 30) : Draw(8, 15);
    int b = Draw(5, 10);
    Fixed16 speed = static_cast<Fixed16>(static_cast<double>(static_cast<float>(a) / static_cast<float>(b)) * 65536.0);
    int startX = right ? 150 + Draw(0, 8) : 150 - Draw(0, 8);
    int vn = Draw(10, 20);
    int vd = Draw(5, 10);
    Fixed16 v = static_cast<Fixed16>(static_cast<double>(static_cast<float>(vn) / static_cast<float>(vd)) * 65536.0);
    int startY = (i & 1) ? 100 + Draw(0, 8) : 100 - Draw(0, 8);
    Fixed16 ay = static_cast<Fixed16>(static_cast<double>(static_cast<float>(Draw(12, 22)) * 0.01f) * 65536.0);
    int frame = Draw(0, 2);
    int spin = Draw(6, 12);
    EXPECT_EQ(p->motion.vx, right ? speed : -speed) << i;
    EXPECT_EQ(p->motion.vy, (i & 1) ? v : -v) << i;
    EXPECT_EQ(p->motion.ax, 0);
    EXPECT_EQ(p->motion.ay, ay) << i;
    // The drift works against the flight: a piece going right loses 7864, about 0.12 pixel, each
    // step until it is down to 32768, half a pixel a step.
    EXPECT_EQ(p->motion.xDrift, right ? -7864 : 7864) << i;
    EXPECT_EQ(p->motion.xDriftLimit, right ? 32768 : -32768) << i;
    EXPECT_EQ(p->x, startX * 65536) << i;
    EXPECT_EQ(p->y, startY * 65536) << i;
    // Straight after Spawn the sprite stands at the start point itself; the half-size offset to
    // its centre is there only once the piece has been updated.
    EXPECT_EQ(p->sprite->x, startX);
    EXPECT_EQ(p->sprite->y, startY);
    EXPECT_EQ(p->sprite->frame, frame) << i;
    EXPECT_EQ(p->spin, right ? -spin : spin) << i;
    EXPECT_EQ(p->alphaStep, -1);
    EXPECT_EQ(p->sprite->description, bursts_.templates[3]->description);
    EXPECT_NE(p->sprite->flags & RZ_ROTOZOOMED, 0u);
    EXPECT_NE(p->sprite->flags & ALPHA_LAYER, 0u);
  }
}

TEST_F(BurstManagerTest, PiecesAlternateUpAndDownAndAllEndUpFalling) {
  for (uint32_t seed = 1; seed <= 20; ++seed) {
    PlatformSrand(seed);
    // Seed modulo 6 takes the twenty bursts through all six kinds.
    bursts_.Spawn(100, 100, 8, static_cast<int32_t>(seed % 6));
    for (int i = 0; i < 7; ++i) {
      const BurstPiece* p = bursts_.pieces.data[i];
      if (i & 1) {
        EXPECT_GE(p->motion.vy, F(1.0));
        EXPECT_GE(p->sprite->y, 100);
      } else {
        EXPECT_LE(p->motion.vy, -F(1.0));
        EXPECT_LE(p->sprite->y, 100);
      }
      EXPECT_LE(p->motion.vy > 0 ? p->motion.vy : -p->motion.vy, F(4.0));
      int32_t speed = p->motion.vx > 0 ? p->motion.vx : -p->motion.vx;
      EXPECT_GE(speed, F(0.8) - 1);
      EXPECT_LE(speed, F(6.0));
      EXPECT_GE(p->motion.ay, 7864);
      EXPECT_LE(p->motion.ay, 14417);
      // Within the spread, on the side it flies to.
      int32_t dx = p->sprite->x - 100;
      EXPECT_LE(std::abs(dx), 8);
      EXPECT_TRUE(p->motion.vx > 0 ? dx >= 0 : dx <= 0);
    }
    Fixed16 vy0[7];
    for (int i = 0; i < 7; ++i) vy0[i] = bursts_.pieces.data[i]->motion.vy;
    // Thirty-one steps are as far as this can go: the 32nd would fade the pieces out and remove
    // them, and the indices below would name nothing.
    for (int step = 0; step < 31; ++step) bursts_.Update();
    // Gravity pulls every piece down by its own amount each step.
    for (int i = 0; i < 7; ++i) {
      const BurstPiece* p = bursts_.pieces.data[i];
      EXPECT_EQ(p->motion.vy, vy0[i] + 31 * p->motion.ay) << i;
    }
    // Without this the next burst would be appended, and indices 0 to 6 would still name the old
    // pieces.
    bursts_.Clear();
  }
}

TEST_F(BurstManagerTest, ZeroSpreadStartsAtTheBurstPoint) {
  bursts_.Spawn(40, 60, 0, 0);
  for (const BurstPiece* p : bursts_.pieces) {
    EXPECT_EQ(p->x, 40 * 65536);
    EXPECT_EQ(p->y, 60 * 65536);
  }
  bursts_.Spawn(40, 60, -5, 0);  // a negative spread counts as none
  // The first burst is still in the list, so this loop looks at fourteen pieces.
  for (const BurstPiece* p : bursts_.pieces) EXPECT_EQ(p->x, 40 * 65536);
}

TEST_F(BurstManagerTest, HorizontalSpeedSlowsToHalfAPixelAndStays) {
  bursts_.Spawn(100, 100, 0, 1);
  BurstPiece* p = bursts_.pieces.data[0];
  MotionRecord m = p->motion;
  // A fixed start replaces the random one. From 262144, 29 steps of 7864 leave 34088; the 30th
  // would give 26224 and is held at 32768, so the 31st shows that the speed stays there.
  m.vx = F(4.0);
  m.xDrift = -7864;
  m.xDriftLimit = 32768;
  p->SetMotion(m);
  Fixed16 expected = F(4.0);
  Fixed16 x = p->x;
  for (int step = 0; step < 31; ++step) {
    p->Update();
    x += expected;
    EXPECT_EQ(p->x, x) << step;  // moved by the speed before the step
    expected = std::max(expected - 7864, 32768);
    EXPECT_EQ(p->motion.vx, expected) << step;
  }
  EXPECT_EQ(p->motion.vx, 32768);
}

TEST_F(BurstManagerTest, PiecesFadeOutIn32Steps) {
  bursts_.Spawn(100, 100, 8, 2);
  bursts_.Spawn(200, 50, 8, 5);
  EXPECT_EQ(bursts_.PieceCount(), 14);
  // Alpha goes down by one a step: it is 1 after 31 updates, and the 32nd removes the pieces from
  // both the list and the layer.
  for (int step = 1; step <= 31; ++step) {
    bursts_.Update();
    ASSERT_EQ(bursts_.PieceCount(), 14) << step;
    for (const BurstPiece* p : bursts_.pieces) ASSERT_EQ(p->sprite->alpha, 32 - step);
  }
  bursts_.Update();
  EXPECT_EQ(bursts_.PieceCount(), 0);
  EXPECT_EQ(bursts_.layer->Count(), 0);
}

TEST_F(BurstManagerTest, RemovingAPieceDoesNotSkipTheNext) {
  bursts_.Spawn(100, 100, 8, 0);
  // Pieces 0 and 3 are on their last alpha level.
  bursts_.pieces.data[0]->sprite->SetAlpha(1);
  bursts_.pieces.data[3]->sprite->SetAlpha(1);
  // Kept by pointer, since a removal moves the later pieces to lower indices. Pieces 1 and 4
  // directly follow a removed one and are the ones a careless loop would skip, leaving their alpha
  // at 32.
  const BurstPiece* survivors[5] = {bursts_.pieces.data[1], bursts_.pieces.data[2], bursts_.pieces.data[4],
                                    bursts_.pieces.data[5], bursts_.pieces.data[6]};
  bursts_.Update();
  ASSERT_EQ(bursts_.PieceCount(), 5);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(bursts_.pieces.data[i], survivors[i]);
    EXPECT_EQ(survivors[i]->sprite->alpha, 31) << "updated exactly once";
  }
  EXPECT_EQ(bursts_.layer->Count(), 5);
}

TEST_F(BurstManagerTest, BackwardSpinStartsAgainPastMinus90) {
  bursts_.Spawn(100, 100, 0, 0);
  BurstPiece* p = bursts_.pieces.data[0];
  p->spin = -10;
  p->sprite->SetAngle(0);
  std::vector<int> angles;
  for (int step = 0; step < 11; ++step) {
    p->Update();
    angles.push_back(p->sprite->angle / 65536);
  }
  // The tenth step would reach -100, which is below -90, so the angle goes back to 0; -90 itself
  // is kept.
  EXPECT_EQ(angles, (std::vector<int>{-10, -20, -30, -40, -50, -60, -70, -80, -90, 0, -10}));
  // The sprite is placed by its centre, the piece keeps the corner.
  EXPECT_EQ(p->sprite->x, p->x / 65536 + 3);
  EXPECT_EQ(p->sprite->y, p->y / 65536 + 2);
}

TEST_F(BurstManagerTest, UnknownKindsAndAnUnloadedManagerSpawnNothing) {
  bursts_.Spawn(10, 10, 8, 6);
  bursts_.Spawn(10, 10, 8, -1);
  EXPECT_EQ(bursts_.PieceCount(), 0);
  BurstManager idle;
  idle.Spawn(10, 10, 8, 0);
  idle.Update();
  EXPECT_EQ(idle.PieceCount(), 0);
  idle.Unload();  // nothing to delete, twice
  idle.Unload();
}

TEST_F(BurstManagerTest, UnloadDeletesEverythingAndLoadWorksAgain) {
  bursts_.Spawn(10, 10, 8, 0);
  scene_->RemoveLayer(bursts_.layer);
  bursts_.Unload();
  EXPECT_EQ(bursts_.layer, nullptr);
  EXPECT_EQ(bursts_.PieceCount(), 0);
  for (Sprite* t : bursts_.templates) EXPECT_EQ(t, nullptr);
  // Loading again also leaves TearDown a layer to remove and unload.
  bursts_.Load(scene_);
  scene_->AddLayer(bursts_.layer, 10);
  bursts_.Spawn(10, 10, 8, 4);
  EXPECT_EQ(bursts_.PieceCount(), 7);
}

}  // namespace
