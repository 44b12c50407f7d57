/*
 * Puts picture and description bytes into an in-memory file source, loads the description by name
 * through the sprite definition cache, and checks both the definition's fields and what the image
 * cache holds afterwards. The two caches are linked: a definition holds a use of its picture,
 * which is cached under its file name together with its load flags. A fatal report ends in an
 * exception carrying an exit code and leaves a message box behind, so error tests look at both.
 * The final test needs no files and checks the keyword table by parsing text built from it.
 */
#include "velmar/gfx/sprite_def.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "device/files.h"
#include "device/headless/headless.h"
#include "tests/support/engine_files_fixture.h"
#include "tests/support/memory_file_source.h"
#include "tools/format_writers/bmp_writer.h"
#include "tools/format_writers/rl_writer.h"
#include "tools/format_writers/spr_writer.h"
#include "velmar/files/file_system.h"
#include "velmar/gfx/gfx_caches.h"
#include "velmar/gfx/image.h"

namespace {

// A w x h 24-bit picture filled with one colour.
std::vector<uint8_t> Bmp(int32_t w, int32_t h, uint32_t rgb = 0x123456, uint16_t bits = 24) {
  BmpSpec spec;
  spec.width = w;
  spec.height = h;
  spec.bitCount = bits;
  spec.pixels.assign(static_cast<size_t>(w * h), rgb);
  return WriteBmp(spec);
}

// Every pixel is palette index 1, so the whole picture is white.
std::vector<uint8_t> Rl(uint16_t w, uint16_t h) {
  RlSpec spec;
  spec.width = w;
  spec.height = h;
  spec.palette = {0, 0xFFFF};
  spec.pixels.assign(static_cast<size_t>(w * h), 1);
  return WriteRl(spec);
}

// Passing nullopt for the picture and passing an empty string are separate cases: no picture name
// at all against an empty one.
SprSpec Spr(std::optional<std::string> bmp, const char* defFlags = "", const char* bmpflags = "") {
  SprSpec spec;
  spec.bmp = bmp;
  spec.defFlags = defFlags;
  spec.bmpflags = bmpflags;
  return spec;
}

// A delay of nullopt leaves the choice to the loader, which settles on 1, and a sequence left as
// "" ends up as a null pointer in the loaded animation.
SprAnimationSpec Anim(const char* name, std::optional<int> delay = std::nullopt, const char* intro = "",
                      const char* loop = "", const char* outro = "") {
  SprAnimationSpec a;
  a.name = name;
  a.delay = delay;
  a.intro = intro;
  a.loop = loop;
  a.outro = outro;
  return a;
}

// The engine's file system and both caches over files in memory, and a game directory of its own for
// the error file of a fatal report.
class SpriteDefTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HeadlessReset();
    ASSERT_TRUE(engine_.Start("velmar_spr"));
    files_ = engine_.files;
  }
  void TearDown() override { engine_.Stop(); }

  // Takes a use of the definition. The defaults test gives its use back with Release to see the
  // picture go; the other tests don't release theirs.
  SpriteDef* Load(const std::u16string& name) { return gSpriteDefCache->Acquire(name.c_str(), 0, 1); }

  // The exit code of a fatal report raised while loading, or -1 when it returned.
  int64_t FatalExitOf(const std::u16string& name) {
    // The headless device turns the exit of a fatal report into an exception. Those reports exit
    // with code 0, so -1 can stand for a normal return without being mistaken for one. The loaded
    // definition is dropped here; a test that wants to inspect it calls Load again.
    try {
      Load(name);
    } catch (const HeadlessExit& exit) {
      return exit.code;
    }
    return -1;
  }

  EngineFilesFixture engine_;
  // Belongs to the engine fixture and is not freed here; null until SetUp has started the engine.
  MemoryFileSource* files_ = nullptr;
};

}  // namespace

TEST_F(SpriteDefTest, DefaultsOfADescriptionWithOnlyAPicture) {
  files_->Put("ball.bmp", Bmp(4, 6));
  files_->Put("ball.spr", WriteSpr(Spr("ball.bmp")));
  SpriteDef* def = Load(u"ball.spr");
  ASSERT_NE(def, nullptr);
  ASSERT_NE(def->image, nullptr);
  EXPECT_EQ(def->image->width, 4);
  EXPECT_EQ(def->Stripes, 0);
  EXPECT_EQ(def->DefFlags, 0u);
  EXPECT_EQ(def->DefRotate, 0);
  EXPECT_EQ(def->DefZoom, 1024);
  EXPECT_EQ(def->DefPhase, 0);
  EXPECT_EQ(def->DefAlpha, 32);
  EXPECT_EQ(def->animations.count, 0);
  // The picture is cached with COLORCORRECT added.
  EXPECT_GE(gImageCache->Find(u"ball.bmp", LoadColorCorrect), 0);
  // Loading must close both the description and the picture.
  EXPECT_EQ(files_->openHandles, 0);
  // Releasing the last user of the definition releases its picture.
  gSpriteDefCache->Release(def);
  EXPECT_EQ(gImageCache->entries.count, 0);
}

TEST_F(SpriteDefTest, ReadsEveryKey) {
  // Each key gets a value different from its default, so a key that was ignored would show up.
  files_->Put("gfx/p.bmp", Bmp(2, 12, 0xC86400));
  SprSpec spec = Spr("gfx/p.bmp", "GRAB_CENTER | TRANS_COLOR | RZ_ZOOMED", "GRAYSCALE");
  spec.stripes = 3;
  spec.defRotate = 90 * 65536;
  spec.defZoom = 512;
  spec.defPhase = -1;
  spec.defAlpha = 20;
  files_->Put("p.spr", WriteSpr(spec));
  SpriteDef* def = Load(u"p.spr");
  ASSERT_NE(def, nullptr);
  EXPECT_EQ(def->Stripes, 3);
  // GRAB_CENTER 0xC000000, TRANS_COLOR 0x10 and RZ_ZOOMED 0x100 combined; spaces around the bars
  // don't matter.
  EXPECT_EQ(def->DefFlags, 0x0C000110u);
  EXPECT_EQ(def->DefRotate, 90 * 65536);
  EXPECT_EQ(def->DefZoom, 512);
  EXPECT_EQ(def->DefPhase, -1);
  EXPECT_EQ(def->DefAlpha, 20);
  // The description's own picture flags join the colour correction in the cache key. The grey is
  // the plain average, (200 + 100 + 0) / 3 = 100, which packs to 0x632C in 5-6-5 bits; a
  // brightness-weighted grey would come out higher.
  EXPECT_GE(gImageCache->Find(u"gfx/p.bmp", LoadGrayscale | LoadColorCorrect), 0);
  // Grey of (200, 100, 0) is 100 in every channel.
  EXPECT_EQ(def->image->pixels[0], ((100 & 0xF8) << 8) | ((100 & 0xFC) << 3) | (100 >> 3));
}

TEST_F(SpriteDefTest, PictureByItsNameFirstThenBesideTheDescription) {
  // There is no top-level button.bmp yet, so the search moves on to the description's folder, and
  // the picture is cached under the combined name it was found by.
  files_->Put("menu/button.spr", WriteSpr(Spr("button.bmp")));
  files_->Put("menu/button.bmp", Bmp(3, 3));
  SpriteDef* beside = Load(u"menu/button.spr");
  ASSERT_NE(beside, nullptr);
  EXPECT_EQ(beside->image->width, 3);
  EXPECT_GE(gImageCache->Find(u"menu/button.bmp", LoadColorCorrect), 0);

  // With a top-level button.bmp, that one wins (backslashes in the description's name work alike).
  files_->Put("button.bmp", Bmp(5, 5));
  // A second description is used because menu/button.spr is already loaded with the 3 x 3 picture
  // and would not show the new search result.
  files_->Put("menu/other.spr", WriteSpr(Spr("button.bmp")));
  SpriteDef* top = Load(u"menu\\other.spr");
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(top->image->width, 5);
  EXPECT_GE(gImageCache->Find(u"button.bmp", LoadColorCorrect), 0);

  // A top-level picture that does not decode: the one beside is taken.
  files_->Put("broken.bmp", std::string("BMnot a picture"));
  files_->Put("menu/broken.bmp", Bmp(7, 1));
  files_->Put("menu/broken.spr", WriteSpr(Spr("broken.bmp")));
  SpriteDef* fallback = Load(u"menu/broken.spr");
  ASSERT_NE(fallback, nullptr);
  EXPECT_EQ(fallback->image->width, 7);
}

// Both searches fail here, and the report names the last one tried: the description's folder
// joined with the picture's name.
TEST_F(SpriteDefTest, AMissingOrUndecodablePictureIsFatalUnderTheCombinedName) {
  files_->Put("menu/a.spr", WriteSpr(Spr("gone.bmp")));
  EXPECT_EQ(FatalExitOf(u"menu/a.spr"), 0);
  ASSERT_EQ(HeadlessMessageBoxes().size(), 1u);
  EXPECT_EQ(HeadlessMessageBoxes()[0].text, u"Failed to open file:\nmenu/gone.bmp\nexiting application.");

  // Clears the first report's message box so that the count below is 1 again. The game directory
  // is set once more afterwards, for the error file of the second report.
  HeadlessReset();
  ASSERT_EQ(DeviceSetGameDirectory(engine_.gameDirectory.path.c_str()), 0);
  files_->Put("menu/bad.bmp", std::string("RL\x01"));
  files_->Put("menu/b.spr", WriteSpr(Spr("bad.bmp")));
  EXPECT_EQ(FatalExitOf(u"menu/b.spr"), 0);
  ASSERT_EQ(HeadlessMessageBoxes().size(), 1u);
  EXPECT_EQ(HeadlessMessageBoxes()[0].text, u"Failed to open file:\nmenu/bad.bmp\nexiting application.");
}

// A picture that exists but whose pixel data is cut short is not a missing file: the description loads
// with the rows the file holds.
TEST_F(SpriteDefTest, APictureCutShortStillLoads) {
  // Four 24-bit pixels take 12 bytes, already a multiple of four and so without padding; cutting
  // 12 bytes therefore removes exactly one row.
  std::vector<uint8_t> bmp = Bmp(4, 3, 0x00FF00);
  bmp.resize(bmp.size() - 12);  // the top row (last in the file) is gone
  files_->Put("menu/cut.bmp", bmp);
  files_->Put("menu/cut.spr", WriteSpr(Spr("cut.bmp")));
  int64_t exit = FatalExitOf(u"menu/cut.spr");
  EXPECT_EQ(exit, -1);
  EXPECT_TRUE(HeadlessMessageBoxes().empty());
  ASSERT_GE(gImageCache->Find(u"menu/cut.bmp", LoadColorCorrect), 0);
  SpriteDef* def = Load(u"menu/cut.spr");
  ASSERT_NE(def, nullptr);
  ASSERT_NE(def->image, nullptr);
  EXPECT_EQ(def->image->height, 3);
  EXPECT_EQ(def->image->pixels[0], 0);           // the top row is missing
  EXPECT_EQ(def->image->pixels[4 * 2], 0x07E0);  // the bottom row is there
}

// The picture's name alone has 300 characters, and joining it to the folder makes it longer still.
// Only the start of the message is compared, which leaves open how much of the name the report
// keeps.
TEST_F(SpriteDefTest, ANameTooLongForTheFileSystemIsFatalWithoutAnOverrun) {
  std::string longName(300, 'p');
  files_->Put("menu/long.spr", WriteSpr(Spr(longName)));
  EXPECT_EQ(FatalExitOf(u"menu/long.spr"), 0);
  ASSERT_EQ(HeadlessMessageBoxes().size(), 1u);
  std::u16string text = HeadlessMessageBoxes()[0].text;
  EXPECT_EQ(text.rfind(u"Failed to open file:\nmenu/ppp", 0), 0u);
}

// The key is absent, empty, or a number instead of a string. Unlike a named picture that can't be
// found, none of these is fatal: the load returns null, shows no message box and leaves no picture
// in the cache.
TEST_F(SpriteDefTest, ADescriptionWithoutAPictureNameDoesNotDecode) {
  files_->Put("menu/none.spr", WriteSpr(Spr(std::nullopt, "TRANS_COLOR")));
  files_->Put("menu/empty.spr", WriteSpr(Spr("")));
  files_->Put("menu/number.spr", std::string("bmp = 5\n"));
  EXPECT_EQ(Load(u"menu/none.spr"), nullptr);
  EXPECT_EQ(Load(u"menu/empty.spr"), nullptr);
  EXPECT_EQ(Load(u"menu/number.spr"), nullptr);
  EXPECT_TRUE(HeadlessMessageBoxes().empty());
  EXPECT_EQ(gImageCache->entries.count, 0);
}

TEST_F(SpriteDefTest, PixelAlphaNeedsAnAlphaPlaneOrAnRlPicture) {
  files_->Put("p24.bmp", Bmp(2, 2));
  files_->Put("p32.bmp", Bmp(2, 2, 0x80123456, 32));
  files_->Put("p.rl", Rl(2, 2));
  struct Case {
    const char* picture;
    uint32_t flags;
  };
  // The description asks for ALPHA_PIXEL (2) and TRANS_COLOR (0x10), together 0x12. The 24-bit
  // picture has no alpha to use, so bit 2 is dropped and 0x10 remains; the other two keep both.
  const Case cases[] = {{"p24.bmp", 0x10}, {"p32.bmp", 0x12}, {"p.rl", 0x12}};
  for (const Case& c : cases) {
    std::string name = std::string(c.picture) + ".spr";
    files_->Put(name, WriteSpr(Spr(c.picture, "ALPHA_PIXEL|TRANS_COLOR")));
    SpriteDef* def = Load(std::u16string(name.begin(), name.end()));
    ASSERT_NE(def, nullptr) << c.picture;
    EXPECT_EQ(def->DefFlags, c.flags) << c.picture;
  }
}

// Blend flags in the description decide how the picture is loaded. BLT_DYNAMIC serves as the
// contrast, since it keeps the colour correction.
TEST_F(SpriteDefTest, LightenAndDarkenLoadThePictureWithoutColourCorrection) {
  files_->Put("glow.bmp", Bmp(2, 2));
  files_->Put("light.spr", WriteSpr(Spr("glow.bmp", "BLT_LIGHTEN")));
  files_->Put("dark.spr", WriteSpr(Spr("glow.bmp", "BLT_DARKEN|ALPHA_LAYER")));
  files_->Put("plain.spr", WriteSpr(Spr("glow.bmp", "BLT_DYNAMIC")));
  SpriteDef* light = Load(u"light.spr");
  SpriteDef* dark = Load(u"dark.spr");
  SpriteDef* plain = Load(u"plain.spr");
  ASSERT_TRUE(light && dark && plain);
  EXPECT_EQ(light->image, dark->image);  // one cache entry under flags 0
  EXPECT_NE(light->image, plain->image);  // the same picture cached twice
  EXPECT_EQ(gImageCache->entries.count, 2);
  int32_t bare = gImageCache->Find(u"glow.bmp", 0);
  ASSERT_GE(bare, 0);
  // One use each from the light and dark definitions; the plain one counts on the other entry.
  EXPECT_EQ(gImageCache->entries[bare]->refCount, 2);
  EXPECT_GE(gImageCache->Find(u"glow.bmp", LoadColorCorrect), 0);
}

TEST_F(SpriteDefTest, AnimationsInFileOrder) {
  files_->Put("a.bmp", Bmp(1, 1));
  SprSpec spec = Spr("a.bmp");
  spec.animations = {Anim("walk", 3, "AB", "CDC", "A"), Anim("idle"), Anim("blink", 2, "", "AB")};
  // Appended by hand because Anim takes only a string as the name. The entry is not dropped: its
  // name becomes "" and the later values keep their places, giving delay 4 and intro "B".
  std::string text = WriteSpr(spec) + "Animation = 5, 4, \"B\"\n";  // a name that is not a string
  files_->Put("a.spr", text);
  SpriteDef* def = Load(u"a.spr");
  ASSERT_NE(def, nullptr);
  ASSERT_EQ(def->animations.count, 4);
  const SpriteAnimation& walk = def->animations[0];
  EXPECT_STREQ(walk.name, "walk");
  EXPECT_EQ(walk.delay, 3);
  EXPECT_STREQ(walk.intro, "AB");
  EXPECT_STREQ(walk.loop, "CDC");
  EXPECT_STREQ(walk.outro, "A");
  const SpriteAnimation& idle = def->animations[1];
  EXPECT_STREQ(idle.name, "idle");
  EXPECT_EQ(idle.delay, 1);
  EXPECT_EQ(idle.intro, nullptr);
  EXPECT_EQ(idle.loop, nullptr);
  EXPECT_EQ(idle.outro, nullptr);
  const SpriteAnimation& blink = def->animations[2];
  EXPECT_EQ(blink.intro, nullptr);  // an empty sequence is none
  EXPECT_STREQ(blink.loop, "AB");
  const SpriteAnimation& unnamed = def->animations[3];
  ASSERT_NE(unnamed.name, nullptr);
  EXPECT_STREQ(unnamed.name, "");
  EXPECT_EQ(unnamed.delay, 4);
  EXPECT_STREQ(unnamed.intro, "B");
}

// Alpha is clamped to 0..32, so 300 becomes 32 and -4 becomes 0. Stripes are not clamped but
// switched off when out of range: the picture is 8 rows high, so 8 stripes of one row each stand,
// while 9 or -3 become 0.
TEST_F(SpriteDefTest, AlphaAndStripesAreHeldToWhatTheBlittersCanUse) {
  files_->Put("s.bmp", Bmp(2, 8));
  struct Case {
    std::optional<int> alpha, stripes;
    int expectedAlpha, expectedStripes;
  };
  const Case cases[] = {
      {300, 4, 32, 4}, {-4, 8, 0, 8}, {33, -3, 32, 0}, {0, 9, 0, 0}, {16, 0, 16, 0},
  };
  int n = 0;
  for (const Case& c : cases) {
    SprSpec spec = Spr("s.bmp");
    spec.defAlpha = c.alpha;
    spec.stripes = c.stripes;
    // A new name for each case, or the cache could hand back the definition of the case before.
    std::string name = "s" + std::to_string(n++) + ".spr";
    files_->Put(name, WriteSpr(spec));
    SpriteDef* def = Load(std::u16string(name.begin(), name.end()));
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(def->DefAlpha, c.expectedAlpha) << *c.alpha;
    EXPECT_EQ(def->Stripes, c.expectedStripes) << *c.stripes;
  }
}

// Without a cache the result is null, not the fatal report that a missing picture causes
// elsewhere.
TEST_F(SpriteDefTest, ParseFromTextNeedsAnImageCache) {
  EXPECT_EQ(ParseSpriteDef("bmp = \"x.bmp\"\n", u"x.spr", nullptr), nullptr);
  EXPECT_EQ(ParseSpriteDef(nullptr, u"x.spr", gImageCache), nullptr);
}

TEST(SpriteFlagTable, EveryKeywordParsesToItsValue) {
  struct Keyword {
    const char* name;
    uint32_t value;
  };
  // The order matters, because the table is compared with this list index by index. Values may
  // repeat across groups: COLORCORRECT equals ROTATE_180 and FLIPHORZ equals TRANS_COLOR, so
  // picture flags and sprite flags can't be mixed in one field.
  const Keyword keywords[] = {
      {"ALPHA_NONE", 0},         {"ALPHA_LAYER", 1},           {"ALPHA_PIXEL", 2},
      {"ALPHA_SEMI", 4},         {"ALPHA_AUTO", 8},            {"TRANS_NONE", 0},
      {"TRANS_COLOR", 0x10},     {"RZ_NONE", 0},               {"RZ_ZOOMED", 0x100},
      {"RZ_ROTOZOOMED", 0x200},  {"RZ_HQZOOMED", 0x800},       {"BLT_NORMAL", 0},
      {"BLT_LIGHTEN", 0x1000},   {"BLT_DYNAMIC", 0x4000},      {"BLT_DARKEN", 0x2000},
      {"FLIP_NONE", 0},          {"FLIP_HORIZONTAL", 0x10000}, {"FLIP_VERTICAL", 0x20000},
      {"FLIP_BOTH", 0x30000},    {"ROTATE_NONE", 0},           {"ROTATE_90", 0x100000},
      {"ROTATE_180", 0x200000},  {"ROTATE_270", 0x300000},     {"GRAB_TOP", 0},
      {"GRAB_LEFT", 0},          {"GRAB_BOTTOM", 0x1000000},   {"GRAB_RIGHT", 0x2000000},
      {"GRAB_HCENTER", 0x4000000}, {"GRAB_VCENTER", 0x8000000}, {"GRAB_TOPLEFT", 0},
      {"GRAB_CENTER", 0xC000000}, {"INVISIBLE", 0x80000000u},  {"COLORCORRECT", 0x200000},
      {"GRAYSCALE", 0x10000},    {"FLIPHORZ", 0x10},           {"FLIPVERT", 0x20},
  };
  std::string text;
  // Each keyword is both the key and the value of its line, so looking it up by name returns what
  // the parser made of it.
  for (const Keyword& k : keywords) text += std::string(k.name) + " = " + k.name + "\n";
  IniDocument doc;
  doc.SetKeywordTable(gSpriteFlagTable);
  doc.Parse(text.c_str());
  int32_t count = 0;
  for (const IniConstant* c = gSpriteFlagTable; c->name != nullptr; ++c) {
    // Stops before keywords is read past its end, should the table grow; a new entry needs a line
    // above and a higher count here.
    ASSERT_LT(count, 36);
    EXPECT_STREQ(c->name, keywords[count].name);
    // The table stores its hashes ready made, so a renamed keyword needs its hash renewed as well.
    EXPECT_EQ(c->hash, IniHashName(c->name));
    ++count;
  }
  EXPECT_EQ(count, 36);
  for (const Keyword& k : keywords) {
    // INVISIBLE sets the top bit, which is negative as a signed 32-bit number; the cast compares
    // the bits instead.
    EXPECT_EQ(static_cast<uint32_t>(doc.GetInt(-1, k.name, nullptr, 0, 0)), k.value) << k.name;
  }
}
