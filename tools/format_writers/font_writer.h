// Writes the files of a bitmap font for tests, fuzz seeds and tools: the glyph strip (a 24-bit BMP whose
// glyphs are runs of columns between separator columns), its sprite description, the character list and
// the "fonts/<name>.fnt" description.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct FontGlyphSpec {
  int32_t width;       // columns of the glyph's span; the first glyph's span includes the strip's column 0
  uint32_t color;      // 0x00RRGGBB of every pixel of the glyph
  bool hollowTopRow = false;  // the glyph's top row is separator colour (still a glyph: its other rows are not)
};

struct FontSpec {
  std::string name = "test";         // the description is "fonts/<name>.fnt"
  std::string characters;            // the character list, in strip order
  std::vector<FontGlyphSpec> glyphs; // in strip order; each followed by a separator column
  bool trailingSeparator = true;     // false leaves out the separator after the last glyph
  int32_t height = 4;
  uint32_t separator = 0x00FF00FF;   // 0x00RRGGBB; column 0 is always a separator column
  std::string mode;                  // value of "Mode" as written (a name or a number); empty: no line
  std::string doColor, color, charDist;
  std::string defFlags;              // DefFlags of the strip's sprite description
  std::string charsName = "fonts/test_chars.txt";
  std::string spriteName = "fonts/test.spr";
  std::string bmpName = "fonts/test.bmp";
  bool writeChars = true;
  bool writeStrip = true;
};

// File name -> contents.
std::map<std::string, std::vector<uint8_t>> WriteFontFiles(const FontSpec& spec);

// A font of white glyphs, each a span of glyphWidth columns, on a strip of the given height; the caller
// names its files and sets the rest.
FontSpec WhiteFontSpec(const std::string& name, const std::string& characters, int32_t glyphWidth, int32_t height);

// "fonts/<name>.fnt" over the capitals and the digits: every glyph 3 columns of white of its own and 6 rows
// high between single black separator columns, Mode MAGENTA, with "fonts/<name>.bmp", ".spr" and ".txt"
// beside it.
std::map<std::string, std::vector<uint8_t>> WriteBlockFontFiles(const std::string& name);
