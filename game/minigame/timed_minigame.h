// The part shared by the two mini-games that run against the clock (the tile puzzle and the memory
// game): the time-out balloon that rises for the level's "gametime", bursts at the top and falls back
// (the game is lost when it is back at its start), the music's tempo ramp as time runs short, the
// time bonus that turns the remaining height into points after a win, the hint count on the HUD and
// the balloon-burst pieces.
#pragma once

#include <cstdint>

#include "game/effects/burst_manager.h"
#include "game/minigame/minigame_frame.h"

// What one Play step of the time-out balloon found.
enum TimeBalloonStage : int32_t {
  TimeStageCalm = 0,    // rising, more than half the way left
  TimeStageSteam = 1,   // rising, between a third and a half of the way left
  TimeStageFlame = 2,   // rising, less than a third of the way left
  TimeStageBurst = 3,   // time ran out in this step: the balloon burst
  TimeStageFalling = 4, // burst and falling back
  TimeStageLost = 5,    // burst and back at its start: the game is lost
};

constexpr int32_t TimedBurstLayerZ = 100;
constexpr int32_t TimeBalloonBurstKind = 2;
constexpr int32_t TimeBalloonBurstSpread = 8;
constexpr Fixed16 TimeBalloonGravity = 9830;     // 0.15 pixel per step, per step
constexpr Fixed16 BonusBalloonSpeed = 6553;  // 0.1 pixel per step
constexpr int32_t TimedWinPoints = 100;
constexpr Fixed16 TempoSteam = 85196;  // 1.3
constexpr Fixed16 TempoSteamStep = 65;
constexpr Fixed16 TempoFlame = 98304;  // 1.5
constexpr Fixed16 TempoFlameStep = 131;

class TimedMiniGame : public MiniGameFrame {
 public:
  TimedMiniGame(DisplaySurface* display, const MiniGameInfo* gameInfo);
  ~TimedMiniGame() override;

  // Timed-game members to their start values (no balloon, no effect, time not up, no hints).
  void ResetTimed();
  // "balloon" (file, x, y, end y) at z 0 and "gametime": the speed that takes the balloon over its
  // way in the game time.
  void LoadTimeBalloon(IniReader* layout, SpriteLayer* layer);
  // "effect": animation "Loop", ALPHA_LAYER, alpha 0 (it fades in with the steam).
  void LoadSteamEffect(IniReader* layout, SpriteLayer* layer);
  // The burst pieces' layer into the scene at z 100.
  void LoadBurst();
  // One Play step of the balloon (a TimeBalloonStage); it moves, bursts or falls.
  int32_t StepTimeBalloon();
  // The won game: 100 points, weekSum + 100 in the career, the bonus speed, state Bonus.
  void StartBonus();
  // One Bonus step; 1 when the balloon is back at its start and the pieces are gone (the game ends).
  int32_t StepBonusBalloon();
  // "HINTNUM" shows hintsLeft.
  void ShowHintCount();
  // The "ALARM" element's sprite plays "LoopAlarmFast" or "LoopAlarm"; nothing without the element.
  // Unless force, nothing while it runs an animation.
  void PlayAlarm(int32_t fast, int32_t force);

  // Burst pieces and the tempo ramp run in every state.
  void UpdateEveryStep() override;
  // The burst layer leaves the scene (the manager owns it) and is unloaded.
  void LeaveGame() override;

  // The balloon bursts: music back to normal, "popballoon", the pieces, frame 1.
  void BurstBalloon();
  // The burst balloon falls one step.
  void FallBalloon();
  void PlaceBalloon();

  Sprite* timeBalloon;
  int32_t balloonStartY;
  int32_t balloonEndY;
  Fixed16 balloonY;
  Fixed16 balloonSpeed;
  int32_t timeUp;
  int32_t balloonBurst;  // the balloon is burst (told apart from its frame, which a one-frame file keeps)
  int32_t hintsLeft;
  Sprite* effect;
  BurstManager burst;
};
