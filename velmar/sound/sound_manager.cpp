#include "velmar/sound/sound_manager.h"

#include <algorithm>

#include "device/structured_exceptions.h"
#include "device/time_services.h"
#include "velmar/core/strings.h"
#include "velmar/files/file_system.h"

const SoundQuality SoundQualityTable[SoundQualityCount] = {
    {AudioMixerMono, 11025},
    {AudioMixerMono, 22050},
    {AudioMixerQualityMono, 22050},
    {AudioMixerAutodetect, 22050},
    {AudioMixerQualityAutodetect, 44100},
};

namespace {
// Volumes come from settings files and callers; they are held to 0..256 where they enter, so a corrupt value
// can neither reach the kit nor overflow a product.
int32_t ClampVolume(int32_t volume) { return std::clamp<int32_t>(volume, 0, 256); }

// Reads a whole file through gFileSystem; null when it is missing (or there is no file system).
uint8_t* ReadFile(const char16_t* name, uint32_t* size) {
  *size = 0;
  if (gFileSystem == nullptr) return nullptr;
  uint8_t* data = nullptr;
  if (gFileSystem->ReadWholeFile(name, &data, size) != FileResultOk) {
    MemFree(data);
    *size = 0;
    return nullptr;
  }
  return data;
}
}  // namespace

int32_t CombineVolumes(int32_t a, int32_t b) {
  int64_t product = static_cast<int64_t>(a) * static_cast<int64_t>(b) / 256;
  return static_cast<int32_t>(std::clamp<int64_t>(product, 0, 256));
}

SoundSample::SoundSample(const char16_t* fileName) : name(MemWStrDup(fileName)), sample(nullptr) {}

namespace {
intptr_t FreeKitSample(void* sample) {
  GetAudioKit()->FreeSample(static_cast<AudioSample*>(sample));
  return 0;
}
int SelectFreeFaultHandler(const ExceptionInfo*) { return EXCEPTION_EXECUTE_HANDLER; }
intptr_t IgnoreFreeFault(void*) { return 0; }
}  // namespace

SoundSample::~SoundSample() {
  MemFree(name);
  if (sample == nullptr) return;
  // A fault inside the kit while it frees the sample (a processor fault, or an exception) is swallowed: the
  // entry goes all the same, so the cache never holds a half-deleted record.
  RunGuarded(FreeKitSample, sample, SelectFreeFaultHandler, IgnoreFreeFault);
}

SoundManager::SoundManager() = default;

SoundManager::~SoundManager() {
  MemFree(musicFileName);
  musicFileName = nullptr;
  Stop();
  DeleteAllSamples();
}

void SoundManager::Configure(int32_t newQuality, int32_t newMusicVolume, int32_t newSoundVolume) {
  // The quality indexes the table: anything outside it takes the nearest entry.
  newQuality = std::clamp<int32_t>(newQuality, 0, SoundQualityCount - 1);
  if (!started) {
    quality = newQuality;
    musicVolume = ClampVolume(newMusicVolume);
    soundVolume = ClampVolume(newSoundVolume);
    UpdateActive();
    return;
  }
  if (newQuality != quality) {
    Stop();
    quality = newQuality;
    Start();
  }
  SetMusicVolume(newMusicVolume);
  soundVolume = ClampVolume(newSoundVolume);
  UpdateActive();
}

void SoundManager::Start() {
  AudioKit* kit = GetAudioKit();
  const SoundQuality& setup = SoundQualityTable[std::clamp<int32_t>(quality, 0, SoundQualityCount - 1)];
  kit->SelectMixer(setup.mixerType);
  kit->SetOutputBuffer(SoundOutputBufferMs);
  // The output may be busy for a moment (another program closing it): retry for two seconds. The manager counts
  // as started even when every attempt failed; the kit then refuses every call.
  for (int32_t attempt = 0; attempt < SoundInitAttempts; ++attempt) {
    if (kit->Init(setup.rate, SoundChannelCount, 0)) break;
    Sleep(SoundInitRetryMs);
  }
  started = 1;
  if (musicModule == nullptr && musicFileName != nullptr && musicVolume != 0) PlayMusic(musicFileName, songVolume);
}

void SoundManager::Stop() {
  started = 0;
  FreeModule();
  DeleteAllSamples();
  GetAudioKit()->Close();
}

void SoundManager::UpdateActive() {
  if (started) {
    if (soundVolume == 0 && musicVolume == 0) Stop();
  } else if (soundVolume > 0 || musicVolume > 0) {
    Start();
  }
}

void SoundManager::SetSoundVolume(int32_t volume) {
  soundVolume = ClampVolume(volume);
  UpdateActive();
}

void SoundManager::SetMusicVolume(int32_t volume) {
  musicVolume = ClampVolume(volume);
  UpdateActive();
  if (musicVolume != 0) {
    if (!started) return;
    if (musicModule == nullptr && musicFileName != nullptr) PlayMusic(musicFileName, songVolume);
    if (musicModule != nullptr)
      GetAudioKit()->SetModuleMasterVolume(musicModule, CombineVolumes(musicVolume, songVolume));
  } else {
    // The file name stays, so a volume above 0 later starts the same music again from its beginning.
    FreeModule();
  }
}

SoundSample* SoundManager::FindOrLoadSample(const char16_t* name) {
  for (SoundSample* entry : samples)
    if (WideCompareNoCase(entry->name, name) == 0) return entry;
  SoundSample* entry = new SoundSample(name);
  uint32_t size = 0;
  uint8_t* data = ReadFile(name, &size);
  if (data != nullptr) {
    entry->sample = GetAudioKit()->LoadSample(AudioSampleUnmanaged, data, AudioModeSampleFromMemory, 0,
                                              static_cast<int>(std::min<uint32_t>(size, INT32_MAX)));
    MemFree(data);
  }
  // Appended also when missing, so a missing file is looked for only once.
  samples.Add(entry);
  return entry;
}

void SoundManager::PreloadSample(const char16_t* name) {
  if (started) FindOrLoadSample(name);
}

void SoundManager::UnloadSample(const char16_t* name) {
  SoundSample* entry = FindOrLoadSample(name);
  for (int32_t i = 0; i < samples.count; ++i) {
    if (samples[i] != entry) continue;
    samples.RemoveAt(i);
    return;
  }
}

void SoundManager::UnloadAllSamples() { DeleteAllSamples(); }

void SoundManager::DeleteAllSamples() { samples.Clear(); }

int32_t SoundManager::PlaySound(const char16_t* name, int32_t volume, int32_t channel, int32_t loop) {
  if (!started) return -1;
  int32_t v = CombineVolumes(soundVolume, volume);
  if (v <= 0) return -1;
  SoundSample* entry = FindOrLoadSample(name);
  AudioKit* kit = GetAudioKit();
  int32_t played = kit->PlaySample(channel, entry->sample, nullptr, true);
  // Nothing was played (missing sample, no free channel): there is no channel to set up.
  if (played < 0) return -1;
  if (loop) kit->SetLoopMode(played, AudioLoopNormal);
  kit->SetChannelVolume(played, v);
  kit->SetChannelPaused(played, false);
  return played;
}

int32_t SoundManager::PlayOneShot(const char16_t* name, int32_t volume) { return PlaySound(name, volume, -1, 0); }

void SoundManager::SetChannelVolume(int32_t channel, int32_t volume) {
  if (started) GetAudioKit()->SetChannelVolume(channel, CombineVolumes(soundVolume, volume));
}

bool SoundManager::IsChannelPlaying(int32_t channel) { return GetAudioKit()->IsChannelPlaying(channel); }

void SoundManager::StopChannel(int32_t channel) { GetAudioKit()->StopChannel(channel); }

void SoundManager::PlayMusic(const char16_t* fileName, int32_t newSongVolume) {
  if (!started) {
    musicModule = nullptr;
    return;
  }
  if (fileName == nullptr) return;
  AudioKit* kit = GetAudioKit();
  if (musicModule != nullptr) {
    if (musicFileName != nullptr && WideCompareNoCase(musicFileName, fileName) == 0) return;
    FreeModule();
  }
  if (fileName != musicFileName) {
    MemFree(musicFileName);
    musicFileName = MemWStrDup(fileName);
  }
  uint32_t size = 0;
  uint8_t* data = ReadFile(musicFileName, &size);
  if (data == nullptr) return;
  AudioModule* module = kit->LoadModule(data, 0, static_cast<int>(std::min<uint32_t>(size, INT32_MAX)),
                                        AudioModeMusicFromMemory, nullptr);
  MemFree(data);
  if (module == nullptr) return;
  songVolume = ClampVolume(newSongVolume);
  int32_t format = kit->ModuleFormat(module);
  // Impulse Tracker modules carry their own mix level; MOD and S3M are panned hard, so they get a narrower image.
  if (format != AudioFormatIt) kit->SetModuleMasterVolume(module, CombineVolumes(musicVolume, songVolume));
  if (format == AudioFormatMod || format == AudioFormatS3m) kit->SetModulePanSeparation(module, SoundModulePanSeparation);
  kit->StartModule(module);
  musicModule = module;
}

void SoundManager::StopMusic() { FreeModule(); }

void SoundManager::FreeModule() {
  if (musicModule == nullptr) return;
  AudioKit* kit = GetAudioKit();
  kit->StopAllModules();
  kit->FreeModule(musicModule);
  musicModule = nullptr;
}

void SoundManager::SuspendOutput() {
  if (!started) return;
  AudioKit* kit = GetAudioKit();
  kit->SetUnitActive(kit->GetEffectsUnit(), false);
  kit->SetUnitActive(kit->GetMusicUnit(), false);
}

void SoundManager::ResumeOutput() {
  if (!started) return;
  AudioKit* kit = GetAudioKit();
  kit->SetUnitActive(kit->GetEffectsUnit(), true);
  kit->SetUnitActive(kit->GetMusicUnit(), true);
}
