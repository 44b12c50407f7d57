/*
 * Turns a WAV image in memory into 16-bit mono frames in three steps: SDL parses it, a conversion
 * is built from its format to the output's, and the converted bytes are copied into the caller's
 * vector. On failure the vector is left empty.
 */
#include "device/sdl/audio_wav.h"

#include <SDL.h>

#include <cstring>

bool DecodeWavToMono16(const void* data, int length, int outputRate, std::vector<int16_t>* frames) {
  frames->clear();
  if (data == nullptr || length <= 0 || outputRate <= 0) return false;
  SDL_RWops* io = SDL_RWFromConstMem(data, length);
  if (io == nullptr) return false;
  SDL_AudioSpec spec;
  Uint8* pcm = nullptr;
  Uint32 pcmLength = 0;
  // The 1 hands io to SDL, which closes it whether or not loading succeeds.
  if (SDL_LoadWAV_RW(io, 1, &spec, &pcm, &pcmLength) == nullptr) return false;

  SDL_AudioCVT cvt;
  int built = SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, AUDIO_S16SYS, 1, outputRate);
  bool ok = built >= 0;
  if (ok) {
    // A trailing partial frame is dropped: the converter works on whole frames only.
    int frameBytes = SDL_AUDIO_BITSIZE(spec.format) / 8 * spec.channels;
    int usable = frameBytes > 0 ? static_cast<int>(pcmLength) / frameBytes * frameBytes : 0;
    // Conversion happens in place, so the buffer must have room for the largest intermediate
    // result, len_mult times the input.
    std::vector<Uint8> work(static_cast<size_t>(usable) * static_cast<size_t>(cvt.len_mult) + 16);
    if (usable > 0) std::memcpy(work.data(), pcm, static_cast<size_t>(usable));
    cvt.len = usable;
    cvt.buf = work.data();
    // A build result of 0 means the data already has the wanted format, so its bytes are used as
    // they are.
    if (built == 1) ok = SDL_ConvertAudio(&cvt) == 0;
    else cvt.len_cvt = usable;
    if (ok) {
      frames->resize(static_cast<size_t>(cvt.len_cvt) / sizeof(int16_t));
      if (!frames->empty()) std::memcpy(frames->data(), work.data(), frames->size() * sizeof(int16_t));
    }
  }
  SDL_FreeWAV(pcm);
  return ok && !frames->empty();
}
