/*
 * Decodes Vorbis data held in memory through three callbacks that let libvorbisfile read, seek and
 * tell as if in a file. Open sets up the decoder and an SDL audio stream; Decode feeds source PCM
 * into that stream and takes converted frames out until the request is met or the data ends.
 * SeekMs moves the decoder and discards what the converter still holds, which also revives a
 * stream that has ended. Nothing here locks, so calls on one object must not overlap.
 */
#include "device/sdl/audio_vorbis_stream.h"

#include <SDL.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {
size_t ReadMemory(void* out, size_t size, size_t count, void* source) {
  auto* s = static_cast<AudioVorbisStream*>(source);
  if (size == 0) return 0;
  int64_t left = s->size - s->position;
  // Only whole items are copied: with 10 bytes left, items of 4 and a count of 5, two items are
  // read. At the end the count is 0.
  size_t items = std::min<size_t>(count, static_cast<size_t>(std::max<int64_t>(left, 0)) / size);
  std::memcpy(out, s->data + s->position, items * size);
  s->position += static_cast<int64_t>(items * size);
  return items;
}

int SeekMemory(void* source, ogg_int64_t offset, int whence) {
  auto* s = static_cast<AudioVorbisStream*>(source);
  int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? s->position : s->size;
  int64_t target = base + offset;
  // The position just past the last byte is allowed, since the length is found by seeking to the
  // end and asking for the position. A refused seek leaves the position as it was.
  if (target < 0 || target > s->size) return -1;
  s->position = target;
  return 0;
}

long TellMemory(void* source) { return static_cast<long>(static_cast<AudioVorbisStream*>(source)->position); }
}  // namespace

AudioVorbisStream::~AudioVorbisStream() {
  if (file_ != nullptr) {
    ov_clear(file_);
    delete file_;
  }
  if (converter_ != nullptr) SDL_FreeAudioStream(converter_);
}

bool AudioVorbisStream::Open(const void* bytes, int length, int outputRate, int outputChannels) {
  if (file_ != nullptr || bytes == nullptr || length <= 0) return false;
  data = static_cast<const uint8_t*>(bytes);
  size = length;
  position = 0;
  file_ = new OggVorbis_File;
  ov_callbacks callbacks = {ReadMemory, SeekMemory, nullptr, TellMemory};
  // A failed open leaves nothing for ov_clear, so the structure is deleted here and the pointer
  // reset to keep the destructor away from it.
  if (ov_open_callbacks(this, file_, nullptr, 0, callbacks) != 0) {
    delete file_;
    file_ = nullptr;
    return false;
  }
  vorbis_info* info = ov_info(file_, -1);
  // On this exit file_ stays set for the destructor to clear, and the null converter makes Decode
  // and SeekMs refuse.
  if (info == nullptr || info->channels < 1 || info->channels > 8 || info->rate <= 0) return false;
  sourceRate_ = static_cast<int>(info->rate);
  sourceChannels_ = info->channels;
  outputRate_ = outputRate;
  outputChannels_ = outputChannels;
  double seconds = ov_time_total(file_, -1);
  // An unknown total comes back negative and counts as length 0.
  lengthMs_ = seconds > 0 ? static_cast<int64_t>(seconds * 1000.0) : 0;
  converter_ = SDL_NewAudioStream(AUDIO_S16SYS, static_cast<Uint8>(sourceChannels_), sourceRate_, AUDIO_S16SYS,
                                  static_cast<Uint8>(outputChannels_), outputRate_);
  scratch_.resize(4096 * static_cast<size_t>(sourceChannels_));
  return converter_ != nullptr;
}

int AudioVorbisStream::Decode(int count, int16_t* out) {
  if (file_ == nullptr || converter_ == nullptr || count <= 0) return 0;
  const int frameBytes = static_cast<int>(sizeof(int16_t)) * outputChannels_;
  // Work is counted in bytes from here on: 256 stereo frames are 1024 bytes.
  const int wanted = count * frameBytes;
  int done = 0;
  while (done < wanted) {
    // Feed the converter until it holds enough, or the stream has ended and every last frame is out.
    while (SDL_AudioStreamAvailable(converter_) < wanted - done && !ended_) {
      int section = 0;
      // Asks for signed 16-bit values in the machine's byte order, to match the AUDIO_S16SYS input
      // of the converter. The result is a byte count, often less than the buffer holds.
      long got = ov_read(file_, reinterpret_cast<char*>(scratch_.data()),
                         static_cast<int>(scratch_.size() * sizeof(int16_t)), SDL_BYTEORDER == SDL_BIG_ENDIAN, 2, 1,
                         &section);
      if (got == OV_HOLE) continue;  // a gap in the data: decoding goes on after it
      // The end of data, a decoding error and a refused Put all end the stream. The flush releases
      // the last frames the converter was holding back for resampling.
      if (got <= 0 || SDL_AudioStreamPut(converter_, scratch_.data(), static_cast<int>(got)) != 0) {
        ended_ = true;
        SDL_AudioStreamFlush(converter_);
      }
    }
    int got = SDL_AudioStreamGet(converter_, reinterpret_cast<uint8_t*>(out) + done, wanted - done);
    if (got <= 0) break;
    done += got;
  }
  return done / frameBytes;
}

bool AudioVorbisStream::SeekMs(int64_t milliseconds) {
  if (file_ == nullptr || converter_ == nullptr) return false;
  milliseconds = std::clamp<int64_t>(milliseconds, 0, lengthMs_);
  if (ov_time_seek(file_, static_cast<double>(milliseconds) / 1000.0) != 0) return false;
  // Frames from the old position would otherwise be heard after the seek.
  SDL_AudioStreamClear(converter_);
  ended_ = false;
  return true;
}
