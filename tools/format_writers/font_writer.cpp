/*
 * Builds a bitmap font in memory as a map from file name to contents. The glyph strip is first
 * assembled as a list of columns, then turned into rows for the BMP writer, and the text files
 * that refer to it by name are added beside it. The two helpers below prepare specs for this one
 * path.
 */
#include "tools/format_writers/font_writer.h"

#include "tools/format_writers/bmp_writer.h"
#include "tools/format_writers/ini_writer.h"
#include "tools/format_writers/spr_writer.h"

namespace {
std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }
}  // namespace

std::map<std::string, std::vector<uint8_t>> WriteFontFiles(const FontSpec& spec) {
  std::map<std::string, std::vector<uint8_t>> files;

  // Strip: separator column 0, then each glyph and a separator column after it.
  std::vector<std::vector<uint32_t>> columns;
  columns.push_back(std::vector<uint32_t>(spec.height, spec.separator));
  for (size_t g = 0; g < spec.glyphs.size(); ++g) {
    const FontGlyphSpec& glyph = spec.glyphs[g];
    // The scan starts at column 0, so the first glyph's span begins there: it gets one column less of
    // its own.
    for (int32_t c = g == 0 ? 1 : 0; c < glyph.width; ++c) {
      std::vector<uint32_t> column(spec.height, glyph.color);
      // A one-row strip keeps its glyph colour, since hollowing its only row would make the column
      // look like a separator.
      if (glyph.hollowTopRow && spec.height > 1) column[0] = spec.separator;
      columns.push_back(column);
    }
    if (g + 1 < spec.glyphs.size() || spec.trailingSeparator) {
      columns.push_back(std::vector<uint32_t>(spec.height, spec.separator));
    }
  }
  BmpSpec bmp;
  // The width follows from the columns gathered: the block font has 1 + 36 * (3 + 1) = 145.
  bmp.width = static_cast<int32_t>(columns.size());
  bmp.height = spec.height;
  bmp.bitCount = 24;
  for (int32_t r = 0; r < spec.height; ++r) {
    // Taking one pixel from every column per row transposes the strip into the top-row-first order
    // WriteBmp expects.
    for (const std::vector<uint32_t>& column : columns) bmp.pixels.push_back(column[r]);
  }
  if (spec.writeStrip) {
    files[spec.bmpName] = WriteBmp(bmp);
    SprSpec spr;
    spr.bmp = spec.bmpName;
    spr.defFlags = spec.defFlags;
    files[spec.spriteName] = Bytes(WriteSpr(spr));
  }
  if (spec.writeChars) files[spec.charsName] = Bytes(spec.characters);

  std::string fnt;
  // These lines depend only on the names being non-empty, so the description can name a strip or
  // character list that writeStrip or writeChars left out.
  if (!spec.charsName.empty()) fnt += "Chars = " + IniQuoted(spec.charsName) + "\n";
  if (!spec.spriteName.empty()) fnt += "Sprite = " + IniQuoted(spec.spriteName) + "\n";
  if (!spec.mode.empty()) fnt += "Mode = " + spec.mode + "\n";
  if (!spec.doColor.empty()) fnt += "DoColor = " + spec.doColor + "\n";
  if (!spec.color.empty()) fnt += "Color = " + spec.color + "\n";
  if (!spec.charDist.empty()) fnt += "CharDist = " + spec.charDist + "\n";
  files["fonts/" + spec.name + ".fnt"] = Bytes(fnt);
  return files;
}

FontSpec WhiteFontSpec(const std::string& name, const std::string& characters, int32_t glyphWidth, int32_t height) {
  FontSpec spec;
  spec.name = name;
  spec.characters = characters;
  // One glyph per byte of the string. The first one ends up with glyphWidth - 1 columns of its own
  // unless the caller widens it.
  spec.glyphs.assign(characters.size(), FontGlyphSpec{glyphWidth, 0x00FFFFFFu});
  spec.height = height;
  return spec;
}

std::map<std::string, std::vector<uint8_t>> WriteBlockFontFiles(const std::string& name) {
  FontSpec spec = WhiteFontSpec(name, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", 3, 6);
  spec.glyphs[0].width = 4;  // the first glyph's span also takes in the strip's column 0
  spec.separator = 0;
  spec.mode = "MAGENTA";
  spec.charsName = "fonts/" + name + ".txt";
  spec.spriteName = "fonts/" + name + ".spr";
  spec.bmpName = "fonts/" + name + ".bmp";
  return WriteFontFiles(spec);
}
