// Fireworks: rockets, trail sparks, ring explosions and broken rocket quarters as particles.
#include "game/effects/fireworks.h"

#include <cstdio>

#include "velmar/gfx/scene.h"
#include "velmar/gfx/sprite.h"
#include "velmar/gfx/sprite_layer.h"

namespace {

// Runs a show in which rockets rise, leave sparks and burst into rings and broken quarters, with
// one Particle type for them all. Start loads the templates and creates the layer, and Update
// steps the particles, turns dead rockets into new particles and launches the next rocket. Sprites
// are clones or quarters placed in the layer, while the list owns the particle records. Since
// sprites are deleted through the layer, Stop has to run while the layer still exists.
constexpr Fixed16 RocketBurstSpeed = 0x40000;  // a rocket falling faster than 4 pixels per update bursts
constexpr Fixed16 QuarterGravity = 13107;      // 0.2 pixel per update per update
constexpr int32_t RocketPeriod = 30;           // updates between two rockets

// Radius in pixels and speed of the five rings of an explosion.
struct Ring {
  int32_t radius;
  Fixed16 speed;
};
// The speeds are 3.5, 3.2, 2.9, 2.5 and 1 pixels per update, a tenth of each radius, so the rings
// keep their proportions as they spread from the centre.
constexpr Ring kRings[5] = {{35, 0x38000}, {32, 0x33333}, {29, 0x2E666}, {25, 0x28000}, {10, 0x10000}};
// The eight directions of a ring (in units of its radius): up-left first, then clockwise.
constexpr int32_t kDirections[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}};

int32_t RandomInt(int32_t lo, int32_t hi) {
  return static_cast<int32_t>(RandomRange(static_cast<uint32_t>(lo), static_cast<uint32_t>(hi)));
}

Fixed16 AddFixed(Fixed16 a, Fixed16 b) {
  int64_t v = static_cast<int64_t>(a) + b;
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<Fixed16>(v);
}

Fixed16 PixelsToFixed(int32_t pixels) {
  int64_t v = static_cast<int64_t>(pixels) * 65536;
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<Fixed16>(v);
}

// The caller owns the sprite, which is in no layer; DeleteTemplates frees it.
Sprite* LoadTemplate(const char* name) {
  Sprite* sprite = new Sprite();
  sprite->LoadDefNarrow(name, 1);
  return sprite;
}

}  // namespace

Particle::Particle()
    : scene(nullptr), sprite(nullptr), x(0), y(0), lastX(0), lastY(0), dead(0), moving(1), age(0), spin(0),
      fadeStep(0), kind(0), moved(0), jitter(0), endsWithAnimation(0), hit(0) {}

// lastX and lastY stay 0 here, so the first Update reports a move for a sprite placed anywhere but
// (0, 0).
void Particle::Init(Sprite* particleSprite, int32_t newX, int32_t newY, int32_t newKind, Scene* flightScene) {
  sprite = particleSprite;
  x = PixelsToFixed(newX);
  y = PixelsToFixed(newY);
  kind = newKind;
  scene = flightScene;
  if (sprite != nullptr) sprite->SetPosition(newX, newY, KeepCoord);
}

void Particle::SetMotion(MotionRecord record) {
  motion = record;
  moving = 1;
}

// The flag is set only when a sprite is present, so Init comes before this and before SetFade.
void Particle::SetSpin(int32_t degreesPerUpdate) {
  spin = degreesPerUpdate;
  if (spin != 0 && sprite != nullptr) sprite->AddFlags(RZ_ROTOZOOMED);
}

void Particle::SetFade(int32_t step) {
  fadeStep = step;
  if (step != 0 && sprite != nullptr) sprite->AddFlags(ALPHA_LAYER);
}

void Particle::Update() {
  ++age;
  if (sprite == nullptr) {
    dead = 1;
    return;
  }
  // This looks at the state left by the previous update, so an animation that ends in
  // UpdateAnimation below ends the particle one update later.
  if (endsWithAnimation && sprite->animation == SpriteNoAnimation) dead = 1;
  // An unhit rocket ends by its falling speed and skips the bottom-edge test. Launched at 7 pixels
  // per update upwards with gravity 0.2, it passes 4 downwards after about 55 updates.
  if (kind == ParticleKindRocket && !hit) {
    if (motion.vy > RocketBurstSpeed) dead = 1;
  } else if (scene != nullptr && sprite->y > scene->h) {
    dead = 1;
  }
  if (dead) return;
  sprite->UpdateAnimation();
  if (fadeStep != 0) {
    sprite->StepAlpha(fadeStep);
    if (sprite->alpha == 0) {
      dead = 1;
      return;
    }
  }
  // The comparison comes before this update's move, so it sees the previous one. The flag is not
  // cleared here, so a move is remembered until the effect has made a spark for it.
  if (sprite->x != lastX || sprite->y != lastY) moved = 1;
  lastX = sprite->x;
  lastY = sprite->y;
  if (moving) {
    x = AddFixed(x, motion.vx);
    y = AddFixed(y, motion.vy);
    sprite->SetPosition(x / 65536, y / 65536, KeepCoord);
    motion.Step();
  }
  if (spin != 0) {
    Fixed16 angle = AddFixed(sprite->angle, static_cast<Fixed16>(static_cast<int64_t>(spin) * 65536));
    // Whole degrees are compared: with spin -8 the angle reaches -88 after eleven updates, and the
    // twelfth, -96, becomes 0.
    if (angle / 65536 < -90) angle = 0;
    sprite->SetAngle(angle);
    // A rotated sprite is placed by its centre; the centre comes from the particle's own corner, so a
    // particle that does not move is not pushed on by half its size every update.
    sprite->SetPosition(x / 65536 + sprite->w / 2, y / 65536 + sprite->h / 2, KeepCoord);
  }
  // The shake goes to the sprite and not to x and y. As the steps above place the sprite afresh
  // from x and y, the offsets do not add up, and the sprite stays within 2 pixels of its path.
  if (jitter) {
    int32_t dx = RandomInt(0, 2);
    if (RandomInt(0, 1) == 1) dx = -dx;
    int32_t dy = RandomInt(0, 2);
    if (RandomInt(0, 1) == 1) dy = -dy;
    sprite->SetPosition(sprite->x + dx, sprite->y + dy, KeepCoord);
  }
}

Fireworks::Fireworks()
    : scene(nullptr), layer(nullptr), counter(0), mode(0), started(0), bullet(nullptr), sparks{}, boom{}, firew{} {}

Fireworks::~Fireworks() {
  // The sprites went (or go) with the layer and its scene; only the records are ours.
  DeleteParticles(false);
  particles.Clear();
  if (started) DeleteTemplates();
}

void Fireworks::Start(Scene* flightScene, int32_t newMode) {
  // Stop deletes the old sprites through the old layer, so it must run before the layer pointer is
  // replaced.
  if (started) Stop();
  scene = flightScene;
  mode = newMode;
  layer = new SpriteLayer();
  char name[64];
  bullet = LoadTemplate("gfx/bullet.spr");
  for (int32_t i = 0; i < FireworksSparkCount; ++i) {
    std::snprintf(name, sizeof name, "gfx/sparks%d.spr", static_cast<int>(i + 1));
    sparks[i] = LoadTemplate(name);
  }
  for (int32_t i = 0; i < FireworksColourCount; ++i) {
    std::snprintf(name, sizeof name, "gfx/boom%d.spr", static_cast<int>(i + 1));
    boom[i] = LoadTemplate(name);
  }
  for (int32_t i = 0; i < FireworksColourCount; ++i) {
    std::snprintf(name, sizeof name, "gfx/firew%d.spr", static_cast<int>(i + 1));
    firew[i] = LoadTemplate(name);
  }
  started = 1;
}

void Fireworks::Stop() {
  // The layer pointer is kept, and started at 0 is what keeps Update from using it afterwards.
  DeleteParticles(true);
  DeleteTemplates();
  counter = 0;
  mode = 0;
  started = 0;
}

// With false the layer is not touched, for a caller that cannot know whether it still exists; the
// records are deleted either way.
void Fireworks::DeleteParticles(bool withSprites) {
  if (withSprites && layer != nullptr) {
    for (Particle* p : particles) {
      if (p != nullptr && p->sprite != nullptr) layer->DeleteSprite(p->sprite);
    }
  }
  particles.ClearKeepStorage();
}

void Fireworks::DeleteTemplates() {
  delete bullet;
  bullet = nullptr;
  for (Sprite*& s : sparks) {
    delete s;
    s = nullptr;
  }
  for (Sprite*& s : boom) {
    delete s;
    s = nullptr;
  }
  for (Sprite*& s : firew) {
    delete s;
    s = nullptr;
  }
}

void Fireworks::Append(Particle* particle) { particles.Add(particle); }

void Fireworks::Update() {
  ++counter;
  if (!started || layer == nullptr) return;
  bool show = mode == FireworksModeShow;
  if (!show && mode != FireworksModeMoveOnly) return;
  // The count is read afresh on every turn: particles added during the pass are updated in it too.
  for (int32_t i = 0; i < particles.count;) {
    Particle* p = particles.data[i];
    p->Update();
    Sprite* s = p->sprite;
    // The even counter limits a rocket to one spark every two updates. The test stands before the
    // removal below, so a rocket can leave a spark in its last update.
    if (show && p->kind == ParticleKindRocket && p->moved && counter % 2 == 0 && s != nullptr) {
      // A spinning rocket's sprite is placed by its centre, so half its size is taken off to reach
      // the corner: centre 100 and width 20 give 90.
      AddTrailSpark(s->x - s->w / 2, s->y - s->h / 2);
      p->moved = 0;
    }
    if (p->dead) {
      if (show && p->kind == ParticleKindRocket && s != nullptr) {
        // The burst is centred on the middle of the rocket's lower edge.
        Explode(s->x, s->y + s->h / 2);
        BreakSprite(s, 100, 240, 200, 340, QuarterGravity, 0);
      }
      // BreakSprite still needs the rocket's picture, so the sprite is deleted after the bursts.
      if (s != nullptr) layer->DeleteSprite(s);
      // The record is looked up again: the bursts above may have moved the list's storage.
      particles.RemoveAt(i);
    } else {
      ++i;
    }
  }
  // The launch follows the pass, so a new rocket first moves in the next update.
  if (show && counter % RocketPeriod == 0) LaunchRocket();
}

void Fireworks::LaunchRocket() {
  if (layer == nullptr || bullet == nullptr) return;
  int32_t width = scene != nullptr ? scene->w : 0;
  int32_t height = scene != nullptr ? scene->h : 0;
  MotionRecord motion;
  // The start speeds are 0.4 to 1.2 pixels sideways and 6 to 8.5 upwards, slowed by 0.12 to 0.22
  // per update.
  motion.vx = HundredthsToFixed(RandomInt(40, 120));
  motion.vy = -HundredthsToFixed(RandomInt(600, 850));
  motion.ay = HundredthsToFixed(RandomInt(12, 22));
  int32_t third = width > 0 ? width / 3 : 0;
  int32_t x;
  // Rockets from the left third fly right and those from the right third fly left, so they head
  // inwards. A width of 800 gives a start in 0 to 266 or 534 to 800.
  if (RandomInt(0, 1) == 1) {
    x = RandomInt(0, third);
  } else {
    x = width - RandomInt(0, third);
    motion.vx = -motion.vx;
  }
  Sprite* sprite = layer->CloneSprite(bullet, 0, 0, 0, 0, 0, 0);
  sprite->SetFrame(RandomInt(0, LastFrameIndex(sprite)));
  Particle* rocket = new Particle();
  rocket->Init(sprite, x, height, ParticleKindRocket, scene);
  rocket->SetMotion(motion);
  int32_t spin = RandomInt(6, 12);
  rocket->SetSpin(motion.vx > 0 ? -spin : spin);
  Append(rocket);
}

void Fireworks::AddTrailSpark(int32_t x, int32_t y) {
  if (layer == nullptr || sparks[0] == nullptr) return;
  Sprite* sprite = layer->CloneSprite(sparks[RandomInt(0, 2)], 0, 0, 0, 0, 0, 0);
  // The animation is started before the first Update, which would end the particle if none were
  // playing.
  sprite->PlayAnimation("Show");
  Particle* spark = new Particle();
  spark->endsWithAnimation = 1;
  spark->Init(sprite, x, y, ParticleKindDebris, scene);
  spark->jitter = 1;
  spark->SetFade(-1);
  Append(spark);
}

void Fireworks::Explode(int32_t x, int32_t y) {
  if (layer == nullptr || boom[0] == nullptr) return;
  const char16_t* name = RandomInt(0, 1) == 1 ? u"gfx/explode.spr" : u"gfx/explode_space.spr";
  Sprite* flash = layer->LoadSprite(name, x, y, 0, 0, 0, 0);
  flash->PlayAnimation("Show");
  Particle* burst = new Particle();
  burst->endsWithAnimation = 1;
  // The flash is loaded at (x, y) because its size is known only afterwards; Init then moves it by
  // half its size to centre it.
  burst->Init(flash, x - flash->w / 2, y - flash->h / 2, ParticleKindDebris, scene);
  Append(burst);

  Sprite* shared = nullptr;
  // In eight of nine explosions one random picture serves all forty pieces. Otherwise the source
  // stays null and a picture is drawn for each piece.
  if (RandomInt(0, 8) != 0) {
    const Sprite* colour = RandomInt(0, 1) == 1 ? boom[RandomInt(0, 4)] : firew[RandomInt(0, 4)];
    shared = layer->CloneSprite(colour, 0, 0, 0, 0, 0, 0);
  }
  for (const Ring& ring : kRings) {
    for (const auto& d : kDirections) {
      const Sprite* source = shared;
      if (source == nullptr) {
        // Two draws in a row give boom pictures three quarters of the pieces and firew pictures
        // one quarter.
        if (RandomInt(0, 1) == 1) {
          source = boom[RandomInt(0, 4)];
        } else if (RandomInt(0, 1) == 1) {
          source = firew[RandomInt(0, 4)];
        } else {
          source = boom[RandomInt(0, 4)];
        }
      }
      Sprite* sprite = layer->CloneSprite(source, x, y, 0, 0, 0, 0);
      Particle* piece = new Particle();
      piece->Init(sprite, x, y, ParticleKindDebris, scene);
      piece->SetFade(-1);
      MotionRecord motion;
      // The target point gives only the direction. For centre (200, 100), radius 35 and up-left it
      // is (165, 65).
      AimVelocity(&motion, PixelsToFixed(x), PixelsToFixed(y), PixelsToFixed(x + d[0] * ring.radius),
                  PixelsToFixed(y + d[1] * ring.radius), ring.speed);
      piece->SetMotion(motion);
      piece->jitter = 1;
      Append(piece);
    }
  }
  // The shared sprite was just a source for cloning, so it must leave the layer or it would be
  // drawn as well.
  if (shared != nullptr) layer->DeleteSprite(shared);
}

void Fireworks::BreakSprite(Sprite* source, int32_t vxLow, int32_t vxHigh, int32_t vyLow, int32_t vyHigh,
                            Fixed16 gravity, int32_t visible) {
  if (source == nullptr || layer == nullptr) return;
  Sprite* quarters[4];
  for (Sprite*& q : quarters) q = new Sprite();
  SplitSpriteQuarters(source, quarters);
  source->SetVisible(visible != 0);
  // The scroll of the source's own layer is taken off the quarter positions; a source in no layer
  // counts as unscrolled.
  int32_t scrollX = source->layer != nullptr ? source->layer->scrollX : 0;
  int32_t scrollY = source->layer != nullptr ? source->layer->scrollY : 0;
  for (int32_t q = 0; q < 4; ++q) {
    Sprite* quarter = quarters[q];
    int32_t qx = quarter->x - scrollX;
    int32_t qy = quarter->y - scrollY;
    // Bit 0 of q selects the right half and bit 1 the lower half, so 0 is top left and 3 bottom
    // right, and each quarter flies away from the middle.
    bool left = (q & 1) == 0;
    bool top = (q & 2) == 0;
    // Whole pixels: the hundredths are divided away.
    int32_t vy = (RandomInt(vyLow, vyHigh) / 100) * 65536;
    // For 200 to 340 the vertical speed above is 2 pixels for draws up to 299 and 3 from 300 on,
    // while the horizontal speed keeps its fraction.
    Fixed16 vx = HundredthsToFixed(RandomInt(vxLow, vxHigh));
    MotionRecord motion;
    motion.Set(left ? -vx : vx, top ? -vy : vy, 0, gravity);
    Particle* piece = new Particle();
    piece->Init(quarter, qx, qy, ParticleKindDebris, scene);
    piece->SetMotion(motion);
    int32_t spin = RandomInt(6, 13);
    piece->SetSpin(RandomInt(0, 1) == 1 ? -spin : spin);
    piece->SetFade(-1);
    layer->AddSprite(quarter, qx, qy, 0, 0, 0, 0);
    // This runs after AddSprite so that the rotated, centre-based position replaces the corner
    // given there. When called from Fireworks::Update, the quarter is updated again in the same
    // pass.
    piece->Update();
    Append(piece);
  }
}
