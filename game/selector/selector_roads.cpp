// The belt selector's road map, switches and items: the map made from the level bitmap, the switches
// that only ever point onto road, the colours and the release of items, and the roll of each item cell
// by cell into a box or to its break.
#include <cstring>

#include "game/effects/actor.h"
#include "game/effects/game_maths.h"
#include "game/effects/sprite_image_tools.h"
#include "game/game.h"
#include "game/selector/selector_screen.h"
#include "velmar/gfx/image.h"
#include "velmar/gfx/scene.h"
#include "velmar/gfx/sprite.h"
#include "velmar/gfx/sprite_layer.h"

namespace {

void PlaySound(const char* key, int32_t number) {
  if (gGame != nullptr) gGame->soundController.PlayEffect(key, number, -1, -1, 0);
}

// The neighbour of (col, row) in a direction; false for DirectionNone.
bool StepCell(int32_t direction, int32_t* col, int32_t* row) {
  // Moves the pair in place without a bounds check, so it may leave the map; callers then ask
  // IsRoad or SwitchAtCell, which accept such cells. For DirectionNone the pair stays as it was,
  // and the result must be tested before it is taken for a neighbour.
  switch (direction) {
    case DirectionLeft:
      --*col;
      return true;
    case DirectionRight:
      ++*col;
      return true;
    case DirectionUp:
      --*row;
      return true;
    case DirectionDown:
      ++*row;
      return true;
    default:
      return false;
  }
}

}  // namespace

int32_t DirectionsOpposite(int32_t a, int32_t b) {
  return (a == DirectionLeft && b == DirectionRight) || (a == DirectionRight && b == DirectionLeft) ||
                 (a == DirectionUp && b == DirectionDown) || (a == DirectionDown && b == DirectionUp)
             ? 1
             : 0;
}

// The exits run clockwise, so one frame further is a quarter turn to the right.
int32_t SwitchFrameExit(int32_t frame) {
  switch (frame) {
    case 0:
      return DirectionUp;
    case 1:
      return DirectionRight;
    case 2:
      return DirectionDown;
    case 3:
      return DirectionLeft;
    default:
      return DirectionNone;
  }
}

int32_t BoxCodeOfPixel(Rgb565 value) {
  switch (value) {
    case SelectorCellRedBox:
      return 1;
    case SelectorCellYellowBox:
      return 2;
    case SelectorCellCyanBox:
      return 3;
    case SelectorCellGreenBox:
      return 4;
    case SelectorCellPurpleBox:
      return 5;
    default:
      return 0;
  }
}

// Boxes count as road so that road shapes, switch exits and rolling items can lead into them.
int32_t PixelIsRoad(Rgb565 value) {
  return value == SelectorCellStart || value == SelectorCellRoad || BoxCodeOfPixel(value) != 0 ? 1 : 0;
}

// ---- The map ----

void SelectorScreen::ReadLevelMap() {
  // Zeroed before the checks, so that an early return leaves an empty map: CellValue then answers
  // SelectorCellNothing everywhere and BuildMap builds nothing.
  mapColumns = mapRows = 0;
  const Image* image = levelMap != nullptr ? levelMap->GetImage() : nullptr;
  // Run-length pictures keep codes, not pixel values: they hold no map.
  if (image == nullptr || image->IsRl() || image->pixels == nullptr || image->width <= 0 || image->height <= 0) {
    return;
  }
  mapColumns = image->width < SelectorMapColumns ? image->width : SelectorMapColumns;
  mapRows = image->height < SelectorMapRows ? image->height : SelectorMapRows;
  // The row step is the picture's own width, not mapColumns, so a picture wider than the map still
  // lines up: at width 14, cell (3, 2) is pixel 3 + 2 * 14 = 31.
  for (int32_t row = 0; row < mapRows; ++row) {
    for (int32_t col = 0; col < mapColumns; ++col) cellValues[col][row] = image->pixels[col + row * image->width];
  }
}

// Cells off the map read as white. The neighbour tests at the edges depend on this, as they ask
// for column -1 or row mapRows.
Rgb565 SelectorScreen::CellValue(int32_t col, int32_t row) const {
  if (col < 0 || row < 0 || col >= mapColumns || row >= mapRows) return SelectorCellNothing;
  return cellValues[col][row];
}

int32_t SelectorScreen::IsRoad(int32_t col, int32_t row) const { return PixelIsRoad(CellValue(col, row)); }

int32_t SelectorScreen::BoxAt(int32_t col, int32_t row) const { return BoxCodeOfPixel(CellValue(col, row)); }

// Each IsRoad result is exactly 0 or 1 and fills one bit. Roads to the north, south and east give
// 0b1101, shape 6, a junction. A cell with one road neighbour or none has no case of its own and
// takes shape 0, so it gets no switch. Shape 10, the crossing, gets none either, and items roll
// straight over it.
int32_t SelectorScreen::RoadShape(int32_t col, int32_t row) const {
  const int32_t n = IsRoad(col, row - 1), s = IsRoad(col, row + 1);
  const int32_t w = IsRoad(col - 1, row), e = IsRoad(col + 1, row);
  const int32_t code = n << 3 | s << 2 | w << 1 | e;  // N S W E
  switch (code) {
    case 0b1100: return 0;   // N, S
    case 0b0011: return 1;   // W, E
    case 0b0101: return 2;   // E, S
    case 0b1001: return 3;   // E, N
    case 0b0110: return 4;   // W, S
    case 0b1010: return 5;   // W, N
    case 0b1101: return 6;   // E, N, S
    case 0b1110: return 7;   // W, N, S
    case 0b1011: return 8;   // W, E, N
    case 0b0111: return 9;   // W, E, S
    case 0b1111: return 10;  // all four
    default: return 0;
  }
}

// Takes a colour (0..4), not a box code (1..5), hence the box - 1 in BuildMap, which keeps the
// result from being null there.
int32_t* SelectorScreen::BoxFlag(int32_t colour) {
  switch (colour) {
    case 0: return &redBox;
    case 1: return &yellowBox;
    case 2: return &cyanBox;
    case 3: return &greenBox;
    case 4: return &purpleBox;
    default: return nullptr;
  }
}

int32_t SelectorScreen::HasBoxColour(int32_t colour) const {
  switch (colour) {
    case 0: return redBox;
    case 1: return yellowBox;
    case 2: return cyanBox;
    case 3: return greenBox;
    case 4: return purpleBox;
    default: return 0;
  }
}

// Needs ReadLevelMap and the table position first, and the box flags and counts cleared, as Enter
// does. Neighbours are looked up in cellValues, which is already complete, so shapes and switch
// exits come out right although the cells to the right and below have no sprites yet.
void SelectorScreen::BuildMap(const char16_t* roadFile, const char16_t* switchFile) {
  for (int32_t row = 0; row < mapRows; ++row) {
    for (int32_t col = 0; col < mapColumns; ++col) {
      Rgb565 value = cellValues[col][row];
      if (value == SelectorCellNothing) continue;
      Sprite* cell = new Sprite();
      cell->LoadDef(RequireLayoutName(info->layoutFile, "roadgfx", roadFile), 1);
      // Stays 0 when every cell is white, which ReadLayout takes as a level that sends no items.
      cellSize = cell->w;
      const int32_t cellX = tableX + col * cell->w;
      const int32_t cellY = tableY + row * cell->h;
      int32_t z = SelectorRoadZ;
      int32_t box = BoxCodeOfPixel(value);
      if (box != 0) {
        // A yellow box has code 2, so it shows frame 11 + 2 - 1 = 12 and sets the flag of colour
        // 1.
        cell->SetFrame(SelectorFrameFirstBox + box - 1);
        z = SelectorBoxZ;
        int32_t* flag = BoxFlag(box - 1);
        // Counts colours, not boxes: two red boxes add one. ChooseNextColour relies on this to
        // know whether a colour other than the last one exists.
        if (*flag == 0) ++boxColours;
        *flag = 1;
      } else if (value == SelectorCellStart) {
        cell->SetFrame(SelectorFrameStart);
        z = SelectorBoxZ;
        // With several start cells the last one in row order counts. Without one, startCol keeps
        // the -1 that ReadLayout tests for.
        startX = cellX;
        startY = cellY;
        startCol = col;
        startRow = row;
      } else if (value == SelectorCellRoad) {
        int32_t shape = RoadShape(col, row);
        cell->SetFrame(shape);
        if (shape >= SelectorShapeFirstJunction && shape <= SelectorShapeLastJunction) {
          Switch* sw = new Switch();
          sw->col = col;
          sw->row = row;
          sw->sprite = new Sprite();
          sw->sprite->LoadDef(RequireLayoutName(info->layoutFile, "switchgfx", switchFile), 1);
          // The random frame may point off the road; FixSwitch below turns it on until it does
          // not.
          sw->sprite->SetFrame(static_cast<int32_t>(RandomRange(0, static_cast<uint32_t>(LastFrameIndex(sw->sprite)))));
          gameLayer->AddSprite(sw->sprite, cellX + cell->w / 2 - sw->sprite->w / 2,
                               cellY + cell->h / 2 - sw->sprite->h / 2, SelectorSwitchZ, 0, 0, 0);
          switches.Add(sw);
          FixSwitch(sw);
        }
      }
      gameLayer->AddSprite(cell, cellX, cellY, z, 0, 0, 0);
      cells[col][row] = cell;
    }
  }
}

// ---- Switches ----

Switch* SelectorScreen::SwitchAtCell(int32_t col, int32_t row) const {
  for (Switch* sw : switches) {
    if (sw->col == col && sw->row == row) return sw;
  }
  return nullptr;
}

Switch* SelectorScreen::SwitchAt(int32_t x, int32_t y) const {
  for (Switch* sw : switches) {
    if (SpriteHitTest(x, y, sw->sprite, false)) return sw;
  }
  return nullptr;
}

// Accepts null, so the result of SwitchAtCell can be passed straight in.
int32_t SelectorScreen::SwitchExit(const Switch* sw) const {
  return sw != nullptr && sw->sprite != nullptr ? SwitchFrameExit(sw->sprite->frame) : DirectionNone;
}

namespace {

void AdvanceSwitchFrame(Sprite* sprite) {
  sprite->SetFrame(sprite->frame >= LastFrameIndex(sprite) ? 0 : sprite->frame + 1);
}

}  // namespace

// One tap may advance several frames. On a junction with roads to the left, right and below, a
// switch of four frames showing left (3) wraps to up (0), which has no road, and FixSwitch moves
// it on to right (1).
void SelectorScreen::TurnSwitch(Switch* sw) {
  if (sw == nullptr || sw->sprite == nullptr) return;
  AdvanceSwitchFrame(sw->sprite);
  FixSwitch(sw);
}

void SelectorScreen::FixSwitch(Switch* sw) {
  if (sw == nullptr || sw->sprite == nullptr) return;
  const int32_t col = sw->col, row = sw->row;
  if (IsRoad(col - 1, row) && IsRoad(col + 1, row) && IsRoad(col, row - 1) && IsRoad(col, row + 1)) return;
  // At most one round of the frames: a switch picture without an exit onto road would turn for ever.
  const int32_t frames = LastFrameIndex(sw->sprite) + 1;
  for (int32_t tries = 0; tries < frames; ++tries) {
    int32_t exitCol = col, exitRow = row;
    // A frame that stands for no direction ends the search and stays showing.
    if (!StepCell(SwitchExit(sw), &exitCol, &exitRow)) return;
    if (IsRoad(exitCol, exitRow)) return;
    AdvanceSwitchFrame(sw->sprite);
  }
}

// ---- Items ----

void SelectorScreen::ChooseNextColour() {
  // A map without boxes has no colour to choose.
  if (boxColours <= 0) return;
  int32_t a;
  // The inner loop rerolls a repeat of the last colour, the outer one rejects a colour without a
  // box. With red and cyan boxes and red last, only 2 gets through. Both loops can end because
  // boxColours is above 0, and repeats are barred only when a second colour exists.
  do {
    a = static_cast<int32_t>(RandomRange(0, SelectorColourCount - 1));
    while (boxColours > 1 && a == lastColour) a = static_cast<int32_t>(RandomRange(0, SelectorColourCount - 1));
  } while (!HasBoxColour(a));
  lastColour = nextColour = a;
  if (preview != nullptr) {
    preview->SetFrame(a);
    preview->SetAlpha(0);
  }
  previewRising = 1;
}

// The pattern ends at its terminator or at the last place of its buffer. PlayStep ends the game
// once this holds and no item is left.
int32_t SelectorScreen::PatternDone() const {
  return patternPos >= SelectorPatternSize - 1 || pattern[patternPos] == 0 ? 1 : 0;
}

void SelectorScreen::PatternStep() {
  // Must come before the PatternDone test. The wait then restarts even after the last item;
  // otherwise PlayStep would call this on every later step and never MoveItems, leaving the last
  // items standing.
  lastSpawnStep = stepCount;
  if (PatternDone()) return;
  // Any other character is a pause of one wait. With an itemWait of 3, "101" releases items at
  // steps 3 and 9.
  if (pattern[patternPos] == '1') {
    PlaySound("beltappear", static_cast<int32_t>(RandomRange(1, 2)));
    SelectorItem* item = new SelectorItem();
    item->sprite = gameLayer->LoadSprite(itemFile, startX, startY, SelectorItemZ, 0, 0, 0);
    item->sprite->SetFrame(nextColour);
    item->colour = nextColour;
    item->x = startX * 65536;
    item->y = startY * 65536;
    // The previous cell starts as the start cell, so the first move does not count as entering it,
    // which would break the item.
    item->col = item->prevCol = startCol;
    item->row = item->prevRow = startRow;
    if (IsRoad(startCol - 1, startRow)) {
      item->direction = DirectionLeft;
    } else if (IsRoad(startCol + 1, startRow)) {
      item->direction = DirectionRight;
    } else if (IsRoad(startCol, startRow - 1)) {
      item->direction = DirectionUp;
    } else if (IsRoad(startCol, startRow + 1)) {
      item->direction = DirectionDown;
    } else {
      // MoveItems will find no turn for such an item and break it.
      item->direction = DirectionNone;
    }
    items.Add(item);
    // Only after the item has taken nextColour, the colour the preview was showing.
    ChooseNextColour();
    ++spawned;
  }
  ++patternPos;
}

void SelectorScreen::MoveItems() {
  const int32_t c = cellSize > 0 ? cellSize : 1;
  // The index advances only past items that stay; after a removal the same index is looked at
  // again.
  for (int32_t i = 0; i < items.count;) {
    SelectorItem* item = items[i];
    Sprite* s = item->sprite;
    // An item is marked in one pass and removed in the next, so it stays in the list meanwhile and
    // the game cannot end before its loss is counted.
    if (item->broken) {
      UpdateRating();
      counter.Add(-SelectorItemPoints);
      PlaySound("break", static_cast<int32_t>(RandomRange(1, 9)));
      // Has to run before DeleteSprite, since the pieces are cut from this sprite and start at its
      // position.
      BreakItem(s);
      gameLayer->DeleteSprite(s);
      items.RemoveAt(i);
      continue;
    }
    // The move.
    switch (item->direction) {
      case DirectionLeft: item->x -= speed; break;
      case DirectionRight: item->x += speed; break;
      case DirectionUp: item->y -= speed; break;
      case DirectionDown: item->y += speed; break;
      default: break;
    }
    // Only the sprite loses the fraction; item->x and item->y keep it. At a speed of 1.5 the
    // sprite moves 1 and 2 pixels in turn.
    s->SetPosition(item->x / 65536, item->y / 65536, KeepCoord);
    // The cell along the axis of travel, from the edge that trails.
    int32_t col = item->col, row = item->row;
    // Using the trailing edge means that a cell is entered only when the whole sprite has left the
    // one before. With tableX 0 and cells and item 48 wide, rolling right enters column 2 at x =
    // 96, while rolling left enters column 1 at x = 47, where (47 + 48) / 48 is 1.
    switch (item->direction) {
      case DirectionLeft: col = (s->x + s->w - tableX) / c; break;
      case DirectionRight: col = (s->x - tableX) / c; break;
      case DirectionUp: row = (s->y + s->h - tableY) / c; break;
      case DirectionDown: row = (s->y - tableY) / c; break;
      default: break;
    }
    item->col = col;
    item->row = row;
    const bool entered = col != item->prevCol || row != item->prevRow;
    item->prevCol = col;
    item->prevRow = row;
    if (entered) {
      // An item that rolls back onto the start cell breaks.
      if (col == startCol && row == startRow) {
        item->broken = 1;
        ++i;
        continue;
      }
      int32_t aheadCol = col, aheadRow = row;
      if (StepCell(item->direction, &aheadCol, &aheadRow)) {
        Switch* ahead = SwitchAtCell(aheadCol, aheadRow);
        // A switch whose exit points at the coming item blocks it. This is tested once, on
        // entering the cell before the switch; if the switch is turned to face the item after
        // that, the item enters it and is sent back.
        if (ahead != nullptr && DirectionsOpposite(SwitchExit(ahead), item->direction)) {
          item->broken = 1;
          ++i;
          continue;
        }
      }
    }
    int32_t box = BoxAt(col, row);
    if (box != 0) {
      // Box codes are one above colours: a yellow item, colour 1, belongs in box code 2.
      if (box == item->colour + 1) {
        counter.Add(SelectorItemPoints);
        PlaySound("beltinbox", static_cast<int32_t>(RandomRange(1, 2)));
        PlaySound("correct", static_cast<int32_t>(RandomRange(1, 4)));
        gameLayer->DeleteSprite(s);
        items.RemoveAt(i);
        // Raised before UpdateRating, so that the rating shown includes this item.
        ++delivered;
        UpdateRating();
        continue;
      }
      item->broken = 1;
      ++i;
      continue;
    }
    if (entered) {
      Switch* sw = SwitchAtCell(col, row);
      if (sw != nullptr) {
        // The exit is read only on entry, so turning the switch while an item is inside no longer
        // changes that item's way.
        item->direction = SwitchExit(sw);
        int32_t exitCol = col, exitRow = row;
        if (!StepCell(item->direction, &exitCol, &exitRow) || !IsRoad(exitCol, exitRow)) item->broken = 1;
        ++i;
        continue;
      }
    }
    int32_t aheadCol = col, aheadRow = row;
    if (!StepCell(item->direction, &aheadCol, &aheadRow) || !IsRoad(aheadCol, aheadRow)) {
      // Drops the overshoot, so that the item leaves the bend in line with the next road. With
      // tableX 0, cells of 48 and a speed of 2.5, an item going from 95 to 97.5 is put back to 96.
      item->x = (tableX + col * c) * 65536;
      item->y = (tableY + row * c) * 65536;
      s->SetPosition(item->x / 65536, item->y / 65536, KeepCoord);
      const int32_t order[4] = {DirectionLeft, DirectionRight, DirectionUp, DirectionDown};
      int32_t turn = DirectionNone;
      for (int32_t d : order) {
        int32_t nc = col, nr = row;
        StepCell(d, &nc, &nr);
        // Neither onward nor back: turning back would make the item shuttle between dead ends.
        // With DirectionNone nothing is ruled out but cells without road, and the first road in
        // the order is taken.
        if (IsRoad(nc, nr) && d != item->direction && !DirectionsOpposite(d, item->direction)) {
          turn = d;
          break;
        }
      }
      if (turn != DirectionNone) {
        item->direction = turn;
      } else {
        // A dead end: the item could never leave it and the game would never end, so it breaks.
        item->broken = 1;
      }
    }
    ++i;
  }
}

void SelectorScreen::BreakItem(Sprite* itemSprite) {
  SpriteArray* pieces = SplitSpriteIntoNew(itemSprite);
  // Without pieces the item just vanishes, as MoveItems deletes its sprite next.
  if (pieces == nullptr) return;
  itemSprite->SetVisible(false);
  MotionRecord m;
  m.Clear();
  for (int32_t i = 0; i < pieces->count && i < 4; ++i) {
    Sprite* piece = (*pieces)[i];
    if (piece == nullptr) continue;
    // The pieces are taken in the order top left, top right, bottom left, bottom right; each flies
    // away from the middle, the upper ones up and the lower ones down.
    const bool right = (i & 1) != 0;
    const bool bottom = i >= 2;
    piece->layer = gameLayer;
    int32_t a = static_cast<int32_t>(RandomRange(200, 340));
    int32_t b = static_cast<int32_t>(RandomRange(100, 240));
    // The division comes first and is whole, so the vertical speed is exactly 2 or 3, while the
    // horizontal one keeps its hundredths, 1.00 to 2.40.
    Fixed16 vy = (a / 100) * 65536;
    if (!bottom) vy = -vy;
    Fixed16 vx = HundredthsToFixed(b);
    if (!right) vx = -vx;
    m.Set(vx, vy, 0, 13107);
    EffectActor* actor = SpawnFragment(piece, itemSprite->x, itemSprite->y, m);
    (*pieces)[i] = nullptr;  // the layer owns it now
    int32_t spin = static_cast<int32_t>(RandomRange(6, 13));
    if (RandomRange(0, 1) == 1) spin = -spin;
    actor->SetSpin(spin);
    actor->SetFade(-1);
    actor->Update();
  }
  // The slots of the pieces handed over are null by now, so deleting the array leaves the flying
  // pieces alone.
  delete pieces;
}

// The actor goes into the screen's own list, which UpdateEveryStep steps, so the pieces fly on
// after the item itself is gone.
EffectActor* SelectorScreen::SpawnFragment(Sprite* sprite, int32_t x, int32_t y, const MotionRecord& motion) {
  return SpawnFragmentActor(actors, scene, gameLayer, sprite, x, y, motion);
}
