// Balloon-burst pieces and their manager.
#include "game/effects/burst_manager.h"

#include <cstdio>

#include "velmar/gfx/sprite.h"
#include "velmar/gfx/sprite_layer.h"

namespace {

// Throws out seven spinning, fading pieces per burst and removes them once they are transparent.
// Load creates the layer and the templates, Spawn clones a template into that layer for the
// pieces, and Update moves them and drops the finished ones. The layer holds the sprites while the
// list owns the piece records, so a sprite is deleted through the layer before its record goes,
// and the layer goes last.
constexpr Fixed16 BurstDrift = 7864;         // 0.12 pixel per step per step against the flight
constexpr Fixed16 BurstDriftLimit = 32768;   // the horizontal speed settles at 0.5 pixel per step

Fixed16 AddFixed(Fixed16 a, Fixed16 b) {
  int64_t v = static_cast<int64_t>(a) + b;
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<Fixed16>(v);
}

int32_t RandomInt(int32_t lo, int32_t hi) {
  return static_cast<int32_t>(RandomRange(static_cast<uint32_t>(lo), static_cast<uint32_t>(hi)));
}

}  // namespace

BurstPiece::BurstPiece() : sprite(nullptr), x(0), y(0), spin(0), alphaStep(0), finished(0) {}

void BurstPiece::Init(Sprite* pieceSprite, int32_t newX, int32_t newY) {
  sprite = pieceSprite;
  x = static_cast<Fixed16>(static_cast<int64_t>(newX) * 65536);
  y = static_cast<Fixed16>(static_cast<int64_t>(newY) * 65536);
  if (sprite != nullptr) sprite->SetPosition(newX, newY, KeepCoord);
}

void BurstPiece::SetPosition(Fixed16 newX, Fixed16 newY) {
  x = newX;
  y = newY;
  if (sprite != nullptr) sprite->SetPosition(x / 65536, y / 65536, KeepCoord);
}

void BurstPiece::SetMotion(MotionRecord record) { motion = record; }

// The flag needs the sprite, so Init comes before SetSpin and SetFade.
void BurstPiece::SetSpin(int32_t degreesPerStep) {
  if (sprite != nullptr) sprite->AddFlags(RZ_ROTOZOOMED);
  spin = degreesPerStep;
}

void BurstPiece::SetFade(int32_t step) {
  if (sprite != nullptr) sprite->AddFlags(ALPHA_LAYER);
  alphaStep = step;
}

void BurstPiece::StopMotion() { motion.ClearMotion(); }

// The fade is tested before the move, so a piece that has just become transparent stays where it
// is until the manager deletes it.
void BurstPiece::Update() {
  if (sprite == nullptr) return;
  sprite->UpdateAnimation();
  if (alphaStep != 0) {
    sprite->StepAlpha(alphaStep);
    if (sprite->alpha == 0) {
      finished = 1;
      return;
    }
  }
  SetPosition(AddFixed(x, motion.vx), AddFixed(y, motion.vy));
  motion.Step();
  if (spin != 0) {
    // With spin -12 the angle runs 0, -12 and so on to -84, and the eighth step gives -96, which
    // becomes 0. A positive spin has no such reset.
    Fixed16 angle = AddFixed(sprite->angle, static_cast<Fixed16>(static_cast<int64_t>(spin) * 65536));
    // Pieces turning backwards swing from 0 to about -90 degrees and start again.
    if (angle / 65536 < -90) angle = 0;
    sprite->SetAngle(angle);
    // SetPosition above has just put the sprite back on the piece's corner, so the half size is
    // added once per step and does not build up.
    sprite->SetPosition(sprite->x + sprite->w / 2, sprite->y + sprite->h / 2, KeepCoord);
  }
}

BurstManager::BurstManager() : scene(nullptr), layer(nullptr), templates{} {}

// Unload empties the list but keeps its storage, which Clear then releases.
BurstManager::~BurstManager() {
  Unload();
  pieces.Clear();
}

void BurstManager::Load(Scene* ownerScene) {
  Unload();
  scene = ownerScene;
  layer = new SpriteLayer();
  for (int32_t k = 1; k <= BurstKindCount; ++k) {
    char name[64];
    std::snprintf(name, sizeof name, "balloon/balloon%d_piece.spr", static_cast<int>(k));
    Sprite* sprite = new Sprite();
    sprite->LoadDefNarrow(name, 1);
    // File numbers start at 1 and kinds at 0, so balloon1 serves kind 0.
    templates[k - 1] = sprite;
  }
}

void BurstManager::Spawn(int32_t x, int32_t y, int32_t spread, int32_t kind) {
  if (layer == nullptr || kind < 0 || kind >= BurstKindCount || templates[kind] == nullptr) return;
  if (spread < 0) spread = 0;
  for (int32_t i = 0; i < BurstPiecesPerSpawn; ++i) {
    MotionRecord motion;
    bool right = RandomInt(0, 1) == 1;
    // Half the pieces on average are fast, 20/10 to 30/5 or 2 to 6 pixels per step, and the others
    // slow, 0.8 to 3.
    int32_t a = RandomInt(0, 1) == 1 ? RandomInt(20, 30) : RandomInt(8, 15);
    int32_t b = RandomInt(5, 10);
    Fixed16 speed = QuotientToFixed(a, b);
    int32_t startX;
    if (right) {
      startX = x + RandomInt(0, spread);
      motion.vx = speed;
      // The drift opposes the flight while the limit keeps its direction, so both signs must
      // change together with vx. A piece starting at 3 pixels per step needs about 21 steps to
      // slow to 0.5.
      motion.xDrift = -BurstDrift;
      motion.xDriftLimit = BurstDriftLimit;
    } else {
      startX = x - RandomInt(0, spread);
      motion.vx = -speed;
      motion.xDrift = BurstDrift;
      motion.xDriftLimit = -BurstDriftLimit;
    }
    int32_t vn = RandomInt(10, 20);
    int32_t vd = RandomInt(5, 10);
    Fixed16 v = QuotientToFixed(vn, vd);
    int32_t startY;
    // Even indexes fly up and odd ones down, so a burst sends four pieces up and three down, at 1
    // to 4 pixels per step.
    if (i & 1) {
      motion.vy = v;
      startY = y + RandomInt(0, spread);
    } else {
      motion.vy = -v;
      startY = y - RandomInt(0, spread);
    }
    motion.ay = HundredthsToFixed(RandomInt(12, 22));
    motion.ax = 0;
    Sprite* sprite = layer->CloneSprite(templates[kind], 0, 0, 0, 0, 0, 0);
    sprite->SetFrame(RandomInt(0, LastFrameIndex(sprite)));
    BurstPiece* piece = new BurstPiece();
    piece->Init(sprite, startX, startY);
    piece->SetMotion(motion);
    // Pieces flying right get the negative spin, the one that swings back to 0 in Update.
    piece->SetSpin(motion.vx <= 0 ? RandomInt(6, 12) : -RandomInt(6, 12));
    piece->SetFade(-1);
    pieces.Add(piece);
  }
}

void BurstManager::Update() {
  for (int32_t i = 0; i < pieces.count;) {
    BurstPiece* piece = pieces.data[i];
    piece->Update();
    if (piece->finished) {
      // The sprite pointer is read from the piece, so this must happen before RemoveAt deletes the
      // piece.
      if (layer != nullptr && piece->sprite != nullptr) layer->DeleteSprite(piece->sprite);
      pieces.RemoveAt(i);  // the next piece moves into slot i and is updated next
    } else {
      ++i;
    }
  }
}

void BurstManager::Clear() {
  for (BurstPiece* piece : pieces) {
    if (layer != nullptr && piece != nullptr && piece->sprite != nullptr) layer->DeleteSprite(piece->sprite);
  }
  pieces.ClearKeepStorage();
}

// Clear deletes sprites through the layer and so must run before the layer is deleted. The
// pointers are set to null, which makes a second call harmless and turns Spawn into a no-op until
// the next Load.
void BurstManager::Unload() {
  for (Sprite*& t : templates) {
    delete t;
    t = nullptr;
  }
  Clear();
  delete layer;
  layer = nullptr;
}
