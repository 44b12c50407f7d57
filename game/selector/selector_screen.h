// SelectorScreen, "SELECTORSCREEN": the fourth mini-game of a career week. A small map of belt roads,
// drawn from a colour-coded level bitmap, leads from one start cell to boxes of up to five colours.
// Items of those colours leave the start in the rhythm of an item pattern and roll along the roads; at
// every T-junction a switch, which the player taps to turn, sends them into one of its arms. An item in
// the box of its own colour is delivered (+5); one that reaches another box, runs into a switch that
// points back at it, or comes back to the start breaks (-5). The game ends when the pattern is used up
// and the roads are empty; its result is the share of delivered items rounded to tens (50 or less is a
// lost game), and in the career the balloon game follows.
#pragma once

#include <cstdint>

#include "game/minigame/minigame_frame.h"
#include "game/selector/selector_roads.h"
#include "velmar/core/grow_array.h"

class EffectActor;
class IniReader;
class Sprite;
class SpriteLayer;
struct MotionRecord;

constexpr int32_t SelectorGameLayerZ = 2;
constexpr int32_t SelectorItemPoints = 5;
// Steps between the end of the game and the fade out (or the boss).
constexpr int32_t SelectorEndPause = 40;
// The least wait between two pattern characters at which items still move.
constexpr int32_t SelectorMinItemWait = 2;
constexpr int32_t SelectorPatternSize = 256;   // 255 characters
constexpr int32_t SelectorFileNameSize = 128;  // 127 characters

class SelectorScreen : public MiniGameFrame {
 public:
  explicit SelectorScreen(DisplaySurface* display);
  ~SelectorScreen() override;

  void Enter(int32_t param) override;

  // Frame hooks.
  void UpdateEveryStep() override;
  void PlayStep() override;
  void OnCaptionDismissed() override;
  int32_t StateAfterFadeIn() override;
  int32_t PlayPointer(int32_t event, int32_t x, int32_t y, UiElement* element) override;
  void LeaveGame() override;

  // ---- The screen (selector_screen.cpp) ----
  // The delivered items in percent of the pattern's items, rounded to tens; a game without items counts
  // as 100.
  int32_t ResultPercent() const;
  // "RATING" of "PAGE_GAME": 0 below 40, 1 below 60, 2 below 80, 3 at 100 (80 and 90 keep it).
  void UpdateRating();

  // ---- Map, switches and items (selector_roads.cpp) ----
  // Reads the level bitmap of levelMap into the cell grid (the top-left 10 x 6 at most).
  void ReadLevelMap();
  // Makes the cell sprites and the switches from the grid, with the road and switch sprite files.
  void BuildMap(const char16_t* roadFile, const char16_t* switchFile);
  // The pixel value of a cell; SelectorCellNothing outside the map.
  Rgb565 CellValue(int32_t col, int32_t row) const;
  int32_t IsRoad(int32_t col, int32_t row) const;
  // 1..5 for a box cell, else 0.
  int32_t BoxAt(int32_t col, int32_t row) const;
  // The road shape (frame 0..10) from the road-ness of the four neighbours.
  int32_t RoadShape(int32_t col, int32_t row) const;
  // 1 when the map holds a box of colour 0..4.
  int32_t HasBoxColour(int32_t colour) const;
  Switch* SwitchAtCell(int32_t col, int32_t row) const;
  // The first switch whose sprite rectangle holds the point.
  Switch* SwitchAt(int32_t x, int32_t y) const;
  // The exit (a direction) the switch shows now.
  int32_t SwitchExit(const Switch* sw) const;
  // The next frame (after the last back to 0), then FixSwitch.
  void TurnSwitch(Switch* sw);
  // Advances the frame until its exit leads onto road (or the frame has no exit).
  void FixSwitch(Switch* sw);
  // The colour of the next item, never the last one's when the map has two colours or more.
  void ChooseNextColour();
  // One pattern character: a '1' sends an item out of the start.
  void PatternStep();
  // One step of every item: breaks, moves, cells entered, boxes, switches and turns.
  void MoveItems();
  // 1 when every cell of the map, and one more on every side, lies where a Fixed16 position can be.
  int32_t MapFitsFixed16() const;
  // 1 when the pattern is used up (or the map can send no items).
  int32_t PatternDone() const;
  // The item's sprite cut into four pieces that fly apart, spin and fade.
  void BreakItem(Sprite* itemSprite);
  EffectActor* SpawnFragment(Sprite* sprite, int32_t x, int32_t y, const MotionRecord& motion);

  SpriteLayer* gameLayer;
  int32_t tableX;
  int32_t tableY;
  Sprite* effect;
  Sprite* levelMap;  // owned, in no layer
  Sprite* cells[SelectorMapColumns][SelectorMapRows];  // by column, then row; the layer owns them
  Rgb565 cellValues[SelectorMapColumns][SelectorMapRows];
  int32_t mapColumns;  // cells read from the level bitmap
  int32_t mapRows;
  SwitchList switches;
  SelectorItemList items;
  char16_t itemFile[SelectorFileNameSize];
  int32_t startX;
  int32_t startY;
  int32_t startCol;  // -1 without a start cell
  int32_t startRow;
  Sprite* preview;
  int32_t previewRising;
  int32_t nextColour;
  char pattern[SelectorPatternSize];
  int32_t patternPos;
  Fixed16 speed;
  int32_t itemWait;
  uint32_t stepCount;
  uint32_t lastSpawnStep;
  int32_t cellSize;
  int32_t redBox;
  int32_t yellowBox;
  int32_t cyanBox;
  int32_t greenBox;
  int32_t purpleBox;
  int32_t itemTotal;
  int32_t spawned;
  int32_t delivered;
  GrowArray<EffectActor*, OwnsObjects> actors;
  int32_t lastColour;
  int32_t boxColours;

 private:
  void ReadLayout(IniReader* layout);
  int32_t* BoxFlag(int32_t colour);
};
