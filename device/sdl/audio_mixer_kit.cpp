/*
 * Plays samples, one module at a time and streams through a software mixer, fed either by an SDL
 * audio device or, for other outputs, without device and thread. Init opens the output, sizes the
 * buffers and starts a decoder thread; modules and streams each own a ring between decoding and
 * mixing. Channels point at the sample or stream they play, and a stream also knows its channel.
 * mixLock_ guards the channels and playback state, decodeLock_ the players and decoders; code that
 * needs both takes decodeLock_ first. Close stops the device and the thread before it frees any
 * record, which makes all handles invalid.
 */
#include "device/sdl/audio_mixer_kit.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>

#include "device/sdl/audio_mixer_records.h"
#include "device/sdl/audio_wav.h"

namespace {
constexpr int MinRate = 4000;
constexpr int MaxRate = 192000;
constexpr int MaxChannels = 256;
// Takes the place of the device's buffer length when there is no device, and is the least size of
// the accumulator in either case.
constexpr int ManualBufferFrames = 1024;
constexpr int DecodeChunkFrames = 2048;

// The range includes both ends: -5 becomes 0 and 300 becomes 256.
int ClampVolume(int volume) { return std::clamp(volume, 0, 256); }

// SDL wants a power of two: the largest one that fits the requested buffer length, within reason.
int DeviceFramesFor(int rate, int milliseconds) {
  // At 44100 Hz and 50 ms, 2205 frames are wanted; 256 doubles up to 2048 and stops, since 4096
  // would exceed that. The result stays within 256..8192, so a very short request still gets 256,
  // and the value fits the 16-bit field of the SDL request. The product is 64-bit because rate
  // times milliseconds can exceed an int.
  int64_t wanted = static_cast<int64_t>(rate) * std::max(milliseconds, 1) / 1000;
  int frames = 256;
  while (frames * 2 <= wanted && frames < 8192) frames *= 2;
  return frames;
}

// Handles are checked by comparing addresses with the records in the list, without reading through
// the handle, so an unknown one gives null. The record is cast to the handle's type first because
// a base part need not share its address.
template <typename Record, typename Handle>
Record* FindIn(const std::vector<std::unique_ptr<Record>>& list, Handle* handle) {
  if (handle == nullptr) return nullptr;
  for (const auto& r : list)
    if (static_cast<Handle*>(r.get()) == handle) return r.get();
  return nullptr;
}
}  // namespace

// A system passed in is copied, so the caller need not keep it. Nothing is opened until Init.
MixerAudioKit::MixerAudioKit(Output output, AudioOutput* system)
    : output_(output),
      system_(system != nullptr ? *system : SdlAudioOutput()),
      effectsUnit_(std::make_unique<Unit>()), musicUnit_(std::make_unique<Unit>()) {}

MixerAudioKit::~MixerAudioKit() { Close(); }

// The lists are searched without a lock, so the calls that load, free and look up must not run at
// the same time on different threads.
MixerAudioKit::Sample* MixerAudioKit::Find(AudioSample* sample) const { return FindIn(samples_, sample); }
MixerAudioKit::Module* MixerAudioKit::Find(AudioModule* module) const { return FindIn(modules_, module); }
MixerAudioKit::Stream* MixerAudioKit::Find(AudioStream* stream) const { return FindIn(streams_, stream); }

// Ignored without an error while the kit is open; Init reads the value, so it has to be set
// before.
void MixerAudioKit::SelectMixer(int mixerType) {
  if (!open_) mixerType_ = mixerType;
}

void MixerAudioKit::SetOutputBuffer(int milliseconds) {
  if (!open_ && milliseconds > 0) bufferMs_ = milliseconds;
}

// Writes `frames` only on success. Once noDevice_ is set, further attempts fail at once until
// Close clears it.
bool MixerAudioKit::OpenOutput(int rate, int outputChannels, int* frames) {
  if (noDevice_) return false;
  const bool started = system_.StartSystem();
  if (!started) {
    noDevice_ = true;  // no audio driver at all
  } else {
    SDL_AudioSpec want{};
    want.freq = rate;
    want.format = AUDIO_S16SYS;
    want.channels = static_cast<Uint8>(outputChannels);
    want.samples = static_cast<Uint16>(DeviceFramesFor(rate, bufferMs_));
    // A lambda without captures converts to the plain function pointer SDL wants; the kit travels
    // in userdata and so must outlive the device.
    want.callback = [](void* self, Uint8* bytes, int length) { Callback(self, bytes, length); };
    want.userdata = this;
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts behind the callback when the hardware differs, so the mixer always runs
    // at exactly the rate and layout asked for.
    device_ = system_.OpenDevice(want, &have);
    if (device_ != 0) {
      // Tells ShutDown that it owes a StopSystem. The failure path below does its own, so each
      // successful start is matched by one stop.
      sdlAudioStarted_ = true;
      *frames = have.samples;
      return true;
    }
    noDevice_ = system_.OutputDeviceCount() <= 0;  // else one is there but busy: the next attempt asks again
  }
  // The error text is copied before StopSystem, which could replace it.
  const std::string why = system_.LastError();
  if (started) system_.StopSystem();
  if (!toldFailure_) {
    toldFailure_ = true;
    if (noDevice_) {
      fprintf(stderr, "There is no sound device (%s), so the game plays without sound.\n", why.c_str());
    } else {
      fprintf(stderr, "The sound device cannot be opened now (%s); the game tries again a few times.\n",
              why.c_str());
    }
  }
  return false;
}

bool MixerAudioKit::Init(int rate, int channelCount, unsigned flags) {
  (void)flags;
  // Closing what an earlier start opened keeps what this start learnt about the device.
  CloseOpened();
  // Checked after the close, so a refused Init also leaves the kit closed and the earlier handles
  // invalid.
  if (rate < MinRate || rate > MaxRate || channelCount < 1 || channelCount > MaxChannels) return false;
  int outputChannels = mixerType_ == AudioMixerMono || mixerType_ == AudioMixerQualityMono ? 1 : 2;
  int frames = ManualBufferFrames;
  if (output_ == Output::Device && !OpenOutput(rate, outputChannels, &frames)) return false;
  // A newly opened SDL device is paused, so the callback does not run yet and these members can be
  // filled without a lock. The PauseDevice call at the end is what lets it start, and must stay
  // last.
  rate_ = rate;
  outputChannels_ = outputChannels;
  deviceFrames_ = frames;
  channels_.assign(static_cast<size_t>(channelCount), Channel{});
  // One value per frame and output channel: 2048 device frames in stereo give 4096, while 512 are
  // raised to 1024 and give 2048.
  accumulator_.assign(static_cast<size_t>(std::max(frames, ManualBufferFrames)) * outputChannels, 0);
  decodeScratch_.assign(static_cast<size_t>(DecodeChunkFrames) * outputChannels, 0);
  playingModule_ = nullptr;
  effectsActive_ = musicActive_ = true;
  framesMixed_ = lastCallFrame_ = 0;
  open_ = true;
  if (output_ == Output::Device) {
    // An earlier ShutDown left this true, which would tell the new decoder thread to end.
    quit_ = false;
    decoder_ = std::thread([this] { DecoderLoop(); });
    system_.PauseDevice(device_, false);
  }
  return true;
}

// The device goes first, then the decoder thread, so nothing is mixing or decoding when
// CloseOpened frees the records. With no device and no thread the steps are skipped.
void MixerAudioKit::ShutDown() {
  if (device_ != 0) {
    system_.CloseDevice(device_);  // returns after the last callback has finished
    device_ = 0;
  }
  if (decoder_.joinable()) {
    {
      // Changed under the lock so that the decoder cannot check the flag, miss the change and then
      // go to sleep past the notification.
      std::lock_guard<std::mutex> hold(wakeLock_);
      quit_ = true;
    }
    wake_.notify_one();
    decoder_.join();
  }
  if (sdlAudioStarted_) {
    system_.StopSystem();
    sdlAudioStarted_ = false;
  }
}

void MixerAudioKit::Close() {
  // Cleared here and not in CloseOpened, which Init also calls and which returns early when
  // nothing is open, as after a failed Init.
  noDevice_ = false;  // the next start asks the system again
  CloseOpened();
}

void MixerAudioKit::CloseOpened() {
  if (!open_) return;
  ShutDown();
  open_ = false;
  // No lock is needed once ShutDown has returned. The units are kept, as the constructor made them
  // for the kit's whole life.
  channels_.clear();
  playingModule_ = nullptr;
  samples_.clear();
  modules_.clear();
  streams_.clear();
}

void MixerAudioKit::WakeDecoder() {
  if (output_ != Output::Device) return;
  {
    std::lock_guard<std::mutex> hold(wakeLock_);
    // The flag keeps a wake that arrives while the decoder is busy and not waiting. Callers wake
    // it after releasing their locks, so it does not run straight into them.
    wakePending_ = true;
  }
  wake_.notify_one();
}

// --- samples and channels ---

AudioSample* MixerAudioKit::LoadSample(int index, const void* data, unsigned mode, int offset, int length) {
  (void)index;
  (void)mode;
  if (!open_ || data == nullptr || offset < 0 || length <= 0) return nullptr;
  auto sample = std::make_unique<Sample>();
  // The whole sample is converted at load to mono at the output rate. The list holds pointers, so
  // handles stay valid when it grows.
  if (!DecodeWavToMono16(static_cast<const uint8_t*>(data) + offset, length, rate_, &sample->frames)) return nullptr;
  samples_.push_back(std::move(sample));
  return samples_.back().get();
}

// Each channel playing the sample falls back to its defaults, losing volume, loop mode and pause
// as well. NoteCall is made with mixLock_ held, here and everywhere else in this file.
void MixerAudioKit::DetachSample(Sample* sample) {
  std::lock_guard<std::mutex> hold(mixLock_);
  for (Channel& c : channels_)
    if (c.sample == sample) c = Channel{};
  NoteCall();
}

void MixerAudioKit::FreeSample(AudioSample* handle) {
  // The engine calls this under a fault guard that leaves a fault by a long jump, past every destructor and
  // unlock on the way. So the lock is held only while the channels let go of the sample (the kit's own table),
  // the record leaves the list before anything touches its memory, and what can fault (the record's own
  // release) runs last, with no lock held and no object alive here that a jump would skip.
  Sample* sample = Find(handle);
  if (sample == nullptr) return;
  DetachSample(sample);
  auto entry = std::find_if(samples_.begin(), samples_.end(), [&](const auto& s) { return s.get() == sample; });
  Sample* record = entry->release();
  samples_.erase(entry);
  delete record;
}

// Needs mixLock_ held. Clears the link on both sides, so that a stream with channel >= 0 is the
// one its channel points at. The position and the ring are kept, so PlayStream can go on from the
// same place.
void MixerAudioKit::DetachStream(Stream* stream) {
  if (stream->channel >= 0) channels_[stream->channel] = Channel{};
  stream->channel = -1;
}

// Needs mixLock_ held. AudioAnyChannel takes the lowest idle channel and never steals: with 0 and
// 2 busy it gives 1, with all busy -1. A channel asked for by number is taken even when busy, and
// a stream on it is detached first so that it does not keep a channel that now plays something
// else.
int MixerAudioKit::TakeChannel(int requested) {
  if (requested == AudioAnyChannel) {
    for (size_t i = 0; i < channels_.size(); ++i)
      if (!channels_[i].Busy()) return static_cast<int>(i);
    return -1;
  }
  if (!ValidChannel(requested)) return -1;
  if (channels_[requested].stream != nullptr) DetachStream(channels_[requested].stream);
  return requested;
}

int MixerAudioKit::PlaySample(int channel, AudioSample* handle, AudioUnit* effectUnit, bool paused) {
  (void)effectUnit;
  Sample* sample = Find(handle);
  if (!open_ || sample == nullptr) return -1;
  std::lock_guard<std::mutex> hold(mixLock_);
  int taken = TakeChannel(channel);
  if (taken < 0) return -1;
  Channel& c = channels_[taken];
  // Volume and loop mode return to their defaults, so they must be set after each start. The pause
  // is set under the same lock, so a paused start lets no frame through.
  c = Channel{};
  c.sample = sample;
  c.paused = paused;
  NoteCall();
  return taken;
}

bool MixerAudioKit::SetLoopMode(int channel, int loopMode) {
  if (!open_ || !ValidChannel(channel) || (loopMode != AudioLoopOff && loopMode != AudioLoopNormal)) return false;
  std::lock_guard<std::mutex> hold(mixLock_);
  channels_[channel].loopMode = loopMode;
  NoteCall();
  return true;
}

bool MixerAudioKit::SetChannelVolume(int channel, int volume) {
  if (!open_ || !ValidChannel(channel)) return false;
  std::lock_guard<std::mutex> hold(mixLock_);
  channels_[channel].volume = ClampVolume(volume);
  NoteCall();
  return true;
}

// The pool has no master level of its own, so absolute and relative channel volumes are the same.
bool MixerAudioKit::SetChannelVolumeAbsolute(int channel, int volume) { return SetChannelVolume(channel, volume); }

bool MixerAudioKit::SetChannelPaused(int channel, bool paused) {
  if (!open_ || !ValidChannel(channel)) return false;
  std::lock_guard<std::mutex> hold(mixLock_);
  channels_[channel].paused = paused;
  NoteCall();
  return true;
}

bool MixerAudioKit::StopChannel(int channel) {
  if (!open_ || !ValidChannel(channel)) return false;
  std::lock_guard<std::mutex> hold(mixLock_);
  Channel& c = channels_[channel];
  // Resetting the channel alone would leave the stream believing it still plays there. Unlike
  // StopStream, this does not rewind the stream.
  if (c.stream != nullptr) {
    DetachStream(c.stream);
  } else {
    c = Channel{};
  }
  NoteCall();
  return true;
}

bool MixerAudioKit::IsChannelPlaying(int channel) {
  if (!open_ || !ValidChannel(channel)) return false;
  std::lock_guard<std::mutex> hold(mixLock_);
  return channels_[channel].Busy();
}

// --- modules ---

AudioModule* MixerAudioKit::LoadModule(const void* data, int offset, int length, unsigned mode,
                                       const int* sampleList) {
  (void)sampleList;
  if (!open_ || data == nullptr || offset < 0 || length <= 0) return nullptr;
  auto module = std::make_unique<Module>();
  if (!module->player.Load(static_cast<const uint8_t*>(data) + offset, length, (mode & AudioModeLoop) != 0))
    return nullptr;
  // Room for four device buffers or a quarter of a second, whichever is longer: at 44100 Hz with
  // 2048 frames, 11025 wins over 8192.
  module->ring.Allocate(std::max(4 * deviceFrames_, rate_ / 4), outputChannels_);
  modules_.push_back(std::move(module));
  return modules_.back().get();
}

int MixerAudioKit::ModuleFormat(AudioModule* handle) {
  Module* module = Find(handle);
  return module != nullptr ? module->player.FormatCode() : AudioFormatNone;
}

bool MixerAudioKit::SetModuleMasterVolume(AudioModule* handle, int volume) {
  Module* module = Find(handle);
  if (module == nullptr) return false;
  // decodeLock_ comes before mixLock_ wherever both are held; the opposite order in one place
  // could deadlock.
  std::lock_guard<std::mutex> decode(decodeLock_);
  module->player.SetMasterVolume(ClampVolume(volume));
  std::lock_guard<std::mutex> hold(mixLock_);
  module->muted = volume <= 0;
  NoteCall();
  return true;
}

bool MixerAudioKit::SetModulePanSeparation(AudioModule* handle, float separation) {
  Module* module = Find(handle);
  if (module == nullptr) return false;
  std::lock_guard<std::mutex> decode(decodeLock_);
  module->player.SetStereoSeparation(separation);
  return true;
}

bool MixerAudioKit::StartModule(AudioModule* handle) {
  Module* module = Find(handle);
  if (module == nullptr) return false;
  {
    // Rewinding and emptying the ring happen under both locks, so no frame from the old position
    // can land in the cleared ring. Setting playingModule_ replaces a module that was playing.
    std::lock_guard<std::mutex> decode(decodeLock_);
    module->player.Rewind();
    std::lock_guard<std::mutex> hold(mixLock_);
    module->ring.Clear();
    module->ended = false;
    module->paused = false;
    playingModule_ = module;
    NoteCall();
  }
  WakeDecoder();
  return true;
}

bool MixerAudioKit::StopAllModules() {
  if (!open_) return false;
  std::lock_guard<std::mutex> hold(mixLock_);
  playingModule_ = nullptr;
  NoteCall();
  return true;
}

bool MixerAudioKit::FreeModule(AudioModule* handle) {
  Module* module = Find(handle);
  if (module == nullptr) return false;
  // Held until the record is gone, so the decoder cannot be using it. mixLock_ covers only the
  // unlinking, so the mixer does not wait for the release.
  std::lock_guard<std::mutex> decode(decodeLock_);
  {
    std::lock_guard<std::mutex> hold(mixLock_);
    if (playingModule_ == module) playingModule_ = nullptr;
    NoteCall();
  }
  modules_.erase(std::find_if(modules_.begin(), modules_.end(), [&](const auto& m) { return m.get() == module; }));
  return true;
}

bool MixerAudioKit::SetModulePaused(AudioModule* handle, bool paused) {
  Module* module = Find(handle);
  if (module == nullptr) return false;
  std::lock_guard<std::mutex> hold(mixLock_);
  module->paused = paused;
  NoteCall();
  return true;
}

bool MixerAudioKit::SetModuleSpeed(AudioModule* handle, float factor) {
  Module* module = Find(handle);
  // Written as a negated comparison so that NaN is refused along with zero and negative factors.
  if (module == nullptr || !(factor > 0.0f)) return false;
  std::lock_guard<std::mutex> decode(decodeLock_);
  module->player.SetTempoFactor(factor);
  return true;
}

bool MixerAudioKit::ModulePosition(AudioModule* handle, int* order, int* row) {
  Module* module = Find(handle);
  if (module == nullptr) return false;
  // This is the player's position, which runs ahead of the sound by what the ring still holds.
  std::lock_guard<std::mutex> decode(decodeLock_);
  *order = module->player.CurrentOrder();
  *row = module->player.CurrentRow();
  return true;
}

// --- streams ---

bool MixerAudioKit::SetStreamBufferSize(int milliseconds) {
  if (!open_ || milliseconds < 10 || milliseconds > 10000) return false;
  // Applies to streams opened later; a ring gets its size in OpenStream.
  streamBufferMs_ = milliseconds;
  return true;
}

AudioStream* MixerAudioKit::OpenStream(const void* data, unsigned mode, int offset, int length) {
  if (!open_ || data == nullptr || offset < 0 || length <= 0) return nullptr;
  auto stream = std::make_unique<Stream>();
  if (!stream->decoder.Open(static_cast<const uint8_t*>(data) + offset, length, rate_, outputChannels_))
    return nullptr;
  // At 44100 Hz with 2048 device frames, 200 ms gives 8820 frames, while 100 ms gives 4410 and is
  // raised to 4 * 2048 = 8192.
  int64_t frames = static_cast<int64_t>(rate_) * streamBufferMs_ / 1000;
  stream->ring.Allocate(static_cast<int>(std::max<int64_t>(frames, 4 * deviceFrames_)), outputChannels_);
  stream->loop = (mode & AudioModeLoop) != 0;
  std::lock_guard<std::mutex> decode(decodeLock_);
  streams_.push_back(std::move(stream));
  return streams_.back().get();
}

int MixerAudioKit::PlayStream(int channel, AudioStream* handle) {
  Stream* stream = Find(handle);
  if (!open_ || stream == nullptr) return -1;
  int taken;
  {
    std::lock_guard<std::mutex> decode(decodeLock_);
    std::lock_guard<std::mutex> hold(mixLock_);
    // A stream already on a channel stays there, whatever channel was asked for.
    if (stream->channel >= 0) return stream->channel;
    // A stream that played to its end starts again from the beginning.
    if (stream->ended && stream->ring.Available() == 0) {
      // `ended` alone is not enough: decoding can be finished while the last frames still wait in
      // the ring, and a rewind would then cut them off.
      stream->decoder.SeekMs(0);
      stream->ended = false;
      stream->consumedFrames = 0;
      stream->baseMs = 0;
    }
    taken = TakeChannel(channel);
    if (taken < 0) return -1;
    Channel& c = channels_[taken];
    c = Channel{};
    c.stream = stream;
    stream->channel = taken;
    NoteCall();
  }
  WakeDecoder();
  return taken;
}

int MixerAudioKit::GetStreamTime(AudioStream* handle) {
  Stream* stream = Find(handle);
  if (stream == nullptr) return -1;
  int64_t length = stream->decoder.LengthMs();
  std::lock_guard<std::mutex> hold(mixLock_);
  // Counts frames the mixer has consumed, not those decoded ahead. With baseMs 5000 and 22050
  // frames at 44100 Hz the time is 5500; for a length of 4000 a looping stream gives 1500, another
  // 4000.
  int64_t ms = stream->baseMs + stream->consumedFrames * 1000 / rate_;
  if (length > 0) ms = stream->loop ? ms % length : std::min(ms, length);
  return static_cast<int>(ms);
}

bool MixerAudioKit::SetStreamTime(AudioStream* handle, int milliseconds) {
  Stream* stream = Find(handle);
  if (stream == nullptr || milliseconds < 0) return false;
  {
    std::lock_guard<std::mutex> decode(decodeLock_);
    // Seeking before mixLock_ is taken keeps the mixer from waiting on it, and a failed seek
    // leaves ring and counters as they were.
    if (!stream->decoder.SeekMs(milliseconds)) return false;
    std::lock_guard<std::mutex> hold(mixLock_);
    stream->ring.Clear();
    stream->ended = false;
    stream->consumedFrames = 0;
    // The new base with a zero frame count lets GetStreamTime go on from the target; a seek to
    // 7000 in a stream of 5000 ms counts from 5000.
    stream->baseMs = std::min<int64_t>(milliseconds, stream->decoder.LengthMs());
    NoteCall();
  }
  WakeDecoder();
  return true;
}

bool MixerAudioKit::StopStream(AudioStream* handle) {
  Stream* stream = Find(handle);
  if (stream == nullptr) return false;
  std::lock_guard<std::mutex> decode(decodeLock_);
  stream->decoder.SeekMs(0);
  std::lock_guard<std::mutex> hold(mixLock_);
  // Does nothing for a stream that is on no channel, so stopping twice is harmless.
  DetachStream(stream);
  stream->ring.Clear();
  stream->ended = false;
  stream->consumedFrames = 0;
  stream->baseMs = 0;
  NoteCall();
  return true;
}

bool MixerAudioKit::CloseStream(AudioStream* handle) {
  Stream* stream = Find(handle);
  if (stream == nullptr) return false;
  // Same order as in FreeModule: decoding is kept out until the record is gone, and the mixer only
  // while the stream leaves its channel.
  std::lock_guard<std::mutex> decode(decodeLock_);
  {
    std::lock_guard<std::mutex> hold(mixLock_);
    DetachStream(stream);
    NoteCall();
  }
  streams_.erase(std::find_if(streams_.begin(), streams_.end(), [&](const auto& s) { return s.get() == stream; }));
  return true;
}

// --- units and diagnostics ---

AudioUnit* MixerAudioKit::GetEffectsUnit() { return open_ ? effectsUnit_.get() : nullptr; }
AudioUnit* MixerAudioKit::GetMusicUnit() { return open_ ? musicUnit_.get() : nullptr; }

bool MixerAudioKit::SetUnitActive(AudioUnit* unit, bool active) {
  if (!open_ || unit == nullptr) return false;
  std::lock_guard<std::mutex> hold(mixLock_);
  // Units are told apart by address alone; a pointer that is neither changes nothing and gives
  // false.
  if (unit == effectsUnit_.get()) {
    effectsActive_ = active;
  } else if (unit == musicUnit_.get()) {
    musicActive_ = active;
  } else {
    return false;
  }
  NoteCall();
  return true;
}

// The count starts again from 0 at each Init, so values from before and after a restart cannot be
// compared.
int64_t MixerAudioKit::FramesMixed() {
  std::lock_guard<std::mutex> hold(mixLock_);
  return framesMixed_;
}

int64_t MixerAudioKit::LastCallFrame() {
  std::lock_guard<std::mutex> hold(mixLock_);
  return lastCallFrame_;
}

MixerAudioKit* SdlAudioKit() {
  // Created on first use and never deleted, so its destructor does not run at exit; only an
  // explicit Close stops the device and the decoder thread.
  static MixerAudioKit* kit = new MixerAudioKit(MixerAudioKit::Output::Device);
  return kit;
}
