/*
 * Wraps one libopenmpt module handle: Load creates it from memory, the setters change how it
 * renders, and Render pulls the next frames, moving the song on. Until a Load succeeds, the
 * setters and Rewind do nothing, and Render and the position queries return 0. There is no lock
 * here, so callers must keep calls on one player from overlapping.
 */
#include "device/sdl/audio_module_player.h"

#include <libopenmpt/libopenmpt.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "device/audio_kit.h"

namespace {
int FormatFromType(const char* type) {
  if (type == nullptr) return AudioFormatOther;
  if (std::strcmp(type, "mod") == 0) return AudioFormatMod;
  if (std::strcmp(type, "s3m") == 0) return AudioFormatS3m;
  if (std::strcmp(type, "xm") == 0) return AudioFormatXm;
  if (std::strcmp(type, "it") == 0) return AudioFormatIt;
  return AudioFormatOther;
}
}  // namespace

AudioModulePlayer::~AudioModulePlayer() {
  if (module_ != nullptr) openmpt_module_destroy(module_);
}

bool AudioModulePlayer::Load(const void* data, int length, bool loop) {
  // A player takes one module for its lifetime; a second Load is refused, so the handle is never
  // overwritten and leaked.
  if (module_ != nullptr || data == nullptr || length <= 0) return false;
  int error = 0;
  // No dither: the library's default one is seeded at random, so the same game would sound different on every
  // run. Without it the 16-bit frames depend on the module and the render settings alone.
  const openmpt_module_initial_ctl ctls[] = {{"dither", "0"}, {nullptr, nullptr}};
  module_ = openmpt_module_create_from_memory2(data, static_cast<size_t>(length), openmpt_log_func_silent, nullptr,
                                               openmpt_error_func_ignore, nullptr, &error, nullptr, ctls);
  if (module_ == nullptr) return false;
  const char* type = openmpt_module_get_metadata(module_, "type");
  format_ = FormatFromType(type);
  // The string is the caller's to free, and only after FormatFromType has read it.
  openmpt_free_string(type);
  openmpt_module_set_repeat_count(module_, loop ? -1 : 0);
  return true;
}

void AudioModulePlayer::SetMasterVolume(int volume) {
  if (module_ == nullptr) return;
  volume = std::clamp(volume, 1, 256);  // 0 is muted by the mixer; the gain needs a finite logarithm
  // Hundredths of a decibel: 256 gives 0, 128 gives -602, 1 gives -4816.
  int millibel = static_cast<int>(std::lround(2000.0 * std::log10(volume / 256.0)));
  openmpt_module_set_render_param(module_, OPENMPT_MODULE_RENDER_MASTERGAIN_MILLIBEL, millibel);
}

void AudioModulePlayer::SetStereoSeparation(float separation) {
  if (module_ == nullptr) return;
  int percent = static_cast<int>(std::lround(std::clamp(separation, 0.0f, 1.0f) * 100.0f));
  openmpt_module_set_render_param(module_, OPENMPT_MODULE_RENDER_STEREOSEPARATION_PERCENT, percent);
}

void AudioModulePlayer::SetTempoFactor(double factor) {
  // Written as a negation so that NaN is refused too; clamp would let it through.
  if (module_ == nullptr || !(factor > 0.0)) return;
  openmpt_module_ctl_set_floatingpoint(module_, "play.tempo_factor", std::clamp(factor, 0.01, 100.0));
}

void AudioModulePlayer::Rewind() {
  if (module_ != nullptr) openmpt_module_set_position_seconds(module_, 0.0);
}

int AudioModulePlayer::Render(int rate, int channels, int count, int16_t* out) {
  if (module_ == nullptr || count <= 0) return 0;
  // count is in frames, so stereo writes up to 2 * count samples to out; any channels value but 1
  // renders stereo.
  size_t done = channels == 1 ? openmpt_module_read_mono(module_, rate, static_cast<size_t>(count), out)
                              : openmpt_module_read_interleaved_stereo(module_, rate, static_cast<size_t>(count), out);
  return static_cast<int>(done);
}

int AudioModulePlayer::CurrentOrder() const {
  return module_ != nullptr ? openmpt_module_get_current_order(module_) : 0;
}

int AudioModulePlayer::CurrentRow() const { return module_ != nullptr ? openmpt_module_get_current_row(module_) : 0; }
