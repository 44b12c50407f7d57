// The audio kit: the sound services the engine and the game call, by role. One kit is current at a time: the
// recording kit on the headless backend (synchronous, logs every call, results scripted by tests) and the mixer
// kit on the SDL backend (our own channel mixer on SDL's audio device, modules by libopenmpt, OGG streams by
// libvorbisfile). The engine and the game reach the kit only through GetAudioKit().
//
// Common rules of every kit:
// - Channels are numbered 0 .. channel count - 1. Operations on channel -1 (or any number outside the pool) and
//   on a null handle do nothing and report failure (false, -1, 0 or null).
// - Before a successful Init and after Close every operation fails harmlessly the same way; handles loaded
//   before a Close are freed by it and must not be used again.
// - Volumes are 0..256 (256 full); larger values are taken as 256 and negative ones as 0.
// - Only the window thread calls the kit. The mixer kit renders on threads of its own behind these calls.
#pragma once

#include <cstdint>

// Mixer types for SelectMixer. The mono types mix to one output channel, the others to stereo.
constexpr int AudioMixerAutodetect = 0;
constexpr int AudioMixerQualityAutodetect = 4;
constexpr int AudioMixerMono = 8;
constexpr int AudioMixerQualityMono = 9;

// Mode bits for loading samples, modules and streams.
constexpr unsigned AudioModeLoopOff = 0x0001;   // play once
constexpr unsigned AudioModeLoop = 0x0002;      // loop the whole sound
constexpr unsigned AudioMode16Bits = 0x0010;    // raw data: 16-bit samples
constexpr unsigned AudioModeMono = 0x0020;      // raw data: one channel
constexpr unsigned AudioModeSigned = 0x0100;    // raw data: signed samples
constexpr unsigned AudioModeFromMemory = 0x8000;  // the name argument is the data itself
// What the sound manager passes: samples from memory (16-bit mono signed for raw data), modules from memory, looping.
constexpr unsigned AudioModeSampleFromMemory = AudioModeFromMemory | AudioModeSigned | AudioModeMono | AudioMode16Bits;
constexpr unsigned AudioModeMusicFromMemory = AudioModeFromMemory | AudioModeLoop;

// Sample index for LoadSample: a sample that the kit does not keep in a list of its own (the caller frees it).
constexpr int AudioSampleUnmanaged = -2;
// Channel argument of the play operations: any free channel.
constexpr int AudioAnyChannel = -1;

// Loop modes of SetLoopMode.
constexpr int AudioLoopOff = 1;
constexpr int AudioLoopNormal = 2;

// Module format codes of ModuleFormat: what kind of module libopenmpt (or the recording kit's script) reports.
constexpr int AudioFormatNone = 0;  // not a module / null handle
constexpr int AudioFormatMod = 1;   // ProTracker MOD and its kin
constexpr int AudioFormatS3m = 2;   // ScreamTracker 3
constexpr int AudioFormatXm = 3;    // FastTracker 2
constexpr int AudioFormatIt = 4;    // Impulse Tracker
constexpr int AudioFormatOther = 5; // any other module type libopenmpt reads

// Opaque handles. Each kit derives its own records from these and only accepts its own.
class AudioSample {
protected:
  ~AudioSample() = default;
};
class AudioModule {
protected:
  ~AudioModule() = default;
};
class AudioStream {
protected:
  ~AudioStream() = default;
};
class AudioUnit {
protected:
  ~AudioUnit() = default;
};

class AudioKit {
public:
  virtual ~AudioKit() = default;

  // Output: mixer type and buffer length are taken by the next Init.
  virtual void SelectMixer(int mixerType) = 0;
  virtual void SetOutputBuffer(int milliseconds) = 0;
  // Opens the output at rate Hz with a pool of channel count channels; false when it could not.
  virtual bool Init(int rate, int channelCount, unsigned flags) = 0;
  // Stops everything, frees every sample, module and stream and closes the output.
  virtual void Close() = 0;

  // Samples. LoadSample parses a WAV file from memory (the data may be freed right after the call); null when it
  // is not a sound the kit can read.
  virtual AudioSample* LoadSample(int index, const void* data, unsigned mode, int offset, int length) = 0;
  virtual void FreeSample(AudioSample* sample) = 0;
  // Starts sample on channel (AudioAnyChannel: the first free one); returns the channel or -1. The effect unit
  // argument is reserved (always null).
  virtual int PlaySample(int channel, AudioSample* sample, AudioUnit* effectUnit, bool paused) = 0;

  // Channels of the pool (samples and streams).
  virtual bool SetLoopMode(int channel, int loopMode) = 0;
  virtual bool SetChannelVolume(int channel, int volume) = 0;
  virtual bool SetChannelVolumeAbsolute(int channel, int volume) = 0;
  virtual bool SetChannelPaused(int channel, bool paused) = 0;
  virtual bool StopChannel(int channel) = 0;
  // True while a channel has a sound (also when it is paused).
  virtual bool IsChannelPlaying(int channel) = 0;

  // Modules from memory (the data may be freed right after the call); one module plays at a time.
  virtual AudioModule* LoadModule(const void* data, int offset, int length, unsigned mode, const int* sampleList) = 0;
  virtual int ModuleFormat(AudioModule* module) = 0;
  virtual bool SetModuleMasterVolume(AudioModule* module, int volume) = 0;
  // Stereo separation 0..1 (1 full, 0 mono).
  virtual bool SetModulePanSeparation(AudioModule* module, float separation) = 0;
  // Plays module from its beginning; it replaces a module that is playing.
  virtual bool StartModule(AudioModule* module) = 0;
  virtual bool StopAllModules() = 0;
  virtual bool FreeModule(AudioModule* module) = 0;
  virtual bool SetModulePaused(AudioModule* module, bool paused) = 0;
  // Playback speed as a factor of the module's own tempo (1.0 normal).
  virtual bool SetModuleSpeed(AudioModule* module, float factor) = 0;

  // Streams decoded while they play (OGG Vorbis). The data must stay valid until CloseStream.
  virtual bool SetStreamBufferSize(int milliseconds) = 0;
  virtual AudioStream* OpenStream(const void* data, unsigned mode, int offset, int length) = 0;
  // Plays stream on a channel of the pool from its current time; returns the channel or -1.
  virtual int PlayStream(int channel, AudioStream* stream) = 0;
  // Current time of stream in ms (-1 on failure); SetStreamTime seeks.
  virtual int GetStreamTime(AudioStream* stream) = 0;
  virtual bool SetStreamTime(AudioStream* stream, int milliseconds) = 0;
  // Stops the stream's channel and rewinds it to time 0; the stream stays open.
  virtual bool StopStream(AudioStream* stream) = 0;
  virtual bool CloseStream(AudioStream* stream) = 0;

  // The two mixing units: effects (every channel of the pool) and music (the module). An inactive unit is
  // neither heard nor advanced.
  virtual AudioUnit* GetEffectsUnit() = 0;
  virtual AudioUnit* GetMusicUnit() = 0;
  virtual bool SetUnitActive(AudioUnit* unit, bool active) = 0;
};

// The current kit, never null: the one given to SelectAudioKit, else the kit of the running device backend (the
// recording kit on the headless backend, the mixer kit on the SDL backend).
AudioKit* GetAudioKit();
// Makes kit current whatever the backend; null goes back to following the backend.
void SelectAudioKit(AudioKit* kit);
