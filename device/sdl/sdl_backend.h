// The SDL2 desktop backend: a real window showing the device's screen (no SDL types here, so the shared core
// may include it).
#pragma once

#include <cstdint>
#include <vector>

#include "device/core/backend.h"

struct SdlConfig {
  int32_t screenWidth = 240;  // the device's portrait screen: 240 x 320, 480 x 640 or 240 x 240
  int32_t screenHeight = 320;
  int32_t zoom = 0;  // integer zoom of the window; 0 picks 2 for small screens and 1 for VGA
  // Quarter turns (counter-clockwise) of the view. 3 shows the game's picture upright as a player holds the
  // device for the game's default orientation (turned clockwise); 1 suits the counter-clockwise one, which
  // the display surface opens with. The R key turns further.
  int32_t viewTurns = 3;
};

// Starts SDL's video and the window; returns the backend, or null when SDL cannot start (no display).
DeviceBackend* StartSdlBackend(const SdlConfig& config);

// For tests of the desktop backend: the window's pixels now (0xAARRGGBB, row-major), its size, and the view.
std::vector<uint32_t> SdlReadWindowPixels(int* width, int* height);
void SdlSetViewTurns(int32_t turns);
// Stops the backend and SDL's video (the headless backend takes over).
void StopSdlBackend();
