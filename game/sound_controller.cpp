// The game's effects and music over the engine's sound manager and, for streamed music, the audio kit.
#include "game/sound_controller.h"

#include <cstdio>
#include <cstring>

#include "device/audio_kit.h"
#include "game/saved_data.h"
#include "velmar/core/strings.h"
#include "velmar/files/file_system.h"
#include "velmar/sound/sound_manager.h"

namespace {

// dst = a + separator + b, cut to dstCount - 1 characters and always terminated.
void JoinWide(char16_t* dst, uint32_t dstCount, const char16_t* a, char16_t separator, const char16_t* b) {
  // The test n + 1 < dstCount keeps one place free for the terminator, so dstCount must be at
  // least 1. With 128 places, at most 127 characters are kept, and a long first part can push out
  // the separator and the second part.
  uint32_t n = 0;
  for (const char16_t* p = a; *p != 0 && n + 1 < dstCount; ++p) dst[n++] = *p;
  if (n + 1 < dstCount) dst[n++] = separator;
  for (const char16_t* p = b; *p != 0 && n + 1 < dstCount; ++p) dst[n++] = *p;
  dst[n] = 0;
}

}  // namespace

SoundController::SoundController() {
  // A missing "sounds.ini" leaves nothing selected: every key then reads as absent.
  if (gFileSystem != nullptr && ini.Load("sounds.ini")) ini.SelectSection("SFX");
}

// After an earlier CloseStream the stream pointer is null, so the kit is not called again from
// here.
SoundController::~SoundController() {
  CloseStream();
  ini.Close();
}

// A null folder name is stored as an empty string, so the later path joins can read both folders
// without a null test.
void SoundController::Bind(SoundManager* manager, const char16_t* musicFolderName, const char16_t* effectsFolderName) {
  soundManager = manager;
  WideCopyBounded(musicFolder, SoundFolderSize, musicFolderName != nullptr ? musicFolderName : u"");
  WideCopyBounded(effectsFolder, SoundFolderSize, effectsFolderName != nullptr ? effectsFolderName : u"");
  tempo = TempoNormal;
}

int32_t SoundController::SavedSoundVolume() const { return settings != nullptr ? settings->soundVolume : VolumeFull; }
int32_t SoundController::SavedMusicVolume() const { return settings != nullptr ? settings->musicVolume : VolumeFull; }

// Works in three stages: the key and number become an entry name, "sounds.ini" turns that into a
// file name, and the effects folder is put in front. A volume of -1 is replaced here, while the
// channel goes to the sound manager as given.
int32_t SoundController::PlayEffect(const char* key, int32_t number, int32_t volume, int32_t channel, int32_t loop) {
  if (soundManager == nullptr || key == nullptr) return -1;
  if (volume == -1) volume = SavedSoundVolume();
  char effectName[SoundEffectNameSize];
  // Number 0 means the bare key: ("beltselector", 0) looks up "beltselector", while ("correct", 3)
  // looks up "correct3".
  if (number == 0) {
    std::snprintf(effectName, sizeof(effectName), "%s", key);
  } else {
    std::snprintf(effectName, sizeof(effectName), "%s%d", key, static_cast<int>(number));
  }
  char16_t file[SoundEffectPathSize] = {};
  ini.GetWideString(0, effectName, 0, file);
  // An unknown key has no file: nothing to play (and no empty name left in the sample cache).
  if (file[0] == 0) return -1;
  char16_t path[SoundEffectPathSize];
  JoinWide(path, SoundEffectPathSize, effectsFolder, u'/', file);
  int32_t played = soundManager->PlaySound(path, volume, channel, loop);
  // Only a loop that got a channel is listed. The list owns the record, and the name is cut to 47
  // characters to leave room for its terminator.
  if (loop && played >= 0) {
    LoopedEffect* record = new LoopedEffect();
    record->channel = played;
    std::snprintf(record->name, sizeof(record->name), "%.47s", effectName);
    loopedEffects.Add(record);
  }
  return played;
}

bool SoundController::IsEffectPlaying(int32_t channel) {
  return soundManager != nullptr && soundManager->IsChannelPlaying(channel);
}

void SoundController::UnloadAllEffects() {
  if (soundManager != nullptr) soundManager->UnloadAllSamples();
}

void SoundController::SetEffectsVolume(int32_t volume) {
  if (soundManager != nullptr) soundManager->SetSoundVolume(volume);
}

void SoundController::SetMusicVolume(int32_t volume) {
  if (streamPlaying) {
    // Remembered as well as applied, because ResumeMusic gets a new channel and must set this
    // volume on it.
    streamVolume = volume;
    GetAudioKit()->SetChannelVolumeAbsolute(streamChannel, volume);
  } else if (soundManager != nullptr) {
    soundManager->SetMusicVolume(volume);
  }
}

void SoundController::PlayMusic(const char* musicName, int32_t volume) {
  if (musicName == nullptr) return;
  if (volume == -1) volume = SavedMusicVolume();
  // New music plays unpaused; a pause mark left by a screen that was left from its pause page would
  // otherwise hold every later tempo ramp. A module kept by the sound manager (the same file) may still be
  // paused in the kit.
  if (paused && !streamPlaying && soundManager != nullptr && soundManager->GetMusicModule() != nullptr) {
    GetAudioKit()->SetModulePaused(soundManager->GetMusicModule(), false);
  }
  paused = 0;
  tempo = TempoNormal;
  SetMusicTempo(TempoNormal);
  rampDirection = 0;
  // The text may stand anywhere in the name and must be lower case; any other name takes the
  // module path below.
  if (std::strstr(musicName, ".ogg") != nullptr) {
    // Ends the old music before the new file is read: the stream fields can then be overwritten
    // without losing an open stream, and a failure below leaves silence.
    StopMusic();
    char16_t wideName[SoundEffectPathSize];
    NarrowToWideBounded(wideName, SoundEffectPathSize, musicName);
    char16_t path[SoundEffectPathSize];
    JoinWide(path, SoundEffectPathSize, musicFolder, u'/', wideName);
    if (gFileSystem == nullptr) return;
    uint8_t* data = nullptr;
    uint32_t length = 0;
    gFileSystem->ReadWholeFile(path, &data, &length);
    if (data == nullptr) return;
    AudioKit* kit = GetAudioKit();
    AudioStream* opened = nullptr;
    // The kit takes the length as an int, so a larger file is not opened. Either failed test
    // leaves opened null and shares the exit below, which frees the data.
    if (kit->SetStreamBufferSize(MusicStreamBufferMs) && length <= 0x7FFFFFFFu) {
      opened = kit->OpenStream(data, MusicStreamMode, 0, static_cast<int>(length));
    }
    if (opened == nullptr) {
      MemFree(data);
      return;
    }
    int32_t channel = kit->PlayStream(AudioAnyChannel, opened);
    if (channel < 0) {
      // Not playing: the stream would otherwise stay open with nobody to close it.
      kit->CloseStream(opened);
      MemFree(data);
      return;
    }
    kit->SetChannelVolumeAbsolute(channel, volume);
    // The members are set only once the stream is open and playing. Until then the data belongs to
    // this method, which is why each failure exit frees it; from here on CloseStream does.
    stream = opened;
    streamData = data;
    streamLength = length;
    streamChannel = channel;
    streamVolume = volume;
    streamPlaying = 1;
    return;
  }
  if (soundManager == nullptr) return;
  char narrowFolder[SoundFolderSize];
  WideToNarrowBounded(musicFolder, narrowFolder, SoundFolderSize);
  char narrowPath[SoundEffectPathSize];
  std::snprintf(narrowPath, sizeof(narrowPath), "%s\\%s", narrowFolder, musicName);
  char16_t path[SoundEffectPathSize];
  NarrowToWideBounded(path, SoundEffectPathSize, narrowPath);
  soundManager->PlayMusic(path, volume);
}

// A stream is stopped, not closed: its time is saved first, and streamPlaying stays 1 so that
// ResumeMusic knows to start it again. The paused mark is set even when no music plays, and it
// also holds the tempo ramp.
void SoundController::PauseMusic() {
  AudioKit* kit = GetAudioKit();
  if (streamPlaying) {
    streamTime = kit->GetStreamTime(stream);
    kit->StopStream(stream);
  } else if (soundManager != nullptr && soundManager->GetMusicModule() != nullptr) {
    kit->SetModulePaused(soundManager->GetMusicModule(), true);
  }
  paused = 1;
}

void SoundController::ResumeMusic() {
  AudioKit* kit = GetAudioKit();
  if (streamPlaying) {
    streamChannel = kit->PlayStream(AudioAnyChannel, stream);
    kit->SetStreamTime(stream, streamTime);
    // The stream comes back on a new channel, which starts at the kit's full volume.
    kit->SetChannelVolumeAbsolute(streamChannel, streamVolume);
  } else if (soundManager != nullptr && soundManager->GetMusicModule() != nullptr) {
    kit->SetModulePaused(soundManager->GetMusicModule(), false);
  }
  paused = 0;
}

// The tempo is reset while the module is still there to receive the speed. Clearing rampDirection
// keeps UpdateTempoRamp from raising the tempo again afterwards.
void SoundController::StopMusic() {
  tempo = TempoNormal;
  SetMusicTempo(TempoNormal);
  rampDirection = 0;
  if (streamPlaying) {
    CloseStream();
  } else if (soundManager != nullptr) {
    soundManager->StopMusic();
  }
}

void SoundController::CloseStream() {
  // The stream plays from streamData, so it must be closed before that memory is freed.
  if (stream != nullptr) GetAudioKit()->CloseStream(stream);
  stream = nullptr;
  MemFree(streamData);
  streamData = nullptr;
  streamLength = 0;
  streamPlaying = 0;
  streamChannel = -1;
}

// The tempo is stored even without a module, so a ramp runs on during streamed music, whose speed
// stays unchanged. For a module, 65536 gives speed 1.0 and 98304 gives 1.5.
void SoundController::SetMusicTempo(Fixed16 factor) {
  tempo = factor;
  AudioModule* module = soundManager != nullptr ? soundManager->GetMusicModule() : nullptr;
  if (module != nullptr) GetAudioKit()->SetModuleSpeed(module, static_cast<float>(factor) / 65536.0f);
}

void SoundController::RampTempoUp(Fixed16 target, Fixed16 step) {
  if (tempo >= target) return;
  rampTarget = target;
  // Widened to 64 bits because the lowest 32-bit value has no positive counterpart: -2147483648
  // becomes 2147483648 and is then held to 0x7FFFFFFF.
  int64_t magnitude = step < 0 ? -static_cast<int64_t>(step) : step;
  rampStep = magnitude > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<Fixed16>(magnitude);
  rampDirection = 1;
}

// Adds one step and lands exactly on the target. From 65536 with step 10000 and target 81920, the
// first call gives 75536; the second would give 85536, so it sets 81920 and ends the ramp. A pause
// keeps the direction, so the ramp goes on after ResumeMusic.
void SoundController::UpdateTempoRamp() {
  if (paused || rampDirection != 1) return;
  if (tempo >= rampTarget) return;
  // The sum is made in 64 bits, since a large step could overflow a Fixed16 before the comparison
  // with the target.
  int64_t next = static_cast<int64_t>(tempo) + rampStep;
  if (next >= rampTarget) {
    next = rampTarget;
    rampDirection = 0;
  }
  SetMusicTempo(static_cast<Fixed16>(next));
}
