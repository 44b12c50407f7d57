#include "game/selector/selector_screen.h"

#include <cstring>

#include "game/effects/actor.h"
#include "game/effects/game_maths.h"
#include "game/game.h"
#include "velmar/gfx/scene.h"
#include "velmar/gfx/sprite.h"
#include "velmar/gfx/sprite_layer.h"
#include "velmar/ini/ini_reader.h"
#include "velmar/ui/ui_element.h"

namespace {

void PlaySound(const char* key, int32_t number) {
  if (gGame != nullptr) gGame->soundController.PlayEffect(key, number, -1, -1, 0);
}

constexpr int32_t CoordinateLimit = 32767;

int32_t ClampCoordinate(int32_t v) {
  return v < -CoordinateLimit ? -CoordinateLimit : v > CoordinateLimit ? CoordinateLimit : v;
}

}  // namespace

int32_t SelectorScreen::MapFitsFixed16() const {
  // Items keep their positions in 16.16 fixed point: every cell of the map must lie within its range.
  int64_t size = cellSize;
  for (const auto& column : cells) {
    for (const Sprite* cell : column) {
      if (cell != nullptr && cell->h > size) size = cell->h;
    }
  }
  const int64_t left = static_cast<int64_t>(tableX) - size;
  const int64_t top = static_cast<int64_t>(tableY) - size;
  const int64_t right = static_cast<int64_t>(tableX) + (mapColumns + 1) * size;
  const int64_t bottom = static_cast<int64_t>(tableY) + (mapRows + 1) * size;
  return left >= -CoordinateLimit && top >= -CoordinateLimit && right <= CoordinateLimit &&
                 bottom <= CoordinateLimit
             ? 1
             : 0;
}

SelectorScreen::SelectorScreen(DisplaySurface* display)
    : MiniGameFrame(display, &MiniGameSelectorInfo),
      gameLayer(nullptr),
      tableX(0),
      tableY(0),
      effect(nullptr),
      levelMap(nullptr),
      cells{},
      cellValues{},
      mapColumns(0),
      mapRows(0),
      itemFile{},
      startX(0),
      startY(0),
      startCol(-1),
      startRow(-1),
      preview(nullptr),
      previewRising(1),
      nextColour(0),
      pattern{},
      patternPos(0),
      speed(0),
      itemWait(0),
      stepCount(0),
      lastSpawnStep(0),
      cellSize(0),
      redBox(0),
      yellowBox(0),
      cyanBox(0),
      greenBox(0),
      purpleBox(0),
      itemTotal(0),
      spawned(0),
      delivered(0),
      lastColour(0),
      boxColours(0) {}

SelectorScreen::~SelectorScreen() {
  actors.Clear();
  items.Clear();
  switches.Clear();
  delete levelMap;
}

void SelectorScreen::Enter(int32_t) {
  EnterCareerStep();
  CreateFrameScene();
  gameLayer = new SpriteLayer();
  scene->AddLayer(gameLayer, SelectorGameLayerZ);
  AddFader();
  ResetFrame();
  patternPos = 0;
  speed = 0;
  itemWait = 0;
  stepCount = lastSpawnStep = 0;
  cellSize = 0;
  redBox = yellowBox = cyanBox = greenBox = purpleBox = 0;
  itemTotal = spawned = delivered = 0;
  lastColour = boxColours = 0;
  effect = nullptr;
  delete levelMap;
  levelMap = nullptr;
  preview = nullptr;
  previewRising = 1;
  nextColour = 0;
  pattern[0] = 0;
  itemFile[0] = 0;
  mapColumns = mapRows = 0;
  startCol = startRow = -1;
  startX = startY = 0;
  std::memset(cells, 0, sizeof cells);
  for (auto& column : cellValues) {
    for (Rgb565& value : column) value = SelectorCellNothing;
  }
  switches.Clear();
  items.Clear();
  actors.Clear();

  IniReader layout;
  if (OpenLayout(&layout)) ReadLayout(&layout);
  layout.Close();
  // Also without a layout the picture fades in, so that the pause menu can lead out.
  state = MiniGameFadeIn;

  LoadPages();
  StartCaption(gameLayer);
}

void SelectorScreen::ReadLayout(IniReader* layout) {
  ReadCaptionAndScore(layout, gameLayer);
  // Held to where a sprite can stand, so that the cell positions that follow cannot overflow.
  tableX = ClampCoordinate(layout->GetInt(0, "tablex", 0));
  tableY = ClampCoordinate(layout->GetInt(0, "tabley", 0));
  speed = layout->GetFixed(0, "speed", 0);
  itemWait = layout->GetInt(0, "itemwait", 0);
  // A wait of 0 or 1 would make every step a pattern step, in which items do not move: they would never
  // arrive and the game would never end (a negative one, compared unsigned, would never read the
  // pattern again). Items then move every other step.
  if (itemWait < SelectorMinItemWait) itemWait = SelectorMinItemWait;
  layout->GetString(0, "itempattern", 0, pattern);
  layout->GetWideString(0, "itemgfx", 0, itemFile);
  itemTotal = 0;
  for (int32_t i = 0; pattern[i] != 0; ++i) itemTotal += pattern[i] == '1';

  char16_t file[SelectorFileNameSize] = {};
  layout->GetWideString(0, "level", 0, file);
  levelMap = new Sprite();
  levelMap->LoadDef(RequireLayoutName(info->layoutFile, "level", file), 1);
  ReadLevelMap();
  char16_t roadFile[SelectorFileNameSize] = {};
  char16_t switchFile[SelectorFileNameSize] = {};
  layout->GetWideString(0, "roadgfx", 0, roadFile);
  layout->GetWideString(0, "switchgfx", 0, switchFile);
  BuildMap(roadFile, switchFile);
  // A map without a start cell or without a box cannot take a single item (no colour could be chosen):
  // such a level sends none, and with nothing to deliver it counts as done.
  if (startCol < 0 || boxColours == 0 || cellSize <= 0 || !MapFitsFixed16()) {
    pattern[0] = 0;
    itemTotal = 0;
  }
  // Items faster than a cell a step would jump over cells (and walls); items that do not move would
  // never arrive, and the game would not end.
  if (speed <= 0) speed = 65536;
  if (cellSize > 0 && speed > cellSize * 65536) speed = cellSize * 65536;

  int32_t cx = startCol >= 0 ? startCol : 0;
  int32_t cy = startRow >= 0 ? startRow : 0;
  preview = gameLayer->LoadSprite(RequireLayoutName(info->layoutFile, "itemgfx", itemFile), tableX + cellSize * cx,
                                  tableY + cellSize * cy, SelectorPreviewZ, 0, ALPHA_LAYER, 0);
  preview->SetAlpha(0);
  previewRising = 1;
  effect = LoadOptionalSprite(layout, "effect", gameLayer);
  if (effect != nullptr) effect->PlayAnimation("Loop");
  PlayLayoutMusic(layout);
  LoadBoss(gameLayer);
}

void SelectorScreen::UpdateEveryStep() {
  MiniGameFrame::UpdateEveryStep();
  if (effect != nullptr) effect->UpdateAnimation();
  StepEffectActors(actors);
}

int32_t SelectorScreen::ResultPercent() const {
  if (itemTotal <= 0) return 100;
  return RoundedPercent(100, itemTotal * 65536, delivered * 65536);
}

void SelectorScreen::UpdateRating() { ShowRating(ResultPercent(), 40, 60, 80); }

void SelectorScreen::PlayStep() {
  // Without a layout there is no game to play (nor to end): only the pause menu leads out.
  if (!layoutRead) return;
  if (preview != nullptr) {
    if (spawned >= itemTotal) {
      preview->SetAlpha(0);
    } else if (previewRising) {
      if (!preview->StepAlpha(1)) previewRising = 0;
    } else {
      if (!preview->StepAlpha(-1)) previewRising = 1;
    }
  }
  ++stepCount;
  if (stepCount - lastSpawnStep < static_cast<uint32_t>(itemWait)) {
    MoveItems();
  } else {
    PatternStep();
  }
  if (items.count == 0 && PatternDone()) {
    int32_t p = ResultPercent();
    AddToWeekSum(p);
    if (p <= 50) {
      LoseGame(SelectorEndPause);
    } else {
      WinGame(SelectorEndPause);
    }
  }
}

void SelectorScreen::OnCaptionDismissed() { ChooseNextColour(); }

int32_t SelectorScreen::StateAfterFadeIn() {
  // Without an intro caption there is no tap to choose the first colour: it is chosen as play starts.
  if (caption.sprite == nullptr) ChooseNextColour();
  return MiniGamePlay;
}

int32_t SelectorScreen::PlayPointer(int32_t event, int32_t x, int32_t y, UiElement*) {
  if (event == InputPenDown) {
    Switch* sw = SwitchAt(x, y);
    if (sw != nullptr) {
      TurnSwitch(sw);
      PlaySound("beltselector", 0);
    }
  }
  return 1;
}

void SelectorScreen::LeaveGame() {
  delete levelMap;
  levelMap = nullptr;
  switches.Clear();
  items.Clear();
  actors.Clear();
  std::memset(cells, 0, sizeof cells);
  effect = nullptr;
  preview = nullptr;
  gameLayer = nullptr;
}
