// The program's main window as the shell makes it (class "Velmar", 10 x 10, a visible pop-up) for tests
// and benchmarks on the headless device, and the closing of a display surface opened on it.
#pragma once

#include "device/window_messages.h"
#include "velmar/platform/win32/ce/display_binding.h"

// Registers the class, creates the window and sets gMainWindow; returns it (null on failure).
HWND OpenMainWindow();
// Destroys gMainWindow when there is one and clears it.
void CloseMainWindow();
// Closes and deletes the surface when there is one, and clears the pointer.
void CloseDisplaySurface(DisplaySurface*& surface);
