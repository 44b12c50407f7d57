/*
 * Hands out the selected audio kit, or the headless one while none is selected.
 */
#include "device/audio_kit.h"

#include "device/headless/audio_recording_kit.h"

namespace {
AudioKit* gSelectedAudioKit = nullptr;
}

AudioKit* GetAudioKit() { return gSelectedAudioKit != nullptr ? gSelectedAudioKit : HeadlessAudioKit(); }

void SelectAudioKit(AudioKit* kit) { gSelectedAudioKit = kit; }
