// The tile puzzle's own rules; the common part is the mini-game frame's.
#include "game/puzzle/puzzle_screen.h"

#include <cstring>

#include "game/effects/game_maths.h"
#include "game/effects/sprite_image_tools.h"
#include "game/game.h"
#include "velmar/gfx/scene.h"
#include "velmar/gfx/sprite.h"
#include "velmar/gfx/sprite_layer.h"
#include "velmar/gfx/sprite_tools.h"
#include "velmar/ini/ini_reader.h"
#include "velmar/ui/ui_element.h"

namespace {

// "gfx" lists the level's pictures from value 0 on; a value past this is never looked at.
constexpr int32_t MaxPictureChoices = 64;

void Effect(const char* key, int32_t number = 0) { gGame->soundController.PlayEffect(key, number, -1, -1, 0); }

}  // namespace

PuzzleScreen::PuzzleScreen(DisplaySurface* display)
    : TimedMiniGame(display, &MiniGamePuzzleInfo),
      gameLayer(nullptr),
      effect2(nullptr),
      picture(nullptr),
      tableX(0),
      tableY(0),
      tileSize(0),
      mixing(0),
      selectedTile(-1),
      grabX(0),
      grabY(0),
      selection(nullptr),
      destMarker(nullptr),
      timeBonus(0),
      mixDelay(0),
      mixesLeft(0) {}

PuzzleScreen::~PuzzleScreen() { tiles.Clear(); }

// Every field is reset before the layout is read, so entering again starts clean and a missing
// layout leaves no tiles and no swaps to do. MixingStep then passes straight on to play once its
// first delay has run out.
void PuzzleScreen::Enter(int32_t) {
  EnterCareerStep();
  CreateFrameScene();
  gameLayer = new SpriteLayer();
  scene->AddLayer(gameLayer, PuzzleGameLayerZ);
  AddFader();
  ResetFrame();
  ResetTimed();
  effect2 = nullptr;
  picture = nullptr;
  selection = nullptr;
  destMarker = nullptr;
  selectedTile = -1;
  tableX = tableY = tileSize = mixing = timeBonus = 0;
  mixDelay = PuzzleFirstMixDelay;
  mixesLeft = 0;
  tiles.Clear();

  IniReader layout;
  if (OpenLayout(&layout)) {
    ReadCaptionAndScore(&layout, gameLayer);
    tableX = HoldLayoutCoord(layout.GetInt(0, "tablex", 0));
    tableY = HoldLayoutCoord(layout.GetInt(0, "tabley", 0));
    tileSize = HoldLayoutCoord(layout.GetInt(0, "tilesize", 0));
    mixing = layout.GetInt(0, "mixing", 0);
    hintsLeft = layout.GetInt(0, "maxhint", 0);
    // A negative count in the layout means no hints.
    if (hintsLeft < 0) hintsLeft = 0;

    // Counts the pictures up to the first missing or empty value, so a gap in the list hides
    // everything after it. The loop overwrites the buffer each time, which is why the chosen name
    // is read again below.
    int32_t choices = 0;
    char16_t file[128];
    while (choices < MaxPictureChoices && layout.GetWideString(0, "gfx", choices, file) && file[0] != 0) ++choices;
    if (choices > 0) {
      layout.GetWideString(0, "gfx", static_cast<int32_t>(RandomRange(0, static_cast<uint32_t>(choices - 1))), file);
      picture = gameLayer->LoadSprite(file, tableX, tableY, PuzzlePictureZ, 0, 0, 0);
      if (picture != nullptr) picture->SetVisible(false);
    }
    char16_t frameFile[128] = {};
    layout.GetWideString(0, "selection", 0, frameFile);
    selection = gameLayer->LoadSprite(RequireLayoutName(info->layoutFile, "selection", frameFile), 0, 0,
                                      PuzzleSelectionZ, 0, 0, 0);
    if (selection != nullptr) selection->SetVisible(false);
    // The buffer still holds the selection's name; emptying it keeps a missing "destrect" key from
    // picking up that file.
    frameFile[0] = 0;
    layout.GetWideString(0, "destrect", 0, frameFile);
    destMarker = gameLayer->LoadSprite(RequireLayoutName(info->layoutFile, "destrect", frameFile), 0, 0,
                                       PuzzleDestMarkerZ, 0, 0, 0);
    if (destMarker != nullptr) destMarker->SetVisible(false);

    LoadTimeBalloon(&layout, gameLayer);
    timeBonus = layout.GetInt(0, "timebonus", 0);
    LoadDecorations(&layout, gameLayer, 0);
    LoadSteamEffect(&layout, gameLayer);
    effect2 = LoadOptionalSprite(&layout, "effect2", gameLayer);
    if (effect2 != nullptr) {
      effect2->AddFlags(ALPHA_LAYER);
      effect2->SetAlpha(32);
    }
    // Needs the picture, the table corner and the tile size, so it comes after all of them are
    // read.
    BuildTiles();
    mixDelay = PuzzleFirstMixDelay;
    mixesLeft = mixing;
    LoadBurst();
    PlayLayoutMusic(&layout);
    LoadBoss(gameLayer);
  }
  // Also without a layout the picture fades in, so that the pause menu can lead out.
  state = MiniGameFadeIn;
  LoadPages();
  ShowHintCount();
  StartCaption(gameLayer);
}

// The divisions round down, so a strip at the right or bottom that is narrower than a tile belongs
// to no tile: a picture 200 wide with tiles of 48 gives 4 columns and leaves out 8 pixels.
void PuzzleScreen::BuildTiles() {
  tiles.Clear();
  // Also keeps the divisions below from dividing by zero; the list then stays empty.
  if (picture == nullptr || tileSize < 1) return;
  int32_t columns = picture->w / tileSize;
  int32_t rows = picture->h / tileSize;  // one frame's height
  for (int32_t c = 0; c < columns; ++c) {
    for (int32_t r = 0; r < rows; ++r) {
      PuzzleTile* tile = new PuzzleTile();
      tile->sprite = CropSprite(picture, c * tileSize, r * tileSize, (c + 1) * tileSize, (r + 1) * tileSize);
      tile->cellX = c * tileSize;
      tile->cellY = r * tileSize;
      tile->homeX = tile->cellX + tableX;
      tile->homeY = tile->cellY + tableY;
      tiles.Add(tile);
    }
  }
  for (PuzzleTile* tile : tiles) {
    gameLayer->AddSprite(tile->sprite, tableX + tile->cellX, tableY + tile->cellY, 0, 0, 0, 0);
  }
}

// Compares where the sprites stand, not the cells, so a swap counts only after PlaceTile has moved
// both sprites, and a tile still in the hand is normally not home.
int32_t PuzzleScreen::IsSolved() const {
  for (const PuzzleTile* tile : tiles) {
    if (tile->sprite->x != tile->homeX || tile->sprite->y != tile->homeY) return 0;
  }
  return 1;
}

// While a tile is dragged it lies under the pen itself; excluding it lets the search find the tile
// beneath. Indices start at 0, so -1 excludes none.
int32_t PuzzleScreen::TileAt(int32_t x, int32_t y, int32_t excluded) const {
  for (int32_t i = 0; i < tiles.count; ++i) {
    if (i != excluded && SpriteHitTest(x, y, tiles.data[i]->sprite, true)) return i;
  }
  return -1;
}

// Each successful call spends one hint. While the picture is visible PlayPointer moves no tile,
// and the next pen-up hides it again.
void PuzzleScreen::ShowHint() {
  if (hintsLeft <= 0 || picture == nullptr) return;
  Effect("puzzlehint");
  picture->SetVisible(true);
  --hintsLeft;
  ShowHintCount();
}

void PuzzleScreen::HideHint() {
  if (picture != nullptr) picture->SetVisible(false);
}

void PuzzleScreen::UpdateRating() {
  int32_t home = 0;
  for (const PuzzleTile* tile : tiles) {
    if (tile->sprite->x == tile->homeX && tile->sprite->y == tile->homeY) ++home;
  }
  // Both counts are passed shifted left by 16 bits: 9 of 12 tiles at home is a share of 75 percent
  // before rounding, below the first limit of 80.
  ShowRating(RoundedPercent(100, tiles.count << 16, home << 16), 80, 85, 95);
}

void PuzzleScreen::PlaceTile(PuzzleTile* tile, int32_t z) {
  tile->sprite->SetPosition(tableX + tile->cellX, tableY + tile->cellY, z);
}

void PuzzleScreen::PlaceTiles() {
  for (PuzzleTile* tile : tiles) PlaceTile(tile, KeepCoord);
}

void PuzzleScreen::CentreSelection() {
  if (selection == nullptr || selectedTile < 0) return;
  const Sprite* tile = tiles.data[selectedTile]->sprite;
  // Lines up the two centres, whatever the sizes: a tile at x 100 and 40 wide with a frame 48 wide
  // puts the frame at 100 + 20 - 24 = 96, 4 pixels over on each side.
  selection->SetPosition(tile->x + tile->w / 2 - selection->w / 2, tile->y + tile->h / 2 - selection->h / 2,
                         KeepCoord);
}

void PuzzleScreen::UpdateEveryStep() {
  TimedMiniGame::UpdateEveryStep();
  if (effect2 != nullptr) effect2->UpdateAnimation();
}

void PuzzleScreen::OnCaptionDismissed() { Effect("puzzleshuffle"); }

// One call does at most one swap. The first comes after 20 waiting calls, and with a delay of 2
// after each swap the following ones come on every third call.
void PuzzleScreen::MixingStep() {
  if (mixDelay > 0) {
    --mixDelay;
    return;
  }
  // Two different tiles cannot be picked from fewer than two, and a count of 0 or less never ends:
  // such a table is played as it stands.
  if (tiles.count < 2 || mixesLeft <= 0) {
    HideHint();
    state = MiniGamePlay;
    return;
  }
  uint32_t last = static_cast<uint32_t>(tiles.count - 1);
  int32_t a, b;
  // Draws again until the two differ, as swapping a tile with itself would use up one of the mixes
  // without changing anything.
  do {
    a = static_cast<int32_t>(RandomRange(0, last));
    b = static_cast<int32_t>(RandomRange(0, last));
  } while (a == b);
  PuzzleTile* ta = tiles.data[a];
  PuzzleTile* tb = tiles.data[b];
  // Only the cells change hands, the homes stay. Swapping whole pairs keeps exactly one tile in
  // each cell, which dragging relies on too.
  int32_t cx = ta->cellX, cy = ta->cellY;
  ta->cellX = tb->cellX;
  ta->cellY = tb->cellY;
  tb->cellX = cx;
  tb->cellY = cy;
  --mixesLeft;
  PlaceTiles();
  if (mixesLeft == 0) {
    HideHint();
    state = MiniGamePlay;
  }
  mixDelay = PuzzleMixDelay;
}

void PuzzleScreen::PlayStep() {
  // The player may have dismissed the caption before its zoom ended.
  if (caption.blending) caption.Update();
  switch (StepTimeBalloon()) {
    case TimeStageLost:
      LoseGame(0);
      break;
    case TimeStageSteam:
      if (effect != nullptr) {
        // Alpha 0 stands for steam that has not started, so the sound and the alarm are not
        // repeated once the fade has left 0.
        if (effect->alpha == 0) {
          Effect("steam");
          PlayAlarm(0, 1);
        }
        effect->StepAlpha(1);
      }
      break;
    case TimeStageFlame:
      if (effect2 != nullptr) {
        // No animation running means the flame has not started; starting the loop keeps this block
        // from running on each step. The steam fades out while the flame fades in.
        if (effect2->animation < 0) {
          Effect("flame");
          effect2->PlayAnimation("Loop");
          PlayAlarm(1, 1);
        }
        effect2->StepAlpha(1);
        if (effect != nullptr) effect->StepAlpha(-1);
      }
      break;
    default:
      break;
  }
}

void PuzzleScreen::BonusStep() {
  if (StepBonusBalloon()) WinGame(0);
}

int32_t PuzzleScreen::OnPointer(int32_t event, int32_t x, int32_t y) {
  if (timeUp) return 0;
  return MiniGameFrame::OnPointer(event, x, y);
}

int32_t PuzzleScreen::PlayPointer(int32_t event, int32_t x, int32_t y, UiElement* element) {
  if (event == InputPenDown) {
    // A HUD element takes the pen-down even when it isn't "HINT", so a tile beneath it is not
    // picked up.
    if (element != nullptr) {
      if (std::strcmp(element->name, "HINT") == 0) ShowHint();
      return 1;
    }
    selectedTile = TileAt(x, y, -1);
    if (selectedTile >= 0) {
      Effect("puzzleselect");
      const Sprite* tile = tiles.data[selectedTile]->sprite;
      // Remembers where in the tile the pen took hold, so that it doesn't jump: grabbed at 112
      // with the tile at 100, the offset is 12, and a pen at 150 puts the tile at 138.
      grabX = x - tile->x;
      grabY = y - tile->y;
      CentreSelection();
      if (selection != nullptr) selection->SetVisible(true);
    }
    return 1;
  }
  if (event == InputPenMove) {
    if (selectedTile < 0 || (picture != nullptr && picture->IsVisible())) return 1;
    // The tile is lifted to z 1 above the resting ones at 0; the drop puts it back to 0. Its cell
    // is left alone during the drag.
    tiles.data[selectedTile]->sprite->SetPosition(x - grabX, y - grabY, 1);
    CentreSelection();
    int32_t target = TileAt(x, y, selectedTile);
    if (target >= 0 && destMarker != nullptr) {
      destMarker->SetPosition(tableX + tiles.data[target]->cellX, tableY + tiles.data[target]->cellY, KeepCoord);
      destMarker->SetVisible(true);
    }
    return 1;
  }
  if (event != InputPenUp) return 1;
  // This pen-up only ends the hint; no tile is swapped and the rating stays.
  if (picture != nullptr && picture->IsVisible()) {
    HideHint();
  } else if (selectedTile >= 0) {
    Effect("puzzledrop", static_cast<int32_t>(RandomRange(1, 2)));
    PuzzleTile* dragged = tiles.data[selectedTile];
    // The tile under the pen decides, not the one most covered by the dragged tile. Without a
    // target the cells stay as they are and the dragged tile goes back to where it came from.
    int32_t target = TileAt(x, y, selectedTile);
    if (target >= 0) {
      PuzzleTile* other = tiles.data[target];
      int32_t cx = dragged->cellX, cy = dragged->cellY;
      dragged->cellX = other->cellX;
      dragged->cellY = other->cellY;
      other->cellX = cx;
      other->cellY = cy;
      PlaceTile(other, 0);
    }
    // Must come before the rating and the solved test, which both read sprite positions.
    PlaceTile(dragged, 0);
    UpdateRating();
    if (IsSolved()) {
      Effect("puzzlehint");
      StartBonus();
    }
  }
  // Runs after every pen-up, with or without a tile in hand, so the next pen-down starts with
  // nothing selected.
  if (selection != nullptr) selection->SetVisible(false);
  if (destMarker != nullptr) destMarker->SetVisible(false);
  selectedTile = -1;
  return 1;
}

// The list owns the tile records but not their sprites, which belong to the game layer. The sprite
// and layer pointers are cleared so that later null checks hold.
void PuzzleScreen::LeaveGame() {
  tiles.Clear();
  TimedMiniGame::LeaveGame();
  effect2 = nullptr;
  picture = nullptr;
  selection = nullptr;
  destMarker = nullptr;
  gameLayer = nullptr;
  selectedTile = -1;
}
