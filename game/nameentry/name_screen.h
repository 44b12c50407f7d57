// NameScreen ("NAMESCREEN"): the start of every new career. The player spells a name of up to seven
// letters by tapping balloons that carry the letters A to Z; a 27th balloon takes the last letter back and
// the page button "BACK" accepts the name. Then every balloon bursts, one per update, the picture fades to
// black and the career's first game, the tile puzzle, starts.
#pragma once

#include <cstdint>

#include "game/effects/burst_manager.h"
#include "velmar/core/grow_array.h"
#include "velmar/core/mem_alloc.h"
#include "velmar/core/types.h"
#include "velmar/screen/screen.h"
#include "velmar/ui/ui_page_manager.h"

class FadeLayer;
class Font;
class Scene;
class Sprite;
class SpriteLayer;
struct DisplaySurface;

enum NameState : int32_t {
  NameStateNone = 0,
  NameStateEntering = 1,
  NameStateFadingOut = 2,
  NameStateLeaving = 5,
};

// A..Z and the delete balloon.
constexpr int32_t NameLetterCount = 26;
constexpr int32_t NameBalloonCount = NameLetterCount + 1;
constexpr int32_t NameMaxLength = 7;
constexpr int32_t NameBurstSpread = 8;

// One balloon of the letter grid.
struct LetterBalloon : MemObject {
  Sprite* balloon;     // in the screen's sprite layer, which owns it
  Sprite* letter;      // likewise
  int32_t colour;      // the balloon sprite's frame
  int32_t homeX;       // its place in the grid
  int32_t homeY;
  Fixed16 y;           // while rising
  Fixed16 speed;       // negative: upward
  Fixed16 phaseStep;   // degrees
  Fixed16 amplitude;   // pixels
  Fixed16 phase;       // degrees
  int32_t arrived;     // 1 once it reached its place
  char text[4];        // the letter and NUL
};

class NameScreen : public Screen {
 public:
  NameScreen(DisplaySurface* display, const char* screenName);
  ~NameScreen() override;

  // Starts the career on a reset profile named "PLAYER" and launches the letter balloons; the parameter is
  // not read. A page file without "PAGE_MAIN" ends the program with the missing-file report of that file.
  void Enter(int32_t param) override;
  void Leave() override;
  void Update() override;
  // Letter taps once every balloon is in place, and "BACK".
  int32_t OnPointer(int32_t event, int32_t x, int32_t y) override;
  // No key does anything; 1 while entering, else 0.
  int32_t OnKey(int32_t event, int32_t gameKey, int32_t virtualKey) override;

  // Sends a balloon up from the bottom edge with a new sway and speed, its letter on it.
  void LaunchBalloon(LetterBalloon* balloon);
  // Renders the profile's name afresh and centres it on (nameX, nameY).
  void ShowName();

  Scene* scene;
  UiPageManager pages;
  SpriteLayer* spriteLayer;  // balloons, letters and the name; owned by the scene
  FadeLayer* fader;          // owned by the scene
  int32_t state;             // NameState
  int32_t tableX;
  int32_t tableY;
  int32_t itemsInRow;
  int32_t diffX;
  int32_t diffY;
  int32_t charDiffX;
  int32_t charDiffY;
  int32_t done;              // 1 after "BACK"
  Sprite* nameSprite;        // in the sprite layer, or null
  Font* nameFont;            // owned
  int32_t nameLength;        // letters in the profile's name
  int32_t nameX;             // centre of the name
  int32_t nameY;
  int32_t popChannel;        // channel of the last pop effect
  BurstManager bursts;
  GrowArray<LetterBalloon*, OwnsObjects> balloons;

 private:
  void PlaceLetter(LetterBalloon* balloon, int32_t z);
  void MoveBalloons();
  void BurstFirstBalloon();
  void FreeNameFont();
};
