// The hot half of the mixer kit: the callback's mixing and the decoder's refills.

#include <algorithm>
#include <chrono>
#include <cstring>

#include "device/sdl/audio_mixer_kit.h"
#include "device/sdl/audio_mixer_records.h"

namespace {
// Refills smaller than this wait for the next pass, so the decoder works in useful chunks.
constexpr int RefillFrames = 256;

// Adds run frames of a mono source at volume (0..256) into an accumulator of outputChannels per frame.
inline void AddMono(int32_t* acc, const int16_t* source, int run, int volume, int outputChannels) {
  // A volume of 256 is unity gain: 1000 at 128 gives 128000 >> 8 = 500. The shift rounds towards
  // minus infinity, so -3 at 128 becomes -2.
  if (outputChannels == 1) {
    for (int i = 0; i < run; ++i) acc[i] += (source[i] * volume) >> 8;
  } else {
    // Any layout other than mono is written as two values per frame, so the output must have one
    // or two channels.
    for (int i = 0; i < run; ++i) {
      int32_t v = (source[i] * volume) >> 8;
      acc[2 * i] += v;
      acc[2 * i + 1] += v;
    }
  }
}

// Adds run frames already in the output layout.
inline void AddFrames(int32_t* acc, const int16_t* source, int values, int volume) {
  // At full volume the multiply and shift would give the same values back, so they are skipped.
  if (volume == 256) {
    for (int i = 0; i < values; ++i) acc[i] += source[i];
  } else {
    for (int i = 0; i < values; ++i) acc[i] += (source[i] * volume) >> 8;
  }
}
}  // namespace

// SDL passes the length in bytes; with stereo output a frame is 4 bytes, so 4096 bytes are 1024
// frames.
void MixerAudioKit::Callback(void* self, uint8_t* bytes, int length) {
  auto* kit = static_cast<MixerAudioKit*>(self);
  int frames = length / static_cast<int>(sizeof(int16_t) * kit->outputChannels_);
  kit->Mix(reinterpret_cast<int16_t*>(bytes), frames);
}

void MixerAudioKit::Mix(int16_t* out, int frames) {
  std::lock_guard<std::mutex> hold(mixLock_);
  const int oc = outputChannels_;
  // The accumulator has a fixed size, so a longer request is mixed in pieces rather than by
  // allocating under the lock.
  const int piece = static_cast<int>(accumulator_.size()) / oc;
  while (frames > 0) {
    int n = std::min(frames, piece);
    std::fill(accumulator_.begin(), accumulator_.begin() + static_cast<size_t>(n) * oc, 0);
    // Skipping an inactive unit also leaves its positions and rings untouched, which is why it
    // resumes where it stopped.
    if (effectsActive_) MixChannels(n);
    if (musicActive_) MixModule(n);
    const int32_t* acc = accumulator_.data();
    // Clipping waits until every source is in the sum: 30000 + 30000 - 40000 comes out as 20000,
    // where clipping after each addition would lose part of it.
    for (int i = 0; i < n * oc; ++i) out[i] = static_cast<int16_t>(std::clamp<int32_t>(acc[i], -32768, 32767));
    out += static_cast<size_t>(n) * oc;
    frames -= n;
    // Frames count even when both units are inactive, so the frame count follows the output and
    // not the sources.
    framesMixed_ += n;
  }
}

void MixerAudioKit::MixChannels(int frames) {
  const int oc = outputChannels_;
  for (Channel& c : channels_) {
    if (c.paused) continue;
    if (c.sample != nullptr) {
      const std::vector<int16_t>& data = c.sample->frames;
      const int64_t length = static_cast<int64_t>(data.size());
      int done = 0;
      while (done < frames) {
        // A run ends at the end of the sample or of the buffer. A looping sample of 100 frames at
        // position 90 fills 256 frames with runs of 10, 100, 100 and 46.
        int run = static_cast<int>(std::min<int64_t>(frames - done, length - c.position));
        // At volume 0 only the adding is skipped; the position still advances, so a channel turned
        // up again is where it would have been.
        if (c.volume > 0) AddMono(&accumulator_[static_cast<size_t>(done) * oc], data.data() + c.position, run,
                                  c.volume, oc);
        done += run;
        c.position += run;
        if (c.position >= length) {
          if (c.loopMode != AudioLoopNormal) {
            // Resetting the whole record frees the channel and also puts volume, loop mode and
            // pause back to their defaults.
            c = Channel{};
            break;
          }
          c.position = 0;
        }
      }
    } else if (c.stream != nullptr) {
      Stream* s = c.stream;
      int done = 0;
      while (done < frames) {
        int run = 0;
        // Peek stops at the physical end of the ring, so data that wraps round takes a second pass
        // of this loop.
        const int16_t* source = s->ring.Peek(frames - done, &run);
        if (run == 0) break;  // the decoder is behind: this buffer gets a gap rather than a wait
        if (c.volume > 0) AddFrames(&accumulator_[static_cast<size_t>(done) * oc], source, run * oc, c.volume);
        s->ring.Consume(run);
        s->consumedFrames += run;
        done += run;
      }
      // The ended flag alone is not enough: frames decoded earlier may still wait in the ring and
      // have to be heard first.
      if (s->ended && s->ring.Available() == 0) DetachStream(s);
    }
  }
}

void MixerAudioKit::MixModule(int frames) {
  Module* m = playingModule_;
  if (m == nullptr || m->paused) return;
  const int oc = outputChannels_;
  int done = 0;
  while (done < frames) {
    int run = 0;
    const int16_t* source = m->ring.Peek(frames - done, &run);
    if (run == 0) break;
    // A muted module still consumes its frames, so the song moves on in silence.
    if (!m->muted) AddFrames(&accumulator_[static_cast<size_t>(done) * oc], source, run * oc, 256);
    m->ring.Consume(run);
    done += run;
  }
  if (m->ended && m->ring.Available() == 0) playingModule_ = nullptr;
}

void MixerAudioKit::DecodeSources() {
  // The decoder lock is held for the whole pass and keeps the module and the stream list in place,
  // while the mixer lock is taken only for brief moments inside it.
  std::lock_guard<std::mutex> decode(decodeLock_);
  const int oc = outputChannels_;
  const int chunk = static_cast<int>(decodeScratch_.size()) / oc;
  int16_t* scratch = decodeScratch_.data();

  Module* m;
  int free;
  {
    std::lock_guard<std::mutex> hold(mixLock_);
    m = playingModule_;
    free = m != nullptr && !m->ended ? m->ring.Free() : 0;
  }
  // The module cannot go away meanwhile: freeing it takes the decoder lock.
  while (free >= RefillFrames) {
    int want = std::min(free, chunk);
    // Rendering runs without the mixer lock, so the callback can go on draining the ring
    // meanwhile.
    int got = m->player.Render(rate_, oc, want, scratch);
    std::lock_guard<std::mutex> hold(mixLock_);
    // The mixer only consumes, so the space measured before rendering is still there and all
    // frames fit.
    m->ring.Write(scratch, got);
    if (got < want) m->ended = true;
    // The module may have been replaced or stopped during rendering; filling its ring then ends
    // after this chunk.
    free = m->ended || playingModule_ != m ? 0 : m->ring.Free();
  }

  for (const auto& owned : streams_) {
    Stream* s = owned.get();
    {
      std::lock_guard<std::mutex> hold(mixLock_);
      free = s->channel >= 0 && !s->ended ? s->ring.Free() : 0;
    }
    while (free >= RefillFrames) {
      int want = std::min(free, chunk);
      int got = s->decoder.Decode(want, scratch);
      bool end = false;
      if (got < want) {
        // Looping streams go on from the start; one that yields nothing even there has ended.
        if (s->loop && s->decoder.SeekMs(0)) {
          // A short but non-empty chunk is written as it is, and the next round continues from the
          // start. Only an empty one is decoded again here, so an empty stream cannot spin for
          // ever.
          if (got == 0) got = s->decoder.Decode(want, scratch);
          end = got == 0;
        } else {
          end = true;
        }
      }
      std::lock_guard<std::mutex> hold(mixLock_);
      s->ring.Write(scratch, got);
      if (end) s->ended = true;
      free = s->ended || s->channel < 0 ? 0 : s->ring.Free();
    }
  }
}

void MixerAudioKit::DecoderLoop() {
  std::unique_lock<std::mutex> wait(wakeLock_);
  while (!quit_) {
    wait.unlock();
    DecodeSources();
    wait.lock();
    // A wake-up that arrived during decoding has left wakePending_ set, so the wait returns at
    // once; otherwise the rings are looked at again after 5 ms.
    wake_.wait_for(wait, std::chrono::milliseconds(5), [this] { return quit_ || wakePending_; });
    wakePending_ = false;
  }
}

void MixerAudioKit::RenderManual(int16_t* out, int frames) {
  // Before Init the channel count is 0, so the silence is written as if for one channel.
  if (output_ != Output::Manual || !open_) {
    if (frames > 0) std::memset(out, 0, sizeof(int16_t) * static_cast<size_t>(frames) * std::max(outputChannels_, 1));
    return;
  }
  const int oc = outputChannels_;
  while (frames > 0) {
    // Decoding comes before each device-sized step, because the rings may hold less than the whole
    // request.
    int n = std::min(frames, deviceFrames_);
    DecodeSources();
    Mix(out, n);
    out += static_cast<size_t>(n) * oc;
    frames -= n;
  }
}
