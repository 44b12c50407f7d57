// BalloonScreen, "BALLOONSCREEN": the fifth and last mini-game of a career week. Balloons of six colours
// rise from below the field, swaying from side to side; a tap on one bursts it into pieces and scores
// points, more for a run of hits on the same colour. When every balloon of the level has been launched
// and has been hit or has escaped at the top, the share of hits, rounded to tens, is the result (50 or
// less is a lost game).
#pragma once

#include <cstdint>

#include "game/effects/burst_manager.h"
#include "game/minigame/minigame_frame.h"
#include "velmar/core/grow_array.h"
#include "velmar/core/mem_alloc.h"
#include "velmar/core/types.h"

class Font;
class IniReader;
class Sprite;
class SpriteLayer;

constexpr int32_t BalloonLayerZ = 2;
constexpr int32_t BalloonTopLayerZ = 3;
constexpr int32_t BalloonBurstLayerZ = 2;
constexpr int32_t BalloonSpriteZ = 1;
constexpr int32_t BalloonAlpha = 26;
constexpr int32_t BalloonColours = 6;
constexpr int32_t BalloonComboMax = 10;
constexpr int32_t BalloonBurstSpread = 8;
constexpr int32_t BalloonEndPause = 40;
// The longest "pointhold": 10 s of steps.
constexpr int32_t BalloonMaxPointHold = 500;
// Balloons in flight at once are held to this many, whatever the layout asks.
constexpr int32_t BalloonMaxOnScreenLimit = 64;

// One balloon in flight, owned by BalloonScreen::balloons.
struct BalloonRecord : MemObject {
  Sprite* sprite = nullptr;   // in the balloon layer, ALPHA_LAYER, alpha 26
  int32_t colour = 0;         // 0..5: the frame and the kind of its burst pieces
  int32_t baseX = 0;          // middle of the sway, pixels
  Fixed16 y = 0;              // exact height
  Fixed16 vy = 0;             // rise per step, negative
  Fixed16 swaySpeed = 0;      // degrees per step
  Fixed16 swayAmplitude = 0;  // pixels to either side
  Fixed16 phase = 0;          // degrees
};

class BalloonScreen : public MiniGameFrame {
 public:
  explicit BalloonScreen(DisplaySurface* display);
  ~BalloonScreen() override;

  void Enter(int32_t param) override;

  // Frame hooks.
  void UpdateEveryStep() override;
  void PlayStep() override;
  int32_t PlayPointer(int32_t event, int32_t x, int32_t y, UiElement* element) override;
  void LeaveGame() override;

  // A new start below the field: height, speed, sway and colour.
  void LaunchBalloon(BalloonRecord* record);
  // Index of the balloon drawn on top at the point (balloon layer coordinates), pixel-exact; -1 none.
  int32_t BalloonAt(int32_t x, int32_t y);
  // A points text centred on (x, y) in the balloon layer; it rises and fades until it is gone.
  void ShowPoints(int32_t x, int32_t y, int32_t points);
  // "RATING" from the share of "maxballoon" hit so far.
  void UpdateRating();
  // A shot at the balloons at back-buffer point (x, y); 1 when a balloon was hit.
  int32_t Shoot(int32_t x, int32_t y);
  // One step of every balloon in flight (sway, rise, escape at the top).
  void MoveBalloons();
  // The result in percent: the share of "maxballoon" hit, rounded to tens.
  int32_t ResultPercent() const;
  // A new balloon record in the layer, launched and appended to balloons.
  BalloonRecord* AddBalloon(const char16_t* balloonFile);

  SpriteLayer* balloonLayer;
  SpriteLayer* topLayer;
  BurstManager burst;
  GrowArray<BalloonRecord*, OwnsObjects> balloons;
  int32_t balloonsLeft;
  int32_t maxOnScreen;
  int32_t maxBalloons;
  int32_t hits;
  int32_t lastColour;
  int32_t combo;
  Font* pointFont;
  int32_t keysRead;  // 1 when the layout file loaded and its keys were read: there is a game to play
  GrowArray<Sprite*> pointTexts;
  // Steps each points text still stays opaque before it starts to fade, in step with pointTexts; a new
  // text gets pointHoldSteps ("pointhold", 0 when missing: it fades from the first step).
  GrowArray<int32_t> pointHolds;
  int32_t pointHoldSteps;

 private:
  void ReadLayout(IniReader* layout);
  void RemoveBalloon(int32_t index);
};
