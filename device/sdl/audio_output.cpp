#include "device/sdl/audio_output.h"

#include <dlfcn.h>

namespace {

// ALSA's error hook (snd_lib_error_set_handler), found at run time: the library is loaded only when SDL
// uses it, and its headers are not needed for this one call.
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int error, const char* format,
                                  ...);
using AlsaSetErrorHandler = int (*)(AlsaErrorHandler handler);

void QuietAlsa(const char*, int, const char*, int, const char*, ...) {}

// Keeps ALSA's error lines off stderr for its lifetime, then gives ALSA its own handler back.
class AlsaErrorsQuiet {
 public:
  AlsaErrorsQuiet() {
    library_ = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
    if (library_ == nullptr) return;
    set_ = reinterpret_cast<AlsaSetErrorHandler>(dlsym(library_, "snd_lib_error_set_handler"));
    if (set_ != nullptr) set_(&QuietAlsa);
  }
  ~AlsaErrorsQuiet() {
    if (set_ != nullptr) set_(nullptr);
    if (library_ != nullptr) dlclose(library_);
  }
  AlsaErrorsQuiet(const AlsaErrorsQuiet&) = delete;
  AlsaErrorsQuiet& operator=(const AlsaErrorsQuiet&) = delete;

 private:
  void* library_ = nullptr;
  AlsaSetErrorHandler set_ = nullptr;
};

class SdlOutput : public AudioOutput {
 public:
  bool StartSystem() override {
    AlsaErrorsQuiet quiet;
    return SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
  }
  void StopSystem() override { SDL_QuitSubSystem(SDL_INIT_AUDIO); }
  uint32_t OpenDevice(const SDL_AudioSpec& want, SDL_AudioSpec* have) override {
    AlsaErrorsQuiet quiet;
    return SDL_OpenAudioDevice(nullptr, 0, &want, have, 0);
  }
  void PauseDevice(uint32_t device, bool paused) override { SDL_PauseAudioDevice(device, paused ? 1 : 0); }
  void CloseDevice(uint32_t device) override { SDL_CloseAudioDevice(device); }
  int OutputDeviceCount() override {
    AlsaErrorsQuiet quiet;
    return SDL_GetNumAudioDevices(0);
  }
  std::string LastError() override { return SDL_GetError(); }
};

}  // namespace

AudioOutput& SdlAudioOutput() {
  static SdlOutput output;
  return output;
}
