// Game: the root object of the gameplay and the program's one ScreenManager. It owns the screens, the
// engine's SoundManager, the game's SoundController and the three saved records; every game screen reaches
// it through gGame. The engine reaches the gameplay through the three hooks of game_hooks.h and the virtual
// operations of Screen and ScreenManager.
#pragma once

#include <cstdint>

#include "game/saved_data.h"
#include "game/sound_controller.h"
#include "velmar/screen/screen_manager.h"

class Scene;
class SequenceScreen;
class SoundManager;
struct DisplaySurface;

// The overlay drawn while the next screen loads.
constexpr Rgb565 LoadingFadeColor = 0x4008;
constexpr int32_t LoadingFadeLevel = 24;
constexpr int32_t LoadingFadeZ = 9998;
constexpr int32_t LoadingTextZ = 9999;

// What the Game constructor hands the sound manager.
constexpr int32_t GameSoundQuality = 2;
constexpr int32_t GameStartVolume = 192;

class Game : public ScreenManager {
 public:
  // Reads the profile and the high scores, opens "sounds.ini", makes and configures the sound manager,
  // binds the controller to it and reads the settings (which may turn the display).
  Game();
  // Deletes the sound manager, then the controller goes, then every registered screen.
  ~Game() override;

  // Focus lost and regained: all sound muted and unmuted. Power suspend and resume do nothing.
  void OnFocusLost() override;
  void OnFocusRegained() override;
  void OnSuspend() override;
  void OnResume() override;

  // The screen change of every game screen: music stopped, profile saved, "LOADING" drawn over scene and
  // presented at once, then ScreenManager::ChangeScreen; its result (0 when no screen has the name).
  int32_t GoToScreen(const char* screenName, int32_t param, Scene* scene);
  // Draws "LOADING" over a dimmed picture of scene and presents one frame at once.
  void ShowLoadingOverlay(Scene* scene);

  // Volume steps of the settings page, within 0..256; the new volume goes to the controller. The record
  // changes in memory only (SaveSettings writes it).
  void RaiseMusicVolume(int32_t step);
  void LowerMusicVolume(int32_t step);
  void RaiseSoundVolume(int32_t step);
  void LowerSoundVolume(int32_t step);

  // Sets gDisplayOrientation and the stored orientation, unless the display runs OrientationNone.
  void SetOrientation(int32_t code);
  // Stored 2 becomes 4 and 4 becomes 2 (anything else stays); renders a frame in every case.
  void ToggleOrientation();

  int32_t IsPracticeMode() const { return profile.playMode == PlayModePractice ? 1 : 0; }
  // Career over: the career enters the high-score table when it qualifies; the profile is reset.
  void EndCareer();

  // Reads "settings.dat" (defaults written back when unusable) and turns the display to its orientation.
  void LoadSettings();
  void SaveSettings();

  SoundManager* soundManager;
  GameSettings settings;
  PlayerProfile profile;
  HighScoreTable highScores;
  SoundController soundController;
  // Set when a lowering step paused the music at volume 0; the next raise resumes it.
  int32_t musicPausedByVolume = 0;
};

extern Game* gGame;
extern SequenceScreen* gSequenceScreen;

// game_screens.cpp: constructs and registers the eight game screens, in their fixed order, on game.
void CreateGameScreens(Game* game, DisplaySurface* display);
// game_screens.cpp: the "gameframe" sequence screen with its configuration and pictures, registered and
// kept in gSequenceScreen.
SequenceScreen* CreateSequenceScreen(Game* game, DisplaySurface* display);
