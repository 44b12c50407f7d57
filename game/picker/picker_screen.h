// PickerScreen, "PICKERSCREEN": the second mini-game of a career week. Two conveyor belts carry rows of
// items across the picture, some of them garbage; the player lowers one or two cranes (the "LIFT1" and
// "LIFT2" buttons) to grab items off the belts. A grabbed item is carried up and broken into four
// flying pieces: garbage scores +5, a good item -5. The game ends when both belts have carried all
// their items out and both cranes have left at the top; its result is the share of the garbage that
// was removed, rounded to tens (50 or less is a lost game).
#pragma once

#include <cstdint>

#include "game/minigame/minigame_frame.h"
#include "game/picker/picker_belts.h"
#include "velmar/core/grow_array.h"

class EffectActor;
class IniReader;
class Sprite;
class SpriteLayer;
struct MotionRecord;

constexpr int32_t PickerPlayLayerZ = 0;
constexpr int32_t PickerTopLayerZ = 2;
constexpr int32_t PickerFaderZ = 10;
constexpr int32_t PickerHookZ = 3000;
constexpr int32_t PickerBelt1FirstZ = 2000;
constexpr int32_t PickerBelt2FirstZ = 1000;
constexpr int32_t PickerGrabPoints = 5;
constexpr int32_t PickerMaxTileKinds = 64;

class PickerScreen : public MiniGameFrame {
 public:
  explicit PickerScreen(DisplaySurface* display);
  ~PickerScreen() override;

  void Enter(int32_t param) override;

  // Frame hooks.
  void UpdateEveryStep() override;
  void PlayStep() override;
  int32_t PlayPointer(int32_t event, int32_t x, int32_t y, UiElement* element) override;
  void LeaveGame() override;

  // The garbage removed in percent, rounded to tens. A level without garbage has nothing left to
  // remove and counts as 100.
  int32_t ResultPercent() const;
  // "RATING" of the current HUD page: 0 below 80, 1 below 85, 2 below 95, 3 at 100.
  void UpdateRating();
  // "ALARM" plays "alarm" unless its sprite already plays an animation.
  void RaiseAlarm();
  // One step of both belts.
  void MoveBelts();
  // The crane part of the play step after the belts moved and the cranes stepped: leaving when the
  // belt is cleared, then grab, carry and break for crane 1 and crane 2.
  void WorkCranes();
  // The first item of belt 1 or 2 under the point, or null.
  BeltItem* ItemAt(int32_t x, int32_t y, int32_t belt);
  int32_t BeltCleared(int32_t belt);
  void CountBroken(const BeltItem* item);
  // The item's sprite cut into four pieces that fly apart, spin and fade; the sprite is hidden.
  void BreakItem(Sprite* itemSprite);
  EffectActor* SpawnFragment(Sprite* sprite, int32_t x, int32_t y, const MotionRecord& motion);
  // A pen-down on "LIFT1" or "LIFT2": the crane goes down (and its sound plays) when it rests at the top.
  void LowerCrane(int32_t index);

  int32_t SceneWidth() const;
  int32_t SceneHeight() const;

  SpriteLayer* playLayer;
  SpriteLayer* topLayer;
  Sprite* effect;
  Sprite* effect2;
  Crane* crane1;
  Crane* crane2;
  PickerBelt belt1;
  PickerBelt belt2;
  BeltItem* held1;
  BeltItem* held2;
  GrowArray<EffectActor*, OwnsObjects> actors;
  int32_t garbageTotal;
  int32_t garbageBroken;
  int32_t goodBroken;
  int32_t playTicks;

 private:
  void ReadLayout(IniReader* layout);
  Crane* MakeCrane(IniReader* layout, const char* liftKey, const char* spotKey);
  void BuildItems(IniReader* layout, PickerBelt* belt, int32_t index, const char16_t* itemFile);
  void WorkCrane(Crane* crane, BeltItem** held, int32_t belt);
};
