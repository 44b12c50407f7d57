// The mini-game frame (minimal bodies until the game object lands).
#include "game/minigame/minigame_frame.h"

#include "velmar/gfx/fade_layer.h"
#include "velmar/gfx/scene.h"

const MiniGameInfo MiniGamePuzzleInfo = {"PUZZLESCREEN", CareerStepPuzzle, "puzzle/layout.ini", "puzzle/ui.ini",
                                         "puzzle/ui_pause.ini", 1};
const MiniGameInfo MiniGamePickerInfo = {"PICKERSCREEN", CareerStepPicker, "picker/layout.ini", "picker/ui.ini",
                                         "picker/ui_pause.ini", 1};
const MiniGameInfo MiniGameMemoryInfo = {"MEMORYSCREEN", CareerStepMemory, "memory/layout.ini", "memory/ui.ini",
                                         "memory/ui_pause.ini", 1};
const MiniGameInfo MiniGameSelectorInfo = {"SELECTORSCREEN", CareerStepSelector, "selector/layout.ini",
                                           "selector/ui.ini", "selector/ui_pause.ini", 1};
const MiniGameInfo MiniGameBalloonInfo = {"BALLOONSCREEN", CareerStepBalloon, "balloon/layout.ini",
                                          "balloon/ui.ini", "balloon/ui_pause.ini", 0};

const char* NextCareerScreen(int32_t careerStep) {
  static const char* const next[5] = {"PICKERSCREEN", "MEMORYSCREEN", "SELECTORSCREEN", "BALLOONSCREEN",
                                      "LEVELSCREEN"};
  if (careerStep < 1 || careerStep > 5) return nullptr;
  return next[careerStep - 1];
}

int32_t RatingPhase(int32_t percent, int32_t bound1, int32_t bound2, int32_t bound3) {
  if (percent < bound1) return 0;
  if (percent < bound2) return 1;
  if (percent < bound3) return 2;
  if (percent == 100) return 3;
  return -1;
}

int32_t MiniGameLevel(const PlayerProfile*, int32_t) { return 1; }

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

void MiniGameFrame::Update() {}
int32_t MiniGameFrame::OnPointer(int32_t, int32_t, int32_t) { return 0; }
int32_t MiniGameFrame::OnKey(int32_t, int32_t, int32_t) { return 0; }
void MiniGameFrame::Leave() {}
void MiniGameFrame::UpdateEveryStep() {}
int32_t MiniGameFrame::PlayPointer(int32_t, int32_t, int32_t, UiElement*) { return 1; }
void MiniGameFrame::EnterCareerStep() {}
void MiniGameFrame::CreateFrameScene() {}
void MiniGameFrame::AddFader(int32_t) {}
void MiniGameFrame::ResetFrame() {}
int32_t MiniGameFrame::OpenLayout(IniReader*, int32_t*) { return 0; }
void MiniGameFrame::ReadCaptionAndScore(IniReader*, SpriteLayer*) {}
void MiniGameFrame::PlayLayoutMusic(IniReader*) {}
void MiniGameFrame::LoadDecorations(IniReader*, SpriteLayer*, int32_t) {}
Sprite* MiniGameFrame::LoadOptionalSprite(IniReader*, const char*, SpriteLayer*) { return nullptr; }
void MiniGameFrame::LoadBoss(SpriteLayer*) {}
void MiniGameFrame::LoadPages(const char*) {}
void MiniGameFrame::StartCaption(SpriteLayer*) {}
int32_t MiniGameFrame::IsPractice() const { return 0; }
PlayerProfile* MiniGameFrame::Profile() const { return nullptr; }
void MiniGameFrame::PauseGame() {}
void MiniGameFrame::ResumeGame() {}
void MiniGameFrame::ShowPausePage(bool) {}
void MiniGameFrame::ShowRating(int32_t, int32_t, int32_t, int32_t) {}
void MiniGameFrame::SetHudFrame(const char*, int32_t) {}
void MiniGameFrame::AddToWeekSum(int32_t) {}
void MiniGameFrame::WinGame(int32_t) {}
void MiniGameFrame::LoseGame(int32_t) {}
void MiniGameFrame::RunStateMachine() {}
void MiniGameFrame::StepFadeIn() {}
void MiniGameFrame::StepBoss() {}
void MiniGameFrame::StepFadeOut() {}
void MiniGameFrame::FinishGame() {}
