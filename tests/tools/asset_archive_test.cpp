// The archive opens with the engine's reader and every file in it parses with the engine's own readers;
// the files that the engine and the screens load by fixed names are all there.
#include <strings.h>

#include <cstring>
#include <set>

#include "tests/tools/asset_fixture.h"
#include "velmar/gfx/font.h"
#include "velmar/gfx/sprite.h"
#include "velmar/ini/ini_document.h"

namespace {

// The length test comes first because the unsigned subtraction would wrap round for a string
// shorter than the tail.
bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Puts four bytes together, lowest first: 01 02 00 00 gives 513. The last byte is made unsigned
// before the shift, since 128 or more shifted by 24 does not fit a signed int. Needs at + 3 to lie
// inside d.
uint32_t Le32(const std::vector<uint8_t>& d, size_t at) {
  return d[at] | (d[at + 1] << 8) | (d[at + 2] << 16) | (static_cast<uint32_t>(d[at + 3]) << 24);
}
uint16_t Le16(const std::vector<uint8_t>& d, size_t at) { return static_cast<uint16_t>(d[at] | (d[at + 1] << 8)); }

// A PCM WAV the audio kit can take: RIFF/WAVE, a "fmt " chunk of PCM, a non-empty "data" chunk that
// fits in the file.
::testing::AssertionResult IsPcmWav(const std::vector<uint8_t>& d) {
  // 44 bytes hold the RIFF/WAVE start (12), a plain fmt chunk (8 + 16) and the head of the data
  // chunk (8).
  if (d.size() < 44 || std::memcmp(d.data(), "RIFF", 4) != 0 || std::memcmp(d.data() + 8, "WAVE", 4) != 0)
    return ::testing::AssertionFailure() << "no RIFF/WAVE header";
  bool format = false;
  size_t at = 12;
  // A chunk begins with a four-byte name and a four-byte size, so the walk stops when fewer than
  // eight bytes are left.
  while (at + 8 <= d.size()) {
    uint32_t size = Le32(d, at + 4);
    if (std::memcmp(d.data() + at, "fmt ", 4) == 0) {
      if (Le16(d, at + 8) != 1) return ::testing::AssertionFailure() << "not PCM";
      format = true;
    } else if (std::memcmp(d.data() + at, "data", 4) == 0) {
      if (!format) return ::testing::AssertionFailure() << "data before fmt";
      if (size == 0 || at + 8 + size > d.size()) return ::testing::AssertionFailure() << "bad data chunk";
      return ::testing::AssertionSuccess();
    }
    // A chunk of odd size is followed by a pad byte that its size does not count: a size of 5
    // moves on by 8 + 5 + 1 = 14.
    at += 8 + size + (size & 1);
  }
  return ::testing::AssertionFailure() << "no data chunk";
}

// An XM module header as the module player reads it, with patterns and instruments.
::testing::AssertionResult IsXm(const std::vector<uint8_t>& d) {
  // The last header field read below ends at byte 73, so 80 bytes cover them all.
  if (d.size() < 80 || std::memcmp(d.data(), "Extended Module: ", 17) != 0)
    return ::testing::AssertionFailure() << "no XM signature";
  if (Le16(d, 58) != 0x0104) return ::testing::AssertionFailure() << "version " << Le16(d, 58);
  uint16_t orders = Le16(d, 64), channels = Le16(d, 68), patterns = Le16(d, 70), instruments = Le16(d, 72);
  if (orders == 0 || channels == 0 || patterns == 0 || instruments == 0)
    return ::testing::AssertionFailure() << "empty song";
  // Walk the patterns and instruments: every size must stay inside the file.
  size_t at = 60 + Le32(d, 60);
  // The header size is counted from offset 60, where it is stored, hence the start at 60 plus its
  // value. A pattern is a header, whose length includes the length field itself, and then packed
  // data with its size at byte 7: a header of 9 and 256 bytes of data put the next pattern 265
  // bytes on.
  for (int p = 0; p < patterns; ++p) {
    if (at + 9 > d.size()) return ::testing::AssertionFailure() << "pattern " << p << " cut";
    at += Le32(d, at) + Le16(d, at + 7);
  }
  for (int i = 0; i < instruments; ++i) {
    // The sample count takes bytes 27 and 28 of the instrument, so 29 bytes must be there.
    if (at + 29 > d.size()) return ::testing::AssertionFailure() << "instrument " << i << " cut";
    uint32_t header = Le32(d, at);
    uint16_t samples = Le16(d, at + 27);
    // The 40-byte sample headers stand together, and the data of all samples follows them; the
    // first field of a sample header is its data length. A header of 263 with two samples of 100
    // and 50 bytes puts the next instrument 263 + 80 + 150 = 493 bytes on.
    size_t sampleHeaders = at + header;
    size_t data = sampleHeaders + 40u * samples;
    for (int s = 0; s < samples; ++s) data += Le32(d, sampleHeaders + 40u * s);
    at = data;
  }
  // The loops test the position only before reading an entry, so the end of the last one is tested
  // here. Ending exactly at the file's size is allowed.
  if (at > d.size()) return ::testing::AssertionFailure() << "sample data cut";
  return ::testing::AssertionSuccess();
}

}  // namespace

using AssetArchiveTest = AssetArchiveFixture;

// The file's extension picks the reader. Sprite descriptions and pictures are acquired, checked
// and then released again, and a name that fits no branch fails the test unless it ends in
// _chars.txt.
TEST_F(AssetArchiveTest, EveryEntryParsesWithTheEngineReaders) {
  std::vector<std::string> names = EntryNames();
  // With an empty listing the loop would pass without having checked a file.
  ASSERT_GT(names.size(), 100u);
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    std::vector<uint8_t> data;
    ASSERT_TRUE(ReadFile(name, &data));
    ASSERT_FALSE(data.empty());
    if (EndsWith(name, ".ini") || EndsWith(name, ".fnt")) {
      IniDocument doc;
      std::u16string wide = Wide(name);
      EXPECT_EQ(doc.Load(wide.c_str()), 1);
    } else if (EndsWith(name, ".spr")) {
      SpriteDef* def = AcquireDef(name);
      ASSERT_NE(def, nullptr);
      ASSERT_NE(def->image, nullptr);
      EXPECT_GT(def->image->width, 0);
      // The stripes divide the picture's height into frames: 3 stripes in 240 rows are 80 rows
      // each, while 241 rows would leave one over. Testing for more than 0 also keeps the modulo
      // from dividing by zero.
      if (def->Stripes > 0) {
        EXPECT_EQ(def->image->height % def->Stripes, 0) << "frames of unequal height";
      }
      // A sequence names its frames by letter, with 'A' as frame 0, so "ABC" needs at least three
      // frames. Any of the three parts may be null, which the inner loop skips.
      for (const SpriteAnimation& a : def->animations)
        for (const char* seq : {a.intro, a.loop, a.outro})
          for (const char* p = seq; p && *p; ++p) {
            EXPECT_LT(*p - 'A', FrameCount(def)) << a.name << " names a missing frame";
          }
      ReleaseDef(def);
    } else if (EndsWith(name, ".bmp")) {
      std::u16string wide = Wide(name);
      Image* image = gImageCache->Acquire(wide.c_str(), 0, 0);
      ASSERT_NE(image, nullptr);
      EXPECT_GT(image->width, 0);
      gImageCache->Release(image);
    } else if (EndsWith(name, ".wav")) {
      EXPECT_TRUE(IsPcmWav(data));
    } else if (EndsWith(name, ".xm")) {
      EXPECT_TRUE(IsXm(data));
    } else {
      EXPECT_TRUE(EndsWith(name, "_chars.txt")) << "a file of no known kind";
    }
  }
}

TEST_F(AssetArchiveTest, NamesMatchWithoutCaseAndWithEitherSlash) {
  // The engine asks for music as "music\\name" and for pictures in any letter case.
  EXPECT_TRUE(ReadFile("music\\quimbel_title.xm"));
  EXPECT_TRUE(ReadFile("MENU_UI.INI"));
  // Shows that ReadFile can fail, which gives the two matches above their meaning.
  EXPECT_FALSE(ReadFile("no/such/file.ini"));
}

TEST_F(AssetArchiveTest, FilesLoadedByFixedNamesAreThere) {
  const char* required[] = {
      "fonts/gf_version.fnt", "fonts/namefont.fnt", "title/loading1.spr", "splashscreen/splashscreen.spr",
      "title/exit.spr", "commongfx/boss.spr", "balloon/balloons.spr", "gfx/bullet.spr", "gfx/explode.spr",
      "gfx/explode_space.spr", "sounds.ini", "music/quimbel_title.xm", "menu_ui.ini", "level/layout.ini",
      "nameenter/layout.ini", "nameenter/ui.ini",
  };
  // EXPECT rather than ASSERT here and below, so that one run lists all the missing files.
  for (const char* name : required) EXPECT_TRUE(ReadFile(name)) << name;
  for (int i = 1; i <= 4; ++i) EXPECT_TRUE(ReadFile("level/ui" + std::to_string(i) + ".ini")) << i;
  for (int i = 1; i <= 6; ++i) EXPECT_TRUE(ReadFile("balloon/balloon" + std::to_string(i) + "_piece.spr")) << i;
  for (int i = 1; i <= 4; ++i) EXPECT_TRUE(ReadFile("gfx/sparks" + std::to_string(i) + ".spr")) << i;
  for (int i = 1; i <= 5; ++i) {
    EXPECT_TRUE(ReadFile("gfx/boom" + std::to_string(i) + ".spr")) << i;
    EXPECT_TRUE(ReadFile("gfx/firew" + std::to_string(i) + ".spr")) << i;
  }
  // Five directories with three files each make fifteen paths, such as puzzle/ui_pause.ini.
  for (const char* game : {"puzzle", "picker", "memory", "selector", "balloon"})
    for (const char* file : {"layout.ini", "ui.ini", "ui_pause.ini"})
      EXPECT_TRUE(ReadFile(std::string(game) + "/" + file)) << game << "/" << file;
}

TEST_F(AssetArchiveTest, SpritesHaveTheFramesAndAnimationsTheirUsersNeed) {
  struct Need {
    const char* file;
    int32_t minFrames;
    int32_t width, height;  // 0: any
    std::vector<std::string> animations;
  };
  const Need needs[] = {
      {"title/loading1.spr", 1, 320, 240, {}},
      {"splashscreen/splashscreen.spr", 1, 320, 240, {}},
      {"title/exit.spr", 1, 320, 240, {}},
      {"commongfx/boss.spr", 3, 320, 240, {}},  // a frame per strike count before the strike
      {"balloon/balloons.spr", 6, 0, 0, {}},    // six colours
      {"gfx/explode.spr", 2, 0, 0, {"Show"}},
      {"gfx/explode_space.spr", 2, 0, 0, {"Show"}},
      {"gfx/sparks1.spr", 2, 0, 0, {"Show"}},
      {"gfx/sparks4.spr", 2, 0, 0, {"Show"}},
  };
  for (const Need& n : needs) {
    SCOPED_TRACE(n.file);
    SpriteDef* def = AcquireDef(n.file);
    ASSERT_NE(def, nullptr);
    EXPECT_GE(FrameCount(def), n.minFrames);
    // The width is compared with that of the whole picture but the height with that of one frame,
    // because the frames divide the picture by height only. A 0 in the table skips the comparison.
    if (n.width) {
      EXPECT_EQ(def->image->width, n.width);
    }
    if (n.height) {
      EXPECT_EQ(FrameHeight(def), n.height);
    }
    for (const std::string& a : n.animations) EXPECT_TRUE(HasAnimation(def, a)) << a;
    ReleaseDef(def);
  }
  // "Show" must end by itself: the fireworks remove a particle when its animation has ended.
  SpriteDef* spark = AcquireDef("gfx/sparks2.spr");
  ASSERT_NE(spark, nullptr);
  // This looks at every animation in the description, not at "Show" alone: none may have a loop
  // part.
  for (const SpriteAnimation& a : spark->animations) EXPECT_EQ(a.loop, nullptr) << a.name;
  ReleaseDef(spark);
}

TEST_F(AssetArchiveTest, EveryFontLoadsWithAGlyphForEveryListedCharacter) {
  std::vector<std::string> fonts;
  // Font.Load takes the bare name, so the 6 characters of "fonts/" and the 4 of ".fnt" are cut
  // off, 10 in all: "fonts/uifont.fnt" has 16 characters and leaves the 6 of "uifont".
  for (const std::string& name : EntryNames())
    if (EndsWith(name, ".fnt")) fonts.push_back(name.substr(6, name.size() - 10));
  ASSERT_GE(fonts.size(), 2u);
  for (const std::string& name : fonts) {
    SCOPED_TRACE(name);
    Font font;
    std::u16string wide = Wide(name);
    EXPECT_EQ(font.Load(wide.c_str(), 0), 1);
    for (char c : std::string("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789.!?-:"))
      EXPECT_GT(font.GlyphWidth(static_cast<uint8_t>(c)), 0) << c;
    EXPECT_GT(font.GlyphWidth(' '), 0);
    // The texts the engine renders itself: the loading overlay, the version and "Loading..." labels.
    for (const char* text : {"LOADING", "V1.0.0", "Loading...", "PLAYER"}) {
      // The renderer is given a writable char pointer, so the literal is copied into a string
      // first.
      std::string copy = text;
      Sprite* sprite = font.RenderNarrowText(copy.data(), TextNoWrap, 0, 0, 0, 0, -1, 0);
      ASSERT_NE(sprite, nullptr);
      // More than two pixels a character shows that the glyphs were laid side by side: "LOADING"
      // has 7 characters and must be wider than 14.
      EXPECT_GT(sprite->w, static_cast<int32_t>(std::strlen(text)) * 2) << text;
      EXPECT_GE(sprite->h, 7) << text;
      delete sprite;
    }
  }
}

// Follows each effect from its key in section SFX to a file name, then to that file below sfx/,
// and checks the bytes found there.
TEST_F(AssetArchiveTest, SoundsIniNamesAWavForEveryEffectTheGamePlays) {
  IniReader ini;
  ASSERT_EQ(ini.Load("sounds.ini"), 1);
  ASSERT_EQ(ini.SelectSection("SFX"), 1);
  std::vector<std::string> keys = {
      "fired", "steam", "flame", "popballoon", "popname", "stamp", "lazyfanfare", "lazylevel", "juniorfanfare",
      "seniorfanfare", "seniorlevel", "leaderfanfare", "leaderlevel", "memorymatch", "memoryhide", "memoryhint",
      "memoryreveal", "puzzlehint", "puzzleshuffle", "puzzleselect", "crane1down", "crane2down", "crane1endup",
      "crane2endup", "cranegrab", "beltselector",
  };
  const std::pair<const char*, int> numbered[] = {{"popballoon", 2}, {"puzzledrop", 2}, {"correct", 4}, {"wrong", 3},
                                                  {"break", 9},      {"beltappear", 2}, {"beltinbox", 2}};
  // Numbering starts at 1, so "correct" with 4 adds correct1 to correct4. "popballoon" is in the
  // plain list as well, so it needs an entry without a number besides popballoon1 and popballoon2.
  for (const auto& [key, count] : numbered)
    for (int i = 1; i <= count; ++i) keys.push_back(key + std::to_string(i));
  for (const std::string& key : keys) {
    SCOPED_TRACE(key);
    char file[128];
    ini.GetString(0, key.c_str(), 0, file);
    // An empty name would turn the path below into the bare directory, so the test stops here with
    // a message that says what is absent.
    ASSERT_NE(file[0], 0) << "no file for the effect";
    std::vector<uint8_t> data;
    ASSERT_TRUE(ReadFile(std::string("sfx/") + file, &data));
    EXPECT_TRUE(IsPcmWav(data));
  }
}

TEST_F(AssetArchiveTest, FontGlyphsReachTheScreenAsDesigned) {
  // Stroke masks of a few glyphs as they must read (outline and background left out), against text
  // rendered by the engine through the font's strip: a glyph shifted or merged in the strip shows here.
  struct Reference {
    char code;
    std::vector<std::string> rows;
  };
  const Reference references[] = {
      {'A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
      {'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
      {'1', {".#.", "##.", ".#.", ".#.", ".#.", ".#.", "###"}},
      {'7', {"#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."}},
      {'Z', {"#####", "....#", "...#.", "..#..", ".#...", "#....", "#####"}},
  };
  Font font;
  ASSERT_EQ(font.Load(u"uifont", 0), 1);
  for (const Reference& ref : references) {
    SCOPED_TRACE(ref.code);
    char text[2] = {ref.code, 0};
    Sprite* sprite = font.RenderNarrowText(text, TextNoWrap, 0, 0, 0, 0, -1, 0);
    ASSERT_NE(sprite, nullptr);
    Image* image = sprite->GetImage();
    ASSERT_NE(image, nullptr);
    const int32_t w = static_cast<int32_t>(ref.rows[0].size());
    // The strokes have a border of one pixel on each side, which makes w + 2 columns and 7 + 2 = 9
    // rows the least that can hold them.
    ASSERT_GE(image->width, w + 2);
    ASSERT_GE(image->height, 9);
    // Taken from row 0 above the middle of the glyph: column 3 for 'A' (w = 5) and column 2 for
    // '1' (w = 3). A new reference glyph needs a stroke in the middle of its top row, as these
    // five have, or the pixel sampled may not be outline.
    const Rgb565 outline = image->pixels[0 * image->width + 1 + w / 2];  // the outline above the top stroke row
    for (int32_t r = 0; r < 7; ++r) {
      // Each row is rebuilt as text so that a mismatch prints the drawn row beside the expected
      // one. The + 1 on row and column steps over the border, so cell 0, 0 is the pixel at 1, 1.
      std::string row;
      for (int32_t c = 0; c < w; ++c) {
        Rgb565 p = image->pixels[(r + 1) * image->width + c + 1];
        row += (p != ColorKey && p != outline) ? '#' : '.';
      }
      EXPECT_EQ(row, ref.rows[r]) << "row " << r;
    }
    delete sprite;
  }
}
