// Makes the hardware buttons and the stylus of every device model look alike to the screens: the model is
// identified from its OEM name, key messages are translated by a built-in table per model (or by the key-map
// file, key_map.h), the arrow keys are turned with the picture and mapped to game keys, and stylus points are
// turned into back-buffer coordinates.
#pragma once

#include <cstdint>

// Device quirk code, chosen by IdentifyDevice from the OEM name; 0 when no model matched.
extern int32_t gDeviceQuirk;
// The OEM name in upper case (ASCII), kept for the whole run; key-map sections are matched against it.
extern char gUpperOemName[128];

// Sets gDeviceQuirk and gUpperOemName from the device's OEM name (8-bit; null reads as empty).
void IdentifyDevice(const char* oemName);

// Key message (WM_KEYDOWN, WM_SYSKEYDOWN or WM_KEYUP) to a device-independent virtual-key code, or 0 when
// the message is to be dropped.
int32_t TranslateKey(uint32_t message, int32_t virtualKey, uint32_t lParam);

// Turns the four arrow keys to match gDisplayOrientation; every other code is returned unchanged.
int32_t RotateArrowKey(int32_t virtualKey);

// The game key of a virtual-key code. Codes without a game key of their own keep their value when it cannot
// be taken for one (16 and above, or negative) and give GameKeyNone otherwise.
int32_t VirtualKeyToGameKey(int32_t virtualKey);

// Stylus point in screen coordinates in, back-buffer coordinates out (always inside the back buffer).
void TransformPen(int32_t* x, int32_t* y);

// Forgets the per-model key state (codes 1 and 11) and the key-map state; for a new run of the shell's tests.
void ResetKeyTranslationState();
