// The SDL2 desktop backend: a real window showing the device's screen (no SDL types here, so the shared core
// may include it).
#pragma once

#include <cstdint>
#include <vector>

#include "device/core/backend.h"

struct SdlConfig {
  int32_t screenWidth = 240;  // the device's portrait screen: 240 x 320, 480 x 640 or 240 x 240
  int32_t screenHeight = 320;
  // Integer zoom of the window; 0 for the largest that fits the display's usable area. A zoom that does not
  // fit is lowered to the largest that does, with a line on stderr.
  int32_t zoom = 0;
  // Quarter turns (counter-clockwise) of the view for the picture at start; -1 for the upright view of a
  // picture turned clockwise on a portrait screen (3), or of the square screen's unturned picture (0). Once
  // the program's picture orientation is known (SdlFollowPictureOrientation), the view follows it.
  int32_t viewTurns = -1;
  // Further quarter turns by hand, kept when the view follows the picture; the R key adds one.
  int32_t handTurns = 0;
};

// Starts SDL's video; returns the backend, or null when no window could show (SDL cannot start, it fell back
// to its offscreen or dummy driver without SDL_VIDEODRIVER naming it, or the X display takes the connection
// and sends nothing back within 5 s; SdlStartError says why). The window itself opens with the program's first
// top-level window (or its first frame), placed again with the window manager's frame once that is known.
// Until the window is open SIGINT and SIGTERM end the program (device/sdl/stop_signals.h); afterwards SDL's
// handlers turn them into a close of the main window.
DeviceBackend* StartSdlBackend(const SdlConfig& config);
const char* SdlStartError();

// How the program turns its picture on the portrait screen, asked at every presented frame: 1 unturned, 2 a
// quarter turn clockwise (screen (x, y) shows picture (W - 1 - y, x)), 4 counter-clockwise (screen (x, y)
// shows picture (y, H - 1 - x)); other answers leave the view as it is. The window turns its view so that the
// picture stands upright, as the player turns the handheld in the hand. Null: the view stays as set.
void SdlFollowPictureOrientation(int32_t (*orientation)());

// For tests of the desktop backend: the window's pixels now (0xAARRGGBB, row-major), its size, and the view.
std::vector<uint32_t> SdlReadWindowPixels(int* width, int* height);
void SdlSetViewTurns(int32_t turns);
// True once the backend's window has opened.
bool SdlWindowOpen();
// Stops the backend and SDL's video (the headless backend takes over).
void StopSdlBackend();
