// The tile puzzle, the first mini-game of a career week: a picture chosen from the level's list is cut
// into square tiles, shown whole, mixed by swapping tiles, and the player drags tiles onto other tiles
// to swap them back until every tile is home, before the time-out balloon has risen, burst and fallen
// back. Holding the HUD's "HINT" shows the whole picture over the tiles.
#pragma once

#include <cstdint>

#include "game/minigame/timed_minigame.h"
#include "velmar/core/grow_array.h"
#include "velmar/core/mem_alloc.h"

class Sprite;
class SpriteLayer;

// One tile: its sprite (cut from the picture, owned by the game layer), its home on the screen and the
// offset of the cell it stands in now from the table's corner.
struct PuzzleTile : MemObject {
  Sprite* sprite;
  int32_t homeX;
  int32_t homeY;
  int32_t cellX;
  int32_t cellY;
};

constexpr int32_t PuzzleGameLayerZ = 2;
constexpr int32_t PuzzlePictureZ = 10;
constexpr int32_t PuzzleSelectionZ = 11;
constexpr int32_t PuzzleDestMarkerZ = 1;
constexpr int32_t PuzzleFirstMixDelay = 20;
constexpr int32_t PuzzleMixDelay = 2;

class PuzzleScreen : public TimedMiniGame {
 public:
  explicit PuzzleScreen(DisplaySurface* display);
  ~PuzzleScreen() override;

  void Enter(int32_t param) override;
  // Once the time is up every stylus event is ignored.
  int32_t OnPointer(int32_t event, int32_t x, int32_t y) override;

  void UpdateEveryStep() override;
  void PlayStep() override;
  void MixingStep() override;
  void BonusStep() override;
  void OnCaptionDismissed() override;
  int32_t PlayPointer(int32_t event, int32_t x, int32_t y, UiElement* element) override;
  int32_t StateAfterFadeIn() override { return MiniGameMixing; }
  void LeaveGame() override;

  // Clears the tiles and cuts the picture into tiles standing in their home cells (column by column).
  void BuildTiles();
  // 1 when every tile stands at its home; an empty list counts as solved.
  int32_t IsSolved() const;
  // The first tile in list order but `excluded` whose sprite holds the point on a drawn pixel; -1 none.
  int32_t TileAt(int32_t x, int32_t y, int32_t excluded) const;
  void ShowHint();
  void HideHint();
  // "RATING" from the share of tiles at home.
  void UpdateRating();
  // Every tile's sprite to its cell, z unchanged.
  void PlaceTiles();

  SpriteLayer* gameLayer;
  Sprite* effect2;  // the flame; the steam is TimedMiniGame::effect
  Sprite* picture;
  int32_t tableX;
  int32_t tableY;
  int32_t tileSize;
  int32_t mixing;
  GrowArray<PuzzleTile*, OwnsObjects> tiles;
  int32_t selectedTile;
  int32_t grabX;
  int32_t grabY;
  Sprite* selection;
  Sprite* destMarker;
  int32_t timeBonus;  // read from the layout; nothing uses it
  int32_t mixDelay;
  int32_t mixesLeft;

 private:
  void CentreSelection();
  void PlaceTile(PuzzleTile* tile, int32_t z);
};
