// LevelScreen ("LEVELSCREEN"): the end of every career week. It rates the week from the sum of the five
// games' results (lazy, junior, senior or leader), counts the rating in the profile, shows the rating's own
// page with the career score, stamps the rating on the picture with a sound and a fanfare, lets fireworks
// fly for a leader week and then goes on to the next week's first game (NEXT) or to the menu (MENU). It is
// the only screen that advances the career week.
#pragma once

#include <cstdint>

#include "game/effects/fireworks.h"
#include "game/effects/score_counter.h"
#include "velmar/screen/screen.h"
#include "velmar/ui/ui_page_manager.h"

class FadeLayer;
class Scene;
class Sprite;
class SpriteLayer;
struct DisplaySurface;

// The week ratings; the number also names the rating's page file "level/ui<n>.ini".
enum WeekRating : int32_t {
  WeekRatingLeader = 1,
  WeekRatingSenior = 2,
  WeekRatingJunior = 3,
  WeekRatingLazy = 4,
};

// Lowest week sums of the three upper ratings; anything below the junior one is lazy.
constexpr int32_t LeaderWeekSum = 430;
constexpr int32_t SeniorWeekSum = 351;
constexpr int32_t JuniorWeekSum = 281;

enum LevelState : int32_t {
  LevelStateNone = 0,  // after the screen asked to be left
  LevelStateShown = 1,
  LevelStateFadingOut = 2,
  LevelStateFadingIn = 3,
  LevelStateLeaving = 4,
};

// Updates after Enter at which the stamp lands and the fanfare follows.
constexpr int32_t LevelStampUpdate = 50;
constexpr int32_t LevelFanfareUpdate = 80;
// From the fifth week on the week can only go on with NEXT.
constexpr int32_t LevelLastMenuWeek = 4;

// The rating of a week sum.
int32_t RateWeek(int32_t weekSum);

class LevelScreen : public Screen {
 public:
  LevelScreen(DisplaySurface* display, const char* screenName);
  ~LevelScreen() override;

  // Rates the week, counts it in the profile and builds the rating's picture; the parameter is not read.
  // A rating page file without "PAGE_MAIN" ends the program with the missing-file report of that file.
  void Enter(int32_t param) override;
  void Leave() override;
  void Update() override;
  // Buttons work only while the picture is shown: 0 in every other state.
  int32_t OnPointer(int32_t event, int32_t x, int32_t y) override;
  // No key does anything; 1 while shown, else 0.
  int32_t OnKey(int32_t event, int32_t gameKey, int32_t virtualKey) override;

  Scene* scene;
  UiPageManager pages;
  SpriteLayer* spriteLayer;  // the stamp and the counter's digits; owned by the scene
  FadeLayer* fader;          // black, owned by the scene
  int32_t state;             // LevelState
  int32_t updateCounter;     // updates since Enter
  Fireworks fireworks;
  Sprite* stamp;             // null when the layout file is missing
  ScoreCounter counter;
  int32_t rating;            // WeekRating of this visit

 private:
  void PlayRatingSounds();
};
