// The mini-game frame: the part of the five mini-games that they all share.
#include "game/minigame/minigame_frame.h"

#include <cstdio>
#include <cstring>

#include "device/process.h"
#include "game/game.h"
#include "velmar/core/strings.h"
#include "velmar/gfx/fade_layer.h"
#include "velmar/gfx/scene.h"
#include "velmar/gfx/sprite.h"
#include "velmar/gfx/sprite_layer.h"
#include "velmar/ini/ini_reader.h"
#include "velmar/system/fatal_error.h"
#include "velmar/ui/ui_element.h"
#include "velmar/ui/ui_page.h"

// Screens keep a pointer to their row in info instead of a copy, so the rows must live as long as
// the program.
const MiniGameInfo MiniGamePuzzleInfo = {"PUZZLESCREEN", CareerStepPuzzle, "puzzle/layout.ini", "puzzle/ui.ini",
                                         "puzzle/ui_pause.ini", 1};
const MiniGameInfo MiniGamePickerInfo = {"PICKERSCREEN", CareerStepPicker, "picker/layout.ini", "picker/ui.ini",
                                         "picker/ui_pause.ini", 1};
const MiniGameInfo MiniGameMemoryInfo = {"MEMORYSCREEN", CareerStepMemory, "memory/layout.ini", "memory/ui.ini",
                                         "memory/ui_pause.ini", 1};
const MiniGameInfo MiniGameSelectorInfo = {"SELECTORSCREEN", CareerStepSelector, "selector/layout.ini",
                                           "selector/ui.ini", "selector/ui_pause.ini", 1};
// With 0 at the end GameKeyApp4 reaches PlayKey like any other key.
const MiniGameInfo MiniGameBalloonInfo = {"BALLOONSCREEN", CareerStepBalloon, "balloon/layout.ini",
                                          "balloon/ui.ini", "balloon/ui_pause.ini", 0};

namespace {

constexpr const char* PausePageName = "PAGE_PAUSE";
// LoseGame stops counting at this value; StepBoss and FinishGame compare the strikes against it.
constexpr int32_t StrikesToFire = 3;
// The caption starts at a quarter of its size and grows by 64 zoom units per update.
constexpr int32_t CaptionStartZoom = ZoomOne / 4;
// This step is in Fixed16, hence the shift, while the start zoom above is a plain number of zoom
// units.
constexpr Fixed16 CaptionZoomStep = 64 << 16;

// Accepts null, because the page managers return no element when a stylus event hits none.
bool NameIs(const UiElement* element, const char* name) {
  return element != nullptr && std::strcmp(element->name, name) == 0;
}

SoundController& Sounds() { return gGame->soundController; }

}  // namespace

// The table is indexed by step - 1: step 1 (puzzle) gives next[0], "PICKERSCREEN", and step 5
// gives next[4], "LEVELSCREEN". The range test keeps any other step from reading outside it.
const char* NextCareerScreen(int32_t careerStep) {
  static const char* const next[5] = {"PICKERSCREEN", "MEMORYSCREEN", "SELECTORSCREEN", "BALLOONSCREEN",
                                      "LEVELSCREEN"};
  if (careerStep < CareerStepPuzzle || careerStep > CareerStepBalloon) return nullptr;
  return next[careerStep - 1];
}

// The bounds are tested in turn, so they must be passed in ascending order. With 80, 85, 95: 84
// gives 1, 94 gives 2, 97 gives -1 and 100 gives 3. A percentage above 100 gives -1 as well.
int32_t RatingPhase(int32_t percent, int32_t bound1, int32_t bound2, int32_t bound3) {
  if (percent < bound1) return 0;
  if (percent < bound2) return 1;
  if (percent < bound3) return 2;
  if (percent == 100) return 3;
  return -1;
}

// 40000 becomes 30000. The largest result times 65536 is 1,966,080,000, which still fits a signed
// 32-bit Fixed16.
int32_t HoldLayoutCoord(int32_t value) {
  if (value > LayoutCoordLimit) return LayoutCoordLimit;
  if (value < -LayoutCoordLimit) return -LayoutCoordLimit;
  return value;
}

// Only the returned level is limited, not the profile: practiceLevel 12 plays section 10 and stays
// 12, and a week of 0 plays section 1.
int32_t MiniGameLevel(const PlayerProfile* profile, int32_t practice) {
  int32_t level = practice ? profile->practiceLevel : profile->week;
  if (level > MiniGameMaxLevel) level = MiniGameMaxLevel;
  if (level < 1) level = 1;
  return level;
}

MiniGameFrame::MiniGameFrame(DisplaySurface* display, const MiniGameInfo* gameInfo)
    : Screen(display, gameInfo->screenName),
      info(gameInfo),
      scene(nullptr),
      fader(nullptr),
      state(MiniGameIdle),
      waitTicks(0),
      boss(nullptr),
      layoutRead(0),
      msgFont{},
      msgText{} {}

MiniGameFrame::~MiniGameFrame() {}

// ---- Entry ----

void MiniGameFrame::EnterCareerStep() {
  // Practice must not move careerGame, the stored place in the career. In the career the step is
  // saved before the game is played, so leaving halfway keeps this game as the stored step.
  if (!IsPractice()) {
    Profile()->careerGame = info->careerStep;
    Profile()->Save();
  }
  updatePeriod = MiniGameUpdatePeriod;
}

void MiniGameFrame::CreateFrameScene() { scene = CreateScene(); }

// The scene must exist already. The fader starts fully dark; StepFadeIn lowers it and StepFadeOut
// raises it again. It goes with the scene, so Leave only drops the pointer.
void MiniGameFrame::AddFader(int32_t z) {
  fader = new FadeLayer();
  fader->SetColor(0);
  fader->SetLevel(FadeLevelMax);
  scene->AddLayer(fader, z);
}

// Clears what an earlier visit left, since the same screen object can be entered again. scene and
// fader are left alone because Enter has made them by now. The empty msgFont is what makes
// StartCaption do nothing when no layout is read afterwards.
void MiniGameFrame::ResetFrame() {
  state = MiniGameIdle;
  waitTicks = 0;
  boss = nullptr;
  layoutRead = 0;
  msgFont[0] = 0;
  msgText[0] = 0;
  caption.sprite = nullptr;
  // The digits of an earlier visit went with its scene.
  for (Sprite*& digit : counter.digits) digit = nullptr;
}

// The section name is the level in decimal, so week 3 selects "3". A result of 0 with fileLoaded
// set means that the file was read but has no section for this level.
int32_t MiniGameFrame::OpenLayout(IniReader* layout, int32_t* fileLoaded) {
  char section[16];
  std::snprintf(section, sizeof section, "%d", static_cast<int>(MiniGameLevel(Profile(), IsPractice())));
  int32_t loaded = layout->Load(info->layoutFile);
  if (fileLoaded != nullptr) *fileLoaded = loaded;
  if (!loaded) return 0;
  layoutRead = layout->SelectSection(section);
  return layoutRead;
}

void MiniGameFrame::ReadCaptionAndScore(IniReader* layout, SpriteLayer* counterLayer) {
  layout->GetString(0, "Msg", 0, msgFont);
  layout->GetString(0, "Msg", 1, msgText);
  // Only the font is required; an empty text is accepted.
  RequireLayoutName(info->layoutFile, "Msg", msgFont);
  char digits[128] = {};
  layout->GetString(0, "score", 0, digits);
  counter.Load(RequireLayoutName(info->layoutFile, "score", digits), layout->GetInt(0, "score", 1),
               layout->GetInt(0, "score", 2), layout->GetInt(0, "score", 3), layout->GetInt(0, "score", 4),
               counterLayer);
  // Practice and career carry separate scores. Shown and target values start equal, so the carried
  // score stands there at once with no difference left to roll.
  counter.shownValue = IsPractice() ? Profile()->practiceScore : Profile()->careerScore;
  counter.targetValue = counter.shownValue;
  counter.Redraw();
}

void MiniGameFrame::PlayLayoutMusic(IniReader* layout) {
  char music[128] = {};
  layout->GetString(0, "music", 0, music);
  if (music[0] != 0) Sounds().PlayMusic(music, -1);
}

void MiniGameFrame::LoadDecorations(IniReader* layout, SpriteLayer* layer, int32_t withZ) {
  for (int32_t line = 0; layout->HasKey(line, "spr"); ++line) {
    char16_t file[128] = {};
    layout->GetWideString(line, "spr", 0, file);
    RequireLayoutName(info->layoutFile, "spr", file);
    int32_t z = withZ ? layout->GetInt(line, "spr", 3) : 0;
    layer->LoadSprite(file, layout->GetInt(line, "spr", 1), layout->GetInt(line, "spr", 2), z, 0, 0, 0);
  }
}

// Unlike a decoration, an empty name is no error here, so callers must be ready for null, as
// LoadSteamEffect is.
Sprite* MiniGameFrame::LoadOptionalSprite(IniReader* layout, const char* key, SpriteLayer* layer) {
  char16_t file[128] = {};
  layout->GetWideString(0, key, 0, file);
  if (file[0] == 0) return nullptr;
  return layer->LoadSprite(file, layout->GetInt(0, key, 1), layout->GetInt(0, key, 2), 0, 0, 0, 0);
}

void MiniGameFrame::LoadBoss(SpriteLayer* layer) {
  // The boss is loaded on entry but invisible. LoseGame then only has to pick its frame, and
  // StepBoss raises the alpha.
  boss = layer->LoadSprite(u"commongfx/boss.spr", 0, 0, MiniGameBossZ, 0, ALPHA_LAYER, 0);
  if (boss != nullptr) boss->SetAlpha(0);
}

// Both files put their pages into the scene, so CreateFrameScene must have run. The pause page is
// loaded now and hidden, which leaves PauseGame only a layer to switch on.
void MiniGameFrame::LoadPages(const char* hudPage) {
  hudPages.Load(info->hudFile, scene, MiniGameHudPageZ);
  hudPages.ChangeToRequiredPage(hudPage, 0);
  pausePages.Load(info->pauseFile, scene, MiniGamePausePageZ);
  pausePages.ChangeToRequiredPage(PausePageName, 0);
  ShowPausePage(false);
}

void MiniGameFrame::StartCaption(SpriteLayer* layer) {
  // Without a layout there is no caption: the game starts as soon as the picture is shown.
  if (msgFont[0] == 0) return;
  caption.SetText(msgFont, msgText, scene->w, 1);
  if (caption.sprite == nullptr) return;
  layer->AddSprite(caption.sprite, caption.sprite->x, caption.sprite->y, MiniGameCaptionZ, 0, 0, 0);
  caption.SetPosition(scene->w / 2, scene->h / 2, MiniGameCaptionZ);
  caption.SetZoom(CaptionStartZoom);
  caption.StartZoom(ZoomOne, CaptionZoomStep);
  // The zoom is set up but does not move yet: the state machine updates the caption only while it
  // is visible, and StepFadeIn is what shows it.
  caption.Show(false);
}

// ---- Play helpers ----

int32_t MiniGameFrame::IsPractice() const { return gGame->IsPracticeMode(); }

PlayerProfile* MiniGameFrame::Profile() const { return &gGame->profile; }

void MiniGameFrame::ShowPausePage(bool show) {
  UiPage* page = pausePages.FindPage(PausePageName);
  if (page != nullptr && page->layer != nullptr) page->layer->SetVisible(show);
}

void MiniGameFrame::PauseGame() {
  // The pause page is required on entry; a screen that was never entered has none and keeps running.
  UiPage* page = pausePages.FindPage(PausePageName);
  if (page == nullptr || page->layer == nullptr) return;
  Sounds().PauseMusic();
  ShowPausePage(true);
  state = MiniGamePause;
}

// Going back to Play is right because OnPointer opens the pause from Play only, never from Mixing.
void MiniGameFrame::ResumeGame() {
  Sounds().ResumeMusic();
  ShowPausePage(false);
  state = MiniGamePlay;
}

void MiniGameFrame::ShowRating(int32_t percent, int32_t bound1, int32_t bound2, int32_t bound3) {
  int32_t phase = RatingPhase(percent, bound1, bound2, bound3);
  // A negative phase keeps the rating already shown, for example at 97 percent with a last bound
  // of 95.
  if (phase < 0) return;
  UiElement* rating = hudPages.FindElementInPage("PAGE_GAME", "RATING");
  if (rating != nullptr) rating->SetPhaseChecked(phase);
}

void MiniGameFrame::SetHudFrame(const char* elementName, int32_t frame) {
  UiElement* element = hudPages.FindElement(elementName);
  if (element != nullptr && element->sprite != nullptr) element->sprite->SetFrame(frame);
}

void MiniGameFrame::AddToWeekSum(int32_t points) {
  if (!IsPractice()) Profile()->weekSum += points;
}

// The state changes at once, so the stylus and keys no longer reach the game, but the fade waits:
// 50 pause steps of 20 ms hold it for one second.
void MiniGameFrame::WinGame(int32_t pauseSteps) {
  state = MiniGameFadeOut;
  waitTicks = pauseSteps;
}

// The frame is chosen before the strike is counted: the first lost game shows frame 0 and leaves
// strikes at 1, the third shows frame 2 and leaves 3. In practice no strike is counted;
// practiceFailed tells FinishGame not to offer the next level.
void MiniGameFrame::LoseGame(int32_t pauseSteps) {
  PlayerProfile* profile = Profile();
  if (IsPractice()) {
    profile->practiceFailed = 1;
    if (boss != nullptr) boss->SetFrame(2);
  } else {
    // The boss shows the strikes before this one (frames 0, 1, 2).
    if (boss != nullptr) boss->SetFrame(profile->strikes);
    if (profile->strikes < StrikesToFire) profile->strikes += 1;
  }
  state = MiniGameBoss;
  waitTicks = pauseSteps;
}

// ---- Screen slots ----

void MiniGameFrame::UpdateEveryStep() {
  hudPages.Update();
  counter.Update();
}

void MiniGameFrame::Update() {
  // Done before the wait test so that the HUD and the rolling score keep moving while the game
  // itself waits.
  UpdateEveryStep();
  if (waitTicks > 0) {
    --waitTicks;
    return;
  }
  RunStateMachine();
}

// In Mixing and Play a visible caption holds the game back: only the caption is stepped until a
// pen-down in OnPointer hides it.
void MiniGameFrame::RunStateMachine() {
  switch (state) {
    case MiniGameFadeIn:
      StepFadeIn();
      break;
    case MiniGameMixing:
      if (caption.IsVisible()) {
        caption.Update();
      } else {
        MixingStep();
      }
      break;
    case MiniGamePlay:
      if (caption.IsVisible()) {
        caption.Update();
      } else {
        PlayStep();
      }
      break;
    case MiniGameBonus:
      BonusStep();
      break;
    case MiniGameBoss:
      StepBoss();
      break;
    case MiniGameFadeOut:
      StepFadeOut();
      break;
    case MiniGameFinish:
      FinishGame();
      break;
    default:  // Idle, Pause
      break;
  }
}

void MiniGameFrame::StepFadeIn() {
  // StepLevel returns nonzero while the level is still moving, so this repeats once per update.
  // Without a fader the screen goes on at once.
  if (fader != nullptr && fader->StepLevel(-1)) return;
  caption.Show(true);
  state = StateAfterFadeIn();
}

void MiniGameFrame::StepBoss() {
  if (boss != nullptr && boss->StepAlpha(1)) return;
  // LoseGame has already counted this strike, so the third lost game reads 3 here. The sound plays
  // once, as the state changes just below.
  if (!IsPractice() && Profile()->strikes >= StrikesToFire) Sounds().PlayEffect("fired", 0, -1, -1, 0);
  state = MiniGameFadeOut;
  waitTicks = BossShowSteps;
}

void MiniGameFrame::StepFadeOut() {
  if (fader != nullptr && fader->StepLevel(1)) return;
  state = MiniGameFinish;
}

void MiniGameFrame::FinishGame() {
  PlayerProfile* profile = Profile();
  // The change leaves this screen (Leave deletes the scene); should it fail, nothing runs again.
  state = MiniGameIdle;
  Scene* current = scene;
  if (IsPractice()) {
    // A won practice game enters the same screen again. Its Enter picks up the raised
    // practiceLevel through MiniGameLevel and the stored score through ReadCaptionAndScore.
    if (profile->practiceFailed == 0) {
      profile->practiceScore = counter.shownValue;
      if (profile->practiceLevel < CounterMax) profile->practiceLevel += 1;
      gGame->GoToScreen(info->screenName, 0, current);
    } else {
      // The parameter is the menu's entry page: 2 is the practice page, and 1 further down is the
      // high scores.
      gGame->GoToScreen("MENUSCREEN", 2, current);
    }
    return;
  }
  if (profile->strikes >= StrikesToFire) {
    gGame->EndCareer();
    gGame->GoToScreen("MENUSCREEN", 1, current);
    return;
  }
  // Reached after a lost game too, as long as fewer than three strikes are counted: the score is
  // kept and the week goes on with the next game.
  profile->careerScore = counter.shownValue;
  const char* next = NextCareerScreen(info->careerStep);
  if (next == nullptr) return;
  // The selector hands over to the balloon game without the loading overlay and with the music on.
  if (info->careerStep == CareerStepSelector) {
    gGame->ChangeScreen(next, 0);
  } else {
    gGame->GoToScreen(next, 0, current);
  }
}

int32_t MiniGameFrame::OnPointer(int32_t event, int32_t x, int32_t y) {
  if (state == MiniGamePause) {
    // The pause was opened by a pen-up, and its buttons react to pen-down only, so the end of the
    // tap on "EXIT" cannot press one. Every event is swallowed here, so neither the HUD nor the
    // game sees it.
    if (event != InputPenDown) return 1;
    UiElement* element = pausePages.OnPointer(event, x, y);
    if (NameIs(element, "MENU")) {
      // The game is abandoned: nothing of it is stored.
      state = MiniGameIdle;
      gGame->GoToScreen("MENUSCREEN", IsPractice() ? 2 : 0, scene);
    } else if (NameIs(element, "RESUME")) {
      ResumeGame();
    }
    return 1;
  }
  if (state != MiniGamePlay && state != MiniGameMixing) return 0;
  if (caption.IsVisible()) {
    // The tap that hides the caption is used up by that and does not also act in the game.
    if (event == InputPenDown) {
      caption.Show(false);
      OnCaptionDismissed();
    }
    return 0;
  }
  if (state != MiniGamePlay) return 0;
  // The HUD gets every event of Play before the game does, and the element it returns is handed on
  // to PlayPointer.
  UiElement* element = hudPages.OnPointer(event, x, y);
  if (event == InputPenUp && NameIs(element, "EXIT")) {
    PauseGame();
    return 1;
  }
  return PlayPointer(event, x, y, element);
}

int32_t MiniGameFrame::PlayPointer(int32_t, int32_t, int32_t, UiElement*) { return 1; }

int32_t MiniGameFrame::OnKey(int32_t event, int32_t gameKey, int32_t) {
  // Only the state is tested, not the caption, so PlayKey can be called while the caption is still
  // up.
  if (state != MiniGamePlay) return 0;
  if (event == InputKeyDown && gameKey == GameKeyApp4 && info->exitKeyEnds) ExitProcess(0);
  PlayKey(event, gameKey);
  return 1;
}

// The order matters: pages and the game's own layers are taken out while the scene still exists,
// and DeleteScene comes after LeaveGame so that a layer the scene does not own, such as the burst
// layer of the timed games, is gone from it. The pointers cleared afterwards led to sprites and
// layers that went with the scene.
void MiniGameFrame::Leave() {
  Sounds().StopMusic();
  hudPages.Unload();
  pausePages.Unload();
  LeaveGame();
  if (scene != nullptr) DeleteScene(scene);
  scene = nullptr;
  fader = nullptr;
  boss = nullptr;
  caption.sprite = nullptr;
  for (Sprite*& digit : counter.digits) digit = nullptr;
  state = MiniGameIdle;
}
