// SequenceScreen: the program's opening and closing. It shows a list of full-screen pictures one after
// the other (each faded in, held and optionally faded out), then changes to the first real screen
// (intro) or fades the music out and ends the program (exit). Between intro pictures it can run loading
// tasks under a "Loading..." label, and a phase can play a .cut script instead of a picture list, for
// which it derives from ScriptScreen. During the intro it shows the version label in the top right
// corner. Escape ends the program in every state.
#pragma once

#include <cstdint>

#include "velmar/core/grow_array.h"
#include "velmar/script/script_screen.h"

class BackgroundLayer;
class Scene;
class ScreenManager;
class SoundManager;
class Sprite;
class SpriteLayer;
struct DisplaySurface;
struct SequenceTask;

constexpr int32_t SequenceLabelFontSize = 200;
constexpr int32_t SequenceNextScreenSize = 100;
constexpr int32_t SequencePathSize = 200;

enum SequencePhase : int32_t {
  SequencePhaseIntro = 0,
  SequencePhaseExit = 1,
};

// Flags of a picture.
constexpr int32_t SequenceFadeIn = 1;
constexpr int32_t SequenceFadeOut = 2;

// What the version label reads: "V" and the version.
constexpr const char* SequenceVersion = "1.0.0";

// The states of the machine.
enum SequenceState : int32_t {
  SequenceNextPicture = 1,
  SequenceFadingIn = 2,
  SequenceFadingOut = 3,
  SequenceRunTasks = 4,
  SequenceHold = 5,
  SequenceLabelOn = 6,
  SequenceLabelOff = 7,
  SequenceRunTask = 8,
  SequenceMusicFadeOut = 9,
  SequenceIdle = 10,  // does nothing; the screen rests here once it has asked the program to quit
  SequenceChangeScreen = 11,
  SequenceStartScript = 12,
  SequenceRunScript = 13,
  SequenceScriptDone = 14,
};

// Music fade-out: 33 volumes, (32 - k) x v / 32 for k = 0..32, one every second update.
constexpr int32_t SequenceMusicFadeSteps = 33;
constexpr int32_t SequenceMusicFadeInterval = 2;

// How the screen is set up; made zero-filled by its creator (new SequenceConfig()) and owned by the screen from SetConfig on.
struct SequenceConfig : MemObject {
  ScreenManager* manager;        // whose ChangeScreen the screen calls
  SoundManager* soundManager;    // faded out at the end of the exit
  char16_t labelFont[SequenceLabelFontSize];  // font of the version and "Loading..." labels
  int32_t versionLabelUpdate;    // update count after Enter at which the intro makes the version label
  // The display the game hands over with the rest; the labels are placed by the width of the current
  // screen's display, and this one is used only when no screen has a display.
  DisplaySurface* display;
  int32_t phase;                 // SequencePhase, set by BeginIntroSequence / BeginExitSequence
  char nextScreen[SequenceNextScreenSize];  // where the intro goes
  int32_t nextParameter;         // its Enter parameter
};

struct SequencePicture : MemObject {
  char16_t path[SequencePathSize];  // the picture's .spr file
  int32_t duration;                 // hold, in update steps
  int32_t flags;                    // SequenceFadeIn | SequenceFadeOut
};

// Task arguments that stand for the picture layer and the picture now shown; replaced at the call.
inline void* const SequenceArgPictureLayer = reinterpret_cast<void*>(static_cast<uintptr_t>(0x11111));
inline void* const SequenceArgCurrentPicture = reinterpret_cast<void*>(static_cast<uintptr_t>(0x11112));

typedef void (*SequenceTaskFunction)(void* first, void* second, SequenceTask* task);

// A loading task run between intro pictures.
struct SequenceTask : MemObject {
  SequenceTaskFunction function;
  void* first;
  void* second;
  int32_t wantsLabel;  // the "Loading..." label is shown while the task runs
};

class SequenceScreen : public ScriptScreen {
 public:
  SequenceScreen(DisplaySurface* display, const char* screenName);
  ~SequenceScreen() override;

  void Enter(int32_t param) override;
  void Leave() override;
  void BeforeDraw() override;
  void Update() override;
  void Tick() override;
  // The stylus is ignored; 1.
  int32_t OnPointer(int32_t event, int32_t px, int32_t py) override;
  // Escape ends the program; 1.
  int32_t OnKey(int32_t event, int32_t gameKey, int32_t virtualKey) override;

  // Keeps the record (the screen frees it).
  void SetConfig(SequenceConfig* newConfig);
  // Appends a picture to the intro (0) or exit (1) list and marks that list as a picture list; the
  // index of the new picture, or -1 for another list number.
  int32_t AddSequencePicture(const char16_t* path, int32_t duration, int32_t list, int32_t flags);
  // The picture of the current phase's list, or null (out of range, or the phase runs a script).
  SequencePicture* GetSequencePicture(int32_t index) const;
  // Appends a loading task (run after the intro picture of the same index); returns its index.
  int32_t AddSequenceTask(SequenceTaskFunction function, void* first, void* second, int32_t wantsLabel);
  // Makes a phase play a script in place of its picture list (null: back to the picture list).
  void SetSequenceScript(int32_t list, const char16_t* scriptFile);
  // Config phase intro or exit, then the manager's ChangeScreen to this screen; its result.
  int32_t BeginIntroSequence();
  int32_t BeginExitSequence();

  void CreateVersionLabel(SpriteLayer* layer, const char16_t* fontName);
  void CreateLoadingLabel(SpriteLayer* layer, const char16_t* fontName);

  int32_t labelUpdateCounter;
  int32_t parityCounter;
  int32_t stateTicks;
  int32_t state;
  int32_t savedMusicVolume;
  int32_t savedSoundVolume;
  int32_t musicFadeStep;
  int32_t index;
  int32_t listKind[2];  // per phase: 0 picture list, 1 script
  char* ownName;
  SequenceConfig* config;
  GrowArray<SequencePicture*, OwnsObjects> introPictures;
  GrowArray<SequencePicture*, OwnsObjects> exitPictures;
  GrowArray<SequenceTask*, OwnsObjects> tasks;
  char16_t* scriptNames[2];
  Scene* scene;
  SpriteLayer* spareLayer;
  BackgroundLayer* background;
  Sprite* currentPicture;
  Sprite* previousPicture;
  Sprite* loadingLabel;
  Sprite* versionLabel;
  int32_t quitRequested;  // the program was asked to quit; the screen rests in SequenceIdle

 protected:
  void OnScriptLayerCleared() override;

 private:
  int32_t Phase() const;
  const GrowArray<SequencePicture*, OwnsObjects>& PhasePictures() const;
  // Asks the program to quit once and rests in SequenceIdle from then on.
  void Quit();
  void RunTask(SequenceTask* task);
  void ShowLoadingLabel(bool show);
  int32_t LabelX(int32_t labelWidth) const;
  void UpdateState();
};
