// The system's sound output as the mixer kit uses it: SDL's audio device on the desktop; tests give their own.
//
// A start of the kit asks the system once: when the system says there is no output device at all, the kit's
// further attempts fail without asking again (the system would only say the same, and its sound library
// writes its errors to stderr each time) until the kit is closed. A device that exists but cannot be opened
// now (busy) is asked again on every attempt.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>

class AudioOutput {
 public:
  virtual ~AudioOutput() = default;
  // The audio subsystem: started before a device opens, stopped after it closes (or after a failed open).
  virtual bool StartSystem() = 0;
  virtual void StopSystem() = 0;
  // Opens the default output for `want` (no changes allowed); 0 when it cannot. `have` gets what opened.
  virtual uint32_t OpenDevice(const SDL_AudioSpec& want, SDL_AudioSpec* have) = 0;
  virtual void PauseDevice(uint32_t device, bool paused) = 0;
  // Returns after the last callback has finished.
  virtual void CloseDevice(uint32_t device) = 0;
  // How many output devices the started system lists (0 or less: none).
  virtual int OutputDeviceCount() = 0;
  // Why the last call failed, in the system's words.
  virtual std::string LastError() = 0;
};

// SDL's audio, with the sound library's own error lines kept off stderr while a device opens (the kit says
// in one line what failed).
AudioOutput& SdlAudioOutput();
