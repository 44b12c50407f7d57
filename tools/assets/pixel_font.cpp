/*
 * Turns glyph designs drawn as text rows into trimmed columns of bits, then uses those either to
 * draw a line of text on a canvas or to build a font's glyph strip and its companion files. Both
 * uses look glyphs up in one table, built at the first lookup and unchanged afterwards, and both
 * stroke them one pixel in from the edge to leave room for an outline. The strip's cells and the
 * character file come from the same string, which keeps their order in step.
 */
#include "tools/assets/pixel_font.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <vector>

#include "tools/format_writers/spr_writer.h"

namespace {

// Each row must hold at least five characters, as MakeGlyph reads columns 0 to 4 of all seven rows
// without checking their length.
struct GlyphDesign {
  char code;
  const char* rows[GlyphRows];
};

// Each row five columns wide ('#' a stroke); narrower glyphs leave columns empty, which are trimmed.
const GlyphDesign kDesigns[] = {
    {'A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'B', {"####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."}},
    {'C', {".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."}},
    {'D', {"####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."}},
    {'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
    {'F', {"#####", "#....", "#....", "####.", "#....", "#....", "#...."}},
    {'G', {".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".###."}},
    {'H', {"#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'I', {"###..", ".#...", ".#...", ".#...", ".#...", ".#...", "###.."}},
    {'J', {"..###", "...#.", "...#.", "...#.", "#..#.", "#..#.", ".##.."}},
    {'K', {"#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"}},
    {'L', {"#....", "#....", "#....", "#....", "#....", "#....", "#####"}},
    {'M', {"#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"}},
    {'N', {"#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#", "#...#"}},
    {'O', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'P', {"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."}},
    {'Q', {".###.", "#...#", "#...#", "#...#", "#.#.#", "#..#.", ".##.#"}},
    {'R', {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"}},
    {'S', {".####", "#....", "#....", ".###.", "....#", "....#", "####."}},
    {'T', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}},
    {'U', {"#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'V', {"#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."}},
    {'W', {"#...#", "#...#", "#...#", "#.#.#", "#.#.#", "#.#.#", ".#.#."}},
    {'X', {"#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"}},
    {'Y', {"#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.."}},
    {'Z', {"#####", "....#", "...#.", "..#..", ".#...", "#....", "#####"}},
    {'0', {".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."}},
    {'1', {".#...", "##...", ".#...", ".#...", ".#...", ".#...", "###.."}},
    {'2', {".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"}},
    {'3', {"####.", "....#", "....#", ".###.", "....#", "....#", "####."}},
    {'4', {"...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."}},
    {'5', {"#####", "#....", "####.", "....#", "....#", "#...#", ".###."}},
    {'6', {".###.", "#....", "#....", "####.", "#...#", "#...#", ".###."}},
    {'7', {"#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."}},
    {'8', {".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."}},
    {'9', {".###.", "#...#", "#...#", ".####", "....#", "....#", ".###."}},
    {'.', {".....", ".....", ".....", ".....", ".....", ".....", "#...."}},
    {',', {".....", ".....", ".....", ".....", ".....", ".#...", "#...."}},
    {'!', {"#....", "#....", "#....", "#....", "#....", ".....", "#...."}},
    {'?', {".###.", "#...#", "....#", "...#.", "..#..", ".....", "..#.."}},
    {':', {".....", ".....", "#....", ".....", ".....", "#....", "....."}},
    {';', {".....", ".....", ".#...", ".....", ".....", ".#...", "#...."}},
    {'\'', {"#....", "#....", ".....", ".....", ".....", ".....", "....."}},
    {'"', {"#.#..", "#.#..", ".....", ".....", ".....", ".....", "....."}},
    {'-', {".....", ".....", ".....", "###..", ".....", ".....", "....."}},
    {'+', {".....", "..#..", "..#..", "#####", "..#..", "..#..", "....."}},
    {'/', {"....#", "....#", "...#.", "..#..", ".#...", "#....", "#...."}},
    {'(', {".#...", "#....", "#....", "#....", "#....", "#....", ".#..."}},
    {')', {"#....", ".#...", ".#...", ".#...", ".#...", ".#...", "#...."}},
    {'%', {"##..#", "##..#", "...#.", "..#..", ".#...", "#..##", "#..##"}},
    {'*', {".....", "#.#.#", ".###.", "#####", ".###.", "#.#.#", "....."}},
    {'=', {".....", ".....", "####.", ".....", "####.", ".....", "....."}},
    {'_', {".....", ".....", ".....", ".....", ".....", ".....", "####."}},
    {'[', {"##...", "#....", "#....", "#....", "#....", "#....", "##..."}},
    {']', {"##...", ".#...", ".#...", ".#...", ".#...", ".#...", "##..."}},
    {'#', {".#.#.", "#####", ".#.#.", ".#.#.", ".#.#.", "#####", ".#.#."}},
};

// A chevron head on a shaft: a filled head with the shaft as long as the head reads as a plus sign.
const GlyphDesign kDeleteArrow = {'[', {".....", "..#..", ".#...", "#####", ".#...", "..#..", "....."}};

// A glyph as columns of row bits, empty columns trimmed.
struct Glyph {
  std::vector<uint8_t> columns;  // bit r set: row r has a stroke
};

// Finds the outermost stroked columns first, then packs what lies between them. For '1' strokes
// occur in columns 0 to 2, so the glyph is three columns wide.
Glyph MakeGlyph(const GlyphDesign& design) {
  Glyph g;
  // Start values that no column can have: a design without strokes leaves first above last, so the
  // packing loop does not run and the glyph has no columns.
  int first = 5, last = -1;
  for (int c = 0; c < 5; ++c)
    for (int r = 0; r < GlyphRows; ++r)
      if (design.rows[r][c] == '#') {
        first = std::min(first, c);
        last = std::max(last, c);
      }
  // Trimming stops at the outer strokes. The gap inside '"' stays as a zero column: its bits are
  // 0x03, 0x00, 0x03.
  for (int c = first; c <= last; ++c) {
    uint8_t bits = 0;
    for (int r = 0; r < GlyphRows; ++r)
      if (design.rows[r][c] == '#') bits |= static_cast<uint8_t>(1 << r);
    g.columns.push_back(bits);
  }
  return g;
}

// Built once, at the first call, and not changed later, so pointers to its glyphs stay valid for
// the rest of the run.
const std::map<char, Glyph>& Glyphs() {
  static const std::map<char, Glyph> glyphs = [] {
    std::map<char, Glyph> m;
    for (const GlyphDesign& d : kDesigns) {
      m[d.code] = MakeGlyph(d);
      if (d.code >= 'A' && d.code <= 'Z') m[static_cast<char>(d.code - 'A' + 'a')] = MakeGlyph(d);
    }
    return m;
  }();
  return glyphs;
}

// Null means that no design exists. That includes the space, which the text functions treat before
// they look a glyph up.
const Glyph* FindGlyph(char c) {
  auto it = Glyphs().find(c);
  return it == Glyphs().end() ? nullptr : &it->second;
}

constexpr int SpaceColumns = 3;

// Strokes of one glyph into a mask canvas (any opaque colour), top-left at (x, y).
void StrokeGlyph(Canvas& mask, const Glyph& g, int x, int y, int scale, uint32_t top, uint32_t bottom) {
  for (size_t c = 0; c < g.columns.size(); ++c)
    for (int r = 0; r < GlyphRows; ++r)
      if (g.columns[c] & (1 << r)) {
        // A design pixel is painted as strips one row high, so the gradient also changes within
        // it. The weight runs over the full glyph height: at scale 1 row 0 gives 0, row 3 gives
        // 128 and row 6 gives 256.
        for (int sy = 0; sy < scale; ++sy) {
          int row = r * scale + sy;
          uint32_t colour = MixColour(top, bottom, row * 256 / std::max(1, GlyphRows * scale - 1));
          mask.FillRect(x + static_cast<int>(c) * scale, y + row, scale, 1, colour);
        }
      }
}

}  // namespace

// Adds a gap before each character but the first, so none trails the text, and 2 for the outline's
// left and right edges. "A1" at scale 2 is 10 + 2 + 6 + 2 = 20; an empty text is 2 wide.
int PixelTextWidth(const std::string& text, int scale) {
  int w = 0;
  bool first = true;
  for (char ch : text) {
    int cols = ch == ' ' ? SpaceColumns : (FindGlyph(ch) ? static_cast<int>(FindGlyph(ch)->columns.size()) : 0);
    if (!first) w += scale;
    w += cols * scale;
    first = false;
  }
  return w + 2;
}

int DrawPixelText(Canvas& canvas, int x, int y, const std::string& text, int scale, uint32_t top, uint32_t bottom,
                  uint32_t outline) {
  // The text goes on a layer of its own because Outline works on a whole canvas; on the target it
  // would also meet the picture already there.
  int width = PixelTextWidth(text, scale);
  Canvas layer(width, PixelTextHeight(scale));
  int cx = 1;
  for (char ch : text) {
    if (ch == ' ') {
      cx += (SpaceColumns + 1) * scale;
      continue;
    }
    const Glyph* g = FindGlyph(ch);
    if (!g) continue;
    StrokeGlyph(layer, *g, cx, 1, scale, top, bottom);
    cx += (static_cast<int>(g->columns.size()) + 1) * scale;
  }
  if (outline != KeyColour) layer.Outline(outline);
  canvas.Blit(layer, x, y);
  return width;
}

void DrawPixelTextCentred(Canvas& canvas, int cx, int y, const std::string& text, int scale, uint32_t top,
                          uint32_t bottom, uint32_t outline) {
  DrawPixelText(canvas, cx - PixelTextWidth(text, scale) / 2, y, text, scale, top, bottom, outline);
}

// The order fixes the order of the glyph strip. A character added here needs a design too, or
// AddPixelFont ends the tool; the space is not listed.
const std::string& PixelFontCharacters() {
  static const std::string chars = [] {
    std::string s;
    for (char c = 'A'; c <= 'Z'; ++c) s += c;
    for (char c = 'a'; c <= 'z'; ++c) s += c;
    s += "0123456789.,!?:;'\"-+/()%*=_[]#";
    return s;
  }();
  return chars;
}

void AddPixelFont(AssetSet& assets, const PixelFontStyle& style) {
  const std::string& chars = PixelFontCharacters();
  // The engine steps lines by the strip's height: the gap rows below the glyphs part the lines.
  int glyphHeight = PixelTextHeight(style.scale);
  int height = glyphHeight + style.lineGap;
  // Cells: a placeholder glyph first (the first glyph's span starts at the separator column 0), then one
  // cell per character, each followed by a separator column.
  std::vector<Canvas> cells;
  // One pixel wide, with a single outline-coloured pixel in the last glyph row, so that the column
  // does not count as a separator.
  Canvas placeholder(1, height);
  placeholder.Set(0, glyphHeight - 1, style.outline);
  cells.push_back(placeholder);
  Glyph arrow = MakeGlyph(kDeleteArrow);
  for (char ch : chars) {
    // The arrow replaces '[' in this font's strip alone; text drawn by DrawPixelText keeps the
    // bracket from the table.
    const Glyph* g = (style.deleteArrow && ch == '[') ? &arrow : FindGlyph(ch);
    if (!g) {
      std::fprintf(stderr, "make_assets: no glyph design for '%c'\n", ch);
      std::exit(1);
    }
    Canvas cell(static_cast<int>(g->columns.size()) * style.scale + 2, height);
    StrokeGlyph(cell, *g, 1, 1, style.scale, style.top, style.bottom);
    cell.Outline(style.outline);
    // A blank column would split the glyph, as blank columns are what part the cells. With '"' at
    // scale 3 the gap is three pixels wide and a one-pixel outline fills just its two sides, so
    // the middle column stays blank and the tool ends; at scale 2 the outline fills the gap.
    for (int x = 0; x < cell.Width(); ++x) {
      bool any = false;
      for (int y = 0; y < height; ++y) any = any || cell.Get(x, y) != KeyColour;
      if (!any) {
        std::fprintf(stderr, "make_assets: glyph '%c' of font %s has an empty column\n", ch, style.name.c_str());
        std::exit(1);
      }
    }
    cells.push_back(cell);
  }
  // The separator at column 0 plus one after each cell. The placeholder (1) and an 'A' at scale 1
  // (7) would give 1 + 2 + 8 = 11, with the cells at x = 1 and x = 3.
  int width = 1;
  for (const Canvas& c : cells) width += c.Width() + 1;
  Canvas strip(width, height);
  int x = 1;
  for (const Canvas& c : cells) {
    strip.Blit(c, x, 0);
    x += c.Width() + 1;
  }
  const std::string base = "fonts/" + style.name;
  assets.Put(base + ".bmp", strip.ToBmp());
  SprSpec spr;
  spr.bmp = base + ".bmp";
  spr.defFlags = "TRANS_COLOR";
  assets.PutText(base + ".spr", WriteSpr(spr));
  // The leading 0x01 takes the placeholder's position, so that the characters after it line up
  // with the cells after the placeholder.
  assets.PutText(base + "_chars.txt", "\x01" + chars);
  std::string fnt;
  fnt += "; " + style.name + ": our own 5 x 7 pixel font at scale " + std::to_string(style.scale) + "\n";
  fnt += "Chars = \"" + base + "_chars.txt\"\n";
  fnt += "Mode = MAGENTA\n";
  fnt += "DoColor = 0\n";
  fnt += "CharDist = " + std::to_string(style.charDist) + "\n";
  fnt += "Sprite = \"" + base + ".spr\"\n";
  assets.PutText(base + ".fnt", fnt);
}
