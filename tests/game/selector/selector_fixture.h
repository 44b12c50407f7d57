// Shared set-up of the belt selector tests: the mini-game environment with a generated layout, level
// bitmap and sprites. A map is written as text rows, one character a cell:
//   '.' nothing (white)   'S' start (black)   '#' road (green)   'x' a value outside the colour code
//   'r' 'y' 'c' 'g' 'p'   the red, yellow, cyan, green and purple boxes
// Cells are 20 x 20 pixels and the map's top-left cell is at (TableX, TableY).
#pragma once

#include <string>
#include <vector>

#include "device/random.h"
#include "game/effects/actor.h"
#include "game/selector/selector_screen.h"
#include "tests/game/minigame/minigame_fixture.h"

constexpr int32_t CellPixels = 20;
constexpr int32_t SwitchPixels = 10;
constexpr int32_t TableX = 40;
constexpr int32_t TableY = 20;

// The 24-bit colour a map character is drawn with.
inline uint32_t MapCharColour(char c) {
  switch (c) {
    case 'S': return 0x000000u;
    case '#': return 0x00FF00u;
    case 'r': return 0xFF0000u;
    case 'y': return 0xFFFF00u;
    case 'c': return 0x00FFFFu;
    case 'g': return 0x008000u;
    case 'p': return 0x800080u;
    case 'x': return 0x0000FFu;
    default: return 0xFFFFFFu;
  }
}

// The Rgb565 value the map cell of a character must read as (the colour code's table).
inline Rgb565 MapCharValue(char c) {
  switch (c) {
    case 'S': return 0x0000;
    case '#': return 0x07E0;
    case 'r': return 0xF800;
    case 'y': return 0xFFE0;
    case 'c': return 0x07FF;
    case 'g': return 0x0400;
    case 'p': return 0x8010;
    case 'x': return 0x001F;
    default: return 0xFFFF;
  }
}

struct SelectorLevel {
  std::vector<std::string> map;
  std::string pattern = "1";
  int32_t itemWait = 25;
  std::string speed = "2.0";
  int32_t switchFrames = 4;
  bool withCaption = true;
  int32_t tableX = TableX;
  int32_t tableY = TableY;
};

class SelectorTest : public MiniGameTest {
 protected:
  void PutLevel(const SelectorLevel& level) {
    PutSprite("selector/road", CellPixels, CellPixels, 17);
    PutSprite("selector/switch", SwitchPixels, SwitchPixels, level.switchFrames);
    PutSprite("selector/items", CellPixels, CellPixels, 5);
    PutMapBitmap("selector/level", level.map);
    IniWriter ini;
    ini.Section("1");
    if (level.withCaption) ini.Line("Msg", {IniQuoted("cap"), IniQuoted("SORT")});
    ini.Line("score", {IniQuoted("gfx/digits.spr"), "200", "0", "10", "1"})
        .Line("tablex", {std::to_string(level.tableX)})
        .Line("tabley", {std::to_string(level.tableY)})
        .Line("speed", {IniQuoted(level.speed)})
        .Line("itemwait", {std::to_string(level.itemWait)})
        .Line("itempattern", {IniQuoted(level.pattern)})
        .Line("itemgfx", {IniQuoted("selector/items.spr")})
        .Line("level", {IniQuoted("selector/level.spr")})
        .Line("switchgfx", {IniQuoted("selector/switch.spr")})
        .Line("roadgfx", {IniQuoted("selector/road.spr")})
        .Line("music", {IniQuoted("tune.xm")});
    if (!effectFile.empty()) ini.Line("effect", {IniQuoted(effectFile), "0", "0"});
    files_->Put("selector/layout.ini", ini.Text());
    files_->Put("selector/ui.ini", HudText());
    files_->Put("selector/ui_pause.ini", PauseText());
  }

  // "<base>.bmp" drawn from the map rows (missing characters of short rows are white) and "<base>.spr"
  // showing it whole.
  void PutMapBitmap(const std::string& base, const std::vector<std::string>& map) {
    BmpSpec bmp;
    bmp.height = static_cast<int32_t>(map.size());
    for (const std::string& row : map) bmp.width = std::max<int32_t>(bmp.width, static_cast<int32_t>(row.size()));
    bmp.bitCount = 24;
    for (const std::string& row : map) {
      for (int32_t col = 0; col < bmp.width; ++col) {
        bmp.pixels.push_back(MapCharColour(col < static_cast<int32_t>(row.size()) ? row[col] : '.'));
      }
    }
    files_->Put(base + ".bmp", WriteBmp(bmp));
    SprSpec spr;
    spr.bmp = base.substr(base.find_last_of('/') + 1) + ".bmp";
    files_->Put(base + ".spr", WriteSpr(spr));
  }

  void Start(const SelectorLevel& level) {
    PutLevel(level);
    MakeGame({"SELECTORSCREEN"});
    game = new SelectorScreen(surface_);
    gGame->AddScreen(game);
  }
  void Enter() { ASSERT_EQ(gGame->ChangeScreen("SELECTORSCREEN", 0), 1); }
  // Through the fade in; the caption dismissed by a tap (which chooses the first colour).
  void ToPlay() {
    Steps(game, 33);
    ASSERT_EQ(game->state, MiniGamePlay);
    if (game->caption.IsVisible()) game->OnPointer(InputPenDown, 0, 120);
    ASSERT_FALSE(game->caption.IsVisible());
  }
  // Steps while the game plays (and the screen stays current), at most limit; the number run.
  int32_t StepsWhilePlaying(int32_t limit) {
    int32_t n = 0;
    while (game->state == MiniGamePlay && gCurrentScreen == game && n < limit) {
      game->Update();
      ++n;
    }
    return n;
  }
  void RunToScreenChange() {
    for (int i = 0; i < 2000 && gCurrentScreen == game; ++i) game->Update();
  }
  // The centre of the switch sprite of a junction cell.
  static int32_t SwitchCentreX(int32_t col) { return TableX + col * CellPixels + CellPixels / 2; }
  static int32_t SwitchCentreY(int32_t row) { return TableY + row * CellPixels + CellPixels / 2; }
  UiElement* Element(const char* name) { return game->hudPages.FindElement(name); }

  SelectorScreen* game = nullptr;
  std::string effectFile;  // the layout's "effect" at (0, 0), none when empty
};
