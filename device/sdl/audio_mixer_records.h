// The mixer kit's handle records, shared by its call side (audio_mixer_kit.cpp) and its render side
// (audio_mixer_render.cpp). Not for use outside the kit.
#pragma once

#include <cstdint>
#include <vector>

#include "device/sdl/audio_mixer_kit.h"
#include "device/sdl/audio_module_player.h"
#include "device/sdl/audio_ring.h"
#include "device/sdl/audio_vorbis_stream.h"

struct MixerAudioKit::Sample : AudioSample {
  std::vector<int16_t> frames;  // mono, at the output rate
};

struct MixerAudioKit::Module : AudioModule {
  AudioModulePlayer player;  // decoder lock
  AudioRing ring;            // mixer lock (both ends)
  bool paused = false;       // mixer lock
  bool muted = false;        // mixer lock: master volume 0
  bool ended = false;        // mixer lock: a song that does not loop has been rendered to its end
};

struct MixerAudioKit::Stream : AudioStream {
  AudioVorbisStream decoder;  // decoder lock
  AudioRing ring;             // mixer lock
  bool loop = false;
  int channel = -1;           // mixer lock: the pool channel playing it, -1 none
  bool ended = false;         // mixer lock: decoded to the end (streams that do not loop)
  int64_t consumedFrames = 0; // mixer lock: frames mixed since baseMs
  int64_t baseMs = 0;         // mixer lock: stream time at the last seek
};

struct MixerAudioKit::Unit : AudioUnit {};
