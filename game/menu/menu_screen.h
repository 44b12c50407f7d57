// MenuScreen ("MENUSCREEN"): the hub of the game. It shows the pages of "menu_ui.ini" over a field of
// slowly rising, swaying balloons, plays the title music and turns the buttons of its pages into game
// actions: continue the career, start a new one (through the name entry screen), practise one mini-game,
// step the volumes, turn the screen, show the high scores and leave the program. Page changes that no
// action names are left to the page file's own scripts.
#pragma once

#include <cstdint>

#include "velmar/core/grow_array.h"
#include "velmar/core/mem_alloc.h"
#include "velmar/core/types.h"
#include "velmar/screen/screen.h"
#include "velmar/ui/ui_page_manager.h"

class Scene;
class Sprite;
class SpriteLayer;
class UiElement;
struct DisplaySurface;

// The Enter parameter: which page the menu opens on.
enum MenuEntry : int32_t {
  MenuEntryMain = 0,
  MenuEntryHighScores = 1,
  MenuEntryPractice = 2,
};

constexpr int32_t MenuBalloonCount = 8;
constexpr int32_t MenuBalloonLayerZ = 10;
constexpr int32_t MenuPageZ = 1;
// Balloons float at this alpha behind the main page and fade away behind every other page.
constexpr int32_t MenuBalloonAlpha = 12;
// Volumes are stepped by this much; the level sprites show volume / step.
constexpr int32_t MenuVolumeStep = 64;

// One floating background balloon.
struct MenuBalloon : MemObject {
  Sprite* sprite;     // in the balloon layer, which owns it
  int32_t colour;     // frame of the sprite, 0..5
  int32_t baseX;      // pixel column the balloon sways around
  Fixed16 y;          // vertical position
  Fixed16 speed;      // added to y every update (negative: upward)
  Fixed16 phaseStep;  // degrees added to the phase every update
  Fixed16 amplitude;  // sway amplitude in pixels
  Fixed16 phase;      // sway angle in degrees
};

class MenuScreen : public Screen {
 public:
  MenuScreen(DisplaySurface* display, const char* screenName);
  ~MenuScreen() override;

  // Builds the scene, the pages, the balloons and the high-score rows afresh and shows the page the
  // parameter selects (MenuEntry; any other value shows no page). A page file without that page ends
  // the program with the missing-file report of the file, as do the pages the menu's own buttons lead
  // to (PAGE_YESNO, PAGE_NEW) when they are chosen.
  void Enter(int32_t param) override;
  // Unloads the pages and deletes the scene; the music plays on.
  void Leave() override;
  void Update() override;
  // A click (pen up on an element) runs the element's action; always 1.
  int32_t OnPointer(int32_t event, int32_t x, int32_t y) override;
  // Return on the focused element runs its action; always 1.
  int32_t OnKey(int32_t event, int32_t gameKey, int32_t virtualKey) override;

  // The game action of an element of the current page, by its page and name.
  void RunAction(UiElement* element);
  // Puts a balloon below the scene with a new random sway and speed; count balloons are already listed,
  // so a balloon started at Enter waits below the ones before it.
  void StartBalloon(MenuBalloon* balloon, int32_t count);
  // Resets the profile for a career and goes straight to the name entry.
  void StartNewCareer();

  SpriteLayer* balloonLayer;  // in the scene, which owns it
  Scene* scene;               // made by Enter, deleted by Leave
  UiPageManager pages;
  GrowArray<MenuBalloon*, OwnsObjects> balloons;

 private:
  void ShowSettings();
  void ShowHighScores();
};
