// Script objects run by a script screen: keyframe order, blends that arrive exactly, GOTO loops, auto z,
// texts, and lines that change nothing.
#include <gtest/gtest.h>

#include <string>

#include "tests/velmar/script/script_fixture.h"
#include "velmar/gfx/draw_target.h"
#include "velmar/gfx/font.h"
#include "velmar/gfx/sprite.h"
#include "velmar/gfx/sprite_layer.h"
#include "velmar/script/script_keywords.h"
#include "velmar/script/script_object.h"
#include "velmar/script/script_screen.h"

namespace {

class ScriptObjectTest : public ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    PutSprite("ball", 10, 8);
    screen = new ScriptScreen(nullptr, "SCRIPTSCREEN");
    layer = new SpriteLayer();
    screen->scriptLayer = layer;
  }
  void Destroy() override {
    delete screen;  // its objects leave the layer first
    delete layer;
    delete font;
  }

  // Loads the text as "s.cut" and returns its object MAIN.
  ScriptObject* Run(const std::string& text) {
    Put("s.cut", text);
    EXPECT_EQ(screen->LoadScript(u"s.cut"), 1);
    EXPECT_EQ(screen->objects.count, 1);
    return screen->objects.count > 0 ? screen->objects.data[0] : nullptr;
  }
  void Updates(int n) {
    for (int i = 0; i < n; ++i) screen->Update();
  }

  ScriptScreen* screen = nullptr;
  SpriteLayer* layer = nullptr;
  Font* font = nullptr;
};

TEST(ScriptKeywordTest, TableHoldsEveryKeywordOnce) {
  int count = 0;
  for (const IniConstant* k = gScriptKeywords; k->name != nullptr; ++k) {
    ++count;
    for (const IniConstant* other = k + 1; other->name != nullptr; ++other) {
      EXPECT_NE(k->value, other->value) << k->name << " " << other->name;
    }
  }
  EXPECT_EQ(count, ScriptKeywordCount);
  IniDocument document;
  document.SetKeywordTable(gScriptKeywords);
  document.Parse("[A]\n0 = BLEND, RELPOS, INPUTOFF, BGCOLOR, UNKNOWN\n");
  int32_t expected[] = {16, 21, 36, 19, 0};
  for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(document.GetInt(-1, "0", "A", 0, i), expected[i]) << i;
}

// Every keyword of a script file reads as its number in any column; 20 has no keyword.
TEST(ScriptKeywordTest, EveryKeywordReadsAsItsNumber) {
  const std::pair<const char*, int32_t> keywords[] = {
      {"SET", 1},       {"START", 2},   {"END", 3},      {"FINISH", 4},    {"SPRITE", 5},   {"COLOR", 6},
      {"POS", 7},       {"ANIM", 8},    {"TEXT", 9},     {"TEXT2", 10},    {"ALPHA", 11},   {"SCRIPT", 12},
      {"ZOOM", 13},     {"ROTATE", 14}, {"PHASE", 15},   {"BLEND", 16},    {"SPARKS", 17},  {"BG", 18},
      {"BGCOLOR", 19},  {"RELPOS", 21}, {"FILE", 22},    {"SOUND", 23},    {"MUSIC", 24},   {"AUTOZ", 25},
      {"MOUSE", 26},    {"EVENT", 27},  {"GOTO", 28},    {"SLIDER", 29},   {"SLIDER2", 30}, {"CHECK", 31},
      {"BUTTON", 32},   {"BUTTON2", 33}, {"KILLFOCUS", 34}, {"INPUTON", 35}, {"INPUTOFF", 36},
  };
  ASSERT_EQ(std::size(keywords), 35u);
  EXPECT_EQ(ScriptKeywordCount, 35);
  std::string line = "[A]\n0 = ";
  for (size_t i = 0; i < std::size(keywords); ++i) line += std::string(i ? ", " : "") + keywords[i].first;
  line += "\n";
  IniDocument document;
  document.SetKeywordTable(gScriptKeywords);
  document.Parse(line.c_str());
  for (size_t i = 0; i < std::size(keywords); ++i) {
    EXPECT_EQ(document.GetInt(-1, "0", "A", 0, static_cast<int32_t>(i)), keywords[i].second) << keywords[i].first;
  }
  for (const IniConstant* k = gScriptKeywords; k->name != nullptr; ++k) EXPECT_NE(k->value, 20) << k->name;
}

struct BlendCase {
  const char* name;
  int32_t start;
  int32_t target;
  int32_t frames;
};

class ScriptBlendTest : public ScriptObjectTest, public ::testing::WithParamInterface<BlendCase> {};

// A BLEND, POS at time 0 moves by (target - start) x 65536 / frames per step, truncated; the SET line at
// the target time puts the object exactly on the target.
TEST_P(ScriptBlendTest, BlendThenSetArrivesExactly) {
  const BlendCase& c = GetParam();
  ScriptObject* object = Run("[MAIN]\n0 = SET, SPRITE, \"ball.spr\"\n0 = BLEND, POS, " + std::to_string(c.start) +
                             ", 20\n" + std::to_string(c.frames) + " = SET, POS, " + std::to_string(c.target) +
                             ", 20\n");
  ASSERT_NE(object, nullptr);
  const int64_t step = (static_cast<int64_t>(c.target - c.start) * 65536) / c.frames;
  for (int32_t update = 1; update <= c.frames; ++update) {
    screen->Update();
    int64_t value = static_cast<int64_t>(c.start) * 65536 + step * update;
    ASSERT_EQ(object->x.value, value) << "update " << update;
    ASSERT_EQ(object->sprite->x, static_cast<int32_t>(value / 65536)) << "update " << update;
    EXPECT_EQ(object->y.value, 20 * 65536);
  }
  screen->Update();
  EXPECT_EQ(object->x.value, c.target * 65536);
  EXPECT_EQ(object->x.framesLeft, 0);
  EXPECT_EQ(object->sprite->x, c.target);
  Updates(5);
  EXPECT_EQ(object->sprite->x, c.target);
}

INSTANTIATE_TEST_SUITE_P(Blends, ScriptBlendTest,
                         ::testing::Values(BlendCase{"TenToHundredTenInTen", 10, 110, 10},
                                           BlendCase{"ThirdsTruncate", 0, 100, 3},
                                           BlendCase{"Backwards", 50, -7, 4}, BlendCase{"OneStep", 3, 4, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScriptObjectTest, BlendOfOneChannelReachesTheNextLineOfItsNoun) {
  // The alpha blend skips the ZOOM line between and goes to the next ALPHA line.
  ScriptObject* object = Run("[MAIN]\n0 = SET, SPRITE, \"ball.spr\"\n0 = BLEND, ALPHA, 0\n2 = SET, ZOOM, 2048\n"
                             "8 = SET, ALPHA, 32\n");
  for (int32_t update = 1; update <= 8; ++update) {
    screen->Update();
    EXPECT_EQ(object->alpha.value, update * 4 * 65536) << update;
    EXPECT_EQ(object->sprite->alpha, update * 4) << update;
  }
  EXPECT_EQ(object->sprite->zoom, 2048);
}

TEST_F(ScriptObjectTest, BlendWithoutTargetDoesNothing) {
  ScriptObject* object =
      Run("[MAIN]\n0 = SET, SPRITE, \"ball.spr\"\n0 = SET, POS, 4, 5\n1 = BLEND, ALPHA, 3\n1 = BLEND, POS, 50, 60\n"
          "2 = BLEND, ZOOM, 10\n3 = SET, ALPHA, 20\n");
  Updates(6);
  // The ALPHA blend at 1 found the SET at 3; the ZOOM blend had nothing to go to.
  EXPECT_EQ(object->alpha.value, 20 * 65536);
  EXPECT_EQ(object->zoom.value, ZoomOne * 65536);
  EXPECT_EQ(object->zoom.framesLeft, 0);
  EXPECT_EQ(object->sprite->zoom, ZoomOne);
  EXPECT_EQ(object->sprite->x, 4);
  EXPECT_EQ(object->sprite->y, 5);

  ScriptObject* lone = Run("[MAIN]\n0 = SET, SPRITE, \"ball.spr\"\n0 = BLEND, ALPHA, 5\n");
  Updates(3);
  EXPECT_EQ(lone->alpha.value, AlphaOpaque * 65536);
  EXPECT_EQ(lone->sprite->alpha, AlphaOpaque);
}

TEST_F(ScriptObjectTest, BlendRelPosMovesFirstThenBlendsByTheTargetOffsets) {
  ScriptObject* object = Run("[MAIN]\n0 = SET, POS, 100, 100\n1 = BLEND, RELPOS, 10, 0\n5 = SET, RELPOS, 40, 8\n");
  Updates(1);
  screen->Update();  // time 1: to (110, 100), then blending to (150, 108) over 4 steps
  EXPECT_EQ(object->x.value, 110 * 65536 + 10 * 65536);
  EXPECT_EQ(object->y.value, 100 * 65536 + 2 * 65536);
  Updates(3);
  EXPECT_EQ(object->x.value, 150 * 65536);
  EXPECT_EQ(object->y.value, 108 * 65536);
  screen->Update();  // the SET, RELPOS line itself then moves once more
  EXPECT_EQ(object->x.value, 190 * 65536);
}

TEST_F(ScriptObjectTest, LinesOfOneTimeRunInFileOrderInOneStep) {
  ScriptObject* object = Run("[MAIN]\n7 = SET, POS, 1, 1\n3 = SET, POS, 9, 9\n7 = SET, RELPOS, 10, 0\n"
                             "7 = SET, POS, KEEP, 5\n7 = SET, RELPOS, 0, 2\n");
  ASSERT_EQ(object->keyframes.count, 5);
  EXPECT_EQ(object->keyframes.data[0].time, 3);
  for (int32_t i = 1; i < 5; ++i) EXPECT_EQ(object->keyframes.data[i].sortKey, 700 + i - 1);
  Updates(7);
  EXPECT_EQ(object->x.value, 9 * 65536);
  screen->Update();
  // 7: POS 1,1; RELPOS +10; POS 0 (unknown name), 5; RELPOS +2.
  EXPECT_EQ(object->x.value, 0);
  EXPECT_EQ(object->y.value, 7 * 65536);
}

TEST_F(ScriptObjectTest, NegativeTimeStopsTheObjectForGood) {
  ScriptObject* object = Run("[MAIN]\n-1 = SET, POS, 5, 5\n0 = SET, POS, 1, 1\n");
  Updates(10);
  EXPECT_EQ(object->x.value, 0);
  EXPECT_EQ(object->nextKeyframe, 0);
}

// GOTO to 0 from 50 over lines at 0, 10 and 50: the lines at 0 and 10 do not run again, the lines at 50
// run every 50 updates.
TEST_F(ScriptObjectTest, GotoLoopsWithoutRerunningTheEarlyLines) {
  ScriptObject* object = Run("[MAIN]\n0 = SET, RELPOS, 1, 0\n10 = SET, RELPOS, 0, 1\n50 = SET, RELPOS, 0, 0, 1\n"
                             "50 = GOTO, 0, 0\n");
  int32_t laps = 0;
  for (int32_t update = 1; update <= 250; ++update) {
    screen->Update();
    if (update >= 51 && (update - 51) % 50 == 0) ++laps;
    ASSERT_EQ(object->z.value, laps * 65536) << update;
  }
  EXPECT_EQ(laps, 4);
  EXPECT_EQ(object->x.value, 1 * 65536);
  EXPECT_EQ(object->y.value, 1 * 65536);
}

// A jump with no line after its target ends the time line; a GOTO to its own time with no later line
// does not run itself again.
TEST_F(ScriptObjectTest, GotoPastTheLastLineEndsTheTimeLine) {
  ScriptObject* object = Run("[MAIN]\n0 = SET, RELPOS, 1, 0\n1 = GOTO, 0, 500\n2 = SET, RELPOS, 0, 1\n");
  Updates(600);
  EXPECT_EQ(object->x.value, 1 * 65536);
  EXPECT_EQ(object->y.value, 0);
  EXPECT_EQ(object->NextKeyframe(), nullptr);
  EXPECT_EQ(object->time, 500 + 599);

  ScriptObject* self = Run("[MAIN]\n0 = SET, RELPOS, 1, 0\n0 = GOTO, 0, 0\n0 = SET, RELPOS, 0, 1\n");
  Updates(3);
  EXPECT_EQ(self->x.value, 1 * 65536);
  EXPECT_EQ(self->y.value, 0);
  EXPECT_EQ(self->time, 3);
}

struct AutoZCase {
  int32_t y;
  int32_t zoom;  // (y x 1024) / 240, truncated toward zero
};

TEST_F(ScriptObjectTest, AutoZFollowsY) {
  const AutoZCase cases[] = {{0, 0}, {120, 512}, {240, 1024}, {100, 426}, {-1, -4}, {-60, -256}};
  for (const AutoZCase& c : cases) {
    ScriptObject* object = Run("[MAIN]\n0 = SET, SPRITE, \"ball.spr\"\n0 = SET, AUTOZ, 1\n0 = SET, ZOOM, 300\n"
                               "0 = SET, POS, 7, " + std::to_string(c.y) + ", 3\n");
    screen->Update();
    EXPECT_EQ(object->sprite->zoom, c.zoom) << c.y;
    EXPECT_EQ(object->z.value, c.y * 65536) << c.y;
    EXPECT_EQ(object->sprite->z, static_cast<uint32_t>(c.y)) << c.y;
    EXPECT_EQ(object->sprite->y, c.y);
  }
  // Without the flag the zoom and z channels are shown as they are.
  ScriptObject* plain = Run("[MAIN]\n0 = SET, SPRITE, \"ball.spr\"\n0 = SET, ZOOM, 300\n0 = SET, POS, 7, 120, 3\n");
  screen->Update();
  EXPECT_EQ(plain->sprite->zoom, 300);
  EXPECT_EQ(plain->sprite->z, 3u);
}

TEST_F(ScriptObjectTest, ChannelsReachTheSprite) {
  ScriptObject* object = Run("[MAIN]\n0 = SET, SPRITE, \"ball.spr\"\n0 = SET, ALPHA, 12\n0 = SET, ROTATE, 45\n"
                             "0 = SET, PHASE, 3\n0 = SET, COLOR, 0xFF\n0 = SET, MOUSE, SCRIPT, \"x\"\n"
                             "0 = SET, ALPHA, 40\n0 = INPUTON\n0 = START, SPARKS\n1 = SET, ALPHA, 261\n");
  screen->Update();
  // The second ALPHA line wins; levels above opaque are shown opaque.
  EXPECT_EQ(object->alpha.value, 40 * 65536);
  EXPECT_EQ(object->sprite->alpha, AlphaOpaque);
  EXPECT_EQ(object->sprite->angle, 45 * 65536);
  EXPECT_EQ(object->phase.value, 3 * 65536);
  EXPECT_EQ(object->sprite->frame, 0);
  // The sprite takes the low byte of the level: 261 shows as 5.
  screen->Update();
  EXPECT_EQ(object->sprite->alpha, 5);
}

TEST_F(ScriptObjectTest, AnimationLinesNeedASprite) {
  SprSpec spr;
  spr.bmp = "anim.bmp";
  spr.stripes = 4;
  spr.animations.push_back({"spin", 0, "", "BCD", ""});
  BmpSpec bmp;
  bmp.width = 4;
  bmp.height = 16;
  bmp.pixels.assign(64, 0x00112233u);
  source->Put("anim.bmp", WriteBmp(bmp));
  source->Put("anim.spr", WriteSpr(spr));
  ScriptObject* object = Run("[MAIN]\n0 = START, ANIM, \"spin\"\n1 = SET, SPRITE, \"anim.spr\"\n"
                             "2 = START, ANIM, \"spin\"\n5 = END, ANIM\n");
  Updates(2);
  ASSERT_NE(object->sprite, nullptr);
  EXPECT_EQ(object->sprite->animation, -1);
  screen->Update();  // started, and the first tick shows B
  EXPECT_EQ(object->sprite->frame, 1);
  Updates(2);
  EXPECT_EQ(object->sprite->frame, 3);
  screen->Update();
  EXPECT_EQ(object->sprite->queuedAnimation, SpriteStopMarker);
}

// START, TEXT: a colour other than -1 and white makes the text translucent (alpha 14) and does not colour
// it; the text follows the sprite by its offsets, and an object without a sprite does not place it.
TEST_F(ScriptObjectTest, TextsFollowTheSpriteAndColoursMakeThemTranslucent) {
  PutFont("f");
  font = new Font();
  ASSERT_EQ(font->Load(u"f", 0), 1);
  screen->font = font;
  struct Case {
    const char* colour;
    bool translucent;
  };
  const Case cases[] = {{"", false}, {", -1", false}, {", 0xFFFFFF", false}, {", 255", true}, {", 0", true}};
  for (const Case& c : cases) {
    ScriptObject* object = Run(std::string("[MAIN]\n0 = SET, SPRITE, \"ball.spr\"\n0 = SET, POS, 30, 40\n") +
                               "0 = START, TEXT, \"Hello\"" + c.colour + (c.colour[0] ? ", 4, -2" : "") + "\n");
    screen->Update();
    ASSERT_NE(object->text, nullptr) << c.colour;
    EXPECT_EQ((object->text->flags & ALPHA_LAYER) != 0, c.translucent) << c.colour;
    EXPECT_EQ(object->text->alpha, c.translucent ? ScriptTextAlpha : AlphaOpaque) << c.colour;
    int32_t dx = c.colour[0] ? 4 : 0, dy = c.colour[0] ? -2 : 0;
    EXPECT_EQ(object->text->x, 30 + dx) << c.colour;
    EXPECT_EQ(object->text->y, 40 + dy) << c.colour;
    EXPECT_EQ(object->text->z, static_cast<uint32_t>(ScriptTextZ));
    EXPECT_EQ(object->text->layer, layer);
  }

  // Offsets stay when a later text omits them; END, TEXT deletes it.
  ScriptObject* object = Run("[MAIN]\n0 = SET, SPRITE, \"ball.spr\"\n0 = START, TEXT, \"ab\", -1, 6, 7\n"
                             "1 = START, TEXT, \"abc\"\n3 = END, TEXT\n");
  Updates(2);
  EXPECT_EQ(object->text->x, 6);
  EXPECT_EQ(object->text->y, 7);
  int32_t before = layer->Count();
  Updates(2);
  EXPECT_EQ(object->text, nullptr);
  EXPECT_EQ(layer->Count(), before - 1);

  ScriptObject* bare = Run("[MAIN]\n0 = SET, POS, 30, 40\n0 = START, TEXT, \"Hello\"\n");
  Updates(3);
  ASSERT_NE(bare->text, nullptr);
  EXPECT_EQ(bare->text->y, -100);
}

TEST_F(ScriptObjectTest, TextWithoutFontShowsNothing) {
  ScriptObject* object = Run("[MAIN]\n0 = START, TEXT, \"Hello\", -1, 3, 4\n0 = START, TEXT2, \"Hi\"\n");
  screen->Update();
  EXPECT_EQ(object->text, nullptr);
  EXPECT_EQ(object->textDx, 3);
  EXPECT_EQ(layer->Count(), 0);
}

TEST_F(ScriptObjectTest, ObjectWithoutSectionHasNoKeyframes) {
  Run("[MAIN]\n0 = START, SCRIPT, \"NOSUCH\"\n");
  screen->Update();
  ASSERT_EQ(screen->objects.count, 2);
  EXPECT_EQ(screen->objects.data[1]->keyframes.count, 0);
  EXPECT_EQ(screen->objects.data[1]->widgetKind, ScriptScript);
  EXPECT_EQ(screen->objects.data[1]->zoom.value, ZoomOne * 65536);
  EXPECT_EQ(screen->objects.data[1]->alpha.value, AlphaOpaque * 65536);
}

}  // namespace
