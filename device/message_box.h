// Modal message boxes.
//
// Headless: the box is recorded (HeadlessMessageBoxes), never shown, and answers IDOK at once; a test may let
// the virtual clock run while the box is "up" (HeadlessSetMessageBoxPump), dispatching the messages that a
// modal loop would. Desktop: a real SDL message box with one OK button.
#pragma once

#include "device/win_types.h"

constexpr UINT MB_OK = 0x00000000;
constexpr UINT MB_ICONHAND = 0x00000010;
constexpr UINT MB_ICONQUESTION = 0x00000020;
constexpr UINT MB_ICONEXCLAMATION = 0x00000030;
constexpr UINT MB_ICONASTERISK = 0x00000040;

constexpr int IDOK = 1;

// Shows the text with the caption and waits for the user; the owner may be null. Returns IDOK.
int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT flags);
