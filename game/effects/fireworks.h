// The celebration of a leader week on the level screen: rockets rise from the bottom edge, spinning and
// leaving sparks, and when they start to fall they burst into an explosion sprite, forty coloured pieces
// flying out in five rings and the rocket's picture broken into four tumbling quarters. Every moving
// thing is a Particle in the effect's own layer.
//
// The owner adds `layer` to its scene after Start (the scene then owns the layer), calls Update once per
// update step while the effect flies, and Stop before the scene goes.
#pragma once

#include <cstdint>

#include "game/effects/game_maths.h"
#include "velmar/core/grow_array.h"
#include "velmar/core/mem_alloc.h"
#include "velmar/core/types.h"

class Scene;
class Sprite;
class SpriteLayer;

constexpr int32_t ParticleKindRocket = 1;
constexpr int32_t ParticleKindDebris = 2;

// Modes of Fireworks::Start.
constexpr int32_t FireworksModeShow = 1;      // rockets, bursts and sparks
constexpr int32_t FireworksModeMoveOnly = 2;  // only what exists moves on

// One moving sprite of the effect; the sprite belongs to the effect's layer.
struct Particle : MemObject {
  // Every field 0 except moving, 1.
  Particle();

  // Keeps them and places the sprite at (x, y) pixels.
  void Init(Sprite* particleSprite, int32_t newX, int32_t newY, int32_t newKind, Scene* flightScene);
  void SetMotion(MotionRecord record);
  // Degrees per update; the sprite is drawn rotated, placed by its centre.
  void SetSpin(int32_t degreesPerUpdate);
  // Alpha change per update.
  void SetFade(int32_t step);
  // One update: end tests, animation, fade, move, spin, jitter.
  void Update();

  Scene* scene;
  Sprite* sprite;
  Fixed16 x;
  Fixed16 y;
  int32_t lastX;  // the sprite position seen by the previous update
  int32_t lastY;
  int32_t dead;
  MotionRecord motion;
  int32_t moving;
  int32_t age;
  int32_t spin;
  int32_t fadeStep;
  int32_t kind;
  int32_t moved;  // the sprite moved since the last update; cleared by the effect after a spark
  int32_t jitter;
  int32_t endsWithAnimation;
  int32_t hit;    // a rocket that was hit falls out of the scene instead of bursting
};

constexpr int32_t FireworksSparkCount = 4;
constexpr int32_t FireworksColourCount = 5;

struct Fireworks {
  Fireworks();
  // Deletes the particles and, when still started, the templates; the layer belongs to its scene.
  ~Fireworks();
  Fireworks(const Fireworks&) = delete;
  Fireworks& operator=(const Fireworks&) = delete;

  // Keeps the scene and mode, creates a new layer and loads the fifteen templates (each file must exist).
  // Starting again while started stops first.
  void Start(Scene* flightScene, int32_t newMode);
  // One step.
  void Update();
  // Deletes every particle with its sprite and the templates; counter, mode and started to 0. The layer
  // stays (empty) with its scene.
  void Stop();

  // A rocket from the left or right third of the bottom edge.
  void LaunchRocket();
  // A spark that shakes in place until its animation ends or it has faded.
  void AddTrailSpark(int32_t x, int32_t y);
  // The explosion sprite and forty pieces in five rings around (x, y).
  void Explode(int32_t x, int32_t y);
  // The sprite's current frame as four quarters flying apart (speeds in hundredths of a pixel, the
  // vertical ones used as whole pixels); the sprite's visibility becomes `visible`.
  void BreakSprite(Sprite* source, int32_t vxLow, int32_t vxHigh, int32_t vyLow, int32_t vyHigh, Fixed16 gravity,
                   int32_t visible);

  Scene* scene;
  SpriteLayer* layer;  // created by Start; owned by the scene it is added to
  GrowArray<Particle*, OwnsObjects> particles;
  int32_t counter;
  int32_t mode;
  int32_t started;
  Sprite* bullet;                          // templates, each in no layer
  Sprite* sparks[FireworksSparkCount];
  Sprite* boom[FireworksColourCount];
  Sprite* firew[FireworksColourCount];

 private:
  void DeleteParticles(bool withSprites);
  void DeleteTemplates();
  void Append(Particle* particle);
};
