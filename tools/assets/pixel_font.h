// The game's own 5 x 7 pixel font: glyph designs for capitals (small letters share them), digits and
// punctuation, drawn scaled with an outline into pictures, and turned into the engine's font files
// (glyph strip, its sprite description, the character list and "fonts/<name>.fnt").
#pragma once

#include <cstdint>
#include <string>

#include "tools/assets/asset_set.h"
#include "tools/assets/canvas.h"

constexpr int GlyphRows = 7;

// Width in pixels of a text drawn at a scale (one scaled column between glyphs; a space is 3 columns).
int PixelTextWidth(const std::string& text, int scale);
// Height of one line drawn with an outline.
inline int PixelTextHeight(int scale) { return GlyphRows * scale + 2; }
// Draws the text with its top-left outline corner at (x, y): strokes in a vertical gradient from top to
// bottom colour, a one-pixel outline around them (none when outline is KeyColour). Returns the width.
int DrawPixelText(Canvas& canvas, int x, int y, const std::string& text, int scale, uint32_t top, uint32_t bottom,
                  uint32_t outline);
// The same centred on cx.
void DrawPixelTextCentred(Canvas& canvas, int cx, int y, const std::string& text, int scale, uint32_t top,
                          uint32_t bottom, uint32_t outline);

struct PixelFontStyle {
  std::string name;         // "fonts/<name>.fnt"
  int scale = 1;
  uint32_t top = 0xFFFFFF;  // stroke gradient
  uint32_t bottom = 0xFFFFFF;
  uint32_t outline = 0x000000;
  int charDist = 0;
  bool deleteArrow = false;  // '[' is drawn as a left arrow (the name entry's delete balloon)
  int lineGap = 0;           // empty rows below the glyphs: the gap between the lines of a wrapped text
};

// Adds the font's four files. The strip is checked: every glyph must be one run of non-separator
// columns; a design that breaks that ends the tool with a message.
void AddPixelFont(AssetSet& assets, const PixelFontStyle& style);

// The characters every font lists, in strip order (after a leading placeholder glyph).
const std::string& PixelFontCharacters();
