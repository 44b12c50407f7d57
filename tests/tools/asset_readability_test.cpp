// The generated art read as a player sees it: lines of a text that do not touch, texts over a calm part of
// their page's picture and of the title, splash and exit pictures, a rating stamp whose word stands out from what
// is behind it, captions that cross no button, puzzle tiles that can each be told apart and puzzle scenes
// whose details stand apart, a memory back that hides the face while it shakes, one-crane picker levels
// that draw one crane, picker hooks whose rope passes behind the HUD bar, a belt switch that still shows
// its way with a ball on it, roads laid on the grass with the signal standing on them, and sky gradients
// dithered instead of banded.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "game/picker/picker_screen.h"
#include "tests/tools/asset_fixture.h"
#include "tests/tools/asset_picture.h"
#include "tools/assets/asset_parts.h"
#include "tools/assets/pixel_font.h"
#include "velmar/gfx/font.h"
#include "velmar/gfx/scene.h"
#include "velmar/gfx/sprite.h"
#include "velmar/ui/ui_element.h"
#include "velmar/ui/ui_page.h"
#include "velmar/ui/ui_page_manager.h"
#include "velmar/ui/ui_text_element.h"

namespace {

constexpr int SceneW = 320, SceneH = 240;

// The frame a sprite shows now.
Picture FrameOf(const Sprite* sprite) {
  Picture p;
  const Image* image = sprite->GetImage();
  if (image == nullptr || image->pixels == nullptr) return p;
  p.w = sprite->w;
  p.h = sprite->h;
  for (int y = 0; y < p.h; ++y)
    for (int x = 0; x < p.w; ++x) {
      Rgb565 v = image->pixels[sprite->frameOffset + y * image->width + x];
      p.pixels.push_back(v == ColorKey ? -1 : Expand565(v));
    }
  return p;
}

// Calls paint(index in the scene, colour) for each opaque pixel of the sprite's frame that lies on the scene.
template <typename Paint>
void PaintOnScene(const Sprite* sprite, Paint&& paint) {
  Picture p = FrameOf(sprite);
  for (int y = 0; y < p.h; ++y)
    for (int x = 0; x < p.w; ++x) {
      int sx = sprite->x + x, sy = sprite->y + y;
      if (p.Opaque(x, y) && sx >= 0 && sy >= 0 && sx < SceneW && sy < SceneH) paint(sy * SceneW + sx, p.At(x, y));
    }
}

// Rows of ink of a rendered text, as runs [first, last].
std::vector<std::pair<int, int>> InkBands(const Picture& text) {
  std::vector<std::pair<int, int>> bands;
  for (int y = 0; y < text.h; ++y) {
    bool ink = false;
    for (int x = 0; x < text.w && !ink; ++x) ink = text.Opaque(x, y);
    if (!ink) continue;
    if (!bands.empty() && bands.back().second == y - 1)
      bands.back().second = y;
    else
      bands.push_back({y, y});
  }
  return bands;
}

// A gap of fewer rows than this between two lines reads as one block of text.
constexpr int MinLineGap = 3;

// The lines of the text keep a gap: no ink band is taller than one line of the font, and bands are
// MinLineGap rows apart or more.
void ExpectLinesApart(const Picture& text, int lineInk, const std::string& what) {
  SCOPED_TRACE(what);
  std::vector<std::pair<int, int>> bands = InkBands(text);
  EXPECT_FALSE(bands.empty()) << "nothing drawn";
  for (size_t i = 0; i < bands.size(); ++i) {
    EXPECT_LE(bands[i].second - bands[i].first + 1, lineInk) << "lines touch at row " << bands[i].first;
    if (i > 0) {
      EXPECT_GE(bands[i].first - bands[i - 1].second - 1, MinLineGap) << "band " << i;
    }
  }
}

// Ink rows of one line of a font.
int LineInk(Font& font) {
  char text[] = "HELLO";
  Sprite* sprite = font.RenderNarrowText(text, TextNoWrap, 0, 0, 0, 0, -1, 0);
  if (sprite == nullptr) return 0;
  std::vector<std::pair<int, int>> bands = InkBands(FrameOf(sprite));
  delete sprite;
  return bands.size() == 1 ? bands[0].second - bands[0].first + 1 : 0;
}

// The colour that most pixels of the list have (-1 for an empty list).
int32_t MostCommon(const std::vector<int32_t>& colours) {
  std::map<int32_t, int> counts;
  for (int32_t c : colours) ++counts[c];
  int32_t best = -1;
  int most = 0;
  for (auto [c, n] : counts)
    if (n > most) best = c, most = n;
  return best;
}

bool IsUiFile(const std::string& name) {
  std::string base = name.substr(name.rfind('/') + 1);
  return base.size() > 4 && base.compare(base.size() - 4, 4, ".ini") == 0 &&
         (base.rfind("ui", 0) == 0 || base == "menu_ui.ini");
}

}  // namespace

class AssetReadabilityTest : public AssetArchiveFixture {
 protected:
  // Frame `frame` of a sprite description, decoded as the engine decodes it.
  static Picture DefFrame(const SpriteDef* def, int frame) {
    Picture p;
    const int h = FrameHeight(def);
    p.w = def->image->width;
    p.h = h;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < p.w; ++x) {
        Rgb565 v = def->image->pixels[(frame * h + y) * p.w + x];
        p.pixels.push_back(v == ColorKey ? -1 : Expand565(v));
      }
    return p;
  }

  // Every page of every page file of the archive, loaded on a scene of the game's size.
  template <typename Visit>
  void ForEachUiPage(Visit&& visit) {
    for (const std::string& file : EntryNames()) {
      if (!IsUiFile(file)) continue;
      Scene scene;
      scene.SetSize(SceneW, SceneH);
      UiPageManager pages;
      pages.Load(file.c_str(), &scene, 1);
      for (UiPage* page : pages.pages) visit(file, page);
      pages.Unload();
    }
  }

  // The level captions of every mini-game, rendered as the game renders them (the scene's width,
  // centred), with the font they are drawn in and "<game>/layout.ini level <n>" for the messages.
  template <typename Visit>
  void ForEachGameCaption(Visit&& visit) {
    for (const char* game : {"puzzle", "picker", "memory", "selector", "balloon"}) {
      const std::string file = std::string(game) + "/layout.ini";
      IniReader ini;
      ASSERT_EQ(ini.Load(file.c_str()), 1) << file;
      for (int level = 1; level <= 10; ++level) {
        const std::string where = file + " level " + std::to_string(level);
        ASSERT_EQ(ini.SelectSection(std::to_string(level).c_str()), 1) << where;
        char fontName[64], text[256];
        ini.GetString(0, "Msg", 0, fontName);
        ini.GetString(0, "Msg", 1, text);
        Font font;
        std::u16string wide(fontName, fontName + std::strlen(fontName));
        ASSERT_EQ(font.Load(wide.c_str(), 0), 1) << fontName;
        Sprite* sprite = font.RenderNarrowText(text, SceneW, 0, 0, 0, TextAlignCenter, -1, 0);
        ASSERT_NE(sprite, nullptr) << where;
        visit(std::string(game), where, font, *sprite);
        delete sprite;
      }
    }
  }
};

TEST_F(AssetReadabilityTest, LinesOfEveryTextAndCaptionKeepAGap) {
  int texts = 0, multiLine = 0;
  auto check = [&](Font& font, const Picture& text, const std::string& what) {
    int ink = LineInk(font);
    ASSERT_GT(ink, 0) << what;
    ExpectLinesApart(text, ink, what);
    ++texts;
    multiLine += InkBands(text).size() > 1 ? 1 : 0;
  };
  ForEachUiPage([&](const std::string& file, UiPage* page) {
    for (UiElement* e : page->elements) {
      if (e->kind != UiKindText || e->sprite == nullptr) continue;
      check(*static_cast<UiTextElement*>(e)->font, FrameOf(e->sprite), file + " " + page->name + " " + e->name);
    }
  });
  // The captions of the mini-games.
  ForEachGameCaption([&](const std::string&, const std::string& where, Font& font, const Sprite& caption) {
    check(font, FrameOf(&caption), where);
  });
  EXPECT_GE(texts, 50);
  EXPECT_GE(multiLine, 50) << "the captions and the longer page texts run over lines";
}

TEST_F(AssetReadabilityTest, NothingBehindAPageTextCollidesWithIt) {
  int checked = 0;
  ForEachUiPage([&](const std::string& file, UiPage* page) {
    // The high-score table filled with the widest entries it shows: seven-letter names, five-digit
    // scores, two-digit weeks.
    for (UiElement* e : page->elements) {
      if (e->kind != UiKindText) continue;
      std::string name = e->name;
      auto* text = static_cast<UiTextElement*>(e);
      if (name.rfind("name", 0) == 0) text->SetText("WWWWWWW");
      if (name.rfind("score", 0) == 0) text->SetText("99999");
      if (name.rfind("week", 0) == 0) text->SetText("week 99");
    }
    for (UiElement* e : page->elements) {
      if (e->kind != UiKindText || e->sprite == nullptr) continue;
      SCOPED_TRACE(file + " " + page->name + " " + e->name);
      const Sprite* text = e->sprite;
      // What lies behind the text: every other element of the page at its depth or below.
      std::vector<int32_t> behind(SceneW * SceneH, -1);
      for (UiElement* other : page->elements) {
        const Sprite* s = other->sprite;
        if (other == e || s == nullptr || other->kind == UiKindText || s->z > text->z) continue;
        PaintOnScene(s, [&](int at, int32_t colour) { behind[at] = colour; });
      }
      // The text's ink with two pixels around it must lie over a calm area: no neighbouring pixels
      // there differ more than the steps of a dithered gradient.
      Picture ink = FrameOf(text);
      int left = SceneW, top = SceneH, right = -1, bottom = -1;
      for (int y = 0; y < ink.h; ++y)
        for (int x = 0; x < ink.w; ++x)
          if (ink.Opaque(x, y)) {
            left = std::min(left, text->x + x);
            right = std::max(right, text->x + x);
            top = std::min(top, text->y + y);
            bottom = std::max(bottom, text->y + y);
          }
      ASSERT_GE(right, left) << "no ink";
      left = std::max(0, left - 2), top = std::max(0, top - 2);
      right = std::min(SceneW - 1, right + 2), bottom = std::min(SceneH - 1, bottom + 2);
      int collisions = 0, firstX = 0, firstY = 0;
      for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x) {
          int32_t here = behind[y * SceneW + x];
          int32_t nextX = x < right ? behind[y * SceneW + x + 1] : here;
          int32_t nextY = y < bottom ? behind[(y + 1) * SceneW + x] : here;
          bool edge = (here >= 0) != (nextX >= 0) || (here >= 0) != (nextY >= 0) ||
                      (here >= 0 && (Distance(here, nextX) > 40 || Distance(here, nextY) > 40));
          if (edge && collisions++ == 0) firstX = x, firstY = y;
        }
      EXPECT_EQ(collisions, 0) << "an edge of the picture behind the text at " << firstX << "," << firstY;
      ++checked;
    }
  });
  EXPECT_GE(checked, 30);
}

// The week's rating stamp lands on the level picture of its rating (stamp frame 4 - rating: 0 lazy .. 3
// leader). Its word is the most common colour of the stamp's middle that stands out from the most common
// one there; every pixel that touches the word, whatever drew it (the stamp or the picture through it),
// must be 4.5 times lighter or darker than the word.
TEST_F(AssetReadabilityTest, RatingStampWordContrastsWithWhatIsBehindIt) {
  IniReader layout;
  ASSERT_EQ(layout.Load("level/layout.ini"), 1);
  ASSERT_EQ(layout.SelectSection("LAYOUT"), 1);
  char file[256];
  layout.GetString(0, "stamp", 0, file);
  const int stampX = layout.GetInt(0, "stamp", 1), stampY = layout.GetInt(0, "stamp", 2);
  SpriteDef* stamps = AcquireDef(file);
  ASSERT_NE(stamps, nullptr) << file;
  ASSERT_EQ(FrameCount(stamps), 4);
  const char* names[5] = {"", "leader", "senior", "junior", "lazy"};
  for (int rating = 1; rating <= 4; ++rating) {
    SCOPED_TRACE(names[rating]);
    // The page's pictures (not its texts) as the stamp's ground.
    std::vector<int32_t> shown(SceneW * SceneH, -1);
    Scene scene;
    scene.SetSize(SceneW, SceneH);
    UiPageManager pages;
    std::string ui = "level/ui" + std::to_string(rating) + ".ini";
    pages.Load(ui.c_str(), &scene, 1);
    ASSERT_FALSE(pages.pages.count == 0) << ui;
    for (UiElement* e : pages.pages[0]->elements) {
      if (e->kind == UiKindText || e->sprite == nullptr) continue;
      PaintOnScene(e->sprite, [&](int at, int32_t colour) { shown[at] = colour; });
    }
    pages.Unload();
    Picture stamp = DefFrame(stamps, 4 - rating);
    Picture seen = stamp;
    for (int y = 0; y < stamp.h; ++y)
      for (int x = 0; x < stamp.w; ++x) {
        int sx = stampX + x, sy = stampY + y;
        ASSERT_TRUE(sx >= 0 && sy >= 0 && sx < SceneW && sy < SceneH) << "the stamp leaves the screen";
        if (!stamp.Opaque(x, y)) seen.pixels[y * seen.w + x] = shown[sy * SceneW + sx];
      }
    std::vector<int32_t> middle;
    const int inset = 10;
    for (int y = inset; y < seen.h - inset; ++y)
      for (int x = inset; x < seen.w - inset; ++x) middle.push_back(seen.At(x, y));
    const int32_t ground = MostCommon(middle);
    std::vector<int32_t> standing;
    for (int32_t c : middle)
      if (Distance(c, ground) > 60) standing.push_back(c);
    const int32_t word = MostCommon(standing);
    ASSERT_GE(word, 0) << "no word on the stamp";
    EXPECT_GE(std::count(middle.begin(), middle.end(), word), 60) << "too little of the word";
    double lowest = 21;
    int lowX = 0, lowY = 0;
    for (int y = 0; y < seen.h; ++y)
      for (int x = 0; x < seen.w; ++x) {
        if (seen.At(x, y) != word) continue;
        const int around[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
        for (const auto& d : around) {
          int32_t next = seen.At(x + d[0], y + d[1]);
          if (next < 0 || Distance(next, word) <= 60) continue;
          double ratio = Contrast(word, next);
          if (ratio < lowest) lowest = ratio, lowX = x + d[0], lowY = y + d[1];
        }
      }
    EXPECT_GE(lowest, 4.5) << "the word against the pixel at " << lowX << "," << lowY << " of the stamp";
  }
  ReleaseDef(stamps);
}

// The intro's title and splash pictures and the exit picture carry their texts in the picture itself:
// where each text's letters (outline included) lie, the picture around and between them, two pixels out,
// must be calm, as for the texts of the pages: no balloon, hill, sun or star behind a text.
TEST_F(AssetReadabilityTest, NothingBehindTheTextsOfTheTitleSplashAndExitPictures) {
  const std::vector<SequencePicture> pictures = SequencePictures();
  std::vector<std::string> names;
  for (const SequencePicture& picture : pictures) names.push_back(picture.sprName);
  for (const char* wanted : {"title/loading1.spr", "splashscreen/splashscreen.spr", "title/exit.spr"})
    EXPECT_NE(std::find(names.begin(), names.end(), wanted), names.end()) << wanted << " is not among the checked pictures";
  for (const SequencePicture& picture : pictures) {
    SpriteDef* def = AcquireDef(picture.sprName);
    ASSERT_NE(def, nullptr) << picture.sprName;
    Picture shown = DefFrame(def, 0);
    ReleaseDef(def);
    for (const SequenceText& text : picture.texts) {
      SCOPED_TRACE(picture.sprName + " \"" + text.text + "\"");
      Canvas letters(shown.w, shown.h);
      DrawPixelTextCentred(letters, text.cx, text.y, text.text, text.scale, 0xFFFFFF, 0xFFFFFF, 0x000000);
      auto letter = [&](int x, int y) { return letters.Get(x, y) != KeyColour; };
      int left = shown.w, top = shown.h, right = -1, bottom = -1;
      for (int y = 0; y < shown.h; ++y)
        for (int x = 0; x < shown.w; ++x)
          if (letter(x, y)) left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
      ASSERT_GE(right, left) << "no letters";
      // The letters are in the picture where the description puts them.
      int missing = 0;
      for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x)
          missing += letter(x, y) && letters.Get(x, y) == 0x000000 && Distance(shown.At(x, y), static_cast<int32_t>(Palette::Ink)) > 40;
      EXPECT_EQ(missing, 0) << "outline pixels of the text that the picture does not show";
      left = std::max(0, left - 2), top = std::max(0, top - 2);
      right = std::min(shown.w - 1, right + 2), bottom = std::min(shown.h - 1, bottom + 2);
      int collisions = 0, firstX = 0, firstY = 0;
      for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x) {
          if (letter(x, y)) continue;
          for (auto [nx, ny] : {std::pair<int, int>{x + 1, y}, std::pair<int, int>{x, y + 1}}) {
            if (nx > right || ny > bottom || letter(nx, ny)) continue;
            if (Distance(shown.At(x, y), shown.At(nx, ny)) > 40 && collisions++ == 0) firstX = x, firstY = y;
          }
        }
      EXPECT_EQ(collisions, 0) << "an edge of the picture behind the text at " << firstX << "," << firstY;
    }
  }
}

// A mini-game's caption grows to full size centred on the scene while the game's HUD page is shown: its
// letters (and a pixel of room around them) cross none of the page's buttons, on any level.
TEST_F(AssetReadabilityTest, GameCaptionsCrossNoHudButton) {
  // The buttons of every page of each game's HUD file ("<game>/ui.ini"), as opaque pixels of the scene.
  std::map<std::string, std::vector<std::string>> owners;
  ForEachUiPage([&](const std::string& file, UiPage* page) {
    if (file.size() < 7 || file.compare(file.size() - 7, 7, "/ui.ini") != 0) return;
    std::vector<std::string>& owner = owners[file.substr(0, file.size() - 7)];
    owner.resize(SceneW * SceneH);
    for (UiElement* e : page->elements) {
      if (e->kind != UiKindButton || e->sprite == nullptr) continue;
      const std::string name = std::string(page->name) + " " + e->name;
      PaintOnScene(e->sprite, [&](int at, int32_t) { owner[at] = name; });
    }
  });
  ForEachGameCaption([&](const std::string& game, const std::string& where, Font&, const Sprite& sprite) {
    SCOPED_TRACE(where);
    const std::vector<std::string>& owner = owners[game];
    ASSERT_EQ(owner.size(), static_cast<size_t>(SceneW * SceneH)) << "no HUD file " << game << "/ui.ini";
    Picture caption = FrameOf(&sprite);
    const int x0 = SceneW / 2 - sprite.w / 2, y0 = SceneH / 2 - sprite.h / 2;
    std::string crossed;
    for (int y = 0; y < caption.h && crossed.empty(); ++y)
      for (int x = 0; x < caption.w && crossed.empty(); ++x) {
        if (!caption.Opaque(x, y)) continue;
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            int sx = x0 + x + dx, sy = y0 + y + dy;
            if (sx >= 0 && sy >= 0 && sx < SceneW && sy < SceneH && !owner[sy * SceneW + sx].empty() && crossed.empty())
              crossed = owner[sy * SceneW + sx] + " at " + std::to_string(sx) + "," + std::to_string(sy);
          }
      }
    EXPECT_EQ(crossed, "") << "the caption crosses a button";
  });
}

TEST_F(AssetReadabilityTest, PuzzleTilesHaveDetailAndNoTwoOfAPictureAreAlike) {
  // Pixels that differ clearly from a neighbour (detail), or from the same pixel of another tile.
  constexpr int Clear = 60;
  int pictures = 0;
  for (int level = 1; level <= 10; ++level) {
    IniReader ini;
    ASSERT_EQ(ini.Load("puzzle/layout.ini"), 1);
    ASSERT_EQ(ini.SelectSection(std::to_string(level).c_str()), 1);
    const int tile = ini.GetInt(0, "tilesize", 0);
    ASSERT_GT(tile, 0);
    for (int i = 0;; ++i) {
      char file[256];
      ini.GetString(0, "gfx", i, file);
      if (file[0] == 0) break;
      SCOPED_TRACE(std::string(file) + " in tiles of " + std::to_string(tile));
      SpriteDef* def = AcquireDef(file);
      ASSERT_NE(def, nullptr);
      Picture p = DefFrame(def, 0);
      ReleaseDef(def);
      ++pictures;
      std::vector<std::pair<int, int>> corners;
      for (int y = 0; y + tile <= p.h; y += tile)
        for (int x = 0; x + tile <= p.w; x += tile) corners.push_back({x, y});
      for (auto [x0, y0] : corners) {
        int edges = 0;
        for (int y = y0; y < y0 + tile; ++y)
          for (int x = x0; x < x0 + tile; ++x) {
            bool edge = (x + 1 < x0 + tile && Distance(p.At(x, y), p.At(x + 1, y)) > Clear) ||
                        (y + 1 < y0 + tile && Distance(p.At(x, y), p.At(x, y + 1)) > Clear);
            edges += edge ? 1 : 0;
          }
        EXPECT_GE(edges, tile) << "tile at " << x0 << "," << y0 << " has too little to see";
      }
      for (size_t a = 0; a < corners.size(); ++a)
        for (size_t b = a + 1; b < corners.size(); ++b) {
          int differing = 0;
          for (int y = 0; y < tile; ++y)
            for (int x = 0; x < tile; ++x)
              differing += Distance(p.At(corners[a].first + x, corners[a].second + y),
                                    p.At(corners[b].first + x, corners[b].second + y)) > Clear;
          EXPECT_GE(differing * 100, tile * tile * 3)
              << "tiles at " << corners[a].first << "," << corners[a].second << " and " << corners[b].first << ","
              << corners[b].second << " look alike";
        }
    }
  }
  EXPECT_GE(pictures, 10);
}

// Each puzzle picture is a scene with its details (a window, a buoy, a jar) placed once each: no detail
// touches or covers another (one pixel of room around each), none is a copy of another, and the picture
// in the archive shows every detail whole, with nothing drawn over it afterwards.
TEST_F(AssetReadabilityTest, PuzzleSceneDetailsStandApartAndWhole) {
  auto channelsClose = [](int32_t a, int32_t b) {
    for (int shift = 0; shift <= 16; shift += 8)
      if (std::abs(((a >> shift) & 0xFF) - ((b >> shift) & 0xFF)) > 8) return false;
    return true;
  };
  for (int index = 0; index < PuzzlePictureCount; ++index) {
    const std::string file = "puzzle/picture" + std::to_string(index + 1) + ".spr";
    SCOPED_TRACE(file);
    PuzzleScene scene = PuzzleSceneOf(index);
    const int w = scene.picture.Width(), h = scene.picture.Height();
    EXPECT_GE(scene.details.size(), 3u) << "a scene of a few details";
    // Which detail covers each pixel, with a pixel of room around it.
    std::vector<int> owner(w * h, -1);
    int overlaps = 0;
    for (size_t d = 0; d < scene.details.size(); ++d) {
      const PuzzleDetail& detail = scene.details[d];
      std::vector<bool> mine(w * h, false);
      for (int y = 0; y < detail.look.Height(); ++y)
        for (int x = 0; x < detail.look.Width(); ++x) {
          if (detail.look.Get(x, y) == KeyColour) continue;
          for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
              int px = detail.x + x + dx, py = detail.y + y + dy;
              if (px >= 0 && py >= 0 && px < w && py < h) mine[py * w + px] = true;
            }
        }
      for (int i = 0; i < w * h; ++i) {
        if (!mine[i]) continue;
        if (owner[i] >= 0 && overlaps++ == 0)
          ADD_FAILURE() << "detail " << d << " at " << detail.x << "," << detail.y << " touches detail " << owner[i]
                        << " at " << i % w << "," << i / w;
        owner[i] = static_cast<int>(d);
      }
      for (size_t e = 0; e < d; ++e) {
        const Canvas& a = scene.details[e].look;
        bool same = a.Width() == detail.look.Width() && a.Height() == detail.look.Height();
        for (int y = 0; same && y < a.Height(); ++y)
          for (int x = 0; same && x < a.Width(); ++x) same = a.Get(x, y) == detail.look.Get(x, y);
        EXPECT_FALSE(same) << "detail " << d << " repeats detail " << e;
      }
    }
    EXPECT_EQ(overlaps, 0);
    SpriteDef* def = AcquireDef(file);
    ASSERT_NE(def, nullptr);
    Picture shown = DefFrame(def, 0);
    ReleaseDef(def);
    ASSERT_EQ(shown.w, w);
    ASSERT_EQ(shown.h, h);
    for (size_t d = 0; d < scene.details.size(); ++d) {
      const PuzzleDetail& detail = scene.details[d];
      int hidden = 0, inside = 0;
      for (int y = 0; y < detail.look.Height(); ++y)
        for (int x = 0; x < detail.look.Width(); ++x) {
          uint32_t c = detail.look.Get(x, y);
          int px = detail.x + x, py = detail.y + y;
          if (c == KeyColour || px < 0 || py < 0 || px >= w || py >= h) continue;
          ++inside;
          // The detail's colour in the 8-bit channel order the pictures are decoded to.
          int32_t want = static_cast<int32_t>(((c >> 16) & 0xFF) << 16 | ((c >> 8) & 0xFF) << 8 | (c & 0xFF));
          hidden += channelsClose(shown.At(px, py), want) ? 0 : 1;
        }
      EXPECT_GT(inside, 0) << "detail " << d << " lies outside the picture";
      EXPECT_EQ(hidden, 0) << "pixels of detail " << d << " at " << detail.x << "," << detail.y
                           << " covered in the picture";
    }
  }
}

TEST_F(AssetReadabilityTest, MemoryBackCoversTheFaceAtEveryShakeAngle) {
  // The hinted card's back turns about its centre by 8 to 15 degrees either way, over the face drawn
  // unturned at the card's place. The turning draw reads, for each target pixel at offset (dx, dy) from
  // the centre, the source pixel at (half + trunc(u), half + trunc(v)) with u = dx cos - dy sin,
  // v = dx sin + dy cos, only where -half < u, v < half.
  SpriteDef* backs = AcquireDef("memory/back.spr");
  SpriteDef* faces = AcquireDef("memory/faces.spr");
  ASSERT_NE(backs, nullptr);
  ASSERT_NE(faces, nullptr);
  ASSERT_EQ(backs->image->width, faces->image->width);
  const int size = backs->image->width, half = size / 2;
  const double pi = 3.14159265358979;
  for (int b = 0; b < FrameCount(backs); ++b) {
    Picture back = DefFrame(backs, b);
    for (int f = 0; f < FrameCount(faces); ++f) {
      Picture face = DefFrame(faces, f);
      for (int degrees = -15; degrees <= 15; ++degrees) {
        if (degrees != 0 && std::abs(degrees) < 8) continue;
        SCOPED_TRACE("back " + std::to_string(b) + ", face " + std::to_string(f) + ", " + std::to_string(degrees) +
                     " degrees");
        const double c = std::cos(degrees * pi / 180), s = std::sin(degrees * pi / 180);
        int shown = 0;
        for (int y = 0; y < face.h; ++y)
          for (int x = 0; x < face.w; ++x) {
            if (!face.Opaque(x, y)) continue;
            bool covered;
            if (degrees == 0) {
              covered = back.Opaque(x, y);
            } else {
              double dx = x - half, dy = y - half;
              double u = dx * c - dy * s, v = dx * s + dy * c;
              covered = u > -half && u < half && v > -half && v < half &&
                        back.Opaque(half + static_cast<int>(u), half + static_cast<int>(v));
            }
            shown += covered ? 0 : 1;
          }
        EXPECT_EQ(shown, 0) << "face pixels beside the back";
      }
    }
  }
  ReleaseDef(backs);
  ReleaseDef(faces);
}

TEST_F(AssetReadabilityTest, PickerLevelsWithOneCraneDrawOneCraneAndNoIdlePuff) {
  int oneCrane = 0;
  for (int level = 1; level <= 10; ++level) {
    SCOPED_TRACE(level);
    IniReader ini;
    ASSERT_EQ(ini.Load("picker/layout.ini"), 1);
    ASSERT_EQ(ini.SelectSection(std::to_string(level).c_str()), 1);
    std::string pattern;
    char row[1024];
    for (int r = 0; ini.HasKey(r, "itempattern2"); ++r) {
      ini.GetString(r, "itempattern2", 0, row);
      pattern += row;
    }
    int trolleys = 0;
    for (int r = 0; ini.HasKey(r, "spr"); ++r) {
      ini.GetString(r, "spr", 0, row);
      trolleys += std::string(row) == "picker/trolley.spr";
    }
    const bool second = pattern.find_first_not_of('0') != std::string::npos;
    EXPECT_EQ(trolleys, second ? 2 : 1) << "a trolley per crane in use";
    if (second) continue;
    ++oneCrane;
    // The second belt, its spot and its hook lie wholly outside the scene.
    for (const char* key : {"belt2", "spot2"}) {
      ini.GetString(0, key, 0, row);
      SpriteDef* def = AcquireDef(row);
      ASSERT_NE(def, nullptr) << key;
      int x = ini.GetInt(0, key, 1), y = ini.GetInt(0, key, 2);
      EXPECT_TRUE(x >= SceneW || y >= SceneH || x + def->image->width <= 0 || y + FrameHeight(def) <= 0) << key;
      ReleaseDef(def);
    }
    ini.GetString(0, "lift2", 0, row);
    SpriteDef* hook = AcquireDef(row);
    ASSERT_NE(hook, nullptr);
    int x = ini.GetInt(0, "lift2", 1);
    EXPECT_TRUE(x >= SceneW || x + hook->image->width <= 0) << "the unused hook hangs in the scene";
    ReleaseDef(hook);
  }
  EXPECT_GE(oneCrane, 1);
  // The puffs rest on the frame a new sprite shows (the first) and on the last, where the one played
  // second waits and every play ends: both empty.
  SpriteDef* puff = AcquireDef("picker/puff.spr");
  ASSERT_NE(puff, nullptr);
  for (int frame : {0, FrameCount(puff) - 1}) {
    Picture p = DefFrame(puff, frame);
    EXPECT_EQ(std::count(p.pixels.begin(), p.pixels.end(), -1), p.w * p.h) << "frame " << frame;
  }
  ReleaseDef(puff);
}

// A resting hook hangs from above the picture and a leaving one rises out of it, so its rope crosses the
// HUD bar along the top of the hall: every pixel of the bar (the rows above its yellow edge line) is drawn
// once more by a decoration above the hooks, in the background's own colour, so the rope and the hook
// pass behind an unchanged bar.
TEST_F(AssetReadabilityTest, PickerHooksPassBehindTheHudBar) {
  constexpr int BarRows = 24;
  for (int level = 1; level <= 10; ++level) {
    SCOPED_TRACE(level);
    IniReader ini;
    ASSERT_EQ(ini.Load("picker/layout.ini"), 1);
    ASSERT_EQ(ini.SelectSection(std::to_string(level).c_str()), 1);
    char row[1024];
    ini.GetString(0, "bg", 0, row);
    SpriteDef* bgDef = AcquireDef(row);
    ASSERT_NE(bgDef, nullptr);
    Picture bg = DefFrame(bgDef, 0);
    ReleaseDef(bgDef);
    const int bgX = ini.GetInt(0, "bg", 1), bgY = ini.GetInt(0, "bg", 2);
    // The resting hook's rope reaches up into the bar, so something must hide it there.
    ini.GetString(0, "lift1", 0, row);
    SpriteDef* hookDef = AcquireDef(row);
    ASSERT_NE(hookDef, nullptr);
    Picture hook = DefFrame(hookDef, 0);
    ReleaseDef(hookDef);
    const int hookX = ini.GetInt(0, "lift1", 1), hookTop = ini.GetInt(0, "lift1", 2);
    bool ropeInBar = false;
    for (int y = 0; y < BarRows; ++y)
      for (int x = 0; x < hook.w; ++x) ropeInBar = ropeInBar || hook.Opaque(x, y - hookTop);
    EXPECT_TRUE(ropeInBar) << "the hook at rest at x " << hookX << " does not reach the bar";

    std::vector<int32_t> cover(SceneW * BarRows, -1);
    for (int r = 0; ini.HasKey(r, "spr"); ++r) {
      if (ini.GetInt(r, "spr", 3) <= PickerHookZ) continue;
      ini.GetString(r, "spr", 0, row);
      SpriteDef* def = AcquireDef(row);
      ASSERT_NE(def, nullptr) << row;
      Picture p = DefFrame(def, 0);
      ReleaseDef(def);
      const int x0 = ini.GetInt(r, "spr", 1), y0 = ini.GetInt(r, "spr", 2);
      for (int y = 0; y < BarRows; ++y)
        for (int x = 0; x < SceneW; ++x)
          if (p.Opaque(x - x0, y - y0)) cover[y * SceneW + x] = p.At(x - x0, y - y0);
    }
    int uncovered = 0, changed = 0;
    for (int y = 0; y < BarRows; ++y)
      for (int x = 0; x < SceneW; ++x) {
        int32_t c = cover[y * SceneW + x];
        uncovered += c < 0;
        changed += c >= 0 && c != bg.At(x - bgX, y - bgY);
      }
    EXPECT_EQ(uncovered, 0) << "bar pixels a hook is drawn over";
    EXPECT_EQ(changed, 0) << "bar pixels that differ from the hall's own bar";
  }
}

TEST_F(AssetReadabilityTest, BeltSwitchIsLargerThanItsCellAndShowsItsWayUnderABall) {
  SpriteDef* road = AcquireDef("selector/road.spr");
  SpriteDef* switches = AcquireDef("selector/switch.spr");
  SpriteDef* items = AcquireDef("selector/items.spr");
  ASSERT_NE(road, nullptr);
  ASSERT_NE(switches, nullptr);
  ASSERT_NE(items, nullptr);
  const int cell = road->image->width, size = switches->image->width;
  EXPECT_EQ(FrameHeight(switches), size);
  EXPECT_GT(size, cell) << "a tap target larger than the road cell";
  EXPECT_LT(size, 2 * cell) << "switches two cells apart must not overlap";
  // A ball centred on the switch (as it crosses the junction) hides what it covers; the rest of the
  // four frames must still differ clearly from each other.
  const int offset = (size - items->image->width) / 2;
  for (int ball = 0; ball < FrameCount(items); ++ball) {
    Picture item = DefFrame(items, ball);
    std::vector<Picture> seen;
    for (int f = 0; f < FrameCount(switches); ++f) {
      Picture p = DefFrame(switches, f);
      for (int y = 0; y < item.h; ++y)
        for (int x = 0; x < item.w; ++x)
          if (item.Opaque(x, y)) p.pixels[(y + offset) * p.w + x + offset] = item.At(x, y);
      seen.push_back(p);
    }
    for (size_t a = 0; a < seen.size(); ++a)
      for (size_t b = a + 1; b < seen.size(); ++b) {
        int differing = 0;
        for (size_t i = 0; i < seen[a].pixels.size(); ++i)
          differing += seen[a].pixels[i] != seen[b].pixels[i] &&
                       (seen[a].pixels[i] < 0 || seen[b].pixels[i] < 0 || Distance(seen[a].pixels[i], seen[b].pixels[i]) > 120);
        EXPECT_GE(differing, 2 * cell) << "ball " << ball << ": frames " << a << " and " << b << " look alike";
      }
  }
  ReleaseDef(road);
  ReleaseDef(switches);
  ReleaseDef(items);
}

// The selector's road, box and start cells draw only their road and boxes: the corners of every cell
// (where no road runs) are transparent, so the meadow of the background shows around the roads. The
// blinking signal stands on the road network: its lowest pixels rest on a cell of the map, in every level.
TEST_F(AssetReadabilityTest, SelectorRoadsLieOnTheGrassAndTheSignalStandsOnThem) {
  SpriteDef* road = AcquireDef("selector/road.spr");
  ASSERT_NE(road, nullptr);
  EXPECT_NE(road->DefFlags & TRANS_COLOR, 0u) << "the road cells have no transparent colour";
  const int cell = road->image->width;
  for (int f = 0; f < FrameCount(road); ++f) {
    SCOPED_TRACE("road frame " + std::to_string(f));
    Picture p = DefFrame(road, f);
    int opaque = 0, cornerOpaque = 0;
    for (int y = 0; y < p.h; ++y)
      for (int x = 0; x < p.w; ++x) {
        opaque += p.Opaque(x, y);
        const bool corner = (x < 3 || x >= p.w - 3) && (y < 3 || y >= p.h - 3);
        cornerOpaque += corner && p.Opaque(x, y);
      }
    EXPECT_GT(opaque, cell * cell / 4) << "a cell with little road";
    EXPECT_EQ(cornerOpaque, 0) << "pixels in the corners of the cell cover the grass";
  }
  ReleaseDef(road);
  for (int level = 1; level <= 10; ++level) {
    SCOPED_TRACE("level " + std::to_string(level));
    IniReader ini;
    ASSERT_EQ(ini.Load("selector/layout.ini"), 1);
    ASSERT_EQ(ini.SelectSection(std::to_string(level).c_str()), 1);
    const int tableX = ini.GetInt(0, "tablex", 0), tableY = ini.GetInt(0, "tabley", 0);
    char file[256];
    ini.GetString(0, "level", 0, file);
    SpriteDef* mapDef = AcquireDef(file);
    ASSERT_NE(mapDef, nullptr) << file;
    Picture map = DefFrame(mapDef, 0);
    ReleaseDef(mapDef);
    auto onNetwork = [&](int x, int y) {
      if (x < tableX || y < tableY) return false;
      int32_t v = map.At((x - tableX) / cell, (y - tableY) / cell);
      return v >= 0 && Distance(v, 0xFFFFFF) > 60;  // white: no road there
    };
    ini.GetString(0, "effect", 0, file);
    SpriteDef* lampDef = AcquireDef(file);
    ASSERT_NE(lampDef, nullptr) << file;
    Picture lamp = DefFrame(lampDef, 0);
    ReleaseDef(lampDef);
    const int lampX = ini.GetInt(0, "effect", 1), lampY = ini.GetInt(0, "effect", 2);
    int lowest = -1;
    for (int y = 0; y < lamp.h; ++y)
      for (int x = 0; x < lamp.w; ++x)
        if (lamp.Opaque(x, y)) lowest = y;
    ASSERT_GE(lowest, 0);
    int resting = 0, floating = 0;
    for (int x = 0; x < lamp.w; ++x) {
      if (!lamp.Opaque(x, lowest)) continue;
      bool onRoad = onNetwork(lampX + x, lampY + lowest + 1) || onNetwork(lampX + x, lampY + lowest + 2);
      resting += onRoad, floating += !onRoad;
    }
    EXPECT_GT(resting, 0) << "the signal's foot rests on no cell of the road network";
    EXPECT_EQ(floating, 0) << "part of the signal's foot stands beside the road network";
    // Around the signal, the grass of the background shows: the map leaves the cell it stands in empty.
    EXPECT_FALSE(onNetwork(lampX + lamp.w / 2, lampY + lamp.h / 2)) << "the signal stands over a road cell";
  }
}

TEST_F(AssetReadabilityTest, SkyGradientsAreDitheredNotBanded) {
  // Region of plain sky in each picture: columns and rows without scenery.
  struct Sky {
    const char* file;
    int x0, x1, y0, y1;
  };
  const Sky skies[] = {{"menu/background.bmp", 100, 220, 0, 180},   {"level/background1.bmp", 0, 100, 0, 240},
                       {"level/background4.bmp", 0, 100, 0, 240},   {"nameenter/background.bmp", 0, 60, 0, 240},
                       {"title/loading1.spr", 0, 320, 0, 20}};
  for (const Sky& sky : skies) {
    SCOPED_TRACE(sky.file);
    Picture p;
    std::string file = sky.file;
    if (file.compare(file.size() - 4, 4, ".bmp") == 0) {
      std::u16string wide = Wide(file);
      Image* image = gImageCache->Acquire(wide.c_str(), 0, 0);
      ASSERT_NE(image, nullptr);
      p.w = image->width;
      p.h = image->height;
      for (int i = 0; i < p.w * p.h; ++i) p.pixels.push_back(Expand565(image->pixels[i]));
      gImageCache->Release(image);
    } else {
      SpriteDef* def = AcquireDef(file);
      ASSERT_NE(def, nullptr);
      p = DefFrame(def, 0);
      ReleaseDef(def);
    }
    // Without dithering every row is one colour and the rows fall into bands; dithered rows mix the two
    // levels nearest to the gradient's colour.
    int uniform = 0;
    for (int y = sky.y0; y < sky.y1; ++y) {
      bool same = true;
      for (int x = sky.x0 + 1; x < sky.x1 && same; ++x) same = p.At(x, y) == p.At(sky.x0, y);
      uniform += same ? 1 : 0;
    }
    EXPECT_LT(uniform * 2, sky.y1 - sky.y0) << uniform << " rows of one colour";
  }
}
