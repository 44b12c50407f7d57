// One tracker module rendered by libopenmpt: the format code, the three render settings the kit offers (master
// gain, stereo separation, tempo factor) and rendering to 16-bit frames at the output rate.
#pragma once

#include <cstdint>

struct openmpt_module;

class AudioModulePlayer {
public:
  AudioModulePlayer() = default;
  ~AudioModulePlayer();
  AudioModulePlayer(const AudioModulePlayer&) = delete;
  AudioModulePlayer& operator=(const AudioModulePlayer&) = delete;

  // False when the data is not a module libopenmpt reads. loop: the song repeats for ever.
  bool Load(const void* data, int length, bool loop);
  // One of the AudioFormat codes of device/audio_kit.h.
  int FormatCode() const { return format_; }
  // volume 0..256 (256 leaves the module's own level).
  void SetMasterVolume(int volume);
  // 0..1: 1 full stereo, 0 mono.
  void SetStereoSeparation(float separation);
  // > 0: the factor applied to the module's tempo.
  void SetTempoFactor(double factor);
  void Rewind();
  // Renders up to count frames of channels (1 or 2) interleaved; fewer (0) at the end of a song that does not loop.
  int Render(int rate, int channels, int count, int16_t* out);
  // Where the song is: the order and the row within its pattern.
  int CurrentOrder() const;
  int CurrentRow() const;

private:
  openmpt_module* module_ = nullptr;
  int format_ = 0;
};
