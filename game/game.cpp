// The game object, the engine's three hooks into the gameplay and the screen change behind the
// "LOADING" overlay.
#include "game/game.h"

#include "device/random.h"
#include "device/time_services.h"
#include "velmar/core/types.h"
#include "velmar/files/file_system.h"
#include "velmar/gfx/fade_layer.h"
#include "velmar/gfx/font.h"
#include "velmar/gfx/gfx_caches.h"
#include "velmar/gfx/scene.h"
#include "velmar/gfx/sprite.h"
#include "velmar/gfx/sprite_layer.h"
#include "velmar/platform/win32/ce/display_binding.h"
#include "velmar/screen/screen.h"
#include "velmar/script/sequence_screen.h"
#include "velmar/sound/sound_manager.h"
#include "velmar/system/game_hooks.h"

Game* gGame = nullptr;
SequenceScreen* gSequenceScreen = nullptr;

Game::Game() : soundManager(nullptr), settings{}, profile(), highScores(), soundController() {
  PlatformSrand(GetTickCount());
  soundManager = new SoundManager();
  soundManager->Configure(GameSoundQuality, GameStartVolume, GameStartVolume);
  soundController.Bind(soundManager, u"music", u"sfx");
  soundController.UseSettings(&settings);
  LoadSettings();
}

Game::~Game() {
  // A stream still open belongs to the kit that the sound manager closes: close it while the kit runs.
  soundController.CloseStream();
  delete soundManager;
  soundManager = nullptr;
  soundController.Bind(nullptr, u"", u"");
}

void Game::OnFocusLost() {
  if (soundManager != nullptr) soundManager->SuspendOutput();
}

void Game::OnFocusRegained() {
  if (soundManager != nullptr) soundManager->ResumeOutput();
}

void Game::OnSuspend() {}
void Game::OnResume() {}

int32_t Game::GoToScreen(const char* screenName, int32_t param, Scene* scene) {
  soundController.StopMusic();
  profile.Save();
  ShowLoadingOverlay(scene);
  return ChangeScreen(screenName, param);
}

void Game::ShowLoadingOverlay(Scene* scene) {
  if (scene == nullptr) return;
  Font font;
  font.Load(u"namefont", 0);
  FadeLayer* fade = new FadeLayer();
  fade->SetColor(LoadingFadeColor);
  fade->SetLevel(LoadingFadeLevel);
  SpriteLayer* textLayer = new SpriteLayer();
  char16_t text[] = u"LOADING";
  Sprite* sprite = font.RenderText(text, TextNoWrap, 0, 0, TextOutlineNone, TextAlignLeft, -1, 0);
  if (sprite != nullptr) {
    int32_t width = BackBufferWidth;
    int32_t height = BackBufferHeight;
    if (gCurrentScreen != nullptr && gCurrentScreen->display != nullptr) {
      width = gCurrentScreen->display->width;
      height = gCurrentScreen->display->height;
    }
    textLayer->AddSprite(sprite, width / 2 - sprite->w / 2, height / 2 - sprite->h / 2, 0, 0, 0, 0);
  }
  scene->AddLayer(fade, LoadingFadeZ);
  scene->AddLayer(textLayer, LoadingTextZ);
  RenderFrame();
  // Deleting the layers marks the old scene whole, so that a screen which stays current (a name that no
  // screen has) shows its own picture again at the next frame instead of the dimmed one.
  scene->DeleteLayer(fade);
  scene->DeleteLayer(textLayer);
  font.Release();
}

namespace {

void RaiseVolume(int32_t& volume, int32_t step) {
  if (volume >= VolumeFull) return;
  int64_t sum = static_cast<int64_t>(volume) + step;
  volume = sum > VolumeFull ? VolumeFull : static_cast<int32_t>(sum);
}

// 1 when the step went below 0 (the volume is then 0).
int32_t LowerVolume(int32_t& volume, int32_t step) {
  if (volume <= 0) return 0;
  int64_t rest = static_cast<int64_t>(volume) - step;
  if (rest < 0) {
    volume = 0;
    return 1;
  }
  volume = static_cast<int32_t>(rest > VolumeFull ? VolumeFull : rest);
  return 0;
}

}  // namespace

void Game::RaiseMusicVolume(int32_t step) {
  RaiseVolume(settings.musicVolume, step);
  soundController.SetMusicVolume(settings.musicVolume);
  // Music that a lowering step paused comes back as soon as it can be heard again. Only that pause is
  // undone here: resuming music that plays would start a stream a second time.
  if (musicPausedByVolume && settings.musicVolume > 0) {
    musicPausedByVolume = 0;
    if (soundController.paused) soundController.ResumeMusic();
  }
}

void Game::LowerMusicVolume(int32_t step) {
  if (LowerVolume(settings.musicVolume, step) && !soundController.paused) {
    soundController.PauseMusic();
    musicPausedByVolume = 1;
  }
  soundController.SetMusicVolume(settings.musicVolume);
}

void Game::RaiseSoundVolume(int32_t step) {
  RaiseVolume(settings.soundVolume, step);
  soundController.SetEffectsVolume(settings.soundVolume);
}

void Game::LowerSoundVolume(int32_t step) {
  LowerVolume(settings.soundVolume, step);
  soundController.SetEffectsVolume(settings.soundVolume);
}

void Game::SetOrientation(int32_t code) {
  if (gDisplayOrientation == OrientationNone) return;
  gDisplayOrientation = code;
  settings.orientation = code;
}

void Game::ToggleOrientation() {
  const int32_t shown = gDisplayOrientation;
  if (settings.orientation == OrientationClockwise) {
    SetOrientation(OrientationCounterClockwise);
  } else if (settings.orientation == OrientationCounterClockwise) {
    SetOrientation(OrientationClockwise);
  }
  // Every pixel lands somewhere else on the screen now: present the whole picture and, on a doubled
  // frame buffer, forget the pixels of the previous frame, which no longer stand where they were shown.
  if (gDisplayOrientation != shown && gCurrentScreen != nullptr && gCurrentScreen->display != nullptr) {
    gCurrentScreen->display->ForceFullRedraw(nullptr);
  }
  RenderFrame();
}

void Game::EndCareer() {
  uint32_t score = static_cast<uint32_t>(profile.careerScore < 0 ? 0 : profile.careerScore);
  if (highScores.Qualifies(score)) {
    HighScoreEntry entry{};
    for (int32_t i = 0; i < HighScoreNameSize - 1 && i < ProfileNameSize && profile.name[i] != 0; ++i) {
      entry.name[i] = profile.name[i];
    }
    entry.score = score;
    entry.week = profile.week;
    entry.title = ChooseCareerTitle(profile);
    highScores.Insert(entry);
    highScores.Save();
  }
  profile.Reset();
}

void Game::LoadSettings() {
  uint32_t length = 0;
  uint8_t* data = ReadSaveFile(SettingsFileName, &length);
  int32_t ok = settings.Decode(data, length);
  MemFree(data);
  if (!ok) {
    settings.SetDefaults();
    SaveSettings();
  }
  if (gDisplayOrientation != OrientationNone) gDisplayOrientation = settings.orientation;
}

void Game::SaveSettings() {
  uint8_t image[SettingsFileSize];
  settings.Encode(image);
  uint8_t* buffer = nullptr;
  uint32_t used = 0;
  AppendToBuffer(&buffer, image, SettingsFileSize, &used);
  WriteSaveFile(SettingsFileName, buffer, used);
  MemFree(buffer);
}

// --- the engine's hooks ---

int32_t GameStartup() {
  PlatformSrand(GetTickCount());
  DisplaySurface* display = CreateDisplaySurface();
  gGame = new Game();
  CreateGameScreens(gGame, display);
  gSequenceScreen = CreateSequenceScreen(gGame, display);
  gSequenceScreen->BeginIntroSequence();
  return 1;
}

int32_t GameShutdown() {
  if (gGame != nullptr) {
    // The one display is shared by every screen: closed first, freed once no screen can reach it any more.
    DisplaySurface* display = nullptr;
    Screen* current = gGame->current;
    if (current != nullptr && current->display != nullptr) {
      display = current->display;
      display->Close();
    } else if (gGame->screens.count > 0) {
      // Closed before any screen was entered: the display was never used, but it is still ours to free.
      display = gGame->screens.data[0]->display;
    }
    delete gGame;
    gGame = nullptr;
    gSequenceScreen = nullptr;
    gCurrentScreen = nullptr;
    delete display;
  }
  if (gSpriteDefCache != nullptr) {
    gSpriteDefCache->entries.Clear();
    gSpriteDefCache->resources.Clear();
  }
  if (gImageCache != nullptr) {
    gImageCache->entries.Clear();
    gImageCache->resources.Clear();
  }
  return 1;
}

void GameOnCachePurge() {}
