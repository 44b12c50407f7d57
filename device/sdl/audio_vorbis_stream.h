// An OGG Vorbis stream decoded from memory by libvorbisfile and converted by SDL to 16-bit frames at the output
// rate and channel count. The data belongs to the caller and must outlive the decoder.
#pragma once

#include <cstdint>
#include <vector>

struct OggVorbis_File;
struct _SDL_AudioStream;

class AudioVorbisStream {
public:
  AudioVorbisStream() = default;
  ~AudioVorbisStream();
  AudioVorbisStream(const AudioVorbisStream&) = delete;
  AudioVorbisStream& operator=(const AudioVorbisStream&) = delete;

  // False when the data is not an OGG Vorbis stream.
  bool Open(const void* data, int length, int outputRate, int outputChannels);
  // Decodes up to count output frames; fewer at the end of the stream (0: the end).
  int Decode(int count, int16_t* out);
  // Seeks to milliseconds from the start (clamped to the length); false when the stream cannot seek.
  bool SeekMs(int64_t milliseconds);
  int64_t LengthMs() const { return lengthMs_; }

  // The read position inside the caller's data (used by the memory callbacks).
  const uint8_t* data = nullptr;
  int64_t size = 0;
  int64_t position = 0;

private:
  OggVorbis_File* file_ = nullptr;
  _SDL_AudioStream* converter_ = nullptr;
  int sourceRate_ = 0;
  int sourceChannels_ = 0;
  int outputRate_ = 0;
  int outputChannels_ = 0;
  int64_t lengthMs_ = 0;
  bool ended_ = false;
  std::vector<int16_t> scratch_;
};
