// Actors: sub-pixel movement of one sprite, and the spinning, fading effect pieces.
#include "game/effects/actor.h"

#include "velmar/gfx/scene.h"
#include "velmar/gfx/sprite.h"
#include "velmar/gfx/sprite_layer.h"

namespace {

// Moves sprites by a 16.16 fixed-point position, so slow speeds add up over several steps although
// the sprite stands on whole pixels. The actor's x and y are the master copy, and the sprite's
// coordinates are rewritten from them. SpawnFragmentActor puts a sprite into a layer, attaches an
// actor to it and lists the actor. StepEffectActors then updates the listed actors, which report
// their end through dead, and it deletes the sprite before the actor that points to it.
constexpr Fixed16 FullTurn = 360 * 65536;

// The product is formed in 64 bits and clamped: 40000 pixels would be 2621440000, above INT32_MAX,
// so the result stays just under 32768 pixels instead of wrapping to a negative position.
Fixed16 PixelsToFixed(int32_t pixels) {
  int64_t v = static_cast<int64_t>(pixels) * 65536;
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<Fixed16>(v);
}

Fixed16 AddFixed(Fixed16 a, Fixed16 b) {
  int64_t v = static_cast<int64_t>(a) + b;
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<Fixed16>(v);
}

}  // namespace

Actor::Actor() : layer(nullptr), owner(nullptr), sprite(nullptr), x(0), y(0), dead(0), moving(0) { motion.Clear(); }

Actor::~Actor() {
  owner = nullptr;
  sprite = nullptr;
}

// The sprite is stored before SetPosition, which writes the position back through it. The layer is
// copied at this moment, so a later change of layer is not noticed.
void Actor::Attach(Scene* ownerScene, Sprite* movedSprite) {
  owner = ownerScene;
  sprite = movedSprite;
  layer = movedSprite != nullptr ? movedSprite->layer : nullptr;
  if (movedSprite != nullptr) SetPosition(PixelsToFixed(movedSprite->x), PixelsToFixed(movedSprite->y));
}

void Actor::SetPosition(Fixed16 newX, Fixed16 newY) {
  x = newX;
  y = newY;
  if (sprite != nullptr) sprite->SetPosition(x / 65536, y / 65536, KeepCoord);
}

void Actor::SetMotion(MotionRecord record) {
  motion = record;
  moving = 1;
}

void Actor::StopMotion() {
  moving = 0;
  motion.ClearMotion();
}

void Actor::Update() {
  if (sprite != nullptr) sprite->UpdateAnimation();
  if (moving) {
    // The move uses the velocity from before motion.Step, so the first step travels by exactly the
    // speed given to SetMotion.
    SetPosition(AddFixed(x, motion.vx), AddFixed(y, motion.vy));
    motion.Step();
  }
}

EffectActor::EffectActor()
    : dieWhenAnimationEnds(0), fadeInPhase(0), fadeInOut(0), dieOffScreen(1), spin(0), alphaStep(0) {}

void EffectActor::SetDieWhenAnimationEnds(int32_t flag) { dieWhenAnimationEnds = flag; }

// The drawing flag is added only when a sprite is already attached, so Attach has to come first.
void EffectActor::SetSpin(int32_t degreesPerStep) {
  spin = degreesPerStep;
  if (sprite != nullptr) sprite->AddFlags(RZ_ROTOZOOMED);
}

void EffectActor::SetFade(int32_t step) {
  if (sprite != nullptr) sprite->AddFlags(ALPHA_LAYER);
  alphaStep = step;
}

// With step 5 the alpha climbs by 10 per update and then sinks by 5. A zero result from StepAlpha
// ends either phase, and the fade out begins on the following update.
int32_t EffectActor::StartFadeInOut(int32_t step) {
  if (sprite != nullptr) {
    sprite->AddFlags(ALPHA_LAYER);
    sprite->SetAlpha(0);
  }
  alphaStep = step;
  fadeInPhase = 1;
  fadeInOut = 1;
  return 1;
}

void EffectActor::Update() {
  Actor::Update();
  if (sprite == nullptr) return;
  if (spin != 0) {
    // Kept within one turn either way: the same picture, and the angle never runs out of range.
    Fixed16 angle = sprite->angle % FullTurn + static_cast<Fixed16>((static_cast<int64_t>(spin) * 65536) % FullTurn);
    // Both terms are under one turn, so their sum stays below 720 degrees and fits. An angle of
    // 350 with spin 20 gives 370, stored as 10.
    sprite->SetAngle(angle % FullTurn);
    // A rotated sprite is placed by its centre; the actor's own position stays the top-left corner, so
    // the centre is taken from it (a sprite that does not move is not pushed on by half its size each step).
    sprite->SetPosition(x / 65536 + sprite->w / 2, y / 65536 + sprite->h / 2, KeepCoord);
  }
  if (fadeInOut && fadeInPhase) {
    if (!sprite->StepAlpha(2 * alphaStep)) fadeInPhase = 0;
  } else if (fadeInOut) {
    if (!sprite->StepAlpha(-alphaStep)) {
      fadeInOut = 0;
      alphaStep = 0;
      dead = 1;
    }
  } else if (alphaStep != 0) {
    if (!sprite->StepAlpha(alphaStep)) {
      alphaStep = 0;
      dead = 1;
    }
  }
  if (dieOffScreen) {
    bool outside = false;
    if (owner != nullptr) {
      int64_t sx = sprite->x, sy = sprite->y;
      // Touching an edge still counts as inside: a sprite 40 wide is kept at x -40 and ends at
      // -41.
      outside = sx > owner->w || sy > owner->h || sx + sprite->w < 0 || sy + sprite->h < 0;
    }
    if (outside) {
      dead = 1;
    } else if (dieWhenAnimationEnds && sprite->animation == SpriteNoAnimation) {
      dead = 1;
    }
  }
}

EffectActor* SpawnFragmentActor(EffectActorList& actors, Scene* scene, SpriteLayer* fallbackLayer, Sprite* sprite,
                                int32_t x, int32_t y, const MotionRecord& motion) {
  EffectActor* actor = new EffectActor();
  SpriteLayer* layer = sprite->layer != nullptr ? sprite->layer : fallbackLayer;
  // AddSprite takes the sprite into the layer's list; the split left it in none.
  sprite->layer = nullptr;
  layer->AddSprite(sprite, x, y, 0, 0, 0, 0);
  // Attach follows AddSprite because it reads the sprite's layer and position.
  actor->Attach(scene, sprite);
  sprite->PlayAnimation("Loop");
  if (sprite->animation >= 0) actor->SetDieWhenAnimationEnds(1);
  actor->SetMotion(motion);
  actor->dieOffScreen = 0;
  actors.Add(actor);
  return actor;
}

void StepEffectActors(EffectActorList& actors) {
  for (int32_t i = 0; i < actors.count;) {
    EffectActor* actor = actors[i];
    actor->Update();
    if (actor->layer != nullptr) actor->layer->InvalidateAll();
    if (actor->dead) {
      // The sprite goes first, since RemoveAt deletes the actor holding the pointer. The index
      // stays put because the next actor moves into this slot.
      if (actor->layer != nullptr) actor->layer->DeleteSprite(actor->sprite);
      actors.RemoveAt(i);
    } else {
      ++i;
    }
  }
}
