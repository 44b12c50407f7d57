// The two factory games: the picker (two belts and two cranes) and the belt selector (a road map from a
// level bitmap, switches, coloured boxes).
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "tools/assets/asset_parts.h"
#include "tools/assets/pixel_font.h"

using namespace Palette;

namespace {

// --- Picker ---

constexpr int ItemW = 28, ItemH = 24;

// Kinds 0 to 4 have a case and any other number gives the book. The shapes reach down to row 23,
// the last one, so that an item placed ItemH above a belt stands on it.
Canvas Item(int kind, bool garbage) {
  Canvas c(ItemW, ItemH);
  // For garbage it mixes 190 of 256 parts of a dull brown into the colour and otherwise returns it
  // unchanged. The apple's stem skips it and looks the same either way.
  auto tone = [garbage](uint32_t colour) { return garbage ? MixColour(colour, 0x6A5A3A, 190) : colour; };
  switch (kind) {
    case 0:  // apple
      c.FillCircle(14, 14, 9, tone(Red));
      c.FillEllipse(18, 4, 4, 2, tone(Green));
      c.Line(14, 5, 14, 2, Brown, 2);
      break;
    case 1:  // bottle
      c.FillRoundRect(9, 8, 10, 16, 3, tone(Green));
      c.FillRect(12, 1, 4, 8, tone(DarkGreen));
      break;
    case 2:  // gift
      c.FillRect(5, 8, 18, 16, tone(Blue));
      c.FillRect(12, 8, 4, 16, tone(Yellow));
      c.FillRect(5, 14, 18, 3, tone(Yellow));
      c.FillEllipse(10, 6, 4, 3, tone(Yellow));
      c.FillEllipse(18, 6, 4, 3, tone(Yellow));
      break;
    case 3:  // ball
      c.FillCircle(14, 13, 10, tone(Orange));
      c.Line(4, 13, 24, 13, tone(White), 2);
      break;
    case 4:  // mug
      c.FillRoundRect(6, 6, 14, 18, 3, tone(White));
      c.Ring(21, 14, 5, 3, tone(White));
      c.FillRect(8, 9, 10, 3, tone(Red));
      break;
    default:  // book
      c.FillRect(4, 6, 20, 18, tone(Purple));
      c.FillRect(6, 8, 16, 2, tone(White));
      c.FillRect(4, 6, 3, 18, tone(Ink));
      break;
  }
  if (garbage) {
    c.Line(8, 10, 13, 16, Ink);
    c.Line(13, 16, 11, 21, Ink);
    c.Line(19, 9, 16, 14, Ink);
  }
  // Follows the shape and its cracks but comes before the green line, which therefore gets no
  // outline of its own.
  c.Outline(Ink);
  if (garbage)
    for (int x = 6; x < 22; ++x) c.Set(x, 1 + ((x / 2) % 2), 0x7AC943);
  return c;
}

// The hall behind the belts, in depth: the back wall (panels, a darker dado along its foot, a row of
// framed windows) meets the floor, a darker tone with its joints running towards the back, at a
// skirting line; in front stand the crane rail, the upper belt's frame on its legs and either the lower
// belt's frame or, for the levels with one crane, the bare floor. The HUD bar along the top is left as
// the background draws it.
Canvas FactoryHall(bool secondBelt) {
  Canvas bg = GameBackground(0x5A6A80, 0xB8C4D0);
  constexpr int WallTop = HudBarHeight, FloorTop = 150;
  bg.VerticalGradient(0, WallTop, 320, FloorTop - WallTop, 0x8A9AB0, 0xB0BCCA);
  // The panels' seams halfway between the windows (which stand every 60 pixels from x 20), so each
  // panel holds one window at its middle and no seam runs out from under a window's frame.
  for (int x = 10; x < 320; x += 60) {
    bg.FillRect(x, WallTop, 1, FloorTop - WallTop, 0x7A8AA0);
    bg.FillRect(x + 1, WallTop, 1, FloorTop - WallTop, 0xC0CAD6);
  }
  bg.VerticalGradient(0, 118, 320, FloorTop - 118, 0x6E7C90, 0x5E6A7E);
  bg.FillRect(0, 118, 320, 1, 0x4E5A6C);
  // The floor: lighter towards the front, its joints across and towards the back.
  bg.VerticalGradient(0, FloorTop, 320, 240 - FloorTop, 0x4A4E58, 0x6A6E7A);
  bg.FillRect(0, FloorTop, 320, 2, 0x2E323C);
  for (int y = FloorTop + 8, step = 8; y < 240; step += 4, y += step) bg.FillRect(0, y, 320, 1, 0x40444E);
  for (int x = -320; x <= 640; x += 64) bg.Line(160 + (x - 160) / 4, FloorTop + 2, x, 239, 0x40444E);
  // The windows: a dark frame, a light inner frame, the sky through two panes by four, a sill below.
  for (int x = 20; x < 320; x += 60) {
    bg.FillRect(x - 2, 42, 44, 34, 0x2E3440);
    bg.FillRect(x, 44, 40, 30, 0xD8DEE6);
    bg.VerticalGradient(x + 2, 46, 36, 26, MixColour(Sky, 0x4F8FE8, 80), MixColour(Sky, White, 120));
    bg.FillRect(x + 19, 46, 2, 26, 0xD8DEE6);
    for (int y : {52, 59, 65}) bg.FillRect(x + 2, y, 36, 1, 0xD8DEE6);
    bg.Line(x + 5, 70, x + 14, 47, MixColour(Sky, White, 200));
    bg.FillRect(x - 4, 76, 48, 3, 0xE0E4EA);
    bg.FillRect(x - 4, 79, 48, 1, 0x5E6A7E);
  }
  bg.FillRect(0, 26, 320, 8, 0x404050);
  for (int x = 0; x < 320; x += 16) bg.Line(x, 26, x + 8, 33, Yellow);
  bg.FillRect(0, 126, 320, 8, 0x505060);
  if (secondBelt) {
    bg.FillRect(0, 216, 320, 24, 0x505060);
    for (int x = 10; x < 320; x += 50) {
      bg.FillRect(x, 126, 6, 74, 0x404050);
      bg.FillRect(x, 216, 6, 24, 0x404050);
    }
  } else {
    for (int x = 10; x < 320; x += 50) {
      bg.FillRect(x, 126, 6, 78, 0x404050);
      bg.FillRect(x - 3, 202, 12, 3, 0x303040);
    }
  }
  return bg;
}

void AddPickerArt(AssetSet& assets) {
  std::vector<Canvas> items;
  for (int garbage = 0; garbage < 2; ++garbage)
    for (int kind = 0; kind < 6; ++kind) items.push_back(Item(kind, garbage != 0));
  AddFrames(assets, "picker/items.spr", items);

  AddSprite(assets, "picker/factory.spr", FactoryHall(true), Opaque());
  AddSprite(assets, "picker/factory1.spr", FactoryHall(false), Opaque());
  // The hall's HUD bar once more (above its edge line, where the trolleys sit), drawn above the hooks: the
  // rope of a resting hook and a hook leaving at the top pass behind the bar instead of over it; the score
  // and the buttons stay above it on their own layers.
  AddSprite(assets, "picker/hudbar.spr", FactoryHall(false).Crop(0, 0, 320, HudBarHeight - 1), Opaque());

  std::vector<Canvas> belt;
  for (int f = 0; f < 4; ++f) {
    Canvas c(320, 16);
    c.FillRect(0, 0, 320, 16, 0x2A2A34);
    c.FillRect(0, 1, 320, 3, 0x6A6A78);
    for (int x = -16 + f * 4; x < 320; x += 16) c.FillRect(x, 5, 8, 8, 0x44444F);
    for (int x = 8; x < 320; x += 24) c.FillCircle(x, 12, 3, 0x808090);
    belt.push_back(c);
  }
  AddFrames(assets, "picker/belt.spr", belt,
            Animated({{"loop", 1, "", "ABCD", ""}, {"loop2", 1, "", "DCBA", ""}}, ""));

  std::vector<Canvas> hook;
  for (int f = 0; f < 2; ++f) {
    Canvas c(20, 160);
    c.FillRect(9, 0, 2, 142, 0x303038);
    c.FillRect(4, 140, 12, 6, Grey);
    if (f == 0) {
      c.Line(5, 146, 1, 158, DarkGrey, 2);
      c.Line(14, 146, 18, 158, DarkGrey, 2);
    } else {
      c.Line(5, 146, 8, 159, DarkGrey, 2);
      c.Line(14, 146, 11, 159, DarkGrey, 2);
    }
    hook.push_back(c);
  }
  AddFrames(assets, "picker/hook.spr", hook);
  Canvas spot(40, 6);
  spot.FillRoundRect(0, 0, 40, 6, 3, Yellow);
  AddSprite(assets, "picker/spot.spr", spot);
  Canvas trolley(36, 12);
  trolley.FillRoundRect(0, 0, 36, 10, 3, Orange);
  trolley.FillCircle(8, 9, 3, Ink);
  trolley.FillCircle(28, 9, 3, Ink);
  AddSprite(assets, "picker/trolley.spr", trolley);
  // The puff rests on an empty frame (the first, which a new sprite shows, and the last, where the
  // animation ends) and grows over the five between.
  std::vector<Canvas> puff;
  for (int f = 0; f < 7; ++f) {
    Canvas c(40, 40);
    if (f >= 1 && f <= 5)
      for (int i = 0; i < f; ++i) c.FillCircle(8 + i * 6, 32 - i * 6, 4 + i, MixColour(0xC8C8D8, White, i * 40));
    puff.push_back(c);
  }
  AddFrames(assets, "picker/puff.spr", puff, Animated({{"effect", 4, "BCDEFG", "", ""}}));
  // The crane buttons sit low between the belts, below the level's caption (centred on the scene) and
  // above the items of the lower belt.
  AddButton(assets, "picker/btn_lift1.spr", "CRANE 1", 100, 24, Orange, 1);
  AddButton(assets, "picker/btn_lift2.spr", "CRANE 2", 100, 24, Blue, 1);
}

void AddPickerPages(AssetSet& assets) {
  UiFile ui;
  ui.Page("PAGE_GAME_TWOLIFT")
      .Sprite("RATING", "commongfx/rating.spr", 80, 3, 1)
      .Sprite("ALARM", "commongfx/alarm.spr", 260, 2, 1)
      .Button("LIFT1", "picker/btn_lift1.spr", 4, 151, 1)
      .Button("LIFT2", "picker/btn_lift2.spr", 116, 151, 1)
      .Button("EXIT", "commongfx/btn_pause.spr", 286, 2, 1);
  ui.Page("PAGE_GAME_ONELIFT")
      .Sprite("RATING", "commongfx/rating.spr", 80, 3, 1)
      .Sprite("ALARM", "commongfx/alarm.spr", 260, 2, 1)
      .Button("LIFT1", "picker/btn_lift1.spr", 4, 151, 1)
      .Button("EXIT", "commongfx/btn_pause.spr", 286, 2, 1);
  assets.PutText("picker/ui.ini", ui.Text());
  AddGamePauseFile(assets, "picker");
}

void AddPickerLayout(AssetSet& assets) {
  // Speeds are kept as text and written out unchanged. An empty pattern2 marks a level with one
  // crane, and tiles2 is then empty too.
  struct Level {
    const char* speed1;
    const char* speed2;
    std::vector<std::string> pattern1, pattern2;
    std::vector<int> tiles1, tiles2;
  };
  const std::vector<Level> levels = {
      {"-0.8", "0.8", {"1020102001", "0201020"}, {}, {1, 2, 3}, {}},
      {"-0.9", "0.9", {"10201020", "0120102002"}, {}, {1, 2, 3, 4}, {}},
      {"-0.8", "0.8", {"1020102001"}, {"0001020102"}, {1, 2, 3}, {4, 5, 6}},
      {"-0.9", "0.9", {"102010200120"}, {"00102010210"}, {1, 2, 3}, {4, 5, 6}},
      {"-1.0", "1.0", {"1202010210", "20"}, {"0021020120", "12"}, {1, 2, 3, 4}, {3, 4, 5, 6}},
      {"-1.1", "1.0", {"12021020102"}, {"02102012021"}, {1, 2, 3, 4, 5}, {2, 3, 4, 5, 6}},
      {"-1.2", "1.1", {"120210201202"}, {"0021201021020"}, {1, 2, 3, 4, 5, 6}, {1, 2, 3, 4, 5, 6}},
      {"-1.3", "1.2", {"1220120210212"}, {"0212021201202"}, {1, 2, 3, 4, 5, 6}, {1, 2, 3, 4, 5, 6}},
      {"-1.4", "1.3", {"21202120121", "202"}, {"0120212021", "2120"}, {1, 2, 3, 4, 5, 6}, {1, 2, 3, 4, 5, 6}},
      {"-1.5", "1.5", {"2120212012", "21202"}, {"0212120212", "02120"}, {1, 2, 3, 4, 5, 6}, {1, 2, 3, 4, 5, 6}},
  };
  IniWriter w;
  w.Comment(" Picker, one section per level. Patterns: 0 an empty slot, 1 a good item, 2 garbage.");
  w.Comment(" Crane 1 serves the upper belt, crane 2 the lower one; lift = file, x, top y, bottom y, speed.");
  for (size_t n = 1; n <= levels.size(); ++n) {
    const Level& l = levels[n - 1];
    w.Section(std::to_string(n));
    w.Line("Msg", {IniQuoted("captionfont"), IniQuoted("LEVEL " + std::to_string(n) + "\nGRAB THE GARBAGE,\nLET THE GOOD THINGS PASS!")});
    w.Line("score", {IniQuoted(AssetNames::Digits), "6", "4", "50", "1"});
    w.Line("itemspr", {IniQuoted("picker/items.spr")});
    // A level with one crane has no second belt: its belt, hook and spot are placed off the scene and
    // the hall has a floor instead of the lower belt's frame.
    const bool twoCranes = !l.pattern2.empty();
    w.Line("bg", {IniQuoted(twoCranes ? "picker/factory.spr" : "picker/factory1.spr"), "0", "0"});
    // Top edge of an item standing on the belt: 110 - 24 = 86, and 200 - 24 = 176 for the lower
    // one.
    w.Line("items1Y", {std::to_string(110 - ItemH)});
    w.Line("items2Y", {std::to_string(200 - ItemH)});
    w.Line("Garbage1diffY", {"0"}).Line("Garbage2diffY", {"0"});
    w.Line("belt1", {IniQuoted("picker/belt.spr"), "0", "110"});
    // Row 240 is the first one below the hall; in the same way the second hook's x of 320 lies
    // just past its right edge.
    w.Line("belt2", {IniQuoted("picker/belt.spr"), "0", twoCranes ? "200" : "240"});
    w.Line("itemdiffx1", {"20"}).Line("itemdiffx2", {"24"});
    w.Line("speed1", {IniQuoted(l.speed1)}).Line("speed2", {IniQuoted(l.speed2)});
    // The hook picture is 160 high, so its claws end at y = 50 at the top (-110) and at 98 at the
    // bottom (-62), which is 12 rows into an item starting at 86. Crane 2 reaches the same depth:
    // 28 + 160 = 188 against 176.
    w.Line("lift1", {IniQuoted("picker/hook.spr"), "60", "-110", "-62", IniQuoted("3")});
    w.Line("lift2", {IniQuoted("picker/hook.spr"), twoCranes ? "250" : "320", "-110", "28", IniQuoted("4")});
    // Spot, hook and trolley share a centre line: 50 + 40 / 2, 60 + 20 / 2 and 52 + 36 / 2 give
    // 70. For the second crane the sum is 260. Moving one means moving the other two.
    w.Line("spot1", {IniQuoted("picker/spot.spr"), "50", "108", "1"});
    w.Line("spot2", {IniQuoted("picker/spot.spr"), "240", twoCranes ? "198" : "240", "1"});
    w.Line("spr", {IniQuoted("picker/trolley.spr"), "52", "24", "3001"});
    if (twoCranes) w.Line("spr", {IniQuoted("picker/trolley.spr"), "242", "24", "3001"});
    w.Line("spr", {IniQuoted("picker/hudbar.spr"), "0", "0", "3002"});
    std::vector<std::string> t1, t2;
    for (int t : l.tiles1) t1.push_back(std::to_string(t));
    for (int t : l.tiles2) t2.push_back(std::to_string(t));
    w.Line("tileset", t1);
    if (!t2.empty()) w.Line("tileset2", t2);
    // One line per row, so the key repeats: level 1 writes itempattern1 twice.
    for (const std::string& row : l.pattern1) w.Line("itempattern1", {IniQuoted(row)});
    for (const std::string& row : l.pattern2) w.Line("itempattern2", {IniQuoted(row)});
    w.Line("effect", {IniQuoted("picker/puff.spr"), "4", "40"});
    w.Line("effect2", {IniQuoted("picker/puff.spr"), "276", "40"});
    w.Line("music", {IniQuoted("picker.xm")});
  }
  assets.PutText("picker/layout.ini", w.Text());
}

// --- Belt selector ---

constexpr int Cell = 28;
constexpr int SwitchSize = 40;
// The map's top-left corner on the scene.
constexpr int SelectorTableX = 20, SelectorTableY = 36;

// Map rows, 10 x 6: '.' nothing, 'S' the start, '#' road, R Y C G P the boxes.
const char* const kMaps[4][6] = {
    {"..........", ".....R....", ".....#....", "S#######Y.", "..........", ".........."},
    {"..........", "...R......", "...#......", "S######C..", "......#...", "......Y..."},
    {"..R.......", "..#....Y..", "..#....#..", "S########C", "....#.....", "....G....."},
    {"..R.......", "..#....Y..", "..#....#..", "S########C", "....#.....", "..P##G...."},
};

// These colours are codes, one pixel per map cell, and match the list written at the head of the
// selector's layout; the boxes themselves are drawn in other tables' colours. A character without
// a case, such as '.', becomes white.
uint32_t MapColour(char c) {
  switch (c) {
    case 'S': return 0x000000;
    case '#': return 0x00FF00;
    case 'R': return 0xFF0000;
    case 'Y': return 0xFFFF00;
    case 'C': return 0x00FFFF;
    case 'G': return 0x008000;
    case 'P': return 0x800080;
    default: return 0xFFFFFF;
  }
}

// A road cell: only the road is drawn, the rest of the cell is transparent, so the meadow of the
// background shows around it. The road has a kerb on each side, a dark edge (which stands out from the
// grass, light or dark) with a light stone top, and the dashes of its centre line. The dashes repeat every
// DashPeriod pixels, a divisor of the cell, counted from the cell's edge: each arm's dashes are those
// of a straight road at that place, so they run on from cell to cell and through every bend and junction.
constexpr int DashPeriod = 7, DashLength = 4;
static_assert(Cell % DashPeriod == 0 && (Cell / 2) % DashPeriod == 0, "dashes in phase at the joints and the centre");

Canvas RoadCell(bool n, bool s, bool w, bool e) {
  Canvas c(Cell, Cell);
  const int m = Cell / 2;
  // The centre square and the arms, each `half` pixels either side of the road's middle.
  auto layer = [&](int half, uint32_t colour) {
    c.FillRect(m - half, m - half, half * 2, half * 2, colour);
    if (n) c.FillRect(m - half, 0, half * 2, m, colour);
    if (s) c.FillRect(m - half, m, half * 2, Cell - m, colour);
    if (w) c.FillRect(0, m - half, m, half * 2, colour);
    if (e) c.FillRect(m, m - half, Cell - m, half * 2, colour);
  };
  layer(9, 0x1C1C26);  // the kerb's edge
  layer(8, 0xB8B4A8);  // its stone
  layer(7, 0x3A3A44);  // the asphalt
  for (int i = 0; i < Cell; ++i) {
    if (i % DashPeriod >= DashLength) continue;
    if ((n && i < m) || (s && i >= m)) c.FillRect(m - 1, i, 2, 1, 0xD8D860);
    if ((w && i < m) || (e && i >= m)) c.FillRect(i, m - 1, 1, 2, 0xD8D860);
  }
  return c;
}

// The meadow of the selector's background: tufts of grass, flowers and a fence, in the cells that no
// map uses and below the maps, each far enough from every cell a map uses that no road, box, start or
// switch dial (which reaches a little beyond its cell) comes near it.
void DrawMeadow(Canvas& c, int tableX, int tableY) {
  auto tuft = [&](int x, int y) {
    for (int k = -2; k <= 2; ++k) c.Line(x + k, y, x + k * 2, y - 5 + std::abs(k), 0x2E6A24);
    c.Line(x, y, x, y - 6, 0x3E8A2E);
  };
  auto flowers = [&](int x, int y, uint32_t petals) {
    for (int k = 0; k < 3; ++k) {
      const int fx = x - 4 + k * 4, fy = y - (k == 1 ? 4 : 1);
      c.Line(fx, fy + 1, fx, y + 4, 0x2E6A24);
      for (auto [dx, dy] : {std::pair<int, int>{-1, 0}, {1, 0}, {0, -1}, {0, 1}}) c.Set(fx + dx, fy + dy, petals);
      c.Set(fx, fy, Yellow);
    }
  };
  // Free cells (column, row) of every map; the details sit within 6 pixels of the cell's middle.
  const int cells[][3] = {{0, 0, 0}, {5, 0, 1}, {8, 0, 2}, {9, 1, 0}, {4, 2, 1}, {8, 2, 0},
                          {1, 4, 2}, {8, 4, 1}, {0, 5, 0}, {8, 5, 2}, {6, 1, 0}, {3, 4, 1}};
  const uint32_t petalColours[3] = {White, Pink, 0xF0E060};
  for (int i = 0; i < static_cast<int>(sizeof cells / sizeof cells[0]); ++i) {
    const int x = tableX + cells[i][0] * Cell + Cell / 2, y = tableY + cells[i][1] * Cell + Cell / 2;
    if (cells[i][2] == 0)
      tuft(x, y + 2);
    else
      flowers(x, y, petalColours[(i + cells[i][2]) % 3]);
  }
  // The fence along the bottom, below the lowest row of the maps.
  const int top = tableY + 6 * Cell + 10;
  for (int x = 4; x < 320; x += 14) {
    c.FillRect(x, top, 4, 240 - top, 0xE8D8B0);
    c.FillRect(x + 3, top + 1, 1, 240 - top - 1, 0xA89070);
    c.Set(x + 1, top - 1, 0xE8D8B0);
    c.Set(x + 2, top - 1, 0xE8D8B0);
  }
  for (int y : {top + 5, top + 15}) {
    c.FillRect(0, y, 320, 3, 0xDCCCA0);
    c.FillRect(0, y + 3, 320, 1, 0x7A6A4A);
  }
}

void AddSelectorArt(AssetSet& assets) {
  // Road frames 0..10 by their road neighbours (N, S, W, E), 11..15 the boxes, 16 the start.
  const bool shapes[11][4] = {{1, 1, 0, 0}, {0, 0, 1, 1}, {0, 1, 0, 1}, {1, 0, 0, 1}, {0, 1, 1, 0}, {1, 0, 1, 0},
                              {1, 1, 0, 1}, {1, 1, 1, 0}, {1, 0, 1, 1}, {0, 1, 1, 1}, {1, 1, 1, 1}};
  std::vector<Canvas> frames;
  for (const auto& s : shapes) frames.push_back(RoadCell(s[0], s[1], s[2], s[3]));
  const uint32_t boxes[5] = {Red, Yellow, Cyan, 0x10A010, Purple};
  for (uint32_t colour : boxes) {
    Canvas c(Cell, Cell);
    c.FillRoundRect(1, 1, Cell - 2, Cell - 2, 4, Ink);
    c.FillRoundRect(3, 3, Cell - 6, Cell - 6, 3, colour);
    c.FillRect(7, 7, Cell - 14, Cell - 14, ScaleColour(colour, 55));
    frames.push_back(c);
  }
  Canvas start(Cell, Cell);
  start.FillRoundRect(2, 2, Cell - 4, Cell - 4, 5, Ink);
  start.FillCircle(Cell / 2, Cell / 2, 8, 0x505068);
  start.FillCircle(Cell / 2, Cell / 2, 4, Ink);
  frames.push_back(start);
  AddFrames(assets, "selector/road.spr", frames);

  // The switch is the tap target: a dial larger than its cell, centred on it (drawn under the items, so
  // its arrow head sits out on the rim, beyond the ball that covers the middle of the cell).
  std::vector<Canvas> arrows;
  const int dirs[4][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};  // up, right, down, left
  for (const auto& d : dirs) {
    Canvas c(SwitchSize, SwitchSize);
    const int m = SwitchSize / 2;
    c.FillCircle(m, m, m - 1, Ink);
    c.Ring(m, m, m - 2, m - 4, Orange);
    // Notches on the three other arms, so that the dial reads as one that turns.
    for (const auto& o : dirs)
      if (o[0] != d[0] || o[1] != d[1]) c.FillCircle(m + o[0] * (m - 7), m + o[1] * (m - 7), 2, 0x807030);
    const int px = -d[1], py = d[0];  // across the arrow
    c.Line(m, m, m + d[0] * 10, m + d[1] * 10, Yellow, 4);
    c.FillTriangle(m + d[0] * (m - 3), m + d[1] * (m - 3), m + d[0] * 8 + px * 9, m + d[1] * 8 + py * 9,
                   m + d[0] * 8 - px * 9, m + d[1] * 8 - py * 9, Yellow);
    arrows.push_back(c);
  }
  AddFrames(assets, "selector/switch.spr", arrows);

  std::vector<Canvas> items;
  for (uint32_t colour : boxes) {
    Canvas c(Cell, Cell);
    c.FillCircle(14, 14, 9, ScaleColour(colour, 65));
    c.FillCircle(13, 13, 8, colour);
    c.FillCircle(10, 10, 3, MixColour(colour, White, 160));
    items.push_back(c);
  }
  AddFrames(assets, "selector/items.spr", items);

  for (int m = 0; m < 4; ++m) {
    Canvas map(10, 6);
    for (int row = 0; row < 6; ++row)
      for (int col = 0; col < 10; ++col) map.Set(col, row, MapColour(kMaps[m][row][col]));
    AddSprite(assets, "selector/map" + std::to_string(m + 1) + ".spr", map, Opaque());
  }

  // The signal at the start: a lamp in a hooded housing on a post whose foot stands on the start box
  // (placed by the layout just above it), blinking while the balls come.
  std::vector<Canvas> lamp;
  for (int f = 0; f < 2; ++f) {
    Canvas c(24, 30);
    c.FillRect(10, 17, 4, 13, DarkGrey);
    c.FillRect(11, 17, 1, 13, Grey);
    c.FillRect(6, 27, 12, 3, DarkGrey);
    c.FillRoundRect(3, 2, 18, 17, 5, 0x2A2A34);
    c.FillRect(2, 1, 20, 3, 0x2A2A34);
    c.FillCircle(12, 11, 6, f ? Yellow : 0x807030);
    if (f) c.FillCircle(10, 9, 2, 0xFFF4C0);
    c.Outline(Ink);
    lamp.push_back(c);
  }
  AddFrames(assets, "selector/lamp.spr", lamp, Animated({{"Loop", 20, "", "AB", ""}}));

  std::string bg = "selector/background.bmp";
  Canvas c = GameBackground(0x4E7A3A, 0xA8D890);
  DrawMeadow(c, SelectorTableX, SelectorTableY);
  assets.Put(bg, c.ToBmp());
  UiFile ui;
  ui.Page("PAGE_GAME")
      .Sprite("BG", bg, 0, 0, 0)
      .Sprite("RATING", "commongfx/rating.spr", 80, 3, 1)
      .Button("EXIT", "commongfx/btn_pause.spr", 286, 2, 1);
  assets.PutText("selector/ui.ini", ui.Text());
  AddGamePauseFile(assets, "selector");
}

void AddSelectorLayout(AssetSet& assets) {
  struct Level {
    int map;
    const char* speed;
    int wait;
    const char* pattern;
  };
  // Items never come more than two in a row, so that a switch can be turned between two groups.
  const Level levels[10] = {
      {1, "0.8", 50, "1010101010"},         {1, "1.0", 44, "110101101011"},
      {2, "1.0", 44, "101101011010110"},    {2, "1.1", 42, "1101101011011010"},
      {3, "1.1", 42, "10110110101101101"},  {3, "1.2", 40, "110110101101101101"},
      {3, "1.3", 38, "1101101101011011011"}, {4, "1.3", 38, "1011011011010110110"},
      {4, "1.4", 36, "11011011011011011011"}, {4, "1.5", 34, "110110110110110110110"},
  };
  IniWriter w;
  w.Comment(" Belt selector, one section per level. \"level\" is a 10 x 6 bitmap: black start, green road,");
  w.Comment(" red, yellow, cyan, dark green and purple boxes, white nothing. Pattern: 1 sends an item.");
  for (int n = 1; n <= 10; ++n) {
    const Level& l = levels[n - 1];
    w.Section(std::to_string(n));
    w.Line("Msg", {IniQuoted("captionfont"), IniQuoted("LEVEL " + std::to_string(n) + "\nTURN THE SWITCHES:\nEVERY BALL TO ITS BOX!")});
    w.Line("score", {IniQuoted(AssetNames::Digits), "6", "4", "50", "1"});
    w.Line("tablex", {std::to_string(SelectorTableX)}).Line("tabley", {std::to_string(SelectorTableY)});
    w.Line("speed", {IniQuoted(l.speed)});
    w.Line("itemwait", {std::to_string(l.wait)});
    w.Line("itempattern", {IniQuoted(l.pattern)});
    w.Line("itemgfx", {IniQuoted("selector/items.spr")});
    w.Line("level", {IniQuoted("selector/map" + std::to_string(l.map) + ".spr")});
    w.Line("switchgfx", {IniQuoted("selector/switch.spr")});
    w.Line("roadgfx", {IniQuoted("selector/road.spr")});
    // The signal stands above the start box, on the left column of every map.
    w.Line("effect", {IniQuoted("selector/lamp.spr"), "22", "92"});
    w.Line("music", {IniQuoted("selector.xm")});
  }
  assets.PutText("selector/layout.ini", w.Text());
}

}  // namespace

// The pages and the layout name pictures by path, so a file renamed in the art step must be
// renamed there as well.
void AddPickerGame(AssetSet& assets) {
  AddPickerArt(assets);
  AddPickerPages(assets);
  AddPickerLayout(assets);
}

// The selector's page is written in the art step, so there is no separate pages step.
void AddSelectorGame(AssetSet& assets) {
  AddSelectorArt(assets);
  AddSelectorLayout(assets);
}
