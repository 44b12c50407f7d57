// The two fatal reports of the engine: a file that must exist could not be read, and a failed
// assertion. Both write their text to "velmar_error.txt", show it in a message box and end the
// program; neither returns.
#pragma once

#include <cstdint>

#include "device/win_types.h"

// The main window, owner of every message box of the engine; null before the window exists.
extern HWND gMainWindow;
// Set while the main window has lost the focus, and by the fatal reports just before their message
// box: timer messages that arrive meanwhile (the box runs a nested message loop) do nothing.
extern int32_t gWindowInactive;

// "Failed to open file:\n<name>\nexiting application.", exit code 0.
[[noreturn]] void FatalFileError(const char16_t* fileName);

// "In <file>:<line>\n\n<text>\n<detail A>\n<detail B>\n\nexiting application.", exit code 1.
// A null detail reads "<NULL>".
[[noreturn]] void FatalAssert(const char16_t* sourceFile, int32_t line, const char16_t* text,
                              const char* detailA, const char* detailB);
