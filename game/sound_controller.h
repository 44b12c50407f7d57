// SoundController: the game's layer over the engine's SoundManager. It turns effect names into files through
// "sounds.ini" (section "SFX": key = "file", keys may come in numbered variants such as correct1..correct4),
// applies the player's saved volumes by default, plays a screen's music either as a module through the
// sound manager or, for names containing ".ogg", as a stream held in memory, pauses and resumes the music
// for the pause page and speeds the music up (the tempo ramp) when a mini-game runs out of time.
//
// One instance lives in Game, bound to the game's SoundManager with the folders "music" and "sfx".
// Missing files, unknown keys and kit failures all end in silence.
#pragma once

#include <cstdint>

#include "velmar/core/grow_array.h"
#include "velmar/core/mem_alloc.h"
#include "velmar/core/types.h"
#include "velmar/ini/ini_reader.h"

class SoundManager;
class AudioStream;
struct GameSettings;

constexpr int32_t SoundFolderSize = 64;       // folder names: at most 63 characters
constexpr int32_t SoundEffectNameSize = 64;   // effect key with its number: at most 63 characters
constexpr int32_t SoundEffectPathSize = 128;  // folder/file: at most 127 characters
constexpr int32_t SoundLoopedNameSize = 48;   // names kept for looped effects: at most 47 characters
constexpr int32_t MusicStreamBufferMs = 400;
constexpr unsigned MusicStreamMode = 0x8002;  // from memory, looping
constexpr Fixed16 TempoNormal = 65536;

// A looped effect that is playing: its channel and the effect name (key and number).
struct LoopedEffect : MemObject {
  int32_t channel;
  char name[SoundLoopedNameSize];
};

class SoundController {
 public:
  // Opens "sounds.ini" and selects "SFX"; normal tempo, no ramp, no stream, not paused.
  SoundController();
  ~SoundController();
  SoundController(const SoundController&) = delete;
  SoundController& operator=(const SoundController&) = delete;

  // Stores the sound manager and the two folders (cut to 63 characters); tempo back to normal.
  void Bind(SoundManager* manager, const char16_t* musicFolderName, const char16_t* effectsFolderName);
  // Where volume -1 takes the saved volumes from; without it -1 means full volume.
  void UseSettings(const GameSettings* saved) { settings = saved; }

  // Plays the file of effect key (key and number joined when number is not 0) at volume (-1: the saved
  // sound volume) on channel (-1: any); with loop set the effect keeps playing and is listed. The channel,
  // or -1 when nothing plays.
  int32_t PlayEffect(const char* key, int32_t number, int32_t volume, int32_t channel, int32_t loop);
  bool IsEffectPlaying(int32_t channel);
  void UnloadAllEffects();
  void SetEffectsVolume(int32_t volume);
  // The stream channel's volume while a stream plays, else the sound manager's music volume.
  void SetMusicVolume(int32_t volume);

  // Starts music name (volume -1: the saved music volume); the tempo goes back to normal.
  void PlayMusic(const char* musicName, int32_t volume);
  void PauseMusic();
  void ResumeMusic();
  // Tempo back to normal; closes a stream or stops the module. The paused mark stays.
  void StopMusic();

  // Stores the tempo and sets the current module's speed to factor / 65536.
  void SetMusicTempo(Fixed16 factor);
  // Starts a ramp up to target by |step| per update step, only when the tempo is below the target.
  void RampTempoUp(Fixed16 target, Fixed16 step);
  // One ramp step (one per game update step); nothing while paused or without a ramp.
  void UpdateTempoRamp();

  // Closes a playing stream through the kit and frees its data; the game calls it before the sound
  // manager (and with it the kit) goes away.
  void CloseStream();

  IniReader ini;
  SoundManager* soundManager = nullptr;
  char16_t musicFolder[SoundFolderSize] = {};
  char16_t effectsFolder[SoundFolderSize] = {};
  int32_t paused = 0;
  int32_t streamPlaying = 0;
  uint8_t* streamData = nullptr;  // owned while the stream is open
  uint32_t streamLength = 0;
  AudioStream* stream = nullptr;
  int32_t streamChannel = -1;
  int32_t streamTime = 0;  // ms, saved by a pause
  int32_t streamVolume = 0;  // the stream channel's volume, set again when a pause ends
  Fixed16 tempo = TempoNormal;
  Fixed16 rampStep = 0;
  Fixed16 rampTarget = 0;
  int32_t rampDirection = 0;  // 0 none, 1 up
  GrowArray<LoopedEffect*, OwnsObjects> loopedEffects;
  const GameSettings* settings = nullptr;

 private:
  int32_t SavedSoundVolume() const;
  int32_t SavedMusicVolume() const;
};
