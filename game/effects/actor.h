// Actors move one sprite on their own: a sub-pixel position advanced by a MotionRecord every update step.
// An EffectActor also spins the sprite, fades it and decides when it is finished. The owning screen keeps
// its actors in an owning GrowArray, updates each once per step and, once an actor reports dead, deletes
// the sprite from `layer` and then the actor. An actor never deletes or removes its sprite.
#pragma once

#include <cstdint>

#include "game/effects/game_maths.h"
#include "velmar/core/grow_array.h"
#include "velmar/core/mem_alloc.h"
#include "velmar/core/types.h"

class Scene;
class Sprite;
class SpriteLayer;

class Actor : public MemObject {
 public:
  // Every field 0, the motion cleared.
  Actor();
  // Forgets the owner and the sprite; the sprite is left alone.
  virtual ~Actor();

  // Keeps the scene (whose size bounds the visible area), the sprite and the sprite's layer, and takes the
  // sprite's position.
  void Attach(Scene* ownerScene, Sprite* movedSprite);
  // Stores the position and places the sprite at (x / 65536, y / 65536), truncated toward zero, its z kept.
  void SetPosition(Fixed16 newX, Fixed16 newY);
  // Copies the record; the actor moves from now on.
  void SetMotion(MotionRecord record);
  // Stops moving and clears the velocity and acceleration.
  void StopMotion();
  // One update step: the sprite's animation, then the move by the current velocity and the velocity step.
  virtual void Update();

  SpriteLayer* layer;   // the sprite's layer, for the screen that deletes the sprite
  Scene* owner;         // bounds of the visible area
  Sprite* sprite;       // not owned
  Fixed16 x;            // top-left corner of the sprite
  Fixed16 y;
  int32_t dead;         // 1 once finished
  MotionRecord motion;
  int32_t moving;       // 1 when motion is applied each step
};

class EffectActor : public Actor {
 public:
  // dieOffScreen 1, the other own fields 0.
  EffectActor();

  void SetDieWhenAnimationEnds(int32_t flag);
  // Degrees per step; the sprite is drawn rotated about its centre from now on.
  void SetSpin(int32_t degreesPerStep);
  // Plain fade by alphaStep per step; dead once the alpha no longer changes.
  void SetFade(int32_t alphaStep);
  // Fades in at twice the step from alpha 0, then out at the step; dead when transparent again. Returns 1.
  int32_t StartFadeInOut(int32_t alphaStep);
  // Actor::Update, then spin, fade and the end tests.
  void Update() override;

  int32_t dieWhenAnimationEnds;  // dead when the sprite plays no animation (tested while dieOffScreen)
  int32_t fadeInPhase;           // within a fade in and out: 1 while fading in
  int32_t fadeInOut;             // 1 while a fade in and out runs
  int32_t dieOffScreen;          // dead when the sprite has left the owner's area
  int32_t spin;                  // degrees per step, 0 none
  int32_t alphaStep;             // per step; 0 none
};

// The actors a screen keeps for the pieces of broken items.
typedef GrowArray<EffectActor*, OwnsObjects> EffectActorList;

// A piece of a broken sprite that moves on its own: the sprite goes into its layer (or the fallback layer)
// at (x, y) and plays its "Loop" animation once when it has one, dying at its end; the actor moves it by
// the motion and stays in the list until it dies.
EffectActor* SpawnFragmentActor(EffectActorList& actors, Scene* scene, SpriteLayer* fallbackLayer, Sprite* sprite,
                                int32_t x, int32_t y, const MotionRecord& motion);
// One step of every actor in the list; a dead actor's sprite is deleted from its layer and the actor
// leaves the list.
void StepEffectActors(EffectActorList& actors);
