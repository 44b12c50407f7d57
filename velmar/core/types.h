// Basic types and constants shared by the whole engine and the game.
#pragma once

#include <cstddef>
#include <cstdint>

// Every pixel, surface and colour of the graphics.
typedef uint16_t Rgb565;
// Signed 16.16 fixed point: positions, speeds, blends, angles in degrees.
typedef int32_t Fixed16;

constexpr Fixed16 FixedOne = 65536;
// Magenta marks transparent pixels.
constexpr Rgb565 ColorKey = 0xF81F;
// Passed as a sprite coordinate, leaves that coordinate unchanged.
constexpr int32_t KeepCoord = 87654321;
// Zoom factor of 100 %.
constexpr int32_t ZoomOne = 1024;
// Alpha levels run 0..32; 32 is opaque.
constexpr int32_t AlphaOpaque = 32;
// A sprite's flags AND this give its draw mode.
constexpr uint32_t DrawModeMask = 0x00FFF0F7;

// {left, top, right, bottom}; right and bottom are exclusive.
struct Rect {
  int32_t left;
  int32_t top;
  int32_t right;
  int32_t bottom;
};

// The event argument of key and pen handlers.
enum InputEvent : int32_t {
  InputKeyDown = 1,
  InputKeyUp = 2,
  InputPenMove = 3,
  InputPenDown = 4,
  InputPenUp = 5,
};

// Bit n of a screen's held-keys mask is game key n.
enum GameKey : int32_t {
  GameKeyLeft = 0,
  GameKeyRight = 1,
  GameKeyUp = 2,
  GameKeyDown = 3,
  GameKeySpace = 4,
  GameKeyEscape = 5,
  GameKeyReturn = 6,
  GameKeyApp5 = 7,   // the hardware buttons: 0xC5 gives App5, 0xC1..0xC4 give App1..App4
  GameKeyApp1 = 8,
  GameKeyApp2 = 9,
  GameKeyApp3 = 10,
  GameKeyApp4 = 11,
  GameKeyBackspace = 15,
  GameKeyNone = -1,  // a key without a game key of its own
};

// How the 320 x 240 back buffer is turned onto the portrait screen.
enum DisplayOrientation : int32_t {
  OrientationNone = 1,              // square screens, and the fixed-landscape model
  OrientationClockwise = 2,         // screen (x, y) shows back-buffer (319 - y, x)
  OrientationHalfTurn = 3,          // arrow keys only
  OrientationCounterClockwise = 4,  // screen (x, y) shows back-buffer (y, 239 - x)
};

// Size of the back buffer.
constexpr int32_t BackBufferWidth = 320;
constexpr int32_t BackBufferHeight = 240;
