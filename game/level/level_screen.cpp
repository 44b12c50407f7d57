/*
 * Shows the result of a finished week and then moves the career on. Enter builds the scene, turns
 * the week's sum into a rating, books it in the profile and picks page, stamp frame and fireworks
 * from it. Update then runs the states: fade in, stamp and fanfare at fixed update counts and,
 * once OnPointer has seen NEXT, fade out and change to the puzzle. MENU leaves at once without a
 * fade. Both ways out add one to the week before Game::GoToScreen saves the profile, and Leave
 * takes the scene apart.
 */
#include "game/level/level_screen.h"

#include <cstdio>
#include <cstring>

#include "game/game.h"
#include "game/layout_names.h"
#include "velmar/gfx/fade_layer.h"
#include "velmar/gfx/scene.h"
#include "velmar/gfx/sprite.h"
#include "velmar/gfx/sprite_layer.h"
#include "velmar/ini/ini_reader.h"
#include "velmar/ui/ui_element.h"

namespace {

constexpr const char* LevelLayoutFile = "level/layout.ini";
constexpr int32_t LevelUpdatePeriodMs = 20;
constexpr int32_t LevelSpriteLayerZ = 2;
constexpr int32_t LevelFaderZ = 1000;
constexpr int32_t LevelFireworksZ = 100;
constexpr int32_t LevelPageZ = 1;

constexpr uint32_t LevelFileNameSize = 256;

void PlayEffect(const char* key) { gGame->soundController.PlayEffect(key, 0, -1, -1, 0); }

}  // namespace

int32_t RateWeek(int32_t weekSum) {
  // Tested from the highest threshold down, bounds included: a sum equal to LeaderWeekSum already
  // rates as leader, and one below JuniorWeekSum is lazy.
  if (weekSum >= LeaderWeekSum) return WeekRatingLeader;
  if (weekSum >= SeniorWeekSum) return WeekRatingSenior;
  if (weekSum >= JuniorWeekSum) return WeekRatingJunior;
  return WeekRatingLazy;
}

LevelScreen::LevelScreen(DisplaySurface* display, const char* screenName)
    : Screen(display, screenName),
      scene(nullptr),
      spriteLayer(nullptr),
      fader(nullptr),
      state(LevelStateNone),
      updateCounter(0),
      stamp(nullptr),
      rating(WeekRatingLazy) {}

LevelScreen::~LevelScreen() {
  // Still current at shutdown: the pages leave the scene before the Screen part deletes it.
  pages.Unload();
}

void LevelScreen::Enter(int32_t) {
  Game* game = gGame;
  PlayerProfile& profile = game->profile;
  // The menu's CONTINUE now leads to the puzzle of the next week.
  profile.careerGame = 1;

  updatePeriod = LevelUpdatePeriodMs;
  scene = CreateScene();
  spriteLayer = new SpriteLayer();
  scene->AddLayer(spriteLayer, LevelSpriteLayerZ);
  fader = new FadeLayer();
  fader->SetColor(0);
  // Starts at full level; Update lowers it by one per call until StepLevel returns 0, so the
  // picture appears out of black.
  fader->SetLevel(FadeLevelMax);
  scene->AddLayer(fader, LevelFaderZ);
  updateCounter = 0;
  stamp = nullptr;

  IniReader layout;
  if (layout.Load(LevelLayoutFile)) {
    layout.SelectSection("LAYOUT");
    char digitFile[LevelFileNameSize];
    layout.GetString(0, "score", 0, digitFile);
    // Value 0 of the key is the digit file, values 1 to 4 are x, y, z and the digit spacing.
    counter.Load(RequireLayoutName(LevelLayoutFile, "score", digitFile), layout.GetInt(0, "score", 1),
                 layout.GetInt(0, "score", 2), layout.GetInt(0, "score", 3), layout.GetInt(0, "score", 4),
                 spriteLayer);
    // The counter only shows the career score here; it never rolls.
    counter.shownValue = profile.careerScore;
    counter.Redraw();

    char16_t stampFile[LevelFileNameSize];
    layout.GetWideString(0, "stamp", 0, stampFile);
    stamp = spriteLayer->LoadSprite(RequireLayoutName(LevelLayoutFile, "stamp", stampFile), 0, 0, 0, 0, 0, 0);
    stamp->SetPosition(layout.GetInt(0, "stamp", 1), layout.GetInt(0, "stamp", 2), 0);
    stamp->SetVisible(false);

    char music[LevelFileNameSize];
    layout.GetString(0, "music", 0, music);
    game->soundController.PlayMusic(music, -1);
  }
  // Without a layout there is no stamp, counter or music, but the picture still fades in and its buttons
  // work.
  state = LevelStateFadingIn;

  // Kept in the member because weekSum is cleared at the end of Enter, while PlayRatingSounds
  // needs the rating later.
  rating = RateWeek(profile.weekSum);
  switch (rating) {
    case WeekRatingLeader:
      ++profile.leaderWeeks;
      fireworks.Start(scene, FireworksModeShow);
      scene->AddLayer(fireworks.layer, LevelFireworksZ);
      profile.strikes = 0;
      break;
    case WeekRatingSenior:
      ++profile.seniorWeeks;
      break;
    case WeekRatingJunior:
      ++profile.juniorWeeks;
      break;
    default:
      ++profile.lazyWeeks;
      break;
  }

  char pageFile[32];
  // The rating picks the page file and, turned round, the frame: rating 1 loads level/ui1.ini and
  // gives frame 4 - 1 = 3.
  std::snprintf(pageFile, sizeof pageFile, "level/ui%d.ini", rating);
  pages.Load(pageFile, scene, LevelPageZ);
  pages.ChangeToRequiredPage("PAGE_MAIN", 0);

  // Frames run from lazy (0) up to leader (3).
  const int32_t frame = 4 - rating;
  UiElement* percent = pages.FindElementInPage("PAGE_MAIN", "PERCENT");
  if (percent != nullptr && percent->sprite != nullptr) percent->sprite->SetFrame(frame);
  if (stamp != nullptr) stamp->SetFrame(frame);

  if (profile.week > LevelLastMenuWeek) {
    UiElement* menu = pages.FindElementInPage("PAGE_MAIN", "MENU");
    if (menu != nullptr && menu->sprite != nullptr) menu->sprite->SetVisible(false);
  }

  profile.weekSum = 0;
}

void LevelScreen::PlayRatingSounds() {
  switch (rating) {
    case WeekRatingLeader:
      PlayEffect("leaderfanfare");
      PlayEffect("leaderlevel");
      break;
    case WeekRatingSenior:
      PlayEffect("seniorfanfare");
      PlayEffect("seniorlevel");
      break;
    case WeekRatingJunior:
      PlayEffect("juniorfanfare");
      break;
    default:
      PlayEffect("lazyfanfare");
      PlayEffect("lazylevel");
      break;
  }
}

void LevelScreen::Update() {
  ++updateCounter;
  pages.Update();
  // Fireworks started in Enter are not advanced until the stamp shows.
  if (stamp != nullptr && stamp->IsVisible() && fireworks.started) fireworks.Update();

  switch (state) {
    case LevelStateFadingIn:
      if (!fader->StepLevel(-1)) state = LevelStateShown;
      break;
    case LevelStateShown:
      // The counter has run since Enter, fade included, and is compared for equality: both update
      // counts must lie after the end of the fade-in, or their step is skipped.
      if (updateCounter == LevelStampUpdate) {
        if (stamp != nullptr) stamp->SetVisible(true);
        PlayEffect("stamp");
      } else if (updateCounter == LevelFanfareUpdate) {
        PlayRatingSounds();
      }
      break;
    case LevelStateFadingOut:
      if (!fader->StepLevel(1)) state = LevelStateLeaving;
      break;
    case LevelStateLeaving:
      // The week is counted once, even if the change should fail and leave this screen current.
      state = LevelStateNone;
      ++gGame->profile.week;
      gGame->GoToScreen("PUZZLESCREEN", 0, scene);
      break;
    default:
      break;
  }
}

int32_t LevelScreen::OnPointer(int32_t event, int32_t x, int32_t y) {
  // Returns 0 during both fades, so a second tap on NEXT cannot act and MENU cannot cut in.
  if (state != LevelStateShown) return 0;
  UiElement* element = pages.OnPointer(event, x, y);
  if (event != InputPenUp || element == nullptr) return 1;
  if (std::strcmp(element->name, "MENU") == 0) {
    // The career goes on from the menu's CONTINUE.
    state = LevelStateNone;
    // Raised before GoToScreen, which saves the profile; with the state already None, later
    // updates and pen events cannot count the week twice.
    ++gGame->profile.week;
    gGame->GoToScreen("MENUSCREEN", 0, scene);
  } else if (std::strcmp(element->name, "NEXT") == 0) {
    state = LevelStateFadingOut;
  }
  return 1;
}

int32_t LevelScreen::OnKey(int32_t, int32_t, int32_t) { return state == LevelStateShown ? 1 : 0; }

void LevelScreen::Leave() {
  gGame->soundController.StopMusic();
  // Pages and fireworks have parts in the scene, so they let go before DeleteScene; the pointers
  // cleared below led into it.
  pages.Unload();
  fireworks.Stop();
  DeleteScene(scene);
  scene = nullptr;
  spriteLayer = nullptr;
  fader = nullptr;
  stamp = nullptr;
}
