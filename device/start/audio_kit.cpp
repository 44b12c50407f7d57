#include "device/audio_kit.h"

#include <cstring>

#include "device/core/backend.h"
#include "device/headless/audio_recording_kit.h"
#include "device/sdl/audio_mixer_kit.h"

namespace {
AudioKit* gSelectedAudioKit = nullptr;
}

// The kit follows the device backend: the recording kit while the headless backend runs (every test), the mixer
// on SDL's audio device under any other. A kit selected explicitly wins over both.
AudioKit* GetAudioKit() {
  if (gSelectedAudioKit != nullptr) return gSelectedAudioKit;
  if (std::strcmp(CurrentBackend().Name(), "headless") == 0) return HeadlessAudioKit();
  return SdlAudioKit();
}

void SelectAudioKit(AudioKit* kit) { gSelectedAudioKit = kit; }
