#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "device/files.h"
#include "device/headless/headless.h"
#include "device/message_box.h"
#include "tests/support/engine_files_fixture.h"
#include "tests/support/memory_file_source.h"
#include "tools/format_writers/font_writer.h"
#include "tools/format_writers/rl_writer.h"
#include "velmar/files/file_system.h"
#include "velmar/gfx/font.h"
#include "velmar/gfx/gfx_caches.h"
#include "velmar/gfx/image.h"
#include "velmar/gfx/sprite.h"

namespace {

constexpr Rgb565 Separator565 = 0xF81F;  // 0xFF00FF
constexpr uint32_t RedRgb = 0xF80000;
constexpr Rgb565 Red565 = 0xF800;
constexpr uint32_t GreenRgb = 0x00FC00;
constexpr Rgb565 Green565 = 0x07E0;

Rgb565 From0BGR(uint32_t c) {
  uint32_t r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
  return static_cast<Rgb565>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}

// Glyphs of the given widths, coloured alternately red and green. The first glyph's span starts at the
// strip's separator-coloured column 0, so unless told otherwise a throwaway glyph (character 1) takes it.
FontSpec Glyphs(const std::string& characters, const std::vector<int32_t>& widths, bool leadingDummy = true) {
  FontSpec spec;
  if (leadingDummy) {
    spec.characters = "\x01";
    spec.glyphs.push_back({2, 0x808080});
  }
  spec.characters += characters;
  for (size_t i = 0; i < widths.size(); ++i) spec.glyphs.push_back({widths[i], i % 2 ? GreenRgb : RedRgb});
  return spec;
}

class FontTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HeadlessReset();
    ASSERT_TRUE(engine_.Start("velmar_font"));
    files_ = engine_.files;
  }
  void TearDown() override {
    delete font_;
    for (Sprite* s : sprites_) delete s;
    engine_.Stop();
  }

  int32_t Load(const FontSpec& spec) {
    for (const auto& [name, bytes] : WriteFontFiles(spec)) files_->Put(name, bytes);
    delete font_;
    font_ = new Font();
    std::u16string name(spec.name.begin(), spec.name.end());
    return font_->Load(name.c_str(), 0);
  }
  Image* Render(const std::u16string& text, int32_t wrap = TextNoWrap, int32_t align = TextAlignLeft,
                int32_t colourise = 0, uint32_t colour = 0, int32_t outline = 0, int32_t spacing = -1) {
    std::u16string copy = text;
    Sprite* sprite = font_->RenderText(copy.data(), wrap, colourise, colour, outline, align, spacing, 0);
    EXPECT_EQ(copy, text);  // not in place: the caller's text is untouched
    sprites_.push_back(sprite);
    return sprite->GetImage();
  }
  // The colour of each column of one row: '.' background, 'r' red, 'g' green, '?' other.
  static std::string Row(const Image* image, int32_t y, Rgb565 background = Separator565) {
    std::string out;
    for (int32_t x = 0; x < image->width; ++x) {
      Rgb565 p = image->pixels[y * image->width + x];
      out += p == background ? '.' : p == Red565 ? 'r' : p == Green565 ? 'g' : '?';
    }
    return out;
  }
  int64_t FatalExitOf(const FontSpec& spec) {
    try {
      Load(spec);
    } catch (const HeadlessExit& exit) {
      return exit.code;
    }
    return -1;
  }

  EngineFilesFixture engine_;
  MemoryFileSource* files_ = nullptr;
  Font* font_ = nullptr;
  std::vector<Sprite*> sprites_;
};

TEST_F(FontTest, GlyphTableTakesSpansBetweenSeparatorColumnsAndTheSpaceRules) {
  // Strip columns: A 0..4 (column 0 is the separator-coloured first column of the first glyph) | sep 5 |
  // B 6..11 | sep 12 | e 13..14 | sep 15 | ' ' 16..18 | sep 19
  FontSpec spec = Glyphs("ABe ", {5, 6, 2, 3}, false);
  spec.glyphs[1].hollowTopRow = true;  // a glyph whose top row is separator colour is still one glyph
  ASSERT_EQ(Load(spec), 1);
  EXPECT_EQ(font_->GlyphSpan('A'), (0u << 16) | 5u);
  EXPECT_EQ(font_->GlyphSpan('B'), (6u << 16) | 12u);
  EXPECT_EQ(font_->GlyphSpan('e'), (13u << 16) | 15u);
  // The space first took A's span, then e's; listed explicitly it keeps its own.
  EXPECT_EQ(font_->GlyphSpan(' '), (16u << 16) | 19u);
  EXPECT_EQ(font_->GlyphWidth('Z'), 0);
  EXPECT_EQ(font_->separatorColor, Separator565);

  ASSERT_EQ(Load(Glyphs("xA1", {2, 4, 3}, false)), 1);
  EXPECT_EQ(font_->GlyphWidth(' '), 3);  // '1' replaces the width 'A' gave
  ASSERT_EQ(Load(Glyphs("AxA", {4, 2, 6}, false)), 1);
  EXPECT_EQ(font_->GlyphWidth(' '), 4);  // a later 'A' does not replace it
}

TEST_F(FontTest, StripWithTooFewGlyphsOrNoTrailingSeparatorLoadsPartly) {
  EXPECT_EQ(Load(Glyphs("ABC", {3, 3})), 0);
  EXPECT_EQ(font_->GlyphWidth('B'), 3);
  EXPECT_EQ(font_->GlyphWidth('C'), 0);
  FontSpec open = Glyphs("AB", {3, 3});
  open.trailingSeparator = false;
  EXPECT_EQ(Load(open), 0);
  EXPECT_EQ(font_->GlyphWidth('A'), 3);
  EXPECT_EQ(font_->GlyphWidth('B'), 0);
  // A trailing line-end byte in the list takes the next glyph when there is one.
  EXPECT_EQ(Load(Glyphs("AB\n", {3, 3, 2})), 1);
  EXPECT_EQ(font_->GlyphWidth('\n'), 2);
  EXPECT_EQ(Load(Glyphs("AB\n", {3, 3})), 0);
}

TEST_F(FontTest, LayoutTable) {
  struct Case {
    std::u16string text;
    int32_t wrap;
    std::string charDist;
    int32_t width, lines;
  } cases[] = {
      {u"AB", TextNoWrap, "1", 14, 1},      // 5 + 1 + 6, plus 2
      {u"ab cd", 20, "0", 12, 2},           // 'c' ends at 20: the space becomes a break
      {u"abcde", 12, "0", 12, 3},           // a word wider than the wrap is broken before each glyph reaching it
      {u"ab\r\ncd", TextNoWrap, "0", 12, 3},  // CR then LF: an empty line between
      {u"a", 5, "0", 7, 2},                 // a glyph that alone reaches the wrap leaves an empty first line
      {u"", TextNoWrap, "0", 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
    FontSpec spec = c.charDist == "1" ? Glyphs("AB", {5, 6}) : Glyphs("abcde ", {5, 5, 5, 5, 5, 5});
    spec.charDist = c.charDist;
    ASSERT_EQ(Load(spec), 1);
    Image* image = Render(c.text, c.wrap);
    EXPECT_EQ(image->width, c.width);
    EXPECT_EQ(image->height, c.lines * spec.height);
  }
}

TEST_F(FontTest, WrappingInPlaceWritesTheBreakIntoTheCallersText) {
  ASSERT_EQ(Load(Glyphs("abcd ", {5, 5, 5, 5, 5})), 1);
  std::u16string text = u"ab cd";
  Sprite* sprite = font_->RenderText(text.data(), 20, 0, 0, 0, TextAlignLeft, -1, 1);
  sprites_.push_back(sprite);
  EXPECT_EQ(text, u"ab\rcd");
  char narrow[] = "ab cd";
  sprites_.push_back(font_->RenderNarrowText(narrow, 20, 0, 0, 0, TextAlignLeft, -1, 1));
  EXPECT_STREQ(narrow, "ab\rcd");
  // The drawing follows the breaks: "ab" over "cd" (a red, b green, c red, d green).
  Image* image = sprite->GetImage();
  EXPECT_EQ(Row(image, 0, 0), "rrrrrggggg..");
  EXPECT_EQ(Row(image, 4, 0), "rrrrrggggg..");
}

TEST_F(FontTest, AlignmentCentresAndJustifies) {
  // Glyphs: a = 10 wide, b = 6 wide, space 0 wide (from 'A' not being listed: no space glyph).
  ASSERT_EQ(Load(Glyphs("ab", {10, 6})), 1);
  Image* centred = Render(u"a\nb", TextNoWrap, TextAlignCenter);
  EXPECT_EQ(Row(centred, 4, 0), "..gggggg....");  // (10 - 6) / 2 = 2
  ASSERT_EQ(Load(Glyphs("ac", {10, 5})), 1);
  Image* odd = Render(u"a\nc", TextNoWrap, TextAlignCenter);
  EXPECT_EQ(Row(odd, 4, 0).substr(0, 8), "..ggggg.");  // (10 - 5) / 2 = 2, rounded down

  // Justify: two spaces, the line 7 pixels short of the wrap: 3 extra at the first space, 4 at the second.
  FontSpec spec = Glyphs("x A", {1, 1, 2});  // 'x' 1 wide, space 1 wide, 'A' 2 wide
  ASSERT_EQ(Load(spec), 1);
  // "x x x\rx": line 0 is 5 wide, ended by a CR that keeps its spaces, wrap 12: 7 to spare.
  Image* justified = Render(u"x x x\rx", 12, TextAlignJustify);
  std::string row = Row(justified, 0, 0);
  ASSERT_GE(row.size(), 10u);
  EXPECT_EQ(row.substr(0, 12), "r....r.....r");  // 'x' at 0, then 1 + 1 space + 3 extra, then 1 + 1 + 4
  EXPECT_EQ(justified->width, 12 + 1 + 2);
  // The last line is never justified, and neither is a line ended by a line feed.
  Image* fed = Render(u"x x\nx", 12, TextAlignJustify);
  EXPECT_EQ(Row(fed, 0, 0).substr(0, 4), "r.r.");
}

TEST_F(FontTest, ModesSetBackgroundAlphaAndTheFlagsOfTheText) {
  struct Case {
    std::string mode;
    Rgb565 background;
    bool alphaPlane;
  } cases[] = {{"NORMAL", Separator565, false}, {"LIGHTS", 0, false}, {"MAGENTA", ColorKey, false},
               {"ALPHA", Separator565, true},   {"", 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    FontSpec spec = Glyphs("A", {2});
    spec.separator = 0x0000F8;  // blue separators, so MAGENTA's key colour differs from them
    spec.mode = c.mode;
    spec.defFlags = "TRANS_COLOR";
    ASSERT_EQ(Load(spec), 1);
    Image* image = Render(u"AA");
    Rgb565 expected = c.mode == "NORMAL" || c.mode == "ALPHA" ? Rgb565(0x001F) : c.background;
    EXPECT_EQ(image->pixels[image->width - 1], expected);
    EXPECT_EQ(image->pixels[0], Red565);
    EXPECT_EQ(image->HasAlphaPlane(), c.alphaPlane);
    if (c.alphaPlane) {
      // The strip has no alpha plane: its glyph pixels count as opaque, the rest stays clear.
      EXPECT_EQ(image->alpha[0], AlphaOpaque);
      EXPECT_EQ(image->alpha[image->width - 1], 0);
    }
    EXPECT_EQ(sprites_.back()->flags & TRANS_COLOR, TRANS_COLOR);
  }
}

TEST_F(FontTest, ColourisingConvertsBgrAndDoColorForcesTheFontColour) {
  ASSERT_EQ(Load(Glyphs("A", {2})), 1);
  for (uint32_t bgr : {0x00336699u, 0x00FFFFFFu, 0x000000FFu, 0x00FF0000u}) {
    Image* image = Render(u"A", TextNoWrap, TextAlignLeft, 1, bgr);
    EXPECT_EQ(image->pixels[0], From0BGR(bgr)) << std::hex << bgr;
  }
  FontSpec forced = Glyphs("A", {2});
  forced.glyphs[0].color = GreenRgb;
  forced.doColor = "1";
  forced.color = "#F800";
  ASSERT_EQ(Load(forced), 1);
  EXPECT_EQ(Render(u"A", TextNoWrap, TextAlignLeft, 0, 0x00FFFFFF)->pixels[0], Red565);
  EXPECT_EQ(Render(u"A", TextNoWrap, TextAlignLeft, 1, 0x0000FF00)->pixels[0], Red565);
}

TEST_F(FontTest, ContrastOutlineIsNearWhiteAroundDarkTextAndNearBlackAroundLight) {
  FontSpec spec = Glyphs("A", {2});
  spec.mode = "MAGENTA";
  ASSERT_EQ(Load(spec), 1);
  struct Case {
    uint32_t textBgr;
    Rgb565 border;
  } cases[] = {{0x000000, Rgb565((28 << 11) | (56 << 5) | 28)}, {0xFFFFFF, Rgb565((3 << 11) | (7 << 5) | 3)}};
  for (const Case& c : cases) {
    Image* image = Render(u"A", TextNoWrap, TextAlignLeft, 1, c.textBgr, TextOutlineContrast);
    // The text sits at (2, 2) in a margin of 2 on each side; the border is two pixels wide around it.
    EXPECT_EQ(image->width, 10);  // glyph 2 + margin 2, plus 4 for the outline, plus 2
    EXPECT_EQ(image->pixels[2 * image->width + 2], From0BGR(c.textBgr));
    EXPECT_EQ(image->pixels[2 * image->width + 1], c.border);
    EXPECT_EQ(image->pixels[2 * image->width + 0], c.border);
    EXPECT_FALSE(image->HasAlphaPlane());
  }
}

// A run-length picture keeps codes where the glyph scan reads pixels: a strip of that kind is refused
// as the strip's missing file, not scanned.
TEST_F(FontTest, RunLengthStripEndsTheProgramNamingTheStrip) {
  FontSpec spec = Glyphs("AB", {2, 3});
  std::map<std::string, std::vector<uint8_t>> files = WriteFontFiles(spec);
  RlSpec strip;
  strip.width = 10;
  strip.height = static_cast<uint16_t>(spec.height);
  strip.palette = {0xF81F, 0xF800};
  for (int32_t i = 0; i < strip.width * strip.height; ++i) strip.pixels.push_back(i % 3 == 0 ? 0 : 1);
  files[spec.bmpName] = WriteRl(strip);
  for (const auto& [name, bytes] : files) files_->Put(name, bytes);
  delete font_;
  font_ = new Font();
  try {
    font_->Load(u"test", 0);
    ADD_FAILURE() << "a run-length strip was accepted";
  } catch (const HeadlessExit& exit) {
    EXPECT_EQ(exit.code, 0u);
  }
  std::vector<HeadlessMessageBox> boxes = HeadlessMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, u"Failed to open file:\nfonts/test.spr\nexiting application.");
}

TEST_F(FontTest, MissingFilesEndTheProgramNamingTheFile) {
  struct Case {
    const char* what;
    FontSpec spec;
    std::u16string named;
  };
  FontSpec noChars = Glyphs("A", {2});
  noChars.charsName = "";
  FontSpec unreadable = Glyphs("A", {2});
  unreadable.writeChars = false;
  FontSpec noStrip = Glyphs("A", {2});
  noStrip.writeStrip = false;
  // A list long enough to come from the heap, so the sanitizer build sees it leak if the report forgets it.
  noStrip.characters += std::string(300, 'A');
  noStrip.spriteName = "fonts/nostrip.spr";
  FontSpec noDescription = Glyphs("A", {2});
  Case cases[] = {{"empty Chars", noChars, u"fonts/test.fnt"},
                  {"unreadable list", unreadable, u"fonts/test_chars.txt"},
                  {"missing strip", noStrip, u"fonts/nostrip.spr"}};
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    HeadlessReset();
    ASSERT_EQ(DeviceSetGameDirectory(engine_.gameDirectory.path.c_str()), 0);
    EXPECT_EQ(FatalExitOf(c.spec), 0);
    std::vector<HeadlessMessageBox> boxes = HeadlessMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, u"Failed to open file:\n" + c.named + u"\nexiting application.");
  }
  HeadlessReset();
  ASSERT_EQ(DeviceSetGameDirectory(engine_.gameDirectory.path.c_str()), 0);
  delete font_;
  font_ = new Font();
  try {
    font_->Load(u"nosuchfont", 0);
    ADD_FAILURE() << "a missing description returned";
  } catch (const HeadlessExit& exit) {
    EXPECT_EQ(exit.code, 0u);
  }
  ASSERT_EQ(HeadlessMessageBoxes().size(), 1u);
  EXPECT_EQ(HeadlessMessageBoxes()[0].text, u"Failed to open file:\nfonts/nosuchfont.fnt\nexiting application.");
}

// Distances and spacings from a description or a caller are held to 4096 pixels and the picture to 16M
// pixels, so neither the layout nor the allocation can run away.
TEST_F(FontTest, ExtremeDistancesAndSpacingsStayInsideTheLargestTextPicture) {
  FontSpec spec = Glyphs("ab ", {5, 5, 5});
  spec.charDist = "2147483647";
  ASSERT_EQ(Load(spec), 1);
  // Every second glyph passes the wrap (x runs 5, then 5 + 4101), the spaces turn into breaks: six lines,
  // and justification makes the picture the wrap width plus 1, plus 2.
  Image* wide = Render(u"ab ab ab", TextNoWrap, TextAlignJustify);
  EXPECT_EQ(wide->width, TextNoWrap + 1 + 2);
  EXPECT_EQ(wide->height, 6 * 4);
  spec.charDist = "-2147483648";
  ASSERT_EQ(Load(spec), 1);
  // Glyphs advance by nothing from a start of 4096 (4098 wide); two lines of 4 + 4096 would be 8200 high,
  // more than 16M pixels: the lowest lines are cut.
  Image* tall = Render(u"ab\nab", 0x7FFFFFFF, TextAlignCenter, 0, 0, 0, 0x7FFFFFFF);
  EXPECT_EQ(tall->width, 4098);
  EXPECT_EQ(tall->height, 16 * 1024 * 1024 / 4098);
}

TEST_F(FontTest, OverlappingLinesAndWrapsBelowTheLineStayInsideTheImage) {
  ASSERT_EQ(Load(Glyphs("ab ", {5, 5, 5})), 1);
  // Spacing below -1 overlaps lines; the last line's rows would reach below the image.
  Image* overlapping = Render(u"ab\nab\nab", TextNoWrap, TextAlignLeft, 0, 0, 0, -3);
  EXPECT_EQ(overlapping->height, 3 * (4 - 3));
  // Justify with a wrap below the line width adds nothing.
  Image* narrow = Render(u"a b\ra", 3, TextAlignJustify);
  EXPECT_GT(narrow->width, 0);
  // Many lines: more than the 256 a fixed table would hold.
  std::u16string many;
  for (int i = 0; i < 300; ++i) many += u"a\n";
  EXPECT_EQ(Render(many)->height, 301 * 4);
}

}  // namespace
