// The memory game, the third mini-game of a career week: a grid of face-down cards holds pairs of
// pictures; the player turns two cards with the stylus, a matching pair leaves the table, a wrong pair
// turns back. The game is won when every pair is found before the time-out balloon has risen, burst
// and fallen back to its start. A hint shakes the partner of the card that is open.
#pragma once

#include <cstdint>

#include "game/minigame/timed_minigame.h"
#include "velmar/core/grow_array.h"
#include "velmar/core/mem_alloc.h"

class Sprite;
class SpriteLayer;

// One card on the table: its back (drawn rotated and zoomed around its centre, z 2) over its face
// (z 1); both sprites belong to the game layer. A card is open while its back is transparent.
struct MemoryCard : MemObject {
  Sprite* box;
  Sprite* icon;
};

constexpr int32_t MemoryGameLayerZ = 2;
constexpr int32_t MemoryShuffleSwaps = 50;
constexpr int32_t MemoryShakeSteps = 20;
constexpr int32_t MemoryWrongPairDelay = 30;
constexpr int32_t MemoryEndPause = 30;
// The grid is held to this many rows and columns: the counts come from the layout file.
constexpr int32_t MemoryMaxGridSide = 32;

enum MemoryRevealPhase : int32_t {
  MemoryUncover = 1,  // open cards uncover
  MemoryCover = 2,    // a wrong pair waits, then covers again
};

class MemoryScreen : public TimedMiniGame {
 public:
  explicit MemoryScreen(DisplaySurface* display);
  ~MemoryScreen() override;

  void Enter(int32_t param) override;

  void PlayStep() override;
  void BonusStep() override;
  int32_t PlayPointer(int32_t event, int32_t x, int32_t y, UiElement* element) override;
  void PlayKey(int32_t event, int32_t gameKey) override;
  void LeaveGame() override;

  // Lays out the grid column by column with the faces in pairs, then shuffles the faces.
  void DealCards();
  // The first card in list order whose back's rectangle holds the point; -1 none.
  int32_t CardAt(int32_t x, int32_t y) const;
  // 1 when two cards are open and show the same face.
  int32_t IsOpenPairMatch() const;
  void ShowHint();
  // "RATING" from the share of cards taken off.
  void UpdateRating();

  SpriteLayer* gameLayer;
  int32_t tableX;
  int32_t tableY;
  int32_t boxSize;
  int32_t rows;
  int32_t columns;
  int32_t diffX;
  int32_t diffY;
  char16_t boxFile[128];
  char16_t iconFile[128];
  int32_t hintedCard;
  int32_t firstCard;
  int32_t secondCard;
  int32_t shakingCard;
  int32_t shakeTicks;
  int32_t revealPhase;
  int32_t phaseDelay;
  GrowArray<MemoryCard*, OwnsObjects> cards;

 private:
  void StepShake();
  // 1 when the step ends here.
  int32_t StepCover();
  void StepUncover();
  // The two open cards leave the table; indices kept elsewhere follow the list.
  void TakeOffOpenPair();
  int32_t ForgetCard(int32_t index, int32_t removed);
};
