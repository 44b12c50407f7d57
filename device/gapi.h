// The game display and input library: the device's frame buffer and its hardware buttons.
//
// GXGetDisplayProperties tells the frame buffer's geometry; pixel (x, y) lies at
// GXBeginDraw() + x * cbxPitch + y * cbyPitch (bytes; either pitch may be negative), 16-bit Rgb565. The pointer
// is valid from GXBeginDraw to GXEndDraw; at GXEndDraw the pixels appear on the screen. GXBeginDraw returns null
// while the display is not open. Input: while open, the hardware buttons arrive as WM_KEYDOWN and WM_KEYUP
// (VK_APP1 ...) to the focus window. Headless: the frame buffers lie in memory between guard bands and tests
// read them (device/headless/headless.h).
#pragma once

#include "device/win_types.h"

struct GXDisplayProperties {
  DWORD cxWidth;
  DWORD cyHeight;
  LONG cbxPitch;
  LONG cbyPitch;
  LONG cBPP;
  DWORD ffFormat;
};

// Format flags.
constexpr DWORD kfLandscape = 0x0008;
constexpr DWORD kfPalette = 0x0010;
constexpr DWORD kfDirect = 0x0020;
constexpr DWORD kfDirect555 = 0x0040;
constexpr DWORD kfDirect565 = 0x0080;
constexpr DWORD kfDirect888 = 0x0100;
constexpr DWORD kfDirect444 = 0x0200;
constexpr DWORD kfDirectInverted = 0x0400;

// GXOpenDisplay flags.
constexpr DWORD GX_FULLSCREEN = 0x01;
constexpr DWORD GX_NORMALKEYS = 0x02;

int GXOpenDisplay(HWND window, DWORD flags);  // 1 on success
int GXCloseDisplay();
GXDisplayProperties GXGetDisplayProperties();
void* GXBeginDraw();
int GXEndDraw();
int GXOpenInput();
int GXCloseInput();

// The frame buffer of the one device model that has it at a fixed address ("Compaq iPAQ H3800", whose
// GAPI geometry is 240 x 320 with x pitch -640 and y pitch 2): pixel (0, 0) of that buffer, usable without
// GXBeginDraw (the screen shows what is written there). Null on every other device.
void* GetFixedFrameBuffer();
