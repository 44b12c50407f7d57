// The frame shared by the five mini-games of a career week (puzzle, picker, memory, selector, balloon).
// It holds what every mini-game screen has (scene, HUD and pause pages, fader, intro caption, rolling
// score, boss, state, wait counter) and runs the common part of the game: the per-level layout file,
// the fade in, the caption, the state machine stepped every 20 ms, pause and resume, the rating widget,
// the result of a game (week sum, strikes, the boss and firing, practice mode) and the career order
// with its screen changes. A game screen derives from MiniGameFrame, fills the hooks with its own
// rules and builds its Enter from the helpers below in the order its own rules need, typically:
//   EnterCareerStep; CreateFrameScene; the game layers into the scene; AddFader; ResetFrame;
//   IniReader layout; if (OpenLayout(&layout)) { ReadCaptionAndScore; the game's keys; PlayLayoutMusic;
//   LoadBoss; } state = MiniGameFadeIn; LoadPages; StartCaption.
// Without a layout file or level section the screen still fades in (with an empty game that never
// ends by itself), so that the pause menu leads out; every helper copes with what was not loaded (no
// boss, no counter digits, no caption). With a layout, the files it must name are required: an empty
// name is the missing-file report of the layout file and its key. The HUD page and the pause page are
// required as well: a page file without them is reported as missing.
#pragma once

#include <cstdint>

#include "game/effects/score_counter.h"
#include "game/layout_names.h"
#include "velmar/gfx/zoom_caption.h"
#include "velmar/screen/screen.h"
#include "velmar/ui/ui_page_manager.h"

class FadeLayer;
class IniReader;
class Scene;
class Sprite;
class SpriteLayer;
class UiElement;
struct PlayerProfile;
struct DisplaySurface;

// The common states. Every game uses the names; the puzzle alone uses Mixing, only the timed games
// (puzzle and memory) use Bonus.
enum MiniGameState : int32_t {
  MiniGameIdle = -1,  // before Enter, and while nothing is to run
  MiniGameFadeIn = 0,
  MiniGameMixing = 1,
  MiniGamePlay = 2,
  MiniGamePause = 3,
  MiniGameBonus = 4,
  MiniGameBoss = 5,
  MiniGameFadeOut = 6,
  MiniGameFinish = 7,
};

// Career steps, in the order a week plays them (stored in the profile's careerGame).
enum CareerStep : int32_t {
  CareerStepPuzzle = 1,
  CareerStepPicker = 2,
  CareerStepMemory = 3,
  CareerStepSelector = 4,
  CareerStepBalloon = 5,
};

// Layout levels above this read the section of this level.
constexpr int32_t MiniGameMaxLevel = 10;
// Steps the boss stays fully shown before the fade out (2 seconds).
constexpr int32_t BossShowSteps = 100;
// Update period of every mini-game in ms.
constexpr uint32_t MiniGameUpdatePeriod = 20;
constexpr int32_t MiniGameFaderZ = 1000;
constexpr int32_t MiniGameHudPageZ = 1;
constexpr int32_t MiniGamePausePageZ = 1001;
constexpr int32_t MiniGameCaptionZ = 100;
constexpr int32_t MiniGameBossZ = 1000;

// What tells the five games apart for the frame.
struct MiniGameInfo {
  const char* screenName;  // registered name, also the practice run's next screen
  int32_t careerStep;      // CareerStep
  const char* layoutFile;
  const char* hudFile;
  const char* pauseFile;
  int32_t exitKeyEnds;     // GameKeyApp4 in Play ends the program (all but the balloon game)
};

extern const MiniGameInfo MiniGamePuzzleInfo;
extern const MiniGameInfo MiniGamePickerInfo;
extern const MiniGameInfo MiniGameMemoryInfo;
extern const MiniGameInfo MiniGameSelectorInfo;
extern const MiniGameInfo MiniGameBalloonInfo;

// The screen that follows a career step ("PICKERSCREEN" after the puzzle ... "LEVELSCREEN" after the
// balloon game); null for a step outside 1..5.
const char* NextCareerScreen(int32_t careerStep);
// The rating phase for percentage p: 0 below bound1, 1 below bound2, 2 below bound3, 3 at exactly 100;
// -1 from bound3 up to 99 (the phase stays as it was). Puzzle 80, 85, 95; memory and balloon 40, 60, 80.
int32_t RatingPhase(int32_t percent, int32_t bound1, int32_t bound2, int32_t bound3);
// Coordinates and sizes read from a layout are held to +-LayoutCoordLimit, so that the sums and small
// products made of them (and their Fixed16 forms) cannot overflow.
constexpr int32_t LayoutCoordLimit = 30000;
int32_t HoldLayoutCoord(int32_t value);
// The level a mini-game plays: the profile's week in the career, practiceLevel in practice, at most
// MiniGameMaxLevel and at least 1.
int32_t MiniGameLevel(const PlayerProfile* profile, int32_t practice);

class MiniGameFrame : public Screen {
 public:
  MiniGameFrame(DisplaySurface* display, const MiniGameInfo* gameInfo);
  ~MiniGameFrame() override;

  // Screen slots. Update: UpdateEveryStep, then the wait counter, then the state machine. OnPointer:
  // pause menu, caption dismissal, the HUD's "EXIT" and then PlayPointer. OnKey: GameKeyApp4 and then
  // PlayKey, only in Play. Leave: music stopped, pages unloaded, LeaveGame, the scene deleted.
  void Update() override;
  int32_t OnPointer(int32_t event, int32_t x, int32_t y) override;
  int32_t OnKey(int32_t event, int32_t gameKey, int32_t virtualKey) override;
  void Leave() override;

  // ---- Hooks for the games ----
  // Runs in every state before the wait counter: the HUD and the counter here; games add theirs.
  virtual void UpdateEveryStep();
  // One step of Play with the caption hidden (the caption's own update is done by the frame).
  virtual void PlayStep() {}
  // One step of Mixing with the caption hidden (puzzle).
  virtual void MixingStep() {}
  // One step of Bonus (timed games).
  virtual void BonusStep() {}
  // A pen-down hid the caption (the puzzle plays its shuffle sound).
  virtual void OnCaptionDismissed() {}
  // A stylus event in Play with the caption hidden, after the HUD saw it (element: what the HUD
  // returned, may be null) and unless it was the pen-up on "EXIT". Result of OnPointer.
  virtual int32_t PlayPointer(int32_t event, int32_t x, int32_t y, UiElement* element);
  // A key event in Play (after the exit key).
  virtual void PlayKey(int32_t /*event*/, int32_t /*gameKey*/) {}
  // The state the fade in leads to, the caption then shown (the puzzle mixes first).
  virtual int32_t StateAfterFadeIn() { return MiniGamePlay; }
  // Leave's game part: between the pages' unload and the scene's deletion (burst layer, lists).
  virtual void LeaveGame() {}

  // ---- Entry helpers, in the order of a game's Enter ----
  // Career: careerGame = the game's step and the profile saved; the update period 20 ms.
  void EnterCareerStep();
  // CreateScene; scene holds it.
  void CreateFrameScene();
  // The fader (black, level 32) at z into the scene; call after the game layers are added.
  void AddFader(int32_t z = MiniGameFaderZ);
  // state Idle, waitTicks 0, boss null, caption texts empty.
  void ResetFrame();
  // Loads the layout file and selects the level's section. Returns 1 when both worked. fileLoaded
  // reports the load alone (the balloon game reads its keys then).
  int32_t OpenLayout(IniReader* layout, int32_t* fileLoaded = nullptr);
  // "Msg" (kept for the caption) and "score": the counter in the layer, showing the carried score. The
  // caption's font and the digit file are required.
  void ReadCaptionAndScore(IniReader* layout, SpriteLayer* counterLayer);
  // "music" played at the settings' volume (nothing when empty).
  void PlayLayoutMusic(IniReader* layout);
  // "spr" lines 0, 1, 2 ... while the line has the key (its file required); z 0, or value 3 when withZ.
  void LoadDecorations(IniReader* layout, SpriteLayer* layer, int32_t withZ);
  // The sprite of the key (value 0 file, 1 x, 2 y) at z 0, or null when value 0 is empty.
  Sprite* LoadOptionalSprite(IniReader* layout, const char* key, SpriteLayer* layer);
  // "commongfx/boss.spr" at (0, 0) z 1000, ALPHA_LAYER, alpha 0.
  void LoadBoss(SpriteLayer* layer);
  // HUD file at page z 1 showing hudPage; pause file at page z 1001 with "PAGE_PAUSE" hidden. A file
  // without its page ends the program with the missing-file report of that file.
  void LoadPages(const char* hudPage = "PAGE_GAME");
  // The intro caption from "Msg" in the layer, a quarter size, zooming to full once shown; hidden.
  void StartCaption(SpriteLayer* layer);

  // ---- Play helpers ----
  int32_t IsPractice() const;
  PlayerProfile* Profile() const;
  // Pause: music paused, pause page shown, state Pause. Resume: the reverse, state Play.
  void PauseGame();
  void ResumeGame();
  // The pause page's layer shown or hidden; nothing without the page.
  void ShowPausePage(bool show);
  // "RATING" of "PAGE_GAME" set to the phase of the percentage (bounds as RatingPhase).
  void ShowRating(int32_t percent, int32_t bound1, int32_t bound2, int32_t bound3);
  // The HUD element's sprite frame (checked); nothing when the element is missing.
  void SetHudFrame(const char* elementName, int32_t frame);
  // weekSum += points, in the career only.
  void AddToWeekSum(int32_t points);
  // A won game (picker, selector, balloon; timed games after Bonus): FadeOut after pauseSteps.
  void WinGame(int32_t pauseSteps);
  // A lost game: the boss with the strike frame; a strike in the career, practiceFailed in practice;
  // Boss after pauseSteps.
  void LoseGame(int32_t pauseSteps);

  // ---- State machine steps (public so that games and tests can drive them) ----
  void RunStateMachine();
  void StepFadeIn();
  void StepBoss();
  void StepFadeOut();
  // The result stored and the screen changed (practice: same game or the practice page; career: next
  // screen, or the high-score page after the third strike).
  void FinishGame();

  const MiniGameInfo* info;
  Scene* scene;
  UiPageManager hudPages;
  UiPageManager pausePages;
  FadeLayer* fader;
  int32_t state;
  ZoomCaption caption;
  ScoreCounter counter;
  int32_t waitTicks;
  Sprite* boss;
  int32_t layoutRead;  // 1 when the level's section was read
  char msgFont[64];    // "Msg" value 0
  char msgText[256];   // "Msg" value 1
};
