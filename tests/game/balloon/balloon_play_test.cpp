// The balloon game on a hand-built screen: launches below the field, the pixel-exact shot at the
// topmost balloon, combo points, points texts, escapes at the top, and the result.
#include <vector>

#include "balloon_fixture.h"
#include "velmar/gfx/fixed_sin.h"

namespace {

TEST_F(BalloonTest, BalloonsStartBelowTheFieldInsideTheSwayRange) {
  MakeScreen(20, 5);
  Launch(5);
  ASSERT_EQ(screen->balloons.count, 5);
  for (int32_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    BalloonRecord* r = screen->balloons[i];
    // Each balloon a little lower for every balloon already there, spread over one field height.
    int32_t y = r->y / 65536;
    EXPECT_EQ(r->y % 65536, 0);
    EXPECT_GE(y, FieldH + 4 * i);
    EXPECT_LE(y, 2 * FieldH + 4 * i);
    EXPECT_EQ(r->sprite->y, y);
    EXPECT_GE(r->baseX, BalloonW);
    EXPECT_LE(r->baseX, FieldW - 2 * BalloonW);
    // r 8..18 times 6400 upward; sway 2..6 degrees a step over 15..40 pixels; phase 0..100 degrees.
    EXPECT_EQ(r->vy % 6400, 0);
    EXPECT_GE(-r->vy / 6400, 8);
    EXPECT_LE(-r->vy / 6400, 18);
    EXPECT_GE(r->swaySpeed, 2 * 65536);
    EXPECT_LE(r->swaySpeed, 6 * 65536);
    EXPECT_TRUE(r->swayAmplitude == 15 * 65536 || r->swayAmplitude == 30 * 65536 ||
                r->swayAmplitude == 40 * 65536);
    EXPECT_LE(r->phase, 100 * 65536);
    EXPECT_EQ(r->sprite->frame, r->colour);
    EXPECT_EQ(r->sprite->alpha, 26);
    EXPECT_NE(r->sprite->flags & ALPHA_LAYER, 0u);
    EXPECT_EQ(r->sprite->layer, screen->balloonLayer);
  }
}

TEST_F(BalloonTest, NarrowFieldStartsEveryBalloonAtOneWidth) {
  MakeScreen(4, 4);
  // Narrower than three balloons, and narrower than two (where W - 2w is negative).
  for (int32_t width : {50, 30}) {
    screen->balloonLayer->SetSize(width, FieldH);
    Launch(2);
  }
  for (BalloonRecord* r : screen->balloons) EXPECT_EQ(r->baseX, BalloonW);
}

TEST_F(BalloonTest, StepSwaysAroundTheBaseAndRises) {
  MakeScreen(1, 1);
  Launch(1);
  BalloonRecord* r = screen->balloons[0];
  Fixed16 phase = r->phase;
  Fixed16 y = r->y;
  for (int step = 0; step < 5; ++step) {
    screen->MoveBalloons();
    phase += r->swaySpeed;
    y += r->vy;
    int64_t sway = static_cast<int64_t>(r->swayAmplitude / 256) * (FixedSin(phase) / 256);
    EXPECT_EQ(r->sprite->x, static_cast<int32_t>((sway + static_cast<int64_t>(r->baseX) * 65536) / 65536));
    EXPECT_EQ(r->sprite->y, y / 65536);
  }
}

struct HitCase {
  int32_t x, y;  // field coordinates
  int32_t hit;   // index of the balloon hit, -1 none
};

TEST_F(BalloonTest, ShotTakesTheTopmostOpaquePixel) {
  MakeScreen(2, 2);
  Launch(2);
  // Balloon 1 is drawn over balloon 0 (same z, later in the list). Balloon 0 covers x 50..69, opaque
  // from 54; balloon 1 covers x 60..79, opaque from 64; both y 40..69. Where balloon 1's clear columns
  // lie over balloon 0, the shot goes through to balloon 0.
  Place(0, 50, 40, 0);
  Place(1, 60, 40, 1);
  auto opaque = [](int32_t left, int32_t x, int32_t y) {
    return x >= left + BalloonClearColumns && x < left + BalloonW && y >= 40 && y < 40 + BalloonH;
  };
  std::vector<HitCase> cases;
  for (int32_t x = 45; x <= 85; ++x)
    for (int32_t y : {39, 40, 55, 69, 70}) {
      int32_t expected = opaque(60, x, y) ? 1 : opaque(50, x, y) ? 0 : -1;
      cases.push_back({x, y, expected});
    }
  for (const HitCase& c : cases) EXPECT_EQ(screen->BalloonAt(c.x, c.y), c.hit) << c.x << "," << c.y;
}

TEST_F(BalloonTest, ShotUsesFieldCoordinatesAndMissesBalloonsOutsideTheField) {
  MakeScreen(3, 3);
  Launch(3);
  Place(0, 100, 50, 3);
  // Balloon 1 waits below the field, balloon 2 straddles its bottom edge.
  Place(1, 100, FieldH + 10, 3);
  Place(2, 150, FieldH - 10, 3);
  EXPECT_EQ(screen->Shoot(100 + 10, 50 + 5), 0);  // field point (100, 35): above balloon 0
  EXPECT_EQ(screen->Shoot(FieldX + 110, FieldY + FieldH + 15), 0);
  EXPECT_EQ(screen->Shoot(FieldX + 160, FieldY + FieldH + 5), 0);
  EXPECT_EQ(screen->hits, 0);
  EXPECT_EQ(screen->Shoot(FieldX + 160, FieldY + FieldH - 5), 1);
  EXPECT_EQ(screen->Shoot(FieldX + 110, FieldY + 60), 1);
  EXPECT_EQ(screen->hits, 2);
  EXPECT_EQ(screen->burst.PieceCount(), 2 * 7);
}

TEST_F(BalloonTest, RunsOnOneColourScoreMoreUpToTwentyOne) {
  MakeScreen(100, 1);
  Launch(1);
  screen->counter.shownValue = screen->counter.targetValue = 1000;
  // Eleven hits on one colour, a twelfth, then another colour in between.
  const int32_t colours[] = {2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 4, 4, 2};
  const int32_t points[] = {1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 1, 3, 1, 3, 1};
  int32_t previous = screen->counter.targetValue;
  for (int32_t i = 0; i < 16; ++i) {
    SCOPED_TRACE(i);
    Place(0, 80, 60, colours[i]);
    ASSERT_EQ(screen->Shoot(FieldX + 90, FieldY + 70), 1);
    EXPECT_EQ(screen->counter.targetValue - previous, points[i]);
    previous = screen->counter.targetValue;
    // The hit balloon starts again below the field while balloons are left.
    EXPECT_EQ(screen->balloons.count, 1);
    EXPECT_GE(screen->balloons[0]->sprite->y, FieldH);
  }
  EXPECT_EQ(screen->lastColour, 2);
  EXPECT_EQ(screen->hits, 16);
  EXPECT_EQ(screen->balloonsLeft, 99 - 16);
}

TEST_F(BalloonTest, PointsTextCentredOnTheBalloonRisesAndFades) {
  MakeScreen(5, 1);
  Launch(1);
  Place(0, 80, 60, 1);
  int32_t before = screen->balloonLayer->Count();
  ASSERT_EQ(screen->Shoot(FieldX + 90, FieldY + 70), 1);
  ASSERT_EQ(screen->pointTexts.count, 1);
  Sprite* text = screen->pointTexts[0];
  EXPECT_EQ(text->layer, screen->balloonLayer);
  // Centred on the balloon's centre (90, 75).
  EXPECT_EQ(text->x, 80 + BalloonW / 2 - text->w / 2);
  EXPECT_EQ(text->y, 60 + BalloonH / 2 - text->h / 2);
  EXPECT_NE(text->flags & ALPHA_LAYER, 0u);
  int32_t y0 = text->y;
  for (int32_t step = 1; step < 32; ++step) {
    screen->UpdateEveryStep();
    ASSERT_EQ(screen->pointTexts.count, 1);
    EXPECT_EQ(text->y, y0 - step);
    EXPECT_EQ(text->alpha, 32 - step);
  }
  screen->UpdateEveryStep();
  EXPECT_EQ(screen->pointTexts.count, 0);
  EXPECT_EQ(screen->balloonLayer->Count(), before);
}

// With "pointhold" a points text rises at full alpha for that many steps, then fades as before.
TEST_F(BalloonTest, PointsTextHoldsBeforeItFades) {
  MakeScreen(5, 1);
  Launch(1);
  screen->pointHoldSteps = 10;
  Place(0, 80, 60, 1);
  ASSERT_EQ(screen->Shoot(FieldX + 90, FieldY + 70), 1);
  Place(0, 80, 60, 2);
  screen->pointHoldSteps = 3;
  ASSERT_EQ(screen->Shoot(FieldX + 90, FieldY + 70), 1);
  ASSERT_EQ(screen->pointTexts.count, 2);
  Sprite* first = screen->pointTexts[0];
  Sprite* second = screen->pointTexts[1];
  const int32_t y0 = first->y;
  for (int32_t step = 1; step <= 10 + 31; ++step) {
    SCOPED_TRACE(step);
    screen->UpdateEveryStep();
    EXPECT_EQ(first->y, y0 - step);
    EXPECT_EQ(first->alpha, step <= 10 ? 32 : 32 - (step - 10));
    // The second text, held for 3 steps, is gone after 3 + 32; the first one stays itself.
    ASSERT_EQ(screen->pointTexts.count, step < 3 + 32 ? 2 : 1);
    EXPECT_EQ(screen->pointTexts[0], first);
    if (step < 3 + 32) {
      EXPECT_EQ(second->alpha, step <= 3 ? 32 : 32 - (step - 3));
    }
  }
  screen->UpdateEveryStep();
  EXPECT_EQ(screen->pointTexts.count, 0);
}

TEST_F(BalloonTest, LastBalloonsAreRemovedOnceNoneAreLeft) {
  MakeScreen(3, 2);
  Launch(2);
  Place(0, 80, 60, 0);
  ASSERT_EQ(screen->Shoot(FieldX + 90, FieldY + 70), 1);  // one left: launched again
  EXPECT_EQ(screen->balloonsLeft, 0);
  EXPECT_EQ(screen->balloons.count, 2);
  Place(0, 80, 60, 0);
  ASSERT_EQ(screen->Shoot(FieldX + 90, FieldY + 70), 1);  // none left: removed with its sprite
  EXPECT_EQ(screen->balloons.count, 1);
  EXPECT_EQ(screen->balloonLayer->Count() - screen->pointTexts.count, 1);
}

TEST_F(BalloonTest, EscapesAtTheTopThinTheFieldByOne) {
  MakeScreen(8, 4);
  Launch(4);
  // Everything escapes: the first escape while balloons are left removes its balloon (the list is
  // full), the later ones start again until none are left, then the field empties.
  int32_t launched = 4;
  int32_t steps = 0;
  int32_t fewest = 4;
  while (screen->balloons.count > 0 && steps < 10000) {
    int32_t left = screen->balloonsLeft;
    int32_t count = screen->balloons.count;
    screen->MoveBalloons();
    launched += left - screen->balloonsLeft;
    if (left > 0 && screen->balloons.count < count) {
      EXPECT_EQ(count, 4) << "removed with a free place";
    }
    if (screen->balloonsLeft > 0 && screen->balloons.count < fewest) fewest = screen->balloons.count;
    ++steps;
  }
  EXPECT_EQ(screen->balloons.count, 0);
  EXPECT_EQ(launched, 8);
  EXPECT_EQ(fewest, 3);
  EXPECT_EQ(screen->hits, 0);
}

struct ResultCase {
  int32_t maxBalloons;
  int32_t hits;
  int32_t percent;
};

TEST_F(BalloonTest, ResultIsTheShareHitInTens) {
  MakeScreen(20, 5);
  const ResultCase cases[] = {{20, 14, 70}, {20, 10, 50}, {20, 20, 100}, {9, 7, 80}, {8, 1, 10}, {0, 0, 0}};
  for (const ResultCase& c : cases) {
    screen->maxBalloons = c.maxBalloons;
    screen->hits = c.hits;
    EXPECT_EQ(screen->ResultPercent(), c.percent) << c.hits << " of " << c.maxBalloons;
  }
}

// The launch replayed from the generator's seed: the colour as the record is made, then the base
// (w .. W - 2w), the start (field height + 4 x the balloons already there + 0 .. field height), one of
// six speed classes (sway degrees, sway pixels, rise factor range; the rise is factor x 6400 upward),
// the phase (0 .. 100 degrees) and the colour again.
TEST_F(BalloonTest, LaunchDrawsItsNumbersInTheirOrder) {
  struct SpeedClass {
    int32_t sway, amplitude, lo, hi;
  };
  const SpeedClass classes[6] = {{4, 40, 12, 18}, {2, 40, 8, 13}, {5, 30, 12, 18},
                                 {3, 30, 8, 13},  {6, 15, 12, 18}, {4, 15, 8, 13}};
  MakeScreen(20, 12);
  PlatformSrand(2024);
  Launch(12);
  PlatformSrand(2024);
  for (int32_t i = 0; i < 12; ++i) {
    SCOPED_TRACE(i);
    PlatformRand();  // the first colour, drawn again below
    const int32_t base = BalloonW + PlatformRand() % (FieldW - 3 * BalloonW + 1);
    const int32_t start = FieldH + 4 * i + PlatformRand() % (FieldH + 1);
    const SpeedClass& k = classes[PlatformRand() % 6];
    const int32_t rise = k.lo + PlatformRand() % (k.hi - k.lo + 1);
    const int32_t phase = PlatformRand() % 101;
    const int32_t colour = PlatformRand() % 6;
    const BalloonRecord* r = screen->balloons[i];
    EXPECT_EQ(r->baseX, base);
    EXPECT_EQ(r->y, start * 65536);
    EXPECT_EQ(r->swaySpeed, k.sway * 65536);
    EXPECT_EQ(r->swayAmplitude, k.amplitude * 65536);
    EXPECT_EQ(r->vy, -rise * 6400);
    EXPECT_EQ(r->phase, phase * 65536);
    EXPECT_EQ(r->colour, colour);
  }
}

}  // namespace
