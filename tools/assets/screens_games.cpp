// The tile puzzle, the memory game and the balloon game: their pictures, HUD and pause pages and the
// layout file with one section per level ("1" to "10").
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tools/assets/asset_parts.h"
#include "tools/assets/pixel_font.h"

using namespace Palette;

namespace {

// The HUD of the two timed games: score bar, rating, hint button and count, alarm lamp, pause.
void AddTimedHud(AssetSet& assets, const std::string& folder, uint32_t top, uint32_t bottom) {
  // The path serves both as the key the picture is stored under and as the file the BG sprite
  // names in ui.ini, so the two must stay the same string. The folder comes without a trailing
  // slash.
  std::string bg = folder + "/background.bmp";
  assets.Put(bg, GameBackground(top, bottom).ToBmp());
  UiFile ui;
  ui.Page("PAGE_GAME")
      .Sprite("BG", bg, 0, 0, 0)
      .Sprite("RATING", "commongfx/rating.spr", 80, 3, 1)
      .Button("HINT", "commongfx/btn_hint.spr", 190, 2, 1)
      .Sprite("HINTNUM", "commongfx/hintnum.spr", 240, 4, 1)
      .Sprite("ALARM", "commongfx/alarm.spr", 260, 2, 1)
      .Button("EXIT", "commongfx/btn_pause.spr", 286, 2, 1);
  assets.PutText(folder + "/ui.ini", ui.Text());
  AddGamePauseFile(assets, folder);
}

// Shared by the puzzle, memory and balloon layouts, so a change here moves the score in all three
// games.
void ScoreLine(IniWriter& w) { w.Line("score", {IniQuoted(AssetNames::Digits), "6", "4", "50", "1"}); }

// Only the puzzle and memory layouts take these lines; the balloon layout has no time limit line.
void TimeBalloonLines(IniWriter& w, int seconds) {
  w.Line("balloon", {IniQuoted(AssetNames::TimeBalloon), "276", "188", "34"});
  w.Line("gametime", {std::to_string(seconds)});
}

Canvas SquareFrame(int size, int thickness, uint32_t colour) {
  Canvas c(size, size);
  c.FrameRect(0, 0, size, size, thickness, colour);
  return c;
}

void AddPuzzleArt(AssetSet& assets) {
  // Files count from 1 while PuzzlePicture counts from 0. The layout names picture1 to picture6,
  // so PuzzlePictureCount must be at least 6.
  for (int i = 0; i < PuzzlePictureCount; ++i)
    AddSprite(assets, "puzzle/picture" + std::to_string(i + 1) + ".spr", PuzzlePicture(i), Opaque());
  // These are the tile sizes used in the level table of AddPuzzleLayout, which builds the file
  // names from the tile size. A new size there needs its pair of frames here.
  for (int size : {64, 48, 32}) {
    // The frame lies around the tile, not over it: for a 64 pixel tile it is 70 wide, and its
    // border of 3 on each side leaves an opening of exactly 64. The orange line then runs along
    // the middle of the yellow border.
    Canvas sel = SquareFrame(size + 6, 3, Yellow);
    sel.FrameRect(1, 1, size + 4, size + 4, 1, Orange);
    AddSprite(assets, "puzzle/select" + std::to_string(size) + ".spr", sel);
    Canvas dest = SquareFrame(size, 2, White);
    // Cuts the solid border into dashes with gaps of 4 pixels in every 8. For size 32 the gaps
    // start at 4, 12 and 20, so the white pieces are 0-3, 8-11, 16-19 and a longer one at 24-31.
    // The gaps never reach the corners, which stay closed at all three sizes.
    for (int i = 4; i < size - 4; i += 8) {
      dest.FillRect(i, 0, 4, 2, KeyColour);
      dest.FillRect(i, size - 2, 4, 2, KeyColour);
      dest.FillRect(0, i, 2, 4, KeyColour);
      dest.FillRect(size - 2, i, 2, 4, KeyColour);
    }
    AddSprite(assets, "puzzle/dest" + std::to_string(size) + ".spr", dest);
  }
  Canvas frame(204, 204);
  frame.FillRoundRect(0, 0, 204, 204, 8, 0x5A3A1A);
  frame.FillRoundRect(2, 2, 200, 200, 6, 0xA8743A);
  // The opening is the 192 pixel picture, with a rim of 6 on each side making up the 204. The
  // layout relies on that rim: the frame stands at 14, 28 and the tiles start at 20, 34.
  frame.FillRect(6, 6, 192, 192, KeyColour);
  AddSprite(assets, "puzzle/frame.spr", frame);
  // The burner under the time-out balloon: frame 0 unlit, 1..4 burning.
  std::vector<Canvas> burner;
  for (int f = 0; f < 5; ++f) {
    Canvas c(40, 40);
    c.FillRect(8, 32, 24, 8, DarkGrey);
    c.FillRect(10, 30, 20, 2, Grey);
    if (f > 0) {
      // The red and orange tips lean to opposite sides and swap from frame to frame, which makes
      // the flame flicker. In frame 1 they are at x 22 and 18, in frame 2 at 18 and 22. The
      // triangles go from the largest to the smallest, as each would hide the next in the other
      // order.
      int sway = (f % 2) ? 2 : -2;
      c.FillTriangle(10, 30, 30, 30, 20 + sway, 6 + f * 2, Red);
      c.FillTriangle(13, 30, 27, 30, 20 - sway, 14 + f, Orange);
      c.FillTriangle(16, 30, 24, 30, 20, 22, Yellow);
    }
    burner.push_back(c);
  }
  // The loop has one letter for each burning frame, B to E, so the unlit frame stays out of it.
  // Adding or removing a frame means changing the letters too.
  AddFrames(assets, "puzzle/burner.spr", burner, Animated({{"Loop", 2, "", "BCDE", ""}}));
}

void AddPuzzleLayout(AssetSet& assets) {
  struct Level {
    int tile, mixing, hints, seconds;
  };
  // The tile size must divide 192 and have its frames drawn in AddPuzzleArt: 64, 48 and 32 give 3,
  // 4 and 6 tiles a side, so 9, 16 and 36 tiles. The time goes up where the tiles get smaller (80
  // to 110 seconds at level 3) and then falls again.
  const Level levels[10] = {{64, 12, 3, 90}, {64, 16, 3, 80},  {48, 20, 3, 110}, {48, 26, 2, 100}, {48, 32, 2, 90},
                            {48, 40, 2, 80}, {48, 44, 1, 70},  {32, 40, 2, 170}, {32, 50, 2, 160}, {32, 60, 1, 150}};
  IniWriter w;
  w.Comment(" Tile puzzle, one section per level: the picture (192 x 192) is cut into tiles of \"tilesize\".");
  for (int n = 1; n <= 10; ++n) {
    const Level& l = levels[n - 1];
    w.Section(std::to_string(n));
    w.Line("Msg", {IniQuoted("captionfont"), IniQuoted("LEVEL " + std::to_string(n) + "\nSWAP THE TILES\nBACK INTO PLACE!")});
    ScoreLine(w);
    w.Line("tablex", {"20"}).Line("tabley", {"34"});
    w.Line("tilesize", {std::to_string(l.tile)});
    w.Line("mixing", {std::to_string(l.mixing)});
    w.Line("maxhint", {std::to_string(l.hints)});
    std::vector<std::string> gfx;
    // Picks three different pictures two apart, wrapping round after the sixth: level 1 gets 1, 3,
    // 5, level 2 gets 2, 4, 6 and level 6 gets 6, 2, 4. The 6 must not exceed the number of
    // pictures made.
    for (int k = 0; k < 3; ++k) gfx.push_back(IniQuoted("puzzle/picture" + std::to_string((n + k * 2 - 1) % 6 + 1) + ".spr"));
    w.Line("gfx", gfx);
    w.Line("selection", {IniQuoted("puzzle/select" + std::to_string(l.tile) + ".spr")});
    w.Line("destrect", {IniQuoted("puzzle/dest" + std::to_string(l.tile) + ".spr")});
    TimeBalloonLines(w, l.seconds);
    w.Line("timebonus", {"100"});
    // The key "spr" comes twice in a section, once for each extra picture, so these lines add to
    // each other and do not replace one another.
    w.Line("spr", {IniQuoted("puzzle/frame.spr"), "14", "28"});
    w.Line("spr", {IniQuoted("commongfx/rail.spr"), "282", "30"});
    w.Line("effect", {IniQuoted(AssetNames::Steam), "238", "150"});
    w.Line("effect2", {IniQuoted("puzzle/burner.spr"), "270", "198"});
    w.Line("music", {IniQuoted("puzzle.xm")});
  }
  assets.PutText("puzzle/layout.ini", w.Text());
}

// --- Memory ---

Canvas FaceSymbol(int index) {
  // The index must be 0 to 11, one per colour. There are only six shapes, so each comes twice, in
  // different colours: 2 is a green triangle and 8 a brown one, which also gets the white dot
  // drawn at the end.
  const uint32_t colours[12] = {Red, Blue, Green, Orange, Purple, Cyan, Pink, Yellow, Brown, DarkGreen, 0x1A4FA0, 0xC02060};
  // The card's face keeps a margin of 3 pixels: the back shaken over it (turned up to 15 degrees about
  // its centre) covers it whole at every angle.
  Canvas c(36, 36);
  c.FillRoundRect(3, 3, 30, 30, 5, Ink);
  c.FillRoundRect(4, 4, 28, 28, 4, Cream);
  uint32_t col = colours[index];
  switch (index % 6) {
    case 0: c.FillCircle(18, 18, 11, col); break;
    case 1: c.FillRect(7, 7, 22, 22, col); break;
    case 2: c.FillTriangle(18, 6, 30, 29, 6, 29, col); break;
    case 3:
      c.FillTriangle(18, 6, 30, 18, 6, 18, col);
      c.FillTriangle(18, 30, 30, 18, 6, 18, col);
      break;
    case 4:
      c.FillRect(14, 5, 8, 26, col);
      c.FillRect(5, 14, 26, 8, col);
      break;
    // Remainder 5, a heart: two circles side by side with a triangle pointing down below them.
    default:
      c.FillCircle(12, 14, 7, col);
      c.FillCircle(24, 14, 7, col);
      c.FillTriangle(5, 17, 31, 17, 18, 31, col);
      break;
  }
  if (index >= 6) c.FillCircle(18, 18, 3, White);
  return c;
}

void AddMemoryArt(AssetSet& assets) {
  std::vector<Canvas> faces, backs;
  // Twelve faces are enough for the largest grid of AddMemoryLayout, 6 x 4 cards or 12 pairs. A
  // larger grid needs more symbols and colours to keep each pair different.
  for (int i = 0; i < 12; ++i) faces.push_back(FaceSymbol(i));
  AddFrames(assets, "memory/faces.spr", faces);
  const uint32_t backColours[3] = {Blue, Purple, 0x1E8A8A};
  for (int b = 0; b < 3; ++b) {
    Canvas c(36, 36);
    c.FillRoundRect(0, 0, 36, 36, 5, Ink);
    c.FillRoundRect(2, 2, 32, 32, 4, backColours[b]);
    // Slanting stripes across the upper left half of the card, as each line joins the top edge to
    // the left edge. The question mark is drawn after them so that it stays readable.
    for (int i = 4; i < 32; i += 6) c.Line(i, 4, 4, i, MixColour(backColours[b], White, 70));
    DrawPixelTextCentred(c, 18, 11, "?", 2, White, Cream, Ink);
    backs.push_back(c);
  }
  AddFrames(assets, "memory/back.spr", backs);
}

void AddMemoryLayout(AssetSet& assets) {
  struct Level {
    int columns, rows, hints, seconds;
  };
  // Columns times rows must be even, or one card would have no partner; the grids here hold 12,
  // 16, 20 or 24 cards.
  const Level levels[10] = {{4, 3, 3, 60}, {4, 3, 2, 50}, {4, 4, 3, 80},  {4, 4, 2, 70},  {5, 4, 3, 100},
                            {5, 4, 2, 90}, {6, 4, 3, 120}, {6, 4, 2, 110}, {6, 4, 2, 100}, {6, 4, 1, 90}};
  IniWriter w;
  w.Comment(" Memory, one section per level: a grid of \"column\" x \"row\" cards (an even number).");
  for (int n = 1; n <= 10; ++n) {
    const Level& l = levels[n - 1];
    // Each card takes 40 pixels, 36 for itself and 4 for the gap, less the gap after the last one.
    // These numbers must agree with boxsize, diffx and diffy below, or the grid is no longer
    // centred.
    int width = l.columns * 40 - 4, height = l.rows * 40 - 4;
    w.Section(std::to_string(n));
    w.Line("Msg", {IniQuoted("captionfont"), IniQuoted("LEVEL " + std::to_string(n) + "\nFIND THE PAIRS!")});
    ScoreLine(w);
    // Centres the grid in an area of 256 x 200 that starts at 16, 32. Level 1, with 4 columns and
    // 3 rows, is 156 x 116 and so starts at 66, 74; a 6 x 4 grid starts at 26, 54.
    w.Line("tablex", {std::to_string(16 + (256 - width) / 2)});
    w.Line("tabley", {std::to_string(32 + (200 - height) / 2)});
    w.Line("boxsize", {"36"}).Line("row", {std::to_string(l.rows)}).Line("column", {std::to_string(l.columns)});
    w.Line("diffx", {"4"}).Line("diffy", {"4"});
    w.Line("maxhint", {std::to_string(l.hints)});
    w.Line("boxgfx", {IniQuoted("memory/back.spr")});
    w.Line("icongfx", {IniQuoted("memory/faces.spr")});
    TimeBalloonLines(w, l.seconds);
    w.Line("spr", {IniQuoted("commongfx/rail.spr"), "282", "30"});
    w.Line("effect", {IniQuoted(AssetNames::Steam), "238", "150"});
    w.Line("music", {IniQuoted("memory.xm")});
  }
  assets.PutText("memory/layout.ini", w.Text());
}

void AddBalloonLayout(AssetSet& assets) {
  // Both tables are read with n - 1, so they need one entry for each of the ten levels.
  const int total[10] = {20, 24, 28, 30, 32, 36, 40, 42, 45, 50};
  const int onScreen[10] = {4, 4, 5, 5, 6, 6, 7, 7, 8, 8};
  IniWriter w;
  w.Comment(" Balloon game, one section per level: \"maxballoon\" balloons, at most \"maxscreenballoon\" at once;");
  w.Comment(" \"pointhold\": steps the points of a hit stay whole before they fade.");
  for (int n = 1; n <= 10; ++n) {
    w.Section(std::to_string(n));
    w.Line("Msg", {IniQuoted("captionfont"), IniQuoted("LEVEL " + std::to_string(n) + "\nTAP THE BALLOONS!\nSAME COLOURS SCORE MORE")});
    w.Line("pointfont", {IniQuoted("pointfont")});
    // The points of a hit stay whole for 0.6 s (30 steps) before they fade.
    w.Line("pointhold", {"30"});
    ScoreLine(w);
    // The 25 at the top and the height of 215 add up to the 240 of the screen, which leaves the
    // strip with the score and rating free.
    w.Line("Layerpos", {"0", "25", "320", "215"});
    w.Line("maxballoon", {std::to_string(total[n - 1])});
    w.Line("maxscreenballoon", {std::to_string(onScreen[n - 1])});
    w.Line("balloonfile", {IniQuoted("balloon/shoot.spr")});
    w.Line("music", {IniQuoted("balloon.xm")});
  }
  assets.PutText("balloon/layout.ini", w.Text());
}

}  // namespace

void AddPuzzleGame(AssetSet& assets) {
  AddPuzzleArt(assets);
  AddTimedHud(assets, "puzzle", 0x6A4FC8, 0xE8C8F8);
  AddPuzzleLayout(assets);
}

void AddMemoryGame(AssetSet& assets) {
  AddMemoryArt(assets);
  AddTimedHud(assets, "memory", 0x1E8A6A, 0xC8F0D8);
  AddMemoryLayout(assets);
}

// Writes its own page instead of using AddTimedHud, as it has no hint button, hint count or alarm
// lamp and paints hills on its background.
void AddBalloonGame(AssetSet& assets) {
  std::string bg = "balloon/background.bmp";
  Canvas c = GameBackground(0x3A8EE6, 0xD8F0FF);
  // The centres lie below the bottom edge, so only the tops show as hills, from about y 210 down.
  // They must be painted before ToBmp turns the canvas into the stored picture.
  c.FillEllipse(60, 250, 140, 40, Green);
  c.FillEllipse(250, 256, 150, 44, DarkGreen);
  assets.Put(bg, c.ToBmp());
  UiFile ui;
  ui.Page("PAGE_GAME")
      .Sprite("BG", bg, 0, 0, 0)
      .Sprite("RATING", "commongfx/rating.spr", 80, 3, 1)
      .Button("EXIT", "commongfx/btn_pause.spr", 286, 2, 1);
  assets.PutText("balloon/ui.ini", ui.Text());
  AddGamePauseFile(assets, "balloon");
  AddBalloonLayout(assets);
}
