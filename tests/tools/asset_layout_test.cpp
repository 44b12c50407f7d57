// The UI page files build the pages and elements the screens look for, and every layout file has a
// section for each level whose values make a playable level: files that exist, sizes that fit, maps
// without dead ends, cranes that reach their belts.
#include <strings.h>

#include <map>
#include <set>

#include "tests/tools/asset_fixture.h"
#include "velmar/gfx/font.h"
#include "velmar/gfx/scene.h"
#include "velmar/gfx/sprite.h"
#include "velmar/gfx/sprite_tools.h"
#include "velmar/ui/ui_element.h"
#include "velmar/ui/ui_page.h"
#include "velmar/ui/ui_page_file.h"
#include "velmar/ui/ui_page_manager.h"

namespace {

// Folder names of the five mini-games, joined with a file name to make a path: "puzzle" gives
// "puzzle/ui_pause.ini".
const char* const kGames[] = {"puzzle", "picker", "memory", "selector", "balloon"};

// One element a screen expects in a UI file. The two names are borrowed pointers, so the strings
// behind them must outlive the CheckUiFile call that reads them.
struct ElementNeed {
  const char* page;
  const char* element;
  int32_t kind;        // UiElementKind
  // An index, not a count: 2 asks for at least three frames, and 0 is enough for elements whose
  // frame is never switched, such as texts.
  int32_t lastFrame;   // the sprite's last frame index must reach this
};

}  // namespace

// Helpers shared by the layout tests, on top of the archive that the base fixture opens. A failed
// ASSERT inside a helper returns from that helper only, so the calling test carries on with its
// next file or level. The SCOPED_TRACE lines tell which file, level or element a failure belongs
// to.
class AssetLayoutTest : public AssetArchiveFixture {
 protected:
  // Loads a UI file, checks the named elements, every command's script and the pages its scripts change
  // to; returns the page names.
  void CheckUiFile(const std::string& file, const std::vector<ElementNeed>& needs) {
    SCOPED_TRACE(file);
    // Reading the raw file first tells a missing file apart from one that is there but yields no
    // pages.
    ASSERT_TRUE(ReadFile(file));
    // The game's scene: texts wrap at its width (-1) and centre in it.
    Scene scene;
    // The same 320 by 240 that bounds the element rectangles below. The scene is declared before
    // the page manager, so it is destroyed after it.
    scene.SetSize(320, 240);
    UiPageManager pages;
    pages.Load(file.c_str(), &scene, 1);
    // Without this check an empty page list would let the command loop below pass without testing
    // a thing.
    ASSERT_GT(pages.pages.count, 0);
    for (const ElementNeed& n : needs) {
      SCOPED_TRACE(std::string(n.page) + " " + n.element);
      // The page is looked up on its own first, so that a missing page is not reported as a
      // missing element.
      ASSERT_NE(pages.FindPage(n.page), nullptr);
      UiElement* e = pages.FindElementInPage(n.page, n.element);
      ASSERT_NE(e, nullptr);
      EXPECT_EQ(e->kind, n.kind);
      ASSERT_NE(e->sprite, nullptr);
      // A lower bound: a sheet may hold more frames than the screen uses, but not fewer.
      EXPECT_GE(LastFrameIndex(e->sprite), n.lastFrame);
      EXPECT_GE(e->sprite->x, 0);
      EXPECT_GE(e->sprite->y, 0);
      // The right and bottom edges are exclusive, so a sprite at x 300 with a width of 20 still
      // fits: its last column is 319.
      EXPECT_LE(e->sprite->x + e->sprite->w, 320);
      EXPECT_LE(e->sprite->y + e->sprite->h, 240);
    }
    for (UiPage* page : pages.pages) {
      for (UiElement* e : page->elements) {
        // Elements without a command run nothing when used, so there is no script to look up.
        if (!e->command[0]) continue;
        SCOPED_TRACE(std::string(page->name) + " " + e->name + " runs " + e->command);
        // A command is the name of a section in the same UI file. Selecting it also points the
        // GetInt and GetString calls below at that script, so this has to come first.
        ASSERT_EQ(pages.SelectSection(e->command), 1) << "no script of that name";
        // Key "0" is the script's first entry: value 0 is the command code and, for a page change,
        // value 1 is the name of the page to open. That page must be in the same file. Only this
        // entry is examined.
        if (pages.GetInt(0, "0", 0) == UiCommandChangePage) {
          char target[64];
          pages.GetString(0, "0", 1, target);
          EXPECT_NE(pages.FindPage(target), nullptr) << target;
        }
      }
    }
    pages.Unload();
  }

  // A reader on the level's section of a layout file.
  void OpenLevel(IniReader& ini, const std::string& file, int level) {
    // Sections are named by the plain level number, "1" to "10". The reader is filled through a
    // reference because gtest's ASSERT macros work only in functions that return void.
    ASSERT_EQ(ini.Load(file.c_str()), 1) << file;
    ASSERT_EQ(ini.SelectSection(std::to_string(level).c_str()), 1) << file << " level " << level;
  }

  // Takes the index before the row, the reverse of GetString, since most callers want another
  // value of row 0. Loops over a list of values take an empty string as its end.
  std::string String(IniReader& ini, const char* key, int index = 0, int row = 0) {
    char buffer[1024];
    ini.GetString(row, key, index, buffer);
    return buffer;
  }

  // A sprite named by a layout value: it exists, and its frame count is returned.
  int32_t SpriteFrames(const std::string& file, SpriteDef** keep = nullptr) {
    // With keep, the description passes to the caller, who must call ReleaseDef; without it, it is
    // released here. On failure the result is 0 and *keep stays untouched, so callers start it at
    // nullptr and check it. Callers that ignore the result still get the test that the sprite
    // exists.
    SpriteDef* def = AcquireDef(file);
    EXPECT_NE(def, nullptr) << file;
    if (!def) return 0;
    int32_t frames = FrameCount(def);
    if (keep)
      *keep = def;
    else
      ReleaseDef(def);
    return frames;
  }

  // Font::Load takes a wide name, while layout values are narrow strings, hence the conversion.
  void ExpectFontLoads(const std::string& name) {
    Font font;
    std::u16string wide = Wide(name);
    EXPECT_EQ(font.Load(wide.c_str(), 0), 1) << name;
  }

  // The common keys of every mini-game level.
  void CheckCommonKeys(IniReader& ini) {
    // Value 0 of "Msg" is a font file and value 1 the text, which must not be empty.
    ExpectFontLoads(String(ini, "Msg", 0));
    EXPECT_FALSE(String(ini, "Msg", 1).empty());
    EXPECT_GE(SpriteFrames(String(ini, "score")), 10) << "digits 0..9";
    // The layout holds the bare file name; the folder is put in front here, with a backslash as
    // separator.
    std::string music = String(ini, "music");
    EXPECT_TRUE(ReadFile("music\\" + music)) << music;
  }
};

// Lists every element the menu needs, with the rows of the practice and high-score pages generated
// by loops, and checks them in one pass over menu_ui.ini.
TEST_F(AssetLayoutTest, MenuPagesHoldWhatTheMenuUses) {
  std::vector<ElementNeed> needs = {
      {"PAGE_MAIN", "CONTINUE", UiKindButton, 2},        {"PAGE_MAIN", "EXIT", UiKindButton, 2},
      {"PAGE_NEW", "START", UiKindButton, 2},            {"PAGE_YESNO", "YES", UiKindButton, 2},
      {"PAGE_YESNO", "NO", UiKindButton, 2},             {"PAGE_SETTINGS", "INCMUSIC", UiKindButton, 2},
      {"PAGE_SETTINGS", "DECMUSIC", UiKindButton, 2},    {"PAGE_SETTINGS", "INCSOUND", UiKindButton, 2},
      {"PAGE_SETTINGS", "DECSOUND", UiKindButton, 2},    {"PAGE_SETTINGS", "SETTINGSBACK", UiKindButton, 2},
      {"PAGE_SETTINGS", "CHANGEORIENT", UiKindPushButton, 3},  // frame 1 or 3 by the orientation
      {"PAGE_SETTINGS", "MUSICVOL", UiKindSprite, 4},    // volume / 64: 0..4
      {"PAGE_SETTINGS", "SOUNDVOL", UiKindSprite, 4},
  };
  for (const char* game : {"START_PUZZLE", "START_PICKER", "START_MEMORY", "START_SELECTOR", "START_BALLOON"})
    needs.push_back({"PAGE_PRACTICE", game, UiKindButton, 2});
  // Owns the generated names "name1" to "icon5". It must be complete before needs takes c_str()
  // pointers into it, because a later push_back could move the strings and leave those pointers
  // dangling. It must also live until CheckUiFile returns.
  std::vector<std::string> rows;
  for (int n = 1; n <= 5; ++n)
    for (const char* f : {"name", "score", "week", "icon"}) rows.push_back(f + std::to_string(n));
  // rfind(..., 0) == 0 is a starts-with test: "icon3" becomes a sprite with frames up to 3, while
  // "name3", "score3" and "week3" become texts.
  for (const std::string& r : rows)
    needs.push_back({"PAGE_HIGHSCORE", r.c_str(), r.rfind("icon", 0) == 0 ? UiKindSprite : UiKindText,
                     r.rfind("icon", 0) == 0 ? 3 : 0});  // icon frame = career title 0..3
  CheckUiFile("menu_ui.ini", needs);
  // The menu's background balloons and the burst pieces use one colour per frame 0..5.
  EXPECT_GE(SpriteFrames("balloon/balloons.spr"), 6);
}

// The rating picks the file, ui1.ini to ui4.ini, and each one must offer the same three elements.
// The layout file is shared by all ratings.
TEST_F(AssetLayoutTest, LevelScreenHasAPageFileForEachRating) {
  for (int rating = 1; rating <= 4; ++rating)
    CheckUiFile("level/ui" + std::to_string(rating) + ".ini",
                {{"PAGE_MAIN", "PERCENT", UiKindSprite, 3}, {"PAGE_MAIN", "MENU", UiKindButton, 2},
                 {"PAGE_MAIN", "NEXT", UiKindButton, 2}});
  IniReader ini;
  ASSERT_EQ(ini.Load("level/layout.ini"), 1);
  ASSERT_EQ(ini.SelectSection("LAYOUT"), 1);
  EXPECT_GE(SpriteFrames(String(ini, "score")), 10);
  EXPECT_GE(SpriteFrames(String(ini, "stamp")), 4) << "a stamp per rating";
  EXPECT_TRUE(ReadFile("music\\" + String(ini, "music")));
}

// Works out the corners of the balloon table from the layout values and checks that the whole grid
// stays on the screen.
TEST_F(AssetLayoutTest, NameEntryLayoutGivesTwentySevenBalloonsOnTheScreen) {
  CheckUiFile("nameenter/ui.ini", {{"PAGE_MAIN", "BACK", UiKindButton, 2}});
  IniReader ini;
  ASSERT_EQ(ini.Load("nameenter/layout.ini"), 1);
  ASSERT_EQ(ini.SelectSection("LAYOUT"), 1);
  ExpectFontLoads(String(ini, "name", 2));
  ExpectFontLoads(String(ini, "charfont"));
  SpriteDef* balloon = nullptr;
  // The description is kept, since its image width and frame height are needed for the bounds
  // below.
  int32_t frames = SpriteFrames(String(ini, "balloonfile"), &balloon);
  ASSERT_NE(balloon, nullptr);
  // The balloon's frame is also the kind of its burst pieces (0..5).
  EXPECT_GE(frames, 1);
  EXPECT_LE(frames, 6);
  // Must be positive before it is used as a divisor for the last row.
  int perRow = ini.GetInt(0, "iteminrow", 0);
  ASSERT_GT(perRow, 0);
  int x0 = ini.GetInt(0, "tablex", 0), y0 = ini.GetInt(0, "tabley", 0);
  // Left edge of the last column, taken from a full row.
  int lastX = x0 + (perRow - 1) * ini.GetInt(0, "diffx", 0);
  // The balloons are numbered 0 to 26, so 26 / perRow is the index of the last row. With 7 in a
  // row that is 3: four rows, the last one holding 6.
  int lastY = y0 + (26 / perRow) * ini.GetInt(0, "diffy", 0);
  EXPECT_GE(x0, 0);
  EXPECT_LE(lastX + balloon->image->width, 320);
  EXPECT_LE(lastY + FrameHeight(balloon), 240);
  ReleaseDef(balloon);
  EXPECT_TRUE(ReadFile("music\\" + String(ini, "music")));
}

// The pause page is the same for all five games, but the HUD differs: puzzle and memory have hints
// and an alarm, selector and balloon only the exit and the rating, and the picker has one page for
// two lifts and one for a single lift.
TEST_F(AssetLayoutTest, EveryGameHasItsHudAndPausePages) {
  for (const char* game : kGames) {
    std::string folder = game;
    CheckUiFile(folder + "/ui_pause.ini",
                {{"PAGE_PAUSE", "MENU", UiKindButton, 2}, {"PAGE_PAUSE", "RESUME", UiKindButton, 2}});
  }
  for (const char* game : {"puzzle", "memory"})
    CheckUiFile(std::string(game) + "/ui.ini",
                {{"PAGE_GAME", "EXIT", UiKindButton, 2}, {"PAGE_GAME", "RATING", UiKindSprite, 3},
                 {"PAGE_GAME", "HINT", UiKindButton, 2}, {"PAGE_GAME", "HINTNUM", UiKindSprite, 3},
                 {"PAGE_GAME", "ALARM", UiKindSprite, 1}});
  for (const char* game : {"selector", "balloon"})
    CheckUiFile(std::string(game) + "/ui.ini",
                {{"PAGE_GAME", "EXIT", UiKindButton, 2}, {"PAGE_GAME", "RATING", UiKindSprite, 3}});
  CheckUiFile("picker/ui.ini",
              {{"PAGE_GAME_TWOLIFT", "LIFT1", UiKindButton, 2}, {"PAGE_GAME_TWOLIFT", "LIFT2", UiKindButton, 2},
               {"PAGE_GAME_TWOLIFT", "RATING", UiKindSprite, 3}, {"PAGE_GAME_TWOLIFT", "EXIT", UiKindButton, 2},
               {"PAGE_GAME_ONELIFT", "LIFT1", UiKindButton, 2}, {"PAGE_GAME_ONELIFT", "RATING", UiKindSprite, 3},
               {"PAGE_GAME_ONELIFT", "EXIT", UiKindButton, 2}});
  // The alarm lamp's animations, by the names the games play.
  SpriteDef* lamp = AcquireDef("commongfx/alarm.spr");
  ASSERT_NE(lamp, nullptr);
  // HasAnimation ignores case, so only the spelling of these names matters.
  for (const char* a : {"LoopAlarm", "LoopAlarmFast", "alarm"}) EXPECT_TRUE(HasAnimation(lamp, a)) << a;
  ReleaseDef(lamp);
  EXPECT_GE(SpriteFrames("commongfx/boss.spr"), 3);
}

TEST_F(AssetLayoutTest, PuzzleLevelsCutTheirPicturesIntoTiles) {
  for (int level = 1; level <= 10; ++level) {
    SCOPED_TRACE(level);
    IniReader ini;
    OpenLevel(ini, "puzzle/layout.ini", level);
    CheckCommonKeys(ini);
    // The tile size divides the picture's sides below, so a zero has to stop the test here.
    int tile = ini.GetInt(0, "tilesize", 0);
    ASSERT_GT(tile, 0);
    EXPECT_GT(ini.GetInt(0, "mixing", 0), 0);
    int pictures = 0;
    // The list of pictures ends at the first empty value; the count is checked after the loop, so
    // that a level without pictures cannot pass.
    for (int i = 0; !String(ini, "gfx", i).empty(); ++i, ++pictures) {
      SpriteDef* def = AcquireDef(String(ini, "gfx", i));
      ASSERT_NE(def, nullptr);
      // Whole tiles only, as both divisions round down: a picture of 240 by 200 with tiles of 48
      // gives 5 * 4 = 20, and the 8 rows left over are not counted.
      int tiles = (def->image->width / tile) * (FrameHeight(def) / tile);
      EXPECT_GE(tiles, 4) << "too few tiles to mix";
      EXPECT_LE(ini.GetInt(0, "tablex", 0) + def->image->width, 276) << "the picture runs under the balloon";
      EXPECT_LE(ini.GetInt(0, "tabley", 0) + FrameHeight(def), 240);
      ReleaseDef(def);
    }
    EXPECT_GE(pictures, 1);
    EXPECT_GE(SpriteFrames(String(ini, "selection")), 1);
    EXPECT_GE(SpriteFrames(String(ini, "destrect")), 1);
    EXPECT_GE(SpriteFrames(String(ini, "balloon")), 2) << "whole and burst";
    // Values 2 and 3 are heights on the screen, where y grows downwards, so rising means going
    // from the larger to the smaller.
    EXPECT_GT(ini.GetInt(0, "balloon", 2), ini.GetInt(0, "balloon", 3)) << "the balloon rises";
    EXPECT_GT(ini.GetInt(0, "gametime", 0), 0);
    int hints = ini.GetInt(0, "maxhint", 0);
    // The number of hints must be a valid frame index of the sheet: 3 hints need frames 0 to 3, so
    // at least four.
    EXPECT_LT(hints, SpriteFrames("commongfx/hintnum.spr"));
    // The "spr" key may be repeated, once per extra sprite, and each repetition is a row. The
    // calls only check that the files exist.
    for (int row = 0; ini.HasKey(row, "spr"); ++row) SpriteFrames(String(ini, "spr", 0, row));
    for (const char* key : {"effect", "effect2"}) {
      SpriteDef* def = AcquireDef(String(ini, key));
      ASSERT_NE(def, nullptr) << key;
      EXPECT_TRUE(HasAnimation(def, "Loop")) << key;
      ReleaseDef(def);
    }
  }
}

TEST_F(AssetLayoutTest, MemoryLevelsDealPairsThatFitTheTable) {
  // Counted once, ahead of the levels. The check below that each level names this same sheet is
  // what makes the count valid for it.
  int faces = SpriteFrames("memory/faces.spr");
  for (int level = 1; level <= 10; ++level) {
    SCOPED_TRACE(level);
    IniReader ini;
    OpenLevel(ini, "memory/layout.ini", level);
    CheckCommonKeys(ini);
    int rows = ini.GetInt(0, "row", 0), columns = ini.GetInt(0, "column", 0);
    int cards = rows * columns;
    EXPECT_GE(cards, 4);
    EXPECT_EQ(cards % 2, 0) << "every face on two cards";
    EXPECT_EQ(String(ini, "icongfx"), "memory/faces.spr");
    // Each face is dealt to two cards, so a table of 4 by 5 needs 10 different faces.
    EXPECT_GE(faces, cards / 2);
    SpriteDef* box = AcquireDef(String(ini, "boxgfx"));
    ASSERT_NE(box, nullptr);
    int size = ini.GetInt(0, "boxsize", 0);
    // The grid is spaced by "boxsize" but drawn with this image, so the two must agree or the
    // cards would overlap or leave wider gaps.
    EXPECT_EQ(box->image->width, size);
    // Right edge of the last column: the steps of size plus gap to reach it, then the card itself.
    // With tablex 10, size 40, gap 6 and 5 columns that is 10 + 46 * 4 + 40 = 234.
    int right = ini.GetInt(0, "tablex", 0) + (size + ini.GetInt(0, "diffx", 0)) * (columns - 1) + size;
    int bottom = ini.GetInt(0, "tabley", 0) + (size + ini.GetInt(0, "diffy", 0)) * (rows - 1) + size;
    // Same right limit as the puzzle pictures, which leaves the strip from 276 to 320 to the
    // balloon.
    EXPECT_LE(right, 276);
    EXPECT_LE(bottom, 240);
    EXPECT_GE(ini.GetInt(0, "tabley", 0), 25) << "under the HUD bar";
    ReleaseDef(box);
    EXPECT_GE(SpriteFrames(String(ini, "balloon")), 2);
    EXPECT_LT(ini.GetInt(0, "maxhint", 0), SpriteFrames("commongfx/hintnum.spr"));
  }
}

TEST_F(AssetLayoutTest, BalloonLevelsLaunchBalloonsInsideTheField) {
  for (int level = 1; level <= 10; ++level) {
    SCOPED_TRACE(level);
    IniReader ini;
    OpenLevel(ini, "balloon/layout.ini", level);
    CheckCommonKeys(ini);
    ExpectFontLoads(String(ini, "pointfont"));
    int total = ini.GetInt(0, "maxballoon", 0), onScreen = ini.GetInt(0, "maxscreenballoon", 0);
    EXPECT_GE(onScreen, 1);
    // Equality is allowed: all balloons of the level may be up at once.
    EXPECT_LE(onScreen, total) << "more balloons than the result counts";
    SpriteDef* balloon = AcquireDef(String(ini, "balloonfile"));
    ASSERT_NE(balloon, nullptr);
    EXPECT_GE(FrameCount(balloon), 6) << "six colours";
    // Values 2 and 3 are used as the field's width and height. A balloon 40 pixels wide needs a
    // field of at least 120.
    EXPECT_GE(ini.GetInt(0, "Layerpos", 2), 3 * balloon->image->width) << "room for the sway";
    EXPECT_GT(ini.GetInt(0, "Layerpos", 3), 0);
    ReleaseDef(balloon);
  }
}

// Checks each belt that carries items: the kinds it picks from, its animations and speed, and
// whether the hook at its lowest point ends inside the band of items.
TEST_F(AssetLayoutTest, PickerCranesReachTheItemsOfTheirBelts) {
  SpriteDef* items = AcquireDef("picker/items.spr");
  ASSERT_NE(items, nullptr);
  // The sheet holds the good forms first and the garbage forms after them. With 14 frames the last
  // index is 13, so kinds 0 to 6 are good, which makes 7, and their garbage forms are frames 7 to
  // 13.
  int goodKinds = (FrameCount(items) - 1) / 2 + 1;  // garbage form of kind k: k + last / 2 + 1
  int itemH = FrameHeight(items);
  for (int level = 1; level <= 10; ++level) {
    SCOPED_TRACE(level);
    IniReader ini;
    OpenLevel(ini, "picker/layout.ini", level);
    CheckCommonKeys(ini);
    EXPECT_EQ(String(ini, "itemspr"), "picker/items.spr");
    SpriteFrames(String(ini, "bg"));
    // Summed over both belts, since it is enough for one of them to carry garbage.
    int garbage = 0;
    for (int belt = 1; belt <= 2; ++belt) {
      SCOPED_TRACE(belt);
      std::string n = std::to_string(belt);
      std::string pattern;
      std::string patternKey = "itempattern" + n;
      // A long pattern may be split over several rows of the same key; they are joined in order,
      // so "1102" and "0012" read as "11020012".
      for (int row = 0; ini.HasKey(row, patternKey.c_str()); ++row) pattern += String(ini, patternKey.c_str(), 0, row);
      EXPECT_LT(pattern.size(), 1024u);
      if (belt == 1) {
        EXPECT_FALSE(pattern.empty()) << "the first belt always carries items";
      }
      // An empty pattern, or one of zeros alone, means a belt that brings no items, so its other
      // keys need not be there.
      if (pattern.find_first_not_of('0') == std::string::npos) continue;
      garbage += static_cast<int>(std::count(pattern.begin(), pattern.end(), '2'));
      // The first belt's key carries no number, unlike "belt1", "speed1" or "lift1".
      const char* tileKey = belt == 1 ? "tileset" : "tileset2";
      int kinds = 0;
      // A 0 ends the list, so kinds are written from 1 to goodKinds rather than from 0. The lower
      // bound in the loop catches negative values.
      for (int i = 0; ini.GetInt(0, tileKey, i) != 0; ++i, ++kinds) {
        EXPECT_GE(ini.GetInt(0, tileKey, i), 1);
        EXPECT_LE(ini.GetInt(0, tileKey, i), goodKinds);
      }
      EXPECT_GT(kinds, 0) << "a belt with items needs kinds to pick from";
      SpriteDef* beltDef = AcquireDef(String(ini, ("belt" + n).c_str()));
      ASSERT_NE(beltDef, nullptr);
      EXPECT_TRUE(HasAnimation(beltDef, "loop"));
      EXPECT_TRUE(HasAnimation(beltDef, "loop2"));
      ReleaseDef(beltDef);
      // Only a standstill is ruled out; the speed may have either sign, so a belt can run in
      // either direction.
      EXPECT_NE(ini.GetFixed(0, ("speed" + n).c_str(), 0), 0) << "a belt that stands never brings its items";
      // The hook grabs what lies under its bottom centre when it is at its lowest.
      SpriteDef* hook = AcquireDef(String(ini, ("lift" + n).c_str()));
      ASSERT_NE(hook, nullptr);
      EXPECT_GE(FrameCount(hook), 2) << "empty and holding";
      // Value 3 of the lift key is the hook's lowest top edge, so adding its height gives the
      // lower edge. With 120 and a hook 50 high that is 170, which hits items 32 high placed at
      // 160 (rows 160 to 191); at 192 it would miss.
      int grabY = ini.GetInt(0, ("lift" + n).c_str(), 3) + FrameHeight(hook);
      int itemsY = ini.GetInt(0, ("items" + n + "Y").c_str(), 0);
      EXPECT_GE(grabY, itemsY);
      EXPECT_LT(grabY, itemsY + itemH);
      // Value 2 is the raised position, which must lie above the lowest one, that is, have the
      // smaller y.
      EXPECT_LT(ini.GetInt(0, ("lift" + n).c_str(), 2), ini.GetInt(0, ("lift" + n).c_str(), 3));
      EXPECT_GT(ini.GetFixed(0, ("lift" + n).c_str(), 4), 0);
      // Value 1 is the hook's left edge; half the width leads to its centre, where it grabs.
      int grabX = ini.GetInt(0, ("lift" + n).c_str(), 1) + hook->image->width / 2;
      EXPECT_GT(grabX, 0);
      EXPECT_LT(grabX, 320);
      ReleaseDef(hook);
      SpriteFrames(String(ini, ("spot" + n).c_str()));
    }
    EXPECT_GT(garbage, 0) << "the result counts the garbage removed";
    for (int row = 0; ini.HasKey(row, "spr"); ++row) SpriteFrames(String(ini, "spr", 0, row));
    for (const char* key : {"effect", "effect2"}) {
      SpriteDef* def = AcquireDef(String(ini, key));
      ASSERT_NE(def, nullptr);
      EXPECT_TRUE(HasAnimation(def, "effect"));
      ReleaseDef(def);
    }
  }
  ReleaseDef(items);
}

namespace {

// The road map read back from the level bitmap as the engine decoded it.
struct RoadMap {
  int width = 0, height = 0;
  // Row by row from the top: cell (c, r) is at r * width + c.
  std::vector<Rgb565> cells;
  // Outside the map the answer is the value of an empty cell, so cells on the border can look at
  // their neighbours without a bounds test.
  Rgb565 At(int c, int r) const { return (c < 0 || r < 0 || c >= width || r >= height) ? 0xFFFF : cells[r * width + c]; }
  // Five box values, matching the five box frames 11 to 15 of the road sheet. They are compared
  // exactly, so a slightly different shade counts as neither box nor road.
  static bool IsBox(Rgb565 v) { return v == 0xF800 || v == 0xFFE0 || v == 0x07FF || v == 0x0400 || v == 0x8010; }
  // The start (0x0000) and the boxes count as road too, so that the road cell beside them does not
  // look like a dead end.
  bool IsRoad(int c, int r) const {
    Rgb565 v = At(c, r);
    return v == 0x0000 || v == 0x07E0 || IsBox(v);
  }
  // Adds up four bools, giving 0 to 4. Diagonal cells do not count.
  int RoadNeighbours(int c, int r) const {
    return IsRoad(c, r - 1) + IsRoad(c, r + 1) + IsRoad(c - 1, r) + IsRoad(c + 1, r);
  }
};

}  // namespace

// Judges the map cell by cell from the number of road neighbours: one for the start and the boxes,
// two or three for plain road. A road therefore cannot stop at a cell that is neither the start
// nor a box.
TEST_F(AssetLayoutTest, SelectorMapsLeadEveryRoadIntoABox) {
  for (int level = 1; level <= 10; ++level) {
    SCOPED_TRACE(level);
    IniReader ini;
    OpenLevel(ini, "selector/layout.ini", level);
    CheckCommonKeys(ini);
    std::string pattern = String(ini, "itempattern");
    EXPECT_NE(pattern.find('1'), std::string::npos);
    EXPECT_LT(pattern.size(), 256u);
    EXPECT_GT(ini.GetFixed(0, "speed", 0), 0);
    EXPECT_GT(ini.GetInt(0, "itemwait", 0), 1);
    SpriteDef* road = AcquireDef(String(ini, "roadgfx"));
    ASSERT_NE(road, nullptr);
    EXPECT_EQ(FrameCount(road), 17) << "shapes 0..10, boxes 11..15, start 16";
    // The width of a road frame is the size of a map cell; it is copied out because the
    // description is released right after.
    int cell = road->image->width;
    ReleaseDef(road);
    EXPECT_EQ(SpriteFrames(String(ini, "switchgfx")), 4) << "up, right, down, left";
    SpriteDef* item = AcquireDef(String(ini, "itemgfx"));
    ASSERT_NE(item, nullptr);
    EXPECT_GE(FrameCount(item), 5);
    EXPECT_EQ(item->image->width, cell) << "items are followed cell by cell by their trailing edge";
    ReleaseDef(item);

    SpriteDef* level_map = AcquireDef(String(ini, "level"));
    ASSERT_NE(level_map, nullptr);
    RoadMap map;
    map.width = level_map->image->width;
    map.height = level_map->image->height;
    // The pixels are copied, as the image belongs to the description, which is released on the
    // next line.
    map.cells.assign(level_map->image->pixels, level_map->image->pixels + map.width * map.height);
    ReleaseDef(level_map);
    ASSERT_LE(map.width, 10);
    ASSERT_LE(map.height, 6);
    // A map of the full 10 columns with cells of 32 takes all 320 pixels, so it fits only with
    // tablex 0.
    EXPECT_LE(ini.GetInt(0, "tablex", 0) + map.width * cell, 320);
    EXPECT_LE(ini.GetInt(0, "tabley", 0) + map.height * cell, 240);
    int starts = 0, boxes = 0;
    for (int r = 0; r < map.height; ++r)
      for (int c = 0; c < map.width; ++c) {
        Rgb565 v = map.At(c, r);
        if (!map.IsRoad(c, r)) {
          // Catches stray colours, which would otherwise pass as empty ground.
          EXPECT_EQ(v, 0xFFFF) << "cell " << c << "," << r << " is neither road nor empty";
          continue;
        }
        SCOPED_TRACE("cell " + std::to_string(c) + "," + std::to_string(r));
        int n = map.RoadNeighbours(c, r);
        if (v == 0x0000) {
          ++starts;
          EXPECT_EQ(n, 1) << "the start leads into one road";
        } else if (RoadMap::IsBox(v)) {
          ++boxes;
          EXPECT_EQ(n, 1) << "a box ends one road";
        } else {
          EXPECT_GE(n, 2) << "a dead end without a box keeps items for good";
          EXPECT_LE(n, 3) << "a crossing has no switch";
          // Three neighbours make a fork, the place where a switch stands. A plain bend or
          // straight piece has two.
          if (n == 3) {
            // Two switches side by side could send an item back and forth between them.
            for (auto [dc, dr] : {std::pair{0, -1}, {0, 1}, {-1, 0}, {1, 0}})
              if (map.IsRoad(c + dc, r + dr) && map.At(c + dc, r + dr) == 0x07E0) {
                // Each pair is seen from both of its cells, so one bad pair is reported twice.
                EXPECT_LT(map.RoadNeighbours(c + dc, r + dr), 3) << "neighbouring switches";
              }
          }
        }
      }
    // Counted over the whole map: a single start, and at least one box for its items to reach.
    EXPECT_EQ(starts, 1);
    EXPECT_GE(boxes, 1);
  }
}
