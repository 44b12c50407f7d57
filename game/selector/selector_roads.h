// The working parts of the belt selector game: the colour code of the level bitmap that the road map is
// made from, the directions an item rolls in, and the two records the screen keeps lists of, the
// switches at the T-junctions and the items on the roads. The rules that work on them are members of
// SelectorScreen (selector_roads.cpp).
#pragma once

#include <cstdint>

#include "velmar/core/grow_array.h"
#include "velmar/core/mem_alloc.h"
#include "velmar/core/types.h"

class Sprite;

// The map holds at most this many cells; a larger level bitmap is read only in its top-left part.
constexpr int32_t SelectorMapColumns = 10;
constexpr int32_t SelectorMapRows = 6;

// Pixel values of the level bitmap.
constexpr Rgb565 SelectorCellNothing = 0xFFFF;  // white: no cell
constexpr Rgb565 SelectorCellStart = 0x0000;    // black: the start cell
constexpr Rgb565 SelectorCellRoad = 0x07E0;     // green: a road
constexpr Rgb565 SelectorCellRedBox = 0xF800;
constexpr Rgb565 SelectorCellYellowBox = 0xFFE0;
constexpr Rgb565 SelectorCellCyanBox = 0x07FF;
constexpr Rgb565 SelectorCellGreenBox = 0x0400;  // dark green
constexpr Rgb565 SelectorCellPurpleBox = 0x8010;

// Frames of the road sprite: 0..10 the road shapes, 11..15 the boxes red to purple, 16 the start.
constexpr int32_t SelectorFrameFirstBox = 11;
constexpr int32_t SelectorFrameStart = 16;
// Road shapes that are T-junctions and get a switch.
constexpr int32_t SelectorShapeFirstJunction = 6;
constexpr int32_t SelectorShapeLastJunction = 9;

// Sprite z on the game layer.
constexpr int32_t SelectorRoadZ = 0;
constexpr int32_t SelectorBoxZ = 3;
constexpr int32_t SelectorSwitchZ = 1;
constexpr int32_t SelectorItemZ = 2;
constexpr int32_t SelectorPreviewZ = 10;

// Item colours (frames of the item sprite); the box of colour c has the box code c + 1.
constexpr int32_t SelectorColourCount = 5;

// Directions of travel; a switch's exit in the same terms.
enum SelectorDirection : int32_t {
  DirectionNone = 0,
  DirectionLeft = 1,
  DirectionRight = 2,
  DirectionUp = 3,
  DirectionDown = 4,
};

// 1 when a and b are left and right or up and down.
int32_t DirectionsOpposite(int32_t a, int32_t b);
// The exit of a switch showing frame: 0 up, 1 right, 2 down, 3 left; DirectionNone for any other frame.
int32_t SwitchFrameExit(int32_t frame);
// The box code of a pixel value: 1 red .. 5 purple, 0 for anything else.
int32_t BoxCodeOfPixel(Rgb565 value);
// 1 for the seven values from black to purple (start, road, boxes).
int32_t PixelIsRoad(Rgb565 value);

// A switch at a T-junction; its sprite (on the game layer, which owns it) shows its exit.
struct Switch : MemObject {
  Sprite* sprite = nullptr;
  int32_t col = 0;
  int32_t row = 0;
};

// One item rolling on the roads.
struct SelectorItem : MemObject {
  Sprite* sprite = nullptr;  // on the game layer (which owns it); its frame is the item's colour
  Fixed16 x = 0;             // exact position of the sprite
  Fixed16 y = 0;
  int32_t colour = 0;        // 0..4, as the sprite's frame shows it
  int32_t direction = DirectionNone;
  int32_t broken = 0;        // breaks at the start of its next move
  int32_t col = 0;           // the current cell
  int32_t row = 0;
  int32_t prevCol = 0;       // the cell of the previous step
  int32_t prevRow = 0;
};

using SwitchList = GrowArray<Switch*, OwnsObjects>;
using SelectorItemList = GrowArray<SelectorItem*, OwnsObjects>;
