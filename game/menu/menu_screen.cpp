/*
 * Runs the title menu: pages loaded from a file lie over a layer of drifting balloons, and presses
 * on their elements start games, change settings or begin a career. Enter builds the scene, then
 * the balloon layer, pages and balloons, and Leave takes them down with the scene last. Pen and
 * key input goes through the page manager first, and the element it returns is passed to
 * RunAction, which chooses by page name and element name. Those strings must match the page file,
 * or a press has no effect beyond the sound and the switch to practice mode. Settings, high scores
 * and profile are reached through gGame.
 */
#include "game/menu/menu_screen.h"

#include <cstdio>
#include <cstring>

#include "game/game.h"
#include "velmar/gfx/fixed_sin.h"
#include "velmar/gfx/scene.h"
#include "velmar/gfx/sprite.h"
#include "velmar/gfx/sprite_layer.h"
#include "velmar/gfx/sprite_tools.h"
#include "velmar/script/sequence_screen.h"
#include "velmar/system/fatal_error.h"
#include "velmar/ui/ui_element.h"
#include "velmar/ui/ui_page.h"
#include "velmar/ui/ui_text_element.h"

namespace {

// Both constants name the same file, narrow for loading and wide for the error report, so they
// have to change together.
constexpr const char* MenuUiFile = "menu_ui.ini";
constexpr const char16_t* MenuUiFileWide = u"menu_ui.ini";
constexpr const char16_t* MenuBalloonFile = u"balloon/balloons.spr";
constexpr const char* MenuMusic = "quimbel_title.xm";
// Balloon speeds and fades are counted per update, so another period also changes how fast they
// look. 20 ms gives up to 50 updates a second.
constexpr int32_t MenuUpdatePeriodMs = 20;
// A colour is a frame number from 0 to 5, so the balloon picture needs at least this many frames.
constexpr int32_t MenuBalloonColours = 6;

// Frames of the orientation button.
constexpr int32_t OrientFrameClockwise = 3;
constexpr int32_t OrientFrameCounterClockwise = 1;

// The career's mini-games in their weekly order (profile careerGame 1..5).
constexpr const char* CareerScreens[] = {"PUZZLESCREEN", "PICKERSCREEN", "MEMORYSCREEN", "SELECTORSCREEN",
                                         "BALLOONSCREEN"};

struct PracticeButton {
  const char* element;
  const char* screen;
};
constexpr PracticeButton PracticeButtons[] = {
    {"START_PUZZLE", "PUZZLESCREEN"},     {"START_PICKER", "PICKERSCREEN"},
    {"START_MEMORY", "MEMORYSCREEN"},     {"START_SELECTOR", "SELECTORSCREEN"},
    {"START_BALLOON", "BALLOONSCREEN"},
};

// Whole pixels to 16.16 fixed point: 2 becomes 131072. The shift is done unsigned so that it is
// also well defined for a negative value.
Fixed16 Pixels(int32_t value) { return static_cast<Fixed16>(static_cast<uint32_t>(value) << 16); }

bool Is(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

}  // namespace

MenuScreen::MenuScreen(DisplaySurface* display, const char* screenName)
    : Screen(display, screenName), balloonLayer(nullptr), scene(nullptr) {}

MenuScreen::~MenuScreen() {
  // The page manager leaves the scene before the Screen part deletes it.
  pages.Unload();
  balloons.Clear();
}

void MenuScreen::Enter(int32_t param) {
  SoundController& sound = gGame->soundController;
  sound.StopMusic();
  // Effect samples cached by the games are let go every time the menu comes back.
  sound.UnloadAllEffects();

  updatePeriod = MenuUpdatePeriodMs;
  scene = CreateScene();
  balloonLayer = new SpriteLayer();
  scene->AddLayer(balloonLayer, MenuBalloonLayerZ);

  pages.Load(MenuUiFile, scene, MenuPageZ);
  // A menu without a page takes no key and no tap: the player could never leave it. A page file that
  // is missing or yields no page is reported as the missing file it is.
  if (pages.pages.count == 0) FatalFileError(MenuUiFileWide);

  // The stored volumes are set before the music starts, so its first notes already play at the
  // player's level.
  sound.SetEffectsVolume(gGame->settings.soundVolume);
  sound.SetMusicVolume(gGame->settings.musicVolume);
  sound.PlayMusic(MenuMusic, -1);

  // Needs the loaded pages, since it looks up elements in them.
  ShowSettings();

  for (int32_t i = 0; i < MenuBalloonCount; ++i) {
    MenuBalloon* balloon = new MenuBalloon();
    balloon->sprite = balloonLayer->LoadSprite(MenuBalloonFile, 0, 0, 1, 0, 0, 0);
    balloon->colour = static_cast<int32_t>(RandomRange(0, MenuBalloonColours - 1));
    balloon->sprite->SetFrame(balloon->colour);
    balloon->sprite->AddFlags(ALPHA_LAYER);
    // Balloons start invisible; Update fades them in while the main page is shown.
    balloon->sprite->SetAlpha(0);
    // The count is taken before the balloon is added, so it is 0 for the first. With a scene 320
    // high and a picture 50 high they start at 320, 420, 520 and so on, and rise into view one
    // after another.
    StartBalloon(balloon, balloons.count);
    balloons.Add(balloon);
  }

  ShowHighScores();

  // Another value leaves the page as loading set it.
  switch (param) {
    case MenuEntryMain:
      pages.ChangeToRequiredPage("PAGE_MAIN", 0);
      break;
    case MenuEntryHighScores:
      pages.ChangeToRequiredPage("PAGE_HIGHSCORE", 0);
      break;
    case MenuEntryPractice:
      pages.ChangeToRequiredPage("PAGE_PRACTICE", 0);
      break;
    default:
      break;
  }
}

// The volume level sprites and the orientation button show the stored settings; they are set only here,
// because the page file's own buttons step the frames while the player presses them.
void MenuScreen::ShowSettings() {
  const GameSettings& settings = gGame->settings;
  if (UiElement* music = pages.FindElementInPage("PAGE_SETTINGS", "MUSICVOL")) {
    // The phase is the number of whole volume steps: a volume of three steps shows phase 3.
    music->SetPhaseChecked(settings.musicVolume / MenuVolumeStep);
  }
  if (UiElement* sound = pages.FindElementInPage("PAGE_SETTINGS", "SOUNDVOL")) {
    sound->SetPhaseChecked(settings.soundVolume / MenuVolumeStep);
  }
  if (UiElement* orient = pages.FindElementInPage("PAGE_SETTINGS", "CHANGEORIENT")) {
    if (settings.orientation == OrientationClockwise) {
      orient->SetPhaseChecked(OrientFrameClockwise);
    } else if (settings.orientation == OrientationCounterClockwise) {
      orient->SetPhaseChecked(OrientFrameCounterClockwise);
    }
  }
}

// Fills the table's rows by element name. Rows count from 1 and entries from 0, so "name1" shows
// entry 0. An element the page lacks is skipped.
void MenuScreen::ShowHighScores() {
  const HighScoreTable& table = gGame->highScores;
  char elementName[UiNameSize];
  char text[64];
  for (int32_t row = 1; row <= HighScoreCount; ++row) {
    const HighScoreEntry& entry = table.entries[row - 1];

    std::snprintf(elementName, sizeof elementName, "name%d", row);
    UiElement* element = pages.FindElementInPage("PAGE_HIGHSCORE", elementName);
    // The kind is checked because the cast below is valid for text elements alone.
    if (element != nullptr && element->kind == UiKindText) {
      // The stored name is not trusted to be terminated within its field.
      char name[HighScoreNameSize + 1];
      // Copies the whole field and adds a zero behind it, so a name that fills the field is still
      // a proper string.
      std::memcpy(name, entry.name, HighScoreNameSize);
      name[HighScoreNameSize] = 0;
      static_cast<UiTextElement*>(element)->SetText(name);
    }

    std::snprintf(elementName, sizeof elementName, "score%d", row);
    element = pages.FindElementInPage("PAGE_HIGHSCORE", elementName);
    if (element != nullptr && element->kind == UiKindText) {
      std::snprintf(text, sizeof text, "%d", static_cast<int32_t>(entry.score));
      static_cast<UiTextElement*>(element)->SetText(text);
    }

    std::snprintf(elementName, sizeof elementName, "week%d", row);
    element = pages.FindElementInPage("PAGE_HIGHSCORE", elementName);
    if (element != nullptr && element->kind == UiKindText) {
      std::snprintf(text, sizeof text, "week %d", entry.week);
      static_cast<UiTextElement*>(element)->SetText(text);
    }

    std::snprintf(elementName, sizeof elementName, "icon%d", row);
    element = pages.FindElementInPage("PAGE_HIGHSCORE", elementName);
    // The title number is used directly as the phase of the icon.
    if (element != nullptr) element->SetPhaseChecked(entry.title);
  }
}

// Gives a balloon a new column, sway, speed and colour and puts it below the picture. The count
// sets how far below, in steps of two picture heights, so a larger count means a later appearance.
void MenuScreen::StartBalloon(MenuBalloon* balloon, int32_t count) {
  Sprite* sprite = balloon->sprite;
  // A balloon picture wider than the scene sways around the left edge.
  const int32_t room = scene->w - sprite->w;
  balloon->baseX = static_cast<int32_t>(RandomRange(0, room > 0 ? static_cast<uint32_t>(room) : 0));
  balloon->y = Pixels(scene->h + 2 * sprite->h * count);
  // One of three sways: the wider the swing, the slower it goes, from 40 pixels at step 2 to 15
  // pixels at step 4.
  switch (RandomRange(0, 2)) {
    case 0:
      balloon->phaseStep = Pixels(2);
      balloon->amplitude = Pixels(40);
      break;
    case 1:
      balloon->phaseStep = Pixels(3);
      balloon->amplitude = Pixels(30);
      break;
    default:
      balloon->phaseStep = Pixels(4);
      balloon->amplitude = Pixels(15);
      break;
  }
  const int32_t n = static_cast<int32_t>(RandomRange(8, 13));
  // Negative is upwards. n = 8 gives -51200, about 0.78 pixels per update, and n = 13 gives
  // -83200, about 1.27.
  balloon->speed = -(n * 65536 / 256) * 25;
  // A random starting phase keeps the balloons from swaying in step.
  balloon->phase = Pixels(static_cast<int32_t>(RandomRange(0, 100)));
  // Only the height is set here; Update works out x from the phase.
  sprite->SetPosition(KeepCoord, balloon->y / 65536, KeepCoord);
  balloon->colour = static_cast<int32_t>(RandomRange(0, MenuBalloonColours - 1));
  sprite->SetFrame(balloon->colour);
}

void MenuScreen::Update() {
  pages.Update();
  const bool onMainPage = pages.currentPage != nullptr && Is(pages.currentPage->name, "PAGE_MAIN");
  for (int32_t i = 0; i < balloons.count; ++i) {
    MenuBalloon* balloon = balloons[i];
    Sprite* sprite = balloon->sprite;
    balloon->phase += balloon->phaseStep;
    // Both factors lose 8 bits before they are multiplied, so the product is 16.16 again and fits
    // 32 bits. A 40 pixel swing at a sine of 1.0 is 10240 * 256 = 2621440, which is 40 pixels.
    const int32_t x =
        (balloon->amplitude / 256 * (FixedSin(balloon->phase) / 256) + balloon->baseX * 65536) / 65536;
    balloon->y += balloon->speed;
    sprite->SetPosition(x, balloon->y / 65536, KeepCoord);
    // Once the lower edge is above the picture the balloon starts again, with the full count, so
    // it comes back from far below.
    if (sprite->y + sprite->h < 0) StartBalloon(balloon, balloons.count);
    if (onMainPage) {
      if (sprite->alpha < MenuBalloonAlpha) sprite->StepAlpha(1);
    } else {
      sprite->StepAlpha(-1);
    }
  }
  // The balloons cross most of the picture: redrawing the layer whole is cheaper than tracking them.
  balloonLayer->InvalidateAll();
}

// The page manager gets every pointer event, but an action runs when the pen is lifted. Keys act
// on the press instead.
int32_t MenuScreen::OnPointer(int32_t event, int32_t x, int32_t y) {
  UiElement* element = pages.OnPointer(event, x, y);
  if (event == InputPenUp && element != nullptr) RunAction(element);
  return 1;
}

int32_t MenuScreen::OnKey(int32_t event, int32_t gameKey, int32_t) {
  UiElement* element = pages.OnKey(event, gameKey);
  if (element != nullptr && event == InputKeyDown) RunAction(element);
  return 1;
}

void MenuScreen::RunAction(UiElement* element) {
  Game* game = gGame;
  PlayerProfile& profile = game->profile;
  game->soundController.PlayEffect("popballoon", static_cast<int32_t>(RandomRange(1, 2)), -1, -1, 0);
  // Every button prepares a practice round; the career actions below switch back to career mode.
  profile.playMode = PlayModePractice;
  profile.practiceScore = 0;
  profile.practiceLevel = 1;
  profile.practiceFailed = 0;

  const char* page = element->pageName;
  const char* name = element->name;
  if (Is(page, "PAGE_NEW")) {
    if (Is(name, "START")) {
      if (profile.freshProfile != 0) {
        StartNewCareer();
      } else {
        // A career is running: the player confirms that it is given up.
        pages.ChangeToRequiredPage("PAGE_YESNO", 0);
      }
    }
  } else if (Is(page, "PAGE_YESNO")) {
    if (Is(name, "YES")) {
      StartNewCareer();
    } else if (Is(name, "NO")) {
      pages.ChangeToRequiredPage("PAGE_NEW", 0);
    }
  } else if (Is(page, "PAGE_PRACTICE")) {
    for (const PracticeButton& button : PracticeButtons) {
      if (Is(name, button.element)) {
        game->GoToScreen(button.screen, 0, scene);
        return;
      }
    }
  } else if (Is(page, "PAGE_SETTINGS")) {
    if (Is(name, "INCMUSIC")) {
      // The level pictures are not refreshed here, since the page's own buttons step them; calling
      // ShowSettings as well would set them a second time.
      game->RaiseMusicVolume(MenuVolumeStep);
    } else if (Is(name, "DECMUSIC")) {
      game->LowerMusicVolume(MenuVolumeStep);
    } else if (Is(name, "INCSOUND")) {
      game->RaiseSoundVolume(MenuVolumeStep);
    } else if (Is(name, "DECSOUND")) {
      game->LowerSoundVolume(MenuVolumeStep);
    } else if (Is(name, "CHANGEORIENT")) {
      game->ToggleOrientation();
      if (pages.currentPage != nullptr && pages.currentPage->layer != nullptr) {
        pages.currentPage->layer->InvalidateAll();
      }
    } else if (Is(name, "SETTINGSBACK")) {
      // Settings are saved on the way back and again on EXIT, not by this method after each volume
      // step.
      game->SaveSettings();
    }
  } else if (Is(page, "PAGE_MAIN")) {
    if (Is(name, "CONTINUE")) {
      profile.playMode = PlayModeCareer;
      // The check protects the table index: game 1 is entry 0 and game 5 is entry 4. With another
      // number no screen is opened.
      if (profile.careerGame >= 1 && profile.careerGame <= 5) {
        game->GoToScreen(CareerScreens[profile.careerGame - 1], 0, scene);
      }
    } else if (Is(name, "EXIT")) {
      game->SaveSettings();
      if (gSequenceScreen != nullptr) gSequenceScreen->BeginExitSequence();
    }
  }
}

void MenuScreen::StartNewCareer() {
  PlayerProfile& profile = gGame->profile;
  profile.Reset();
  // The mode is set after Reset, so that Reset cannot undo it, and before Save, so that the new
  // career is stored with it. Saving replaces the career the player gave up.
  profile.playMode = PlayModeCareer;
  profile.Save();
  // Straight to the name entry: the title music plays on until that screen starts its own.
  gGame->ChangeScreen("NAMESCREEN", 0);
}

void MenuScreen::Leave() {
  // Pages and balloons go before the scene because they refer to its layers and sprites. The
  // balloon layer is part of the scene, so its pointer is just cleared.
  pages.Unload();
  balloons.Clear();
  DeleteScene(scene);
  scene = nullptr;
  balloonLayer = nullptr;
}
