// Choosing and starting the backend when a program starts.
//
// Options (taken out of the argument list, device/core/device_options.h): --backend=headless|sdl,
// --game-dir=PATH (the game directory, device/files.h), --screen=240x320|480x640|240x240 (the device's screen),
// --zoom=N (the desktop window's integer zoom, 1 to 64; by default the largest that fits the display),
// --turn=N (further quarter turns of the desktop view, 0 to 3, as pressing R; 0 by default), --headless-ms=N
// (a headless run is sent WM_CLOSE after N ms of its clock, 1 to 2^30, and its message loop ends 10 s later
// in any case; 60000 by default). The environment variables VELMAR_BACKEND, VELMAR_GAME_DIR, VELMAR_SCREEN,
// VELMAR_ZOOM, VELMAR_TURN and VELMAR_HEADLESS_MS give the same choices when the option is absent. A bad value
// is named on stderr and the default used. --help or -h prints the options on stdout and ends the process with
// status 0; any other argument, or a game directory that does not exist, is named on stderr and ends it with
// status 2. Without a choice the desktop backend starts when there is a display (DISPLAY, WAYLAND_DISPLAY or
// SDL_VIDEODRIVER set, and SDL starts a driver that shows a window), else the headless one, saying so on
// stderr; with --backend=sdl and no window the process ends with status 2 instead. The start also says on
// stderr when the game directory has no "data.zip" or cannot be written.
//
// A headless start is a run of the program (HeadlessRunFromCommandLine): its message boxes and debugger lines
// go to stderr too.
#pragma once

#include <cstdint>

#include "device/win_types.h"

// Returns the name of the backend that runs ("sdl" or "headless"). Takes the device options out of argv
// (argv[0] stays first) and updates *argc.
const char* DeviceStart(int* argc, char** argv);

// Lets the desktop window follow how the program turns its picture (see SdlFollowPictureOrientation); may be
// called before DeviceStart.
void DeviceFollowPictureOrientation(int32_t (*orientation)());

// The remaining arguments after argv[0], separated by spaces, as the program's 16-bit command line.
LPCWSTR DeviceCommandLine();
