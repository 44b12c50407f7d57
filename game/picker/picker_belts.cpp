/*
 * Turns belt patterns from the layout into rows of item sprites, moves them and runs the hooks
 * that pick them up. ReadBeltPattern and ReadTileSet supply what BuildBeltItems needs; after that,
 * each step is MoveBeltItems followed by Crane::Step. Belts and cranes do not know each other: a
 * crane only reports atBottom, and its caller finds the item and marks it grabbed, which stops the
 * belt from moving it. Exact positions are kept in Fixed16 beside the sprites' whole pixels.
 */
#include "game/picker/picker_belts.h"

#include "game/effects/game_maths.h"
#include "game/minigame/minigame_frame.h"
#include "velmar/gfx/sprite.h"
#include "velmar/gfx/sprite_layer.h"
#include "velmar/gfx/sprite_tools.h"
#include "velmar/ini/ini_reader.h"

// Rows "1002" and "01" join to "100201". Once out is full, later rows are still read but add
// nothing.
void ReadBeltPattern(IniReader* layout, const char* key, char (&out)[PatternSize]) {
  int32_t length = 0;
  out[0] = 0;
  for (int32_t row = 0; layout->HasKey(row, key); ++row) {
    char part[PatternRowSize];
    layout->GetString(row, key, 0, part);
    for (int32_t i = 0; part[i] != 0 && length < PatternSize - 1; ++i) out[length++] = part[i];
    out[length] = 0;
  }
}

int32_t ReadTileSet(IniReader* layout, const char* key, int32_t* out, int32_t outCapacity) {
  int32_t count = 0;
  while (count < outCapacity) {
    // Values 3, 5, 0, 7 give the frames 2 and 4 and a count of 2; the 7 is not reached.
    int32_t frameNumber = layout->GetInt(0, key, count);
    if (frameNumber == 0) break;
    out[count++] = frameNumber - 1;
  }
  return count;
}

namespace {

// A kind of the belt's tile set at random, held to the good half of the item strip (a kind from the
// file that names no good frame shows the first kind).
int32_t PickKind(const BeltItemSpec& spec, int32_t goodKinds) {
  // Must come first: with no kinds, the upper bound below would wrap round to 4294967295.
  if (spec.kindCount <= 0) return 0;
  uint32_t pick = RandomRange(0, static_cast<uint32_t>(spec.kindCount - 1));
  int32_t kind = spec.kinds[pick];
  if (kind < 0 || kind >= goodKinds) return 0;
  return kind;
}

}  // namespace

int32_t BuildBeltItems(PickerBelt* belt, const BeltItemSpec& spec, SpriteLayer* layer) {
  int32_t garbageCount = 0;
  // Empty slots since the last item. Those before the first item do not shift it, since the gap is
  // used only between two items.
  int32_t gap = 0;
  BeltItem* previous = nullptr;
  for (int32_t i = 0; spec.pattern[i] != 0 && i < PatternSize - 1; ++i) {
    char c = spec.pattern[i];
    if (c == '0') {
      ++gap;
      continue;
    }
    Sprite* sprite = layer->LoadSprite(RequireLayoutName(MiniGamePickerInfo.layoutFile, "itemspr", spec.itemFile),
                                       0, 0, 0, 0, 0, 0);
    // The strip holds good kinds first, then their garbage twins. With last frame 9, half is 4:
    // good kinds are 0 to 4, and garbage of kind 2 shows frame 2 + 4 + 1 = 7.
    int32_t half = LastFrameIndex(sprite) / 2;
    int32_t kind = PickKind(spec, half + 1);
    int32_t y = belt->itemsY;
    if (c == '2') {
      sprite->SetFrame(kind + half + 1);
      y += spec.garbageDiffY;
    } else {
      sprite->SetFrame(kind);
    }
    int32_t z = previous == nullptr ? spec.firstZ : spec.firstZ - i;
    int64_t x;
    const int64_t gapWidth = static_cast<int64_t>(gap) * belt->slotWidth;
    // Moving left, an item of width 50 at 640 followed by two slots of 30 puts the next at 640 +
    // 50 + 60 = 750. Moving right, the row grows to the left instead. The sums are 64-bit so that
    // the limit test sees the true value.
    if (belt->speed <= 0) {
      x = previous == nullptr ? spec.sceneWidth : int64_t{previous->sprite->x} + previous->sprite->w + gapWidth;
    } else {
      x = previous == nullptr ? -int64_t{sprite->w} : int64_t{previous->sprite->x} - gapWidth - sprite->w;
    }
    // The belt reaches no further than a position can go in Fixed16: the pattern ends where an item
    // would start beyond it.
    if (x > LayoutCoordLimit || x < -LayoutCoordLimit) {
      // No record points at this sprite yet, so it would stay on the layer as a stray.
      layer->DeleteSprite(sprite);
      break;
    }
    sprite->SetPosition(static_cast<int32_t>(x), y, z);
    BeltItem* item = new BeltItem();
    item->sprite = sprite;
    if (c == '2') {
      item->garbage = 1;
      ++garbageCount;
    }
    item->x = sprite->x * 65536;
    belt->items.Add(item);
    previous = item;
    gap = 0;
  }
  return garbageCount;
}

void MoveBeltItems(PickerBelt* belt, int32_t sceneWidth) {
  if (belt->sprite != nullptr) belt->sprite->UpdateAnimation();
  for (BeltItem* item : belt->items) {
    if (item->grabbed) continue;
    Sprite* sprite = item->sprite;
    // Only the far edge is tested, so items still waiting on the near side keep coming.
    bool inside = belt->speed > 0 ? sprite->x < sceneWidth : sprite->x + sprite->w > 0;
    if (!inside) continue;
    // The fraction is kept here: at half a pixel per step the sprite moves one pixel every two
    // steps.
    item->x += belt->speed;
    sprite->SetPosition(item->x / 65536, sprite->y, static_cast<int32_t>(sprite->z));
  }
}

BeltItem* BeltItemAt(const BeltItemList& items, int32_t x, int32_t y) {
  for (BeltItem* item : items) {
    // A grabbed item is on its hook or broken (hidden): no crane can take it again.
    if (item->grabbed) continue;
    const Sprite* s = item->sprite;
    if (x >= s->x && x < s->x + s->w && y >= s->y && y < s->y + s->h) return item;
  }
  return nullptr;
}

int32_t BeltIsCleared(const BeltItemList& items, int32_t width, int32_t height) {
  // Broken items are hidden and do not count, nor do items outside the picture, so a pattern gap
  // as wide as the picture also reads as cleared. A visible item on a hook does count.
  for (BeltItem* item : items) {
    if (item->sprite->IsVisible() && SpriteOverlapsRect(item->sprite, 0, 0, width, height)) return 0;
  }
  return 1;
}

void Crane::Reset() {
  if (hook != nullptr) hook->SetPosition(x, topY, KeepCoord);
  y = topY * 65536;
  if (spot != nullptr) spot->AddFlags(ALPHA_LAYER);
}

int32_t Crane::Lower() {
  if (leaving || hook == nullptr || hook->y != topY) return 0;
  descending = 1;
  // Drops the fraction by which the last way up may have passed topY.
  y = topY * 65536;
  return 1;
}

void Crane::Step() {
  if (hook == nullptr) return;
  // Tested first, so leaving overrides a trip in progress.
  if (leaving) {
    if (hook->y + hook->h <= 0) {
      done = 1;
    } else {
      y -= speed;
      hook->SetPosition(hook->x, y / 65536, KeepCoord);
      if (spot != nullptr) spot->StepAlpha(-1);
    }
  } else if (descending) {
    if (hook->y < bottomY) {
      y += speed;
      hook->SetPosition(hook->x, y / 65536, KeepCoord);
      if (hook->y >= bottomY) {
        // Held to bottomY exactly: from 20 to 100 at 3 pixels a step, the 27th step reaches 101
        // and is set back to 100. The next step starts the way up.
        hook->SetPosition(hook->x, bottomY, KeepCoord);
        descending = 0;
        atBottom = 1;
      }
    }
  } else if (hook->y > topY) {
    y -= speed;
    hook->SetPosition(hook->x, y / 65536, KeepCoord);
    // Lower and the screen both compare hook->y with topY for equality, so the hook must end
    // exactly there.
    if (hook->y <= topY) hook->SetPosition(hook->x, topY, KeepCoord);
  }
}
