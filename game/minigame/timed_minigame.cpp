// The time-out balloon, tempo ramp, time bonus and hint count of the puzzle and the memory game.
#include "game/minigame/timed_minigame.h"

#include <cstdlib>

#include "game/game.h"
#include "velmar/gfx/scene.h"
#include "velmar/gfx/sprite.h"
#include "velmar/gfx/sprite_layer.h"
#include "velmar/ini/ini_reader.h"
#include "velmar/ui/ui_element.h"

namespace {

// 50 update steps make a second.
constexpr int32_t StepsPerSecond = 50;
// The bonus rise per step: (speed / 256) * 5120, about 1.95 pixels at the bonus speed.
constexpr Fixed16 BonusRiseFactor = 5120;

// Takes 64 bits so that the caller's sum cannot overflow before it is limited. The limit, 31000
// pixels or 2,031,616,000, fits Fixed16 and lies beyond any held layout coordinate, so a falling
// balloon can still reach its start line.
Fixed16 HoldFixed(int64_t v) {
  const int64_t limit = static_cast<int64_t>(LayoutCoordLimit + 1000) << 16;
  if (v > limit) return static_cast<Fixed16>(limit);
  if (v < -limit) return static_cast<Fixed16>(-limit);
  return static_cast<Fixed16>(v);
}

}  // namespace

TimedMiniGame::TimedMiniGame(DisplaySurface* display, const MiniGameInfo* gameInfo)
    : MiniGameFrame(display, gameInfo),
      timeBalloon(nullptr),
      balloonStartY(0),
      balloonEndY(0),
      balloonY(0),
      balloonSpeed(0),
      timeUp(0),
      balloonBurst(0),
      hintsLeft(0),
      effect(nullptr) {}

// After Leave the scene is null and nothing happens here; this serves a screen destroyed while it
// is still entered.
TimedMiniGame::~TimedMiniGame() {
  // The burst layer belongs to the manager, not to the scene.
  if (scene != nullptr && burst.layer != nullptr) scene->RemoveLayer(burst.layer);
}

void TimedMiniGame::ResetTimed() {
  timeBalloon = nullptr;
  balloonStartY = 0;
  balloonEndY = 0;
  balloonY = 0;
  balloonSpeed = 0;
  timeUp = 0;
  balloonBurst = 0;
  hintsLeft = 0;
  effect = nullptr;
}

void TimedMiniGame::LoadTimeBalloon(IniReader* layout, SpriteLayer* layer) {
  char16_t file[128] = {};
  layout->GetWideString(0, "balloon", 0, file);
  // Without its balloon the game would have no time limit and could never be lost.
  RequireLayoutName(info->layoutFile, "balloon", file);
  int32_t x = layout->GetInt(0, "balloon", 1);
  int32_t y = HoldLayoutCoord(layout->GetInt(0, "balloon", 2));
  timeBalloon = layer->LoadSprite(file, x, y, 0, 0, 0, 0);
  // Speed and end stay 0 from ResetTimed, and the null balloon switches the timer off in
  // StepTimeBalloon.
  if (timeBalloon == nullptr) return;
  balloonStartY = y;
  balloonEndY = HoldLayoutCoord(layout->GetInt(0, "balloon", 3));
  // A game time below one second would divide by zero: it counts as one second.
  int32_t seconds = layout->GetInt(0, "gametime", 0);
  if (seconds < 1) seconds = 1;
  // From 300 to 50 in 100 seconds: 250 * 65536 / 5000 gives 3276, about 0.05 pixels per step. The
  // product needs 64 bits, since a distance of 60000 pixels would exceed 32.
  int64_t distance = std::abs(balloonStartY - balloonEndY);
  balloonSpeed = static_cast<Fixed16>(distance * 65536 / (static_cast<int64_t>(StepsPerSecond) * seconds));
  // Multiplied instead of shifted because the start may be negative; the held y keeps the product
  // in range.
  balloonY = balloonStartY * 65536;
}

// The animation runs from the start, stepped by UpdateEveryStep, but nothing is seen until the
// alpha is raised.
void TimedMiniGame::LoadSteamEffect(IniReader* layout, SpriteLayer* layer) {
  effect = LoadOptionalSprite(layout, "effect", layer);
  if (effect == nullptr) return;
  effect->PlayAnimation("Loop");
  effect->AddFlags(ALPHA_LAYER);
  effect->SetAlpha(0);
}

// The scene only shows the burst layer, it does not own it: whoever ends the scene must remove the
// layer first, as LeaveGame does.
void TimedMiniGame::LoadBurst() {
  burst.Load(scene);
  if (burst.layer != nullptr) scene->AddLayer(burst.layer, TimedBurstLayerZ);
}

// balloonY keeps the fraction that the sprite's whole pixels lose, so speeds below one pixel per
// step still add up. The balloon must not be null.
void TimedMiniGame::PlaceBalloon() {
  timeBalloon->SetPosition(timeBalloon->x, balloonY / 65536, KeepCoord);
}

void TimedMiniGame::BurstBalloon() {
  SoundController& sounds = gGame->soundController;
  // The ramp is stopped along with the tempo reset, because UpdateTempoRamp runs on every step.
  sounds.SetMusicTempo(TempoNormal);
  sounds.rampDirection = 0;
  sounds.PlayEffect("popballoon", 0, -1, -1, 0);
  burst.Spawn(timeBalloon->x + timeBalloon->w / 2, timeBalloon->y + 10, TimeBalloonBurstSpread, TimeBalloonBurstKind);
  timeBalloon->SetFrame(1);
  balloonBurst = 1;
}

// A positive speed moves down here, while StepTimeBalloon subtracts the same field to climb. The
// fall therefore begins at the climbing speed and gains from there.
void TimedMiniGame::FallBalloon() {
  balloonY = HoldFixed(static_cast<int64_t>(balloonY) + balloonSpeed);
  balloonSpeed = HoldFixed(static_cast<int64_t>(balloonSpeed) + TimeBalloonGravity);
  PlaceBalloon();
}

// One step of the clock. Burst is returned for a single step, since timeUp then leads to Falling
// and, once the balloon is back at its start line, to Lost on each further call.
int32_t TimedMiniGame::StepTimeBalloon() {
  if (timeBalloon == nullptr) return TimeStageCalm;
  if (timeUp) {
    if (timeBalloon->y >= balloonStartY) return TimeStageLost;
    FallBalloon();
    return TimeStageFalling;
  }
  if (timeBalloon->y <= balloonEndY) {
    BurstBalloon();
    timeUp = 1;
    return TimeStageBurst;
  }
  balloonY -= balloonSpeed;
  PlaceBalloon();
  int32_t remaining = std::abs(timeBalloon->y - balloonEndY);
  int32_t total = std::abs(balloonStartY - balloonEndY);
  SoundController& sounds = gGame->soundController;
  // Flame is tested first because it meets the steam condition too. With 250 pixels in total,
  // steam begins below 125 remaining and flame below 83.
  if (remaining < total / 3) {
    sounds.RampTempoUp(TempoFlame, TempoFlameStep);
    return TimeStageFlame;
  }
  if (remaining < total / 2) {
    sounds.RampTempoUp(TempoSteam, TempoSteamStep);
    return TimeStageSteam;
  }
  return TimeStageCalm;
}

void TimedMiniGame::StartBonus() {
  counter.Add(TimedWinPoints);
  AddToWeekSum(TimedWinPoints);
  // Replaces the climbing speed worked out from the game time.
  balloonSpeed = BonusBalloonSpeed;
  state = MiniGameBonus;
}

// Returns 1 only when the balloon is back at its start line and the last burst piece is gone.
int32_t TimedMiniGame::StepBonusBalloon() {
  if (timeBalloon == nullptr) return burst.PieceCount() == 0 ? 1 : 0;
  if (!balloonBurst) {
    // The time left turns into points, one per step, while the balloon rises to the top.
    if (timeBalloon->y > balloonEndY) {
      // At about 1.95 pixels per step, 100 pixels left are worth about 51 points.
      balloonY -= (balloonSpeed / 256) * BonusRiseFactor;
      PlaceBalloon();
      counter.Add(1);
    }
    // Tested again in the same step, so the balloon bursts on arrival, put back to the end line if
    // it overshot.
    if (timeBalloon->y <= balloonEndY) {
      timeBalloon->SetPosition(timeBalloon->x, balloonEndY, KeepCoord);
      gGame->soundController.PlayEffect("popballoon", 0, -1, -1, 0);
      burst.Spawn(timeBalloon->x + timeBalloon->w / 2, timeBalloon->y + 10, TimeBalloonBurstSpread, TimeBalloonBurstKind);
      timeBalloon->SetFrame(1);
      balloonBurst = 1;
      // The first step of the fall, done by hand in the order of FallBalloon: position, then
      // gravity.
      balloonY += BonusBalloonSpeed;
      balloonSpeed = BonusBalloonSpeed + TimeBalloonGravity;
    }
    return 0;
  }
  if (timeBalloon->y >= balloonStartY) return burst.PieceCount() == 0 ? 1 : 0;
  FallBalloon();
  return 0;
}

void TimedMiniGame::ShowHintCount() { SetHudFrame("HINTNUM", hintsLeft); }

void TimedMiniGame::PlayAlarm(int32_t fast, int32_t force) {
  UiElement* alarm = hudPages.FindElement("ALARM");
  if (alarm == nullptr || alarm->sprite == nullptr) return;
  // An animation already running is left alone, so repeated calls do not restart it; changing from
  // slow to fast needs force.
  if (!force && alarm->sprite->animation >= 0) return;
  alarm->sprite->PlayAnimation(fast ? "LoopAlarmFast" : "LoopAlarm");
}

// Runs during waits and the pause too, so burst pieces and the tempo ramp do not stop with the
// game.
void TimedMiniGame::UpdateEveryStep() {
  MiniGameFrame::UpdateEveryStep();
  burst.Update();
  gGame->soundController.UpdateTempoRamp();
  if (effect != nullptr) effect->UpdateAnimation();
}

// The layer leaves the scene before Unload, or the scene would be deleted with a pointer to a
// layer the manager has given up.
void TimedMiniGame::LeaveGame() {
  if (scene != nullptr && burst.layer != nullptr) scene->RemoveLayer(burst.layer);
  burst.Unload();
  timeBalloon = nullptr;
  effect = nullptr;
}
