// The balloon-burst effect of one screen: seven pieces of a burst balloon fly out of the burst point,
// fall under gravity, spin and fade out. The manager holds the six piece templates (never drawn), its own
// sprite layer and the pieces in flight. The screen loads it on Enter, adds `layer` to its scene, calls
// Update once per update step, removes the layer from its scene on Leave and then calls Unload (the
// scene must not delete the layer: the manager owns it).
#pragma once

#include <cstdint>

#include "game/effects/game_maths.h"
#include "velmar/core/grow_array.h"
#include "velmar/core/mem_alloc.h"
#include "velmar/core/types.h"

class Scene;
class Sprite;
class SpriteLayer;

constexpr int32_t BurstKindCount = 6;
constexpr int32_t BurstPiecesPerSpawn = 7;

// One piece in flight; its sprite lives in the manager's layer.
struct BurstPiece : MemObject {
  BurstPiece();

  // Attaches the sprite and places it at (x, y) pixels, z unchanged.
  void Init(Sprite* pieceSprite, int32_t newX, int32_t newY);
  // Stores the position and places the sprite at (x / 65536, y / 65536), truncated toward zero.
  void SetPosition(Fixed16 newX, Fixed16 newY);
  void SetMotion(MotionRecord record);
  // Degrees per step; the sprite is drawn rotated, placed by its centre.
  void SetSpin(int32_t degreesPerStep);
  // Alpha change per step.
  void SetFade(int32_t step);
  // Stops the motion (velocity and acceleration cleared).
  void StopMotion();
  // One step: animation, fade (finished when transparent), move, velocity step, spin.
  void Update();

  Sprite* sprite;
  Fixed16 x;  // top-left corner
  Fixed16 y;
  MotionRecord motion;
  int32_t spin;
  int32_t alphaStep;
  int32_t finished;
};

struct BurstManager {
  BurstManager();
  ~BurstManager();
  BurstManager(const BurstManager&) = delete;
  BurstManager& operator=(const BurstManager&) = delete;

  // Creates the layer and loads the six templates "balloon/balloon1_piece.spr" .. 6 (each must exist).
  // Loading again first unloads what was loaded.
  void Load(Scene* ownerScene);
  // Seven pieces of template kind (0..5) around (x, y) in the layer's coordinates, each within spread
  // pixels on the side it flies to. Nothing before Load or for another kind.
  void Spawn(int32_t x, int32_t y, int32_t spread, int32_t kind);
  // One step of every piece; finished pieces are removed with their sprites.
  void Update();
  // Deletes every piece with its sprite at once.
  void Clear();
  // Deletes the templates, the pieces with their sprites and the layer.
  void Unload();
  // Pieces still in flight.
  int32_t PieceCount() const { return pieces.count; }

  Scene* scene;
  SpriteLayer* layer;  // owned
  GrowArray<BurstPiece*, OwnsObjects> pieces;
  Sprite* templates[BurstKindCount];  // owned, in no layer
};
