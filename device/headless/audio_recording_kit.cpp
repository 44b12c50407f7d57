/*
 * Stands in for an audio engine without producing sound: playback calls are written as text lines
 * to a log and applied to a small in-memory model, whose state tests can query. Loading and
 * playing need a successful Init first, which builds the channel table that samples and streams
 * share. Handles are looked up in the kit's own lists before use, and TakeChannel links a play
 * call to a channel. Counters and overrides set from outside make chosen calls fail or return
 * scripted results. Stream time is computed from a clock that can be replaced.
 */
#include "device/headless/audio_recording_kit.h"

#include <algorithm>
#include <cstdio>

#include "device/time_services.h"

struct RecordingAudioKit::Sample : AudioSample {
  int id;
  int length;
};
struct RecordingAudioKit::Module : AudioModule {
  int id;
  bool playing = false;
  bool paused = false;
  int volume = 256;
  float separation = 1.0f;
  float speed = 1.0f;
};
// While the stream sits on an unpaused channel its time is baseMs plus the clock's advance since
// baseTick; otherwise it is baseMs alone. A channel of -1 means detached. This field and the
// channel's stream pointer refer to each other, so code that clears one must clear the other.
struct RecordingAudioKit::Stream : AudioStream {
  int id;
  int channel = -1;
  int baseMs = 0;        // stream time when the clock reading below was taken
  uint32_t baseTick = 0;
};
// Carries no data: a unit is told apart by its address alone, which SetUnitActive compares.
struct RecordingAudioKit::Unit : AudioUnit {};

namespace {
std::string Hex(unsigned value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%x", value);
  return text;
}
// Six significant digits without trailing zeros, so 1.0f is logged as "1" and 0.5f as "0.5".
// Expected log lines must use that form.
std::string Float(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
  return text;
}
// Out-of-range volumes are pulled to the nearest limit and not refused: 300 becomes 256 and -5
// becomes 0.
int ClampVolume(int volume) { return std::clamp(volume, 0, 256); }
}  // namespace

// The units are created once and live as long as the kit, so their addresses stay the same across
// Close, Init and Reset.
RecordingAudioKit::RecordingAudioKit() : effectsUnit_(new Unit), musicUnit_(new Unit) {}

RecordingAudioKit::~RecordingAudioKit() {
  ReleaseAll();
  delete effectsUnit_;
  delete musicUnit_;
}

// Channels hold raw pointers to samples and streams, so they are dropped together with them. The
// id counters are left alone: after a second Init, new handles get fresh names in the same log.
void RecordingAudioKit::ReleaseAll() {
  for (Sample* s : samples_) delete s;
  for (Module* m : modules_) delete m;
  for (Stream* t : streams_) delete t;
  samples_.clear();
  modules_.clear();
  streams_.clear();
  channels_.clear();
}

void RecordingAudioKit::Reset() {
  ReleaseAll();
  initFailures = nullSamples = nullModules = nullStreams = 0;
  streamBufferFails = false;
  channelResults.clear();
  playingOverride = -1;
  moduleFormat = AudioFormatXm;
  clock = nullptr;
  calls.clear();
  keepCalls = true;
  initialised = false;
  rate = channelCount = outputBufferMs = 0;
  mixerType = -1;
  effectsActive_ = musicActive_ = true;
  // Numbering restarts here, so after a Reset the first sample is "s1" again and a test's log does
  // not depend on what ran before it.
  nextSample_ = nextModule_ = nextStream_ = 1;
}

uint32_t RecordingAudioKit::Now() const { return clock ? clock() : GetTickCount(); }

void RecordingAudioKit::Log(std::string line) {
  if (keepCalls) calls.push_back(std::move(line));
}

// The cast only satisfies Find's signature; nothing is modified. A handle that is not in the list
// is logged as "null", so methods that free an object must log its name before deleting it.
std::string RecordingAudioKit::Name(const AudioSample* sample) const {
  const Sample* s = Find(const_cast<AudioSample*>(sample));
  return s ? "s" + std::to_string(s->id) : "null";
}
std::string RecordingAudioKit::Name(const AudioModule* module) const {
  const Module* m = Find(const_cast<AudioModule*>(module));
  return m ? "m" + std::to_string(m->id) : "null";
}
std::string RecordingAudioKit::Name(const AudioStream* stream) const {
  const Stream* t = Find(const_cast<AudioStream*>(stream));
  return t ? "t" + std::to_string(t->id) : "null";
}

// Handles are only accepted when this kit handed them out and they are still alive, so a stale or foreign
// pointer is a harmless failure instead of a crash.
RecordingAudioKit::Sample* RecordingAudioKit::Find(AudioSample* sample) const {
  // The argument is compared by address and not dereferenced, which is why a stale handle can be
  // looked up at all.
  for (Sample* s : samples_)
    if (static_cast<AudioSample*>(s) == sample) return s;
  return nullptr;
}
RecordingAudioKit::Module* RecordingAudioKit::Find(AudioModule* module) const {
  for (Module* m : modules_)
    if (static_cast<AudioModule*>(m) == module) return m;
  return nullptr;
}
RecordingAudioKit::Stream* RecordingAudioKit::Find(AudioStream* stream) const {
  for (Stream* t : streams_)
    if (static_cast<AudioStream*>(t) == stream) return t;
  return nullptr;
}

// Guards the indexing of channels_. After Close or a failed Init it refuses any channel number.
bool RecordingAudioKit::ValidChannel(int channel) const {
  return initialised && channel >= 0 && channel < static_cast<int>(channels_.size());
}

int RecordingAudioKit::LiveSamples() const { return static_cast<int>(samples_.size()); }
int RecordingAudioKit::LiveModules() const { return static_cast<int>(modules_.size()); }
int RecordingAudioKit::LiveStreams() const { return static_cast<int>(streams_.size()); }
int RecordingAudioKit::ChannelVolume(int channel) const {
  return ValidChannel(channel) ? channels_[channel].volume : -1;
}
bool RecordingAudioKit::ChannelPaused(int channel) const {
  return ValidChannel(channel) && channels_[channel].paused;
}
int RecordingAudioKit::ChannelLoopMode(int channel) const {
  return ValidChannel(channel) ? channels_[channel].loopMode : -1;
}

// Matches by plain prefix: "SetChannelVolume" also finds "SetChannelVolumeAbsolute 0 64", while a
// trailing space after the name limits it to the one call. An empty prefix returns the whole log.
std::vector<std::string> RecordingAudioKit::CallsStartingWith(const std::string& prefix) const {
  std::vector<std::string> out;
  for (const std::string& c : calls)
    if (c.compare(0, prefix.size(), prefix) == 0) out.push_back(c);
  return out;
}
int RecordingAudioKit::CountCalls(const std::string& prefix) const {
  return static_cast<int>(CallsStartingWith(prefix).size());
}

void RecordingAudioKit::SelectMixer(int type) {
  Log("SelectMixer " + std::to_string(type));
  mixerType = type;
}

void RecordingAudioKit::SetOutputBuffer(int milliseconds) {
  Log("SetOutputBuffer " + std::to_string(milliseconds));
  outputBufferMs = milliseconds;
}

bool RecordingAudioKit::Init(int outputRate, int count, unsigned flags) {
  Log("Init " + std::to_string(outputRate) + " " + std::to_string(count) + " " + std::to_string(flags));
  // Initialising again invalidates the handles given out earlier. The flag is cleared before the
  // checks below, so a failed second Init leaves the kit closed.
  if (initialised) ReleaseAll();
  initialised = false;
  // Counts down scripted failures: with 2, two calls fail and the third goes on to the argument
  // check. Calls with bad arguments use up a failure too.
  if (initFailures > 0) {
    --initFailures;
    return false;
  }
  if (outputRate <= 0 || count <= 0) return false;
  initialised = true;
  rate = outputRate;
  channelCount = count;
  channels_.assign(static_cast<size_t>(count), Channel{});
  effectsActive_ = musicActive_ = true;
  return true;
}

void RecordingAudioKit::Close() {
  Log("Close");
  ReleaseAll();
  initialised = false;
}

AudioSample* RecordingAudioKit::LoadSample(int index, const void* data, unsigned mode, int offset, int length) {
  Log("LoadSample " + std::to_string(index) + " " + Hex(mode) + " " + std::to_string(offset) + " " +
      std::to_string(length));
  // The data is only tested for null, not read. Calls refused here do not use up a scripted null
  // result, as the counter is checked afterwards.
  if (!initialised || data == nullptr || length <= 0) return nullptr;
  if (nullSamples > 0) {
    --nullSamples;
    return nullptr;
  }
  Sample* s = new Sample;
  s->id = nextSample_++;
  s->length = length;
  samples_.push_back(s);
  return s;
}

void RecordingAudioKit::FreeSample(AudioSample* sample) {
  Log("FreeSample " + Name(sample));
  Sample* s = Find(sample);
  if (s == nullptr) return;
  // Channels playing this sample go back to idle before the delete, so none keeps a pointer to
  // freed memory.
  for (Channel& c : channels_)
    if (c.sample == s) c = Channel{};
  samples_.erase(std::find(samples_.begin(), samples_.end(), s));
  delete s;
}

// Picks the channel for a play call and resets it. A queued result wins over the request and is
// returned as it is, even when it names no real channel: with -1 and 3 queued, the first call gets
// -1 and the second 3. Otherwise "any" takes the lowest idle channel, or -1 when none is idle, and
// an explicit number takes over that channel even if busy.
int RecordingAudioKit::TakeChannel(int requested) {
  int channel = -1;
  if (!channelResults.empty()) {
    channel = channelResults.front();
    channelResults.pop_front();
  } else if (requested == AudioAnyChannel) {
    for (size_t i = 0; i < channels_.size(); ++i)
      if (!channels_[i].busy) {
        channel = static_cast<int>(i);
        break;
      }
  } else if (ValidChannel(requested)) {
    channel = requested;
  }
  if (ValidChannel(channel)) {
    Channel& c = channels_[channel];
    // A stream that held this channel is detached first, or it would go on reading the pause state
    // of a channel that now belongs to another sound.
    for (Stream* t : streams_)
      if (t->channel == channel) t->channel = -1;
    // Volume, loop mode and pause left by the previous sound are dropped here, so callers must set
    // them after playing, not before.
    c = Channel{};
    c.busy = true;
  }
  return channel;
}

int RecordingAudioKit::PlaySample(int channel, AudioSample* sample, AudioUnit* effectUnit, bool paused) {
  Log("PlaySample " + std::to_string(channel) + " " + Name(sample) + (effectUnit ? " unit" : "") +
      (paused ? " paused" : ""));
  if (!initialised || Find(sample) == nullptr) return -1;
  if (channel < AudioAnyChannel) return -1;
  int taken = TakeChannel(channel);
  // A scripted result may lie outside the table, so it is checked before indexing and still
  // returned to the caller. The channel then stays busy until it is stopped, reused or its sample
  // is freed; the sample's length does not end it.
  if (ValidChannel(taken)) {
    channels_[taken].paused = paused;
    channels_[taken].sample = Find(sample);
  }
  return taken;
}

bool RecordingAudioKit::SetLoopMode(int channel, int loopMode) {
  Log("SetLoopMode " + std::to_string(channel) + " " + std::to_string(loopMode));
  if (!ValidChannel(channel)) return false;
  channels_[channel].loopMode = loopMode;
  return true;
}

bool RecordingAudioKit::SetChannelVolume(int channel, int volume) {
  Log("SetChannelVolume " + std::to_string(channel) + " " + std::to_string(volume));
  if (!ValidChannel(channel)) return false;
  channels_[channel].volume = ClampVolume(volume);
  return true;
}

// Has the same effect on the model as SetChannelVolume; only the logged name differs.
bool RecordingAudioKit::SetChannelVolumeAbsolute(int channel, int volume) {
  Log("SetChannelVolumeAbsolute " + std::to_string(channel) + " " + std::to_string(volume));
  if (!ValidChannel(channel)) return false;
  channels_[channel].volume = ClampVolume(volume);
  return true;
}

bool RecordingAudioKit::SetChannelPaused(int channel, bool paused) {
  Log("SetChannelPaused " + std::to_string(channel) + " " + (paused ? "1" : "0"));
  if (!ValidChannel(channel)) return false;
  Channel& c = channels_[channel];
  // Acts only on a real change, so pausing twice does not add the elapsed time twice. Example:
  // playing from tick 1000 with baseMs 0 and paused at 1500, baseMs becomes 500; resumed at 4000,
  // the time reads 700 at tick 4200.
  if (c.stream != nullptr && c.paused != paused) {
    // The stream's time stands still while its channel is paused.
    if (paused) c.stream->baseMs += static_cast<int>(Now() - c.stream->baseTick);
    c.stream->baseTick = Now();
  }
  c.paused = paused;
  return true;
}

bool RecordingAudioKit::StopChannel(int channel) {
  Log("StopChannel " + std::to_string(channel));
  if (!ValidChannel(channel)) return false;
  for (Stream* t : streams_)
    if (t->channel == channel) t->channel = -1;
  channels_[channel] = Channel{};
  return true;
}

bool RecordingAudioKit::IsChannelPlaying(int channel) {
  Log("IsChannelPlaying " + std::to_string(channel));
  if (!ValidChannel(channel)) return false;
  // The override applies only to valid channels: 0 reports stopped, a positive value reports
  // playing, and a negative one leaves the answer to the model.
  if (playingOverride >= 0) return playingOverride != 0;
  return channels_[channel].busy;
}

AudioModule* RecordingAudioKit::LoadModule(const void* data, int offset, int length, unsigned mode,
                                           const int* sampleList) {
  Log("LoadModule " + std::to_string(offset) + " " + std::to_string(length) + " " + Hex(mode) +
      (sampleList ? " list" : ""));
  if (!initialised || data == nullptr || length <= 0) return nullptr;
  if (nullModules > 0) {
    --nullModules;
    return nullptr;
  }
  Module* m = new Module;
  m->id = nextModule_++;
  modules_.push_back(m);
  return m;
}

int RecordingAudioKit::ModuleFormat(AudioModule* module) {
  Log("ModuleFormat " + Name(module));
  return Find(module) ? moduleFormat : AudioFormatNone;
}

bool RecordingAudioKit::SetModuleMasterVolume(AudioModule* module, int volume) {
  Log("SetModuleMasterVolume " + Name(module) + " " + std::to_string(volume));
  Module* m = Find(module);
  if (m == nullptr) return false;
  m->volume = ClampVolume(volume);
  return true;
}

bool RecordingAudioKit::SetModulePanSeparation(AudioModule* module, float separation) {
  Log("SetModulePanSeparation " + Name(module) + " " + Float(separation));
  Module* m = Find(module);
  if (m == nullptr) return false;
  m->separation = separation;
  return true;
}

bool RecordingAudioKit::StartModule(AudioModule* module) {
  Log("StartModule " + Name(module));
  Module* m = Find(module);
  if (m == nullptr) return false;
  // At most one module plays at a time, so starting one stops the others. It also lifts a pause
  // set earlier on this module.
  for (Module* other : modules_) other->playing = false;
  m->playing = true;
  m->paused = false;
  return true;
}

bool RecordingAudioKit::StopAllModules() {
  Log("StopAllModules");
  if (!initialised) return false;
  for (Module* m : modules_) m->playing = false;
  return true;
}

bool RecordingAudioKit::FreeModule(AudioModule* module) {
  Log("FreeModule " + Name(module));
  Module* m = Find(module);
  if (m == nullptr) return false;
  modules_.erase(std::find(modules_.begin(), modules_.end(), m));
  delete m;
  return true;
}

bool RecordingAudioKit::SetModulePaused(AudioModule* module, bool paused) {
  Log("SetModulePaused " + Name(module) + " " + (paused ? "1" : "0"));
  Module* m = Find(module);
  if (m == nullptr) return false;
  m->paused = paused;
  return true;
}

bool RecordingAudioKit::SetModuleSpeed(AudioModule* module, float factor) {
  Log("SetModuleSpeed " + Name(module) + " " + Float(factor));
  Module* m = Find(module);
  // Written as a negated comparison so that NaN is refused along with zero and negative factors.
  if (m == nullptr || !(factor > 0.0f)) return false;
  m->speed = factor;
  return true;
}

bool RecordingAudioKit::SetStreamBufferSize(int milliseconds) {
  Log("SetStreamBufferSize " + std::to_string(milliseconds));
  return initialised && !streamBufferFails && milliseconds > 0;
}

AudioStream* RecordingAudioKit::OpenStream(const void* data, unsigned mode, int offset, int length) {
  Log("OpenStream " + Hex(mode) + " " + std::to_string(offset) + " " + std::to_string(length));
  if (!initialised || data == nullptr || length <= 0) return nullptr;
  if (nullStreams > 0) {
    --nullStreams;
    return nullptr;
  }
  Stream* t = new Stream;
  t->id = nextStream_++;
  streams_.push_back(t);
  return t;
}

int RecordingAudioKit::PlayStream(int channel, AudioStream* stream) {
  Log("PlayStream " + std::to_string(channel) + " " + Name(stream));
  Stream* t = Find(stream);
  if (t == nullptr || channel < AudioAnyChannel) return -1;
  // Returns before TakeChannel, so a repeated play neither consumes a scripted channel result nor
  // restarts the stream's time.
  if (t->channel >= 0) return t->channel;  // already playing
  int taken = TakeChannel(channel);
  if (!ValidChannel(taken)) return taken;
  channels_[taken].stream = t;
  t->channel = taken;
  // Time counts on from baseMs, so a SetStreamTime made before playing chooses the starting point.
  t->baseTick = Now();
  return taken;
}

int RecordingAudioKit::GetStreamTime(AudioStream* stream) {
  Log("GetStreamTime " + Name(stream));
  Stream* t = Find(stream);
  if (t == nullptr) return -1;
  if (t->channel < 0 || channels_[t->channel].paused) return t->baseMs;
  // The subtraction is unsigned, so it survives the tick counter wrapping: from 0xFFFFFFF0 to 0x10
  // gives 32 ms.
  return t->baseMs + static_cast<int>(Now() - t->baseTick);
}

bool RecordingAudioKit::SetStreamTime(AudioStream* stream, int milliseconds) {
  Log("SetStreamTime " + Name(stream) + " " + std::to_string(milliseconds));
  Stream* t = Find(stream);
  if (t == nullptr || milliseconds < 0) return false;
  // Both halves of the time are replaced together. Set to 3000 at tick 5000, a playing stream
  // reads 3250 at tick 5250; keeping the old tick would add the time played before the jump.
  t->baseMs = milliseconds;
  t->baseTick = Now();
  return true;
}

// Frees the channel and rewinds to 0, but the stream stays open and can be played again.
// StopChannel, by contrast, leaves baseMs as it was.
bool RecordingAudioKit::StopStream(AudioStream* stream) {
  Log("StopStream " + Name(stream));
  Stream* t = Find(stream);
  if (t == nullptr) return false;
  if (t->channel >= 0) channels_[t->channel] = Channel{};
  t->channel = -1;
  t->baseMs = 0;
  return true;
}

bool RecordingAudioKit::CloseStream(AudioStream* stream) {
  Log("CloseStream " + Name(stream));
  Stream* t = Find(stream);
  if (t == nullptr) return false;
  // The channel is cleared before the delete, since SetChannelPaused would otherwise follow its
  // pointer to the freed stream.
  if (t->channel >= 0) channels_[t->channel] = Channel{};
  streams_.erase(std::find(streams_.begin(), streams_.end(), t));
  delete t;
  return true;
}

AudioUnit* RecordingAudioKit::GetEffectsUnit() {
  Log("GetEffectsUnit");
  return initialised ? effectsUnit_ : nullptr;
}

AudioUnit* RecordingAudioKit::GetMusicUnit() {
  Log("GetMusicUnit");
  return initialised ? musicUnit_ : nullptr;
}

bool RecordingAudioKit::SetUnitActive(AudioUnit* unit, bool active) {
  // The name is worked out before any check so that refused calls are logged too; a pointer that
  // is neither unit appears as "?".
  const char* name = unit == nullptr ? "null" : unit == effectsUnit_ ? "effects" : unit == musicUnit_ ? "music" : "?";
  Log(std::string("SetUnitActive ") + name + " " + (active ? "1" : "0"));
  if (!initialised) return false;
  if (unit == effectsUnit_) {
    effectsActive_ = active;
  } else if (unit == musicUnit_) {
    musicActive_ = active;
  } else {
    return false;
  }
  return true;
}

RecordingAudioKit* HeadlessAudioKit() {
  // Created on the first call and shared by all callers, so settings and log lines carry over from
  // one user to the next until Reset.
  static RecordingAudioKit kit;
  return &kit;
}
