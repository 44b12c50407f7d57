// The SDL backend's audio kit: our own mixer on SDL's audio device.
//
// - A pool of channels (48 for the engine) plays 16-bit mono samples (WAV converted to the output rate at load)
//   with a volume 0..256, loop mode and pause; a channel may also play a stream.
// - One tracker module plays at a time, rendered by libopenmpt (master gain, stereo separation, tempo factor).
// - Streams are OGG Vorbis files in memory decoded by libvorbisfile.
// - Two mixing units: effects (the channel pool) and music (the module); an inactive unit is silent and frozen.
//
// Threads: the window thread calls the kit; SDL's audio thread runs the mixer callback; a decoder thread of our
// own renders the module and decodes the streams ahead into fixed rings. The callback takes the mixer lock only
// for one buffer's mixing, never allocates and never waits for the decoder; the decoder holds the mixer lock only
// to copy a finished chunk into a ring. Lock order: decoder lock, then mixer lock.
//
// Manual output (tests, benchmarks): no device and no thread; RenderManual decodes and mixes on the caller's
// thread, exactly as the callback would.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "device/audio_kit.h"
#include "device/sdl/audio_output.h"
#include "device/sdl/audio_ring.h"

class MixerAudioKit : public AudioKit {
public:
  enum class Output { Device, Manual };
  // Device output goes to `system` (SDL's audio unless a test gives its own).
  explicit MixerAudioKit(Output output = Output::Device, AudioOutput* system = nullptr);
  ~MixerAudioKit() override;
  MixerAudioKit(const MixerAudioKit&) = delete;
  MixerAudioKit& operator=(const MixerAudioKit&) = delete;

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

  // --- output facts and diagnostics ---
  bool IsOpen() const { return open_; }
  int OutputRate() const { return rate_; }
  int OutputChannels() const { return outputChannels_; }
  // Frames the mixer has produced since Init.
  int64_t FramesMixed();
  // The mixer's frame count when the last call that changed what plays took effect: the output from that frame
  // on reflects the call.
  int64_t LastCallFrame();
  // Song position of a module (order, row in its pattern) as far as the decoder has rendered it; false for a
  // handle the kit does not hold.
  bool ModulePosition(AudioModule* module, int* order, int* row);

  // Manual output only: decodes what the sources need and mixes frames frames into out (interleaved,
  // OutputChannels() per frame).
  void RenderManual(int16_t* out, int frames);

  struct Sample;
  struct Module;
  struct Stream;
  struct Unit;

private:
  struct Channel {
    Sample* sample = nullptr;
    Stream* stream = nullptr;
    int64_t position = 0;  // frame of the sample
    int volume = 256;
    int loopMode = AudioLoopOff;
    bool paused = false;
    bool Busy() const { return sample != nullptr || stream != nullptr; }
  };

  static void Callback(void* self, uint8_t* bytes, int length);
  // The mixer proper: holds the mixer lock for one buffer.
  void Mix(int16_t* out, int frames);
  void MixChannels(int frames);
  void MixModule(int frames);
  // One pass of the decoder over the module and the playing streams.
  void DecodeSources();
  void DecoderLoop();
  void WakeDecoder();
  void ShutDown();
  // Close without forgetting that this start found no device.
  void CloseOpened();
  // Starts the system's output for the mixer; false (and why said once on stderr) when it cannot.
  bool OpenOutput(int rate, int outputChannels, int* frames);

  bool ValidChannel(int channel) const { return channel >= 0 && channel < static_cast<int>(channels_.size()); }
  int TakeChannel(int requested);  // mixer lock held
  // Every channel playing the sample lets go of it (takes the mixer lock).
  void DetachSample(Sample* sample);
  void DetachStream(Stream* stream);  // mixer lock held
  Sample* Find(AudioSample* sample) const;
  Module* Find(AudioModule* module) const;
  Stream* Find(AudioStream* stream) const;
  void NoteCall() { lastCallFrame_ = framesMixed_; }

  const Output output_;
  AudioOutput& system_;
  // This start found no output device: further Init calls fail without asking the system, until Close.
  bool noDevice_ = false;
  // Why the output did not open has been said on stderr (once for the kit, one per process, whatever the
  // number of starts: a player needs to hear it once).
  bool toldFailure_ = false;
  int mixerType_ = AudioMixerAutodetect;
  int bufferMs_ = 75;
  int streamBufferMs_ = 400;
  bool open_ = false;
  bool sdlAudioStarted_ = false;
  uint32_t device_ = 0;
  int rate_ = 0;
  int outputChannels_ = 0;
  int deviceFrames_ = 0;

  // Owned by the window thread; the decoder reads the module and stream lists under the decoder lock.
  std::vector<std::unique_ptr<Sample>> samples_;
  std::vector<std::unique_ptr<Module>> modules_;
  std::vector<std::unique_ptr<Stream>> streams_;
  std::unique_ptr<Unit> effectsUnit_;
  std::unique_ptr<Unit> musicUnit_;

  // Mixer state: everything below is read by the callback and changed under mixLock_.
  std::mutex mixLock_;
  std::vector<Channel> channels_;
  Module* playingModule_ = nullptr;
  bool effectsActive_ = true;
  bool musicActive_ = true;
  int64_t framesMixed_ = 0;
  int64_t lastCallFrame_ = 0;
  std::vector<int32_t> accumulator_;  // one buffer of mixing sums, allocated at Init

  // Decoder state.
  std::mutex decodeLock_;
  std::vector<int16_t> decodeScratch_;
  std::thread decoder_;
  std::mutex wakeLock_;
  std::condition_variable wake_;
  bool wakePending_ = false;
  bool quit_ = false;
};

// The mixer kit of the SDL backend (one per process; it opens the device on Init).
MixerAudioKit* SdlAudioKit();
