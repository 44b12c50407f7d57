/*
 * Plays the intro and exit sequences, each either a list of timed pictures or a .cut script. The
 * Begin methods store the phase in the config and change to this screen; Enter builds the layers
 * and picks the first state, and each Update runs one state of UpdateState. The intro runs tasks
 * between its pictures and then changes to the configured screen, while the exit fades the music
 * and requests a quit. Pictures, labels and script objects share one layer, so pointers to them
 * must be cleared when it is emptied or deleted.
 */
#include "velmar/script/sequence_screen.h"

#include "velmar/core/strings.h"
#include "velmar/gfx/background_layer.h"
#include "velmar/gfx/font.h"
#include "velmar/gfx/scene.h"
#include "velmar/gfx/sprite.h"
#include "velmar/gfx/sprite_layer.h"
#include "velmar/screen/display_surface.h"
#include "velmar/screen/screen_manager.h"
#include "velmar/sound/sound_manager.h"
#include "velmar/system/quit_request.h"

namespace {

// At 20 ms there are 50 updates a second; picture durations and fades are counted in these
// updates.
constexpr int32_t SequenceUpdatePeriodMs = 20;
constexpr int32_t BackgroundZ = 0;
constexpr int32_t SpareLayerZ = 200;
constexpr int32_t PictureLayerZ = 600;
constexpr int32_t VersionLabelZ = 1000;
constexpr int32_t LoadingLabelZ = 100;
constexpr int32_t LabelMargin = 5;

}  // namespace

SequenceScreen::SequenceScreen(DisplaySurface* display, const char* screenName)
    : ScriptScreen(display, screenName),
      labelUpdateCounter(0),
      parityCounter(0),
      stateTicks(0),
      state(0),
      savedMusicVolume(0),
      savedSoundVolume(0),
      musicFadeStep(0),
      index(0),
      listKind{0, 0},
      ownName(MemStrDup(screenName != nullptr ? screenName : "")),
      config(nullptr),
      scriptNames{nullptr, nullptr},
      scene(nullptr),
      spareLayer(nullptr),
      background(nullptr),
      currentPicture(nullptr),
      previousPicture(nullptr),
      loadingLabel(nullptr),
      versionLabel(nullptr),
      quitRequested(0) {}

SequenceScreen::~SequenceScreen() {
  MemFree(scriptNames[0]);
  MemFree(scriptNames[1]);
  scriptNames[0] = scriptNames[1] = nullptr;
  delete config;
  config = nullptr;
  tasks.Clear();
  introPictures.Clear();
  exitPictures.Clear();
  MemFree(ownName);
  ownName = nullptr;
}

// Takes ownership of newConfig and deletes the one held before. Passing the current config again
// must do nothing, or the object being kept would be deleted.
void SequenceScreen::SetConfig(SequenceConfig* newConfig) {
  if (newConfig == config) return;
  delete config;
  config = newConfig;
}

int32_t SequenceScreen::AddSequencePicture(const char16_t* path, int32_t duration, int32_t list, int32_t flags) {
  if (list != SequencePhaseIntro && list != SequencePhaseExit) return -1;
  SequencePicture* picture = new SequencePicture();
  WideCopyBounded(picture->path, SequencePathSize, path != nullptr ? path : u"");
  picture->duration = duration;
  picture->flags = flags;
  // The latest call decides what the list plays: adding a picture selects the pictures, and
  // SetSequenceScript with a name selects the script. A script name stored earlier is kept but not
  // played.
  listKind[list] = 0;
  return (list == SequencePhaseIntro ? introPictures : exitPictures).Add(picture);
}

int32_t SequenceScreen::AddSequenceTask(SequenceTaskFunction function, void* first, void* second,
                                        int32_t wantsLabel) {
  SequenceTask* task = new SequenceTask();
  task->function = function;
  task->first = first;
  task->second = second;
  task->wantsLabel = wantsLabel;
  return tasks.Add(task);
}

void SequenceScreen::SetSequenceScript(int32_t list, const char16_t* scriptFile) {
  if (list != SequencePhaseIntro && list != SequencePhaseExit) return;
  MemFree(scriptNames[list]);
  scriptNames[list] = scriptFile != nullptr ? MemWStrDup(scriptFile) : nullptr;
  listKind[list] = scriptFile != nullptr ? 1 : 0;
}

int32_t SequenceScreen::Phase() const {
  // A missing config or any phase other than exit counts as the intro, so callers can index the
  // two-entry arrays without a check.
  return (config != nullptr && config->phase == SequencePhaseExit) ? SequencePhaseExit : SequencePhaseIntro;
}

const GrowArray<SequencePicture*, OwnsObjects>& SequenceScreen::PhasePictures() const {
  return Phase() == SequencePhaseExit ? exitPictures : introPictures;
}

SequencePicture* SequenceScreen::GetSequencePicture(int32_t pictureIndex) const {
  if (listKind[Phase()] != 0) return nullptr;
  const GrowArray<SequencePicture*, OwnsObjects>& pictures = PhasePictures();
  if (pictureIndex < 0 || pictureIndex >= pictures.count) return nullptr;
  return pictures.data[pictureIndex];
}

int32_t SequenceScreen::BeginIntroSequence() {
  if (config == nullptr) return 0;
  // The phase must be set before ChangeScreen, because that calls Enter, which picks the first
  // state from it. The result is 0 without a config or manager, or when no screen is registered
  // under ownName.
  config->phase = SequencePhaseIntro;
  return config->manager != nullptr ? config->manager->ChangeScreen(ownName, 0) : 0;
}

int32_t SequenceScreen::BeginExitSequence() {
  if (config == nullptr) return 0;
  config->phase = SequencePhaseExit;
  return config->manager != nullptr ? config->manager->ChangeScreen(ownName, 0) : 0;
}

void SequenceScreen::Enter(int32_t) {
  updatePeriod = SequenceUpdatePeriodMs;
  scene = CreateScene();
  background = new BackgroundLayer();
  background->SetColor(0);
  scene->AddLayer(background, BackgroundZ);
  spareLayer = new SpriteLayer();
  scene->AddLayer(spareLayer, SpareLayerZ);
  SpriteLayer* pictures = new SpriteLayer();
  scene->AddLayer(pictures, PictureLayerZ);
  // The inherited script code draws into the same layer as the pictures and labels.
  scriptLayer = pictures;
  currentPicture = previousPicture = loadingLabel = versionLabel = nullptr;
  stateTicks = 0;
  index = 0;
  labelUpdateCounter = 0;
  musicFadeStep = 0;
  state = listKind[Phase()] == 0 ? SequenceNextPicture : SequenceStartScript;
}

void SequenceScreen::Leave() {
  // The base class goes first: it deletes the script objects, whose destructors delete their
  // sprites from the layer, so the layer must still exist. DeleteScene comes after that.
  ScriptScreen::Leave();
  if (scene != nullptr) DeleteScene(scene);
  scene = nullptr;
  // The scene took its layers and their sprites with it.
  scriptLayer = nullptr;
  spareLayer = nullptr;
  background = nullptr;
  currentPicture = previousPicture = loadingLabel = versionLabel = nullptr;
}

// LoadScript has just deleted every sprite in the layer, so these pointers would dangle. Once they
// are null, Update and ShowLoadingLabel skip them.
void SequenceScreen::OnScriptLayerCleared() {
  currentPicture = previousPicture = loadingLabel = versionLabel = nullptr;
}

void SequenceScreen::BeforeDraw() {}
void SequenceScreen::Tick() {}

// Reports each stylus event as handled without passing it to ScriptScreen, so script widgets do
// not react during a sequence.
int32_t SequenceScreen::OnPointer(int32_t, int32_t, int32_t) { return 1; }

int32_t SequenceScreen::OnKey(int32_t event, int32_t gameKey, int32_t) {
  if (event == InputKeyDown && gameKey == GameKeyEscape) Quit();
  return 1;
}

void SequenceScreen::Quit() {
  // Catch-up steps may run before the close message is handled: ask once, then do nothing more.
  state = SequenceIdle;
  if (quitRequested) return;
  quitRequested = 1;
  RequestQuit();
}

// Returns the left edge that puts a label LabelMargin pixels from the right border. With a width
// of 240 and a label of 60 that is 240 - 60 - 5 = 175. The current screen's display is preferred,
// then this screen's, then the config's, and last the back-buffer constant.
int32_t SequenceScreen::LabelX(int32_t labelWidth) const {
  const DisplaySurface* surface = nullptr;
  if (gCurrentScreen != nullptr) surface = gCurrentScreen->display;
  if (surface == nullptr) surface = display;
  if (surface == nullptr && config != nullptr) surface = config->display;
  int32_t width = surface != nullptr ? surface->width : BackBufferWidth;
  return width - labelWidth - LabelMargin;
}

void SequenceScreen::CreateVersionLabel(SpriteLayer* layer, const char16_t* fontName) {
  if (layer == nullptr || fontName == nullptr) return;
  Font labelFont;
  labelFont.Load(fontName, 0);
  char16_t text[16];
  char narrow[16] = "V";
  uint32_t n = 1;
  // Builds "V" plus the version, so "1.2" gives "V1.2". The bound stops n at 15 at the latest,
  // which leaves room for the closing zero; longer versions are cut to 14 characters.
  for (const char* v = SequenceVersion; *v != 0 && n + 1 < sizeof(narrow); ++v) narrow[n++] = *v;
  narrow[n] = 0;
  NarrowToWideBounded(text, 16, narrow);
  Sprite* label = labelFont.RenderText(text, TextNoWrap, 0, 0, TextOutlineNone, TextAlignLeft, -1, 0);
  if (label == nullptr) return;
  label->AddFlags(ALPHA_LAYER);
  // Starts invisible; Update then raises the alpha.
  label->SetAlpha(0);
  layer->AddSprite(label, LabelX(label->w), LabelMargin, VersionLabelZ, 0, 0, 0);
  versionLabel = label;
}

void SequenceScreen::CreateLoadingLabel(SpriteLayer* layer, const char16_t* fontName) {
  if (layer == nullptr || fontName == nullptr) return;
  Font labelFont;
  labelFont.Load(fontName, 0);
  char text[] = "Loading...";
  Sprite* label = labelFont.RenderNarrowText(text, TextNoWrap, 0, 0, TextOutlineNone, TextAlignLeft, -1, 0);
  if (label == nullptr) return;
  label->AddFlags(ALPHA_LAYER);
  layer->AddSprite(label, LabelX(label->w), LabelMargin, LoadingLabelZ, 0, 0, 0);
  loadingLabel = label;
}

// Does nothing when the label is already in the wanted state, so states can call it freely. Hiding
// deletes the sprite, and the next show renders a new one.
void SequenceScreen::ShowLoadingLabel(bool show) {
  if (show && loadingLabel == nullptr && config != nullptr) {
    CreateLoadingLabel(scriptLayer, config->labelFont);
  } else if (!show && loadingLabel != nullptr) {
    if (scriptLayer != nullptr) {
      scriptLayer->DeleteSprite(loadingLabel);
    } else {
      delete loadingLabel;
    }
    loadingLabel = nullptr;
  }
}

void SequenceScreen::RunTask(SequenceTask* task) {
  if (task == nullptr || task->function == nullptr) return;
  // Placeholder arguments are replaced when the task runs, not when it is added, since Enter
  // creates the layer and the current picture changes along the way. The picture may be null here.
  auto resolve = [this](void* argument) -> void* {
    if (argument == SequenceArgPictureLayer) return scriptLayer;
    if (argument == SequenceArgCurrentPicture) return currentPicture;
    return argument;
  };
  task->function(resolve(task->first), resolve(task->second), task);
}

void SequenceScreen::Update() {
  // Remembered because UpdateState can move on to another state. After a successful change of
  // screen, Leave has already deleted the scene, so the label code below must not run.
  int32_t stateBefore = state;
  UpdateState();
  // Running the tasks and changing the screen end the step at once.
  if (stateBefore == SequenceRunTasks || stateBefore == SequenceChangeScreen) return;
  if (Phase() == SequencePhaseIntro) {
    // The counter starts at 0 in Enter and rises by one per update, so the label is created on a
    // single update. A value of 50 means about one second after entering.
    if (config != nullptr && labelUpdateCounter == config->versionLabelUpdate) {
      CreateVersionLabel(scriptLayer, config->labelFont);
    }
    ++labelUpdateCounter;
  }
  // The version label fades in on every second update.
  if (parityCounter % 2 == 0 && versionLabel != nullptr && versionLabel->alpha < AlphaOpaque) {
    versionLabel->StepAlpha(1);
  }
  // Enter does not reset this counter, as only its parity matters.
  ++parityCounter;
}

// Runs one state and returns; the next state waits for the next update. In the intro, index counts
// pictures and tasks together: with 2 pictures and 3 tasks, task 0 runs after picture 0, task 1
// after picture 1, and SequenceRunTasks starts at index 2 for the last one.
void SequenceScreen::UpdateState() {
  const GrowArray<SequencePicture*, OwnsObjects>& pictures = PhasePictures();
  switch (state) {
    case SequenceNextPicture:
      if (index < pictures.count) {
        SequencePicture* picture = pictures.data[index];
        previousPicture = currentPicture;
        Sprite* next = new Sprite();
        next->LoadDef(picture->path, 1);
        if (scriptLayer != nullptr) {
          scriptLayer->AddSprite(next, 0, 0, 0, 0, ALPHA_LAYER, 0);
        } else {
          next->AddFlags(ALPHA_LAYER);
        }
        currentPicture = next;
        stateTicks = 0;
        if (picture->flags & SequenceFadeIn) {
          next->SetAlpha(0);
          state = SequenceFadingIn;
        } else {
          state = SequenceHold;
        }
      } else if (Phase() == SequencePhaseIntro) {
        state = SequenceRunTasks;
      } else {
        savedMusicVolume = config != nullptr && config->soundManager != nullptr
                               ? config->soundManager->GetMusicVolume() : 0;
        savedSoundVolume = config != nullptr && config->soundManager != nullptr
                               ? config->soundManager->GetSoundVolume() : 0;
        if (savedMusicVolume == 0) {
          Quit();  // nothing to fade
        } else {
          musicFadeStep = 0;
          stateTicks = 0;
          state = SequenceMusicFadeOut;
        }
      }
      return;
    case SequenceFadingIn:
      stateTicks = 0;
      if (currentPicture == nullptr || currentPicture->alpha >= AlphaOpaque) {
        // The old picture stays in the layer until the new one is opaque, which gives a
        // cross-fade.
        if (index != 0 && previousPicture != nullptr) {
          if (scriptLayer != nullptr) scriptLayer->DeleteSprite(previousPicture);
          previousPicture = nullptr;
        }
        state = SequenceHold;
      } else {
        currentPicture->StepAlpha(1);
      }
      return;
    case SequenceFadingOut:
      stateTicks = 0;
      if (currentPicture == nullptr || currentPicture->alpha == 0) {
        state = SequenceNextPicture;
      } else {
        currentPicture->StepAlpha(-1);
      }
      return;
    case SequenceRunTasks:
      // All tasks left over after the last picture run within this one update.
      for (; index < tasks.count; ++index) {
        SequenceTask* task = tasks.data[index];
        ShowLoadingLabel(task->wantsLabel != 0);
        RunTask(task);
      }
      ShowLoadingLabel(false);
      state = SequenceChangeScreen;
      return;
    case SequenceHold: {
      ++stateTicks;
      SequencePicture* picture = index < pictures.count ? pictures.data[index] : nullptr;
      // A duration of 150 holds the picture for 150 updates, about 3 seconds; 0 ends the hold on
      // its first update.
      if (picture != nullptr && stateTicks < picture->duration) return;
      // A waiting task takes precedence over the fade-out flag, so an intro picture followed by a
      // task is not faded out.
      if (index < tasks.count && Phase() == SequencePhaseIntro) {
        ++index;
        state = tasks.data[index - 1]->wantsLabel ? SequenceLabelOn : SequenceLabelOff;
      } else if (picture != nullptr && (picture->flags & SequenceFadeOut)) {
        stateTicks = 0;
        ++index;
        state = SequenceFadingOut;
      } else {
        ++index;
        state = SequenceNextPicture;
      }
      return;
    }
    case SequenceLabelOn:
      ShowLoadingLabel(true);
      // The task waits for the next update, which gives a frame the chance to show the label
      // before a long task blocks the loop.
      state = SequenceRunTask;
      return;
    case SequenceLabelOff:
      ShowLoadingLabel(false);
      state = SequenceRunTask;
      return;
    case SequenceRunTask:
      // SequenceHold has already advanced index, so the task that belongs to the finished picture
      // is at index - 1.
      if (index >= 1 && index - 1 < tasks.count) RunTask(tasks.data[index - 1]);
      ShowLoadingLabel(false);
      state = SequenceNextPicture;
      return;
    case SequenceMusicFadeOut:
      if (++stateTicks < SequenceMusicFadeInterval) return;
      stateTicks = 0;
      if (config != nullptr && config->soundManager != nullptr) {
        // Scales the saved volume down in steps of 1/32. From 128, step 0 gives 128, step 8 gives
        // 24 * 128 / 32 = 96 and step 31 gives 4. The 64-bit product cannot overflow.
        int32_t volume = static_cast<int32_t>(
            (static_cast<int64_t>(32 - musicFadeStep) * savedMusicVolume) / 32);
        // The manager restarts the music for any volume other than 0: keep it in range.
        if (volume < 0) volume = 0;
        if (volume > 256) volume = 256;
        config->soundManager->SetMusicVolume(volume);
      }
      if (++musicFadeStep >= SequenceMusicFadeSteps) Quit();
      return;
    case SequenceChangeScreen:
      // A next screen that is not registered leaves this screen current; it is tried again next update.
      if (config != nullptr && config->manager != nullptr) {
        // On success this calls Leave on the current screen and Enter on the next one before it
        // returns.
        config->manager->ChangeScreen(config->nextScreen, config->nextParameter);
      }
      return;
    case SequenceStartScript:
      LoadScript(scriptNames[Phase()]);
      state = SequenceRunScript;
      return;
    case SequenceRunScript:
      // The qualified call steps the script's objects; a plain Update would call this class's
      // override again.
      ScriptScreen::Update();
      if (!running) {
        // The script's END, FILE asked the program to quit: rest like after any other quit request.
        quitRequested = 1;
        state = SequenceIdle;
      } else if (TakeEvent("CHANGESCREEN")) {
        state = SequenceScriptDone;
      }
      return;
    case SequenceScriptDone:
      if (Phase() == SequencePhaseExit) {
        Quit();
      } else {
        state = SequenceChangeScreen;
      }
      return;
    default:
      return;  // SequenceIdle, and a screen not entered yet
  }
}
