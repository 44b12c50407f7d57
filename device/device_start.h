// Choosing and starting the backend when a program starts.
//
// Options (taken out of the argument list): --backend=headless|sdl, --game-dir=PATH (the game directory,
// device/files.h), --screen=240x320|480x640|240x240 (the device's screen), --zoom=N (the desktop window's
// integer zoom), --turn=N (quarter turns of the desktop view, 3 by default), --headless-ms=N (a headless run is sent WM_CLOSE after N ms of its clock, and its message loop ends 10 s later in any case; default 60000, 0 for no end).
// The environment variables VELMAR_BACKEND, VELMAR_GAME_DIR, VELMAR_SCREEN, VELMAR_ZOOM and VELMAR_TURN give the same
// choices when the option is absent. Without a choice the desktop backend starts when there is a display
// (DISPLAY, WAYLAND_DISPLAY or SDL_VIDEODRIVER set, and SDL starts), else the headless one.
#pragma once

#include "device/win_types.h"

// Returns the name of the backend that runs ("sdl" or "headless"). Leaves in argv the arguments that are
// not device options (argv[0] stays first) and updates *argc.
const char* DeviceStart(int* argc, char** argv);

// The remaining arguments after argv[0], separated by spaces, as the program's 16-bit command line.
LPCWSTR DeviceCommandLine();
