// The working parts of the picker game: the items two conveyor belts carry across the picture, and the
// cranes the player lowers onto them to pull the garbage off. Plain records and free functions over
// sprites of one SpriteLayer, so the screen only wires them to its layout, pages, score and sounds.
#pragma once

#include <cstdint>

#include "velmar/core/grow_array.h"
#include "velmar/core/mem_alloc.h"
#include "velmar/core/types.h"

class Sprite;
class SpriteLayer;

// One item of a belt, owned by the belt's list. A broken item stays listed, grabbed and hidden.
struct BeltItem : MemObject {
  Sprite* sprite = nullptr;  // on the play layer, which owns it
  Fixed16 x = 0;             // exact horizontal position of the sprite
  int32_t grabbed = 0;       // 1 once a crane took it: it no longer moves with the belt
  int32_t garbage = 0;       // 1 for a garbage item
};

using BeltItemList = GrowArray<BeltItem*, OwnsObjects>;

// Limits of a belt's item pattern: each layout row holds at most PatternRowSize - 1 characters and the
// rows joined at most PatternSize - 1; longer rows and patterns are cut there.
constexpr int32_t PatternRowSize = 128;
constexpr int32_t PatternSize = 1024;

// One belt: its animated sprite, its geometry and its items in pattern order.
struct PickerBelt {
  Sprite* sprite = nullptr;  // the animated belt picture, or null
  int32_t slotWidth = 0;     // pixels of one empty slot of the pattern
  Fixed16 speed = 0;         // pixels per update step; positive moves to the right
  int32_t itemsY = 0;        // y of the belt's good items
  BeltItemList items;
};

// What BuildBeltItems needs besides the belt.
struct BeltItemSpec {
  const char* pattern = "";        // '0' an empty slot, '2' a garbage item, anything else a good item
  const int32_t* kinds = nullptr;  // 0-based frames of the good kinds the belt may carry
  int32_t kindCount = 0;           // 0: every item shows kind 0
  int32_t garbageDiffY = 0;        // added to the y of a garbage item
  int32_t firstZ = 2000;           // z of the first item; item i at firstZ - i
  int32_t sceneWidth = 0;
  const char16_t* itemFile = u"";  // sprite description whose frames are the item kinds
};

// Makes the belt's items from its pattern on the layer (appended to belt->items) and returns the number
// of garbage items made. Items start outside the picture on the side the belt comes from, one after
// the other with the pattern's gaps between them. The belt holds items only as far as LayoutCoordLimit
// pixels from the origin, so that every Fixed16 position fits: the pattern ends at the first item that
// would start beyond it.
int32_t BuildBeltItems(PickerBelt* belt, const BeltItemSpec& spec, SpriteLayer* layer);

// Appends the value 0 of every row of key (in row order) to out, cut to PatternRowSize - 1 characters a
// row and PatternSize - 1 in all; out is always terminated.
class IniReader;
void ReadBeltPattern(IniReader* layout, const char* key, char (&out)[PatternSize]);

// The kinds of a tile set key: values 0, 1, 2 ... up to the first that is 0 or missing, as 1-based frame
// numbers in the file and 0-based frames in out. Returns the count (at most outCapacity).
int32_t ReadTileSet(IniReader* layout, const char* key, int32_t* out, int32_t outCapacity);

// One step of a belt: its animation, then every item not grabbed moves by the speed until it has left
// the picture on the far side (sceneWidth wide).
void MoveBeltItems(PickerBelt* belt, int32_t sceneWidth);

// The first item of the list not yet grabbed whose sprite rectangle holds the point, or null.
BeltItem* BeltItemAt(const BeltItemList& items, int32_t x, int32_t y);

// 1 when the belt has no items or none of its visible items overlaps (0, 0, width, height).
int32_t BeltIsCleared(const BeltItemList& items, int32_t width, int32_t height);

// A crane over one belt: the hook that goes down and up, and the spot that marks it.
struct Crane : MemObject {
  Sprite* hook = nullptr;   // frame 1 while it holds an item, else 0
  Sprite* spot = nullptr;   // faded out while the crane leaves
  int32_t x = 0;
  int32_t topY = 0;         // rest position
  int32_t bottomY = 0;      // lowest position
  Fixed16 y = 0;            // exact position while moving
  Fixed16 speed = 0;        // pixels per step, down and up
  int32_t descending = 0;
  int32_t leaving = 0;      // rises out of the picture for good
  int32_t done = 1;         // has left the picture (1 until its belt proves to have items)
  int32_t atBottom = 0;     // the hook has just reached bottomY

  // Hook to (x, topY) keeping its z; y = topY; the spot gets ALPHA_LAYER.
  void Reset();
  // Starts a trip down when the crane is not leaving and the hook rests at topY; 1 when it started.
  int32_t Lower();
  // One step: leaving, going down, or going up back to topY.
  void Step();
};
