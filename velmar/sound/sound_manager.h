// SoundManager: the engine's one gateway to the audio kit. It keeps the kit running only while some volume is
// above 0, caches effect samples by file name (a missing file is remembered too), plays effects scaled by the
// sound volume and one music module at a time scaled by the music volume, and switches the output off while the
// window is inactive. Sample and module files are read whole through gFileSystem and handed over from memory.
//
// Volumes are 0..256; two volumes combine as a * b / 256, truncated and capped at 256. Window thread only.
#pragma once

#include <cstdint>

#include "device/audio_kit.h"
#include "velmar/core/grow_array.h"
#include "velmar/core/mem_alloc.h"

// One cached effect: the file name and the kit's sample, null when the file was missing or did not load.
struct SoundSample : MemObject {
  SoundSample(const char16_t* fileName);
  ~SoundSample();
  SoundSample(const SoundSample&) = delete;
  SoundSample& operator=(const SoundSample&) = delete;

  char16_t* name;
  AudioSample* sample;
};

// Output set-ups by quality index.
struct SoundQuality {
  int32_t mixerType;
  int32_t rate;
};
constexpr int32_t SoundQualityCount = 5;
extern const SoundQuality SoundQualityTable[SoundQualityCount];

// What Start asks of the kit.
constexpr int32_t SoundOutputBufferMs = 75;
constexpr int32_t SoundChannelCount = 48;
constexpr int32_t SoundInitAttempts = 20;
constexpr int32_t SoundInitRetryMs = 100;
constexpr float SoundModulePanSeparation = 0.85f;

class SoundManager : public MemObject {
 public:
  SoundManager();
  ~SoundManager();
  SoundManager(const SoundManager&) = delete;
  SoundManager& operator=(const SoundManager&) = delete;

  void Configure(int32_t quality, int32_t musicVolume, int32_t soundVolume);
  void Start();
  void Stop();
  // Starts the kit when a volume is above 0, stops it when both are 0.
  void UpdateActive();

  void SetSoundVolume(int32_t volume);
  int32_t GetSoundVolume() const { return soundVolume; }
  void SetMusicVolume(int32_t volume);
  int32_t GetMusicVolume() const { return musicVolume; }

  SoundSample* FindOrLoadSample(const char16_t* name);
  void PreloadSample(const char16_t* name);
  void UnloadSample(const char16_t* name);
  void UnloadAllSamples();

  // Returns the channel, or -1 when nothing was played.
  int32_t PlaySound(const char16_t* name, int32_t volume, int32_t channel, int32_t loop);
  int32_t PlayOneShot(const char16_t* name, int32_t volume);
  void SetChannelVolume(int32_t channel, int32_t volume);
  bool IsChannelPlaying(int32_t channel);
  void StopChannel(int32_t channel);

  void PlayMusic(const char16_t* fileName, int32_t songVolume);
  void StopMusic();
  AudioModule* GetMusicModule() const { return musicModule; }

  // Focus lost and regained: the kit's effects and music units inactive or active.
  void SuspendOutput();
  void ResumeOutput();

  AudioModule* musicModule = nullptr;
  GrowArray<SoundSample*, OwnsObjects> samples;
  int32_t started = 0;
  int32_t soundVolume = 256;
  int32_t musicVolume = 256;
  int32_t quality = 0;
  char16_t* musicFileName = nullptr;
  int32_t songVolume = 0;

 private:
  void FreeModule();
  void DeleteAllSamples();
};

// a * b / 256 truncated, held to 0..256 (computed wide, so no product overflows).
int32_t CombineVolumes(int32_t a, int32_t b);
