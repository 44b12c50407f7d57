// The headless backend's audio kit: synchronous and silent. It logs every call as one line of text, keeps just
// enough state to answer like a real kit (which channels are busy, which handles are alive, stream times on the
// virtual clock) and lets a test script its results.
//
// Log lines are the operation's name and its arguments separated by spaces; handles appear as "s<n>", "m<n>",
// "t<n>" (samples, modules, streams numbered from 1 in load order), "effects" and "music" for the units and "null".
// Examples: "Init 22050 48 0", "LoadSample -2 0x8130 0 1044", "PlaySample -1 s1 paused", "SetChannelVolume 0 144".
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "device/audio_kit.h"

class RecordingAudioKit : public AudioKit {
public:
  RecordingAudioKit();
  ~RecordingAudioKit() override;

  // --- the script (set by tests, consumed by the calls) ---
  int initFailures = 0;         // the next n Init calls report failure
  int nullSamples = 0;          // the next n LoadSample calls give null
  int nullModules = 0;          // the next n LoadModule calls give null
  int nullStreams = 0;          // the next n OpenStream calls give null
  bool streamBufferFails = false;  // SetStreamBufferSize reports failure
  std::deque<int> channelResults;  // results for the next PlaySample / PlayStream calls, in order
  int playingOverride = -1;     // 0 or 1: the answer of every IsChannelPlaying; -1 answers from the state
  int moduleFormat = AudioFormatXm;  // what ModuleFormat reports for every module
  // Where the stream times come from: the headless virtual clock unless a test sets another.
  std::function<uint32_t()> clock;

  // --- what tests read ---
  std::vector<std::string> calls;
  bool keepCalls = true;  // off for a run of the program, where nobody reads the log
  bool initialised = false;
  int rate = 0;
  int channelCount = 0;
  int mixerType = -1;
  int outputBufferMs = 0;
  int LiveSamples() const;
  int LiveModules() const;
  int LiveStreams() const;
  // Volume, pause and loop state of a channel as the calls left it (-1 for a channel outside the pool).
  int ChannelVolume(int channel) const;
  bool ChannelPaused(int channel) const;
  int ChannelLoopMode(int channel) const;
  bool UnitActive(bool musicUnit) const { return musicUnit ? musicActive_ : effectsActive_; }
  // The lines of the log that start with prefix (the operation name, usually).
  std::vector<std::string> CallsStartingWith(const std::string& prefix) const;
  int CountCalls(const std::string& prefix) const;
  // Clears the log, the script and every state (as if the program had just started).
  void Reset();

  // --- the kit ---
  void SelectMixer(int mixerType) override;
  void SetOutputBuffer(int milliseconds) override;
  bool Init(int rate, int channelCount, unsigned flags) override;
  void Close() override;
  AudioSample* LoadSample(int index, const void* data, unsigned mode, int offset, int length) override;
  void FreeSample(AudioSample* sample) override;
  int PlaySample(int channel, AudioSample* sample, AudioUnit* effectUnit, bool paused) override;
  bool SetLoopMode(int channel, int loopMode) override;
  bool SetChannelVolume(int channel, int volume) override;
  bool SetChannelVolumeAbsolute(int channel, int volume) override;
  bool SetChannelPaused(int channel, bool paused) override;
  bool StopChannel(int channel) override;
  bool IsChannelPlaying(int channel) override;
  AudioModule* LoadModule(const void* data, int offset, int length, unsigned mode, const int* sampleList) override;
  int ModuleFormat(AudioModule* module) override;
  bool SetModuleMasterVolume(AudioModule* module, int volume) override;
  bool SetModulePanSeparation(AudioModule* module, float separation) override;
  bool StartModule(AudioModule* module) override;
  bool StopAllModules() override;
  bool FreeModule(AudioModule* module) override;
  bool SetModulePaused(AudioModule* module, bool paused) override;
  bool SetModuleSpeed(AudioModule* module, float factor) override;
  bool SetStreamBufferSize(int milliseconds) override;
  AudioStream* OpenStream(const void* data, unsigned mode, int offset, int length) override;
  int PlayStream(int channel, AudioStream* stream) override;
  int GetStreamTime(AudioStream* stream) override;
  bool SetStreamTime(AudioStream* stream, int milliseconds) override;
  bool StopStream(AudioStream* stream) override;
  bool CloseStream(AudioStream* stream) override;
  AudioUnit* GetEffectsUnit() override;
  AudioUnit* GetMusicUnit() override;
  bool SetUnitActive(AudioUnit* unit, bool active) override;

  struct Sample;
  struct Module;
  struct Stream;
  struct Unit;

private:
  struct Channel {
    bool busy = false;
    bool paused = false;
    int volume = 256;
    int loopMode = AudioLoopOff;
    Sample* sample = nullptr;
    Stream* stream = nullptr;
  };
  void Log(std::string line);
  std::string Name(const AudioSample* sample) const;
  std::string Name(const AudioModule* module) const;
  std::string Name(const AudioStream* stream) const;
  Sample* Find(AudioSample* sample) const;
  Module* Find(AudioModule* module) const;
  Stream* Find(AudioStream* stream) const;
  bool ValidChannel(int channel) const;
  int TakeChannel(int requested);
  uint32_t Now() const;
  void ReleaseAll();

  std::vector<Channel> channels_;
  std::vector<Sample*> samples_;
  std::vector<Module*> modules_;
  std::vector<Stream*> streams_;
  Unit* effectsUnit_;
  Unit* musicUnit_;
  bool effectsActive_ = true;
  bool musicActive_ = true;
  int nextSample_ = 1;
  int nextModule_ = 1;
  int nextStream_ = 1;
};

// The recording kit of the headless backend (one per process).
RecordingAudioKit* HeadlessAudioKit();
