// The menu ("menu_ui.ini" and its art), the level screen's rating pages and layout, and the name entry.
#include <cmath>
#include <string>
#include <vector>

#include "tools/assets/asset_parts.h"
#include "tools/assets/pixel_font.h"

using namespace Palette;

namespace {

// The factory on the hill, lit from the left as the clouds are: its brick front in light, the gable end
// on the right in shade, a slate roof with its rows of tiles, framed windows lit from inside, a door, and
// the chimney rising from the roof with its smoke drifting off to the right, below and right of the
// high-score table's last row.
void DrawFactory(Canvas& c) {
  constexpr int Left = 236, Front = 300, Side = 316, Eaves = 206, Ridge = 196, Ground = 234, Depth = 8;
  constexpr uint32_t Outline = 0x3A1E12, Shade = 0x8A4028, Course = 0x7A3A22;
  // The chimney, behind the roof: a lit and a shaded side, its courses and a cap.
  c.FillRect(283, 172, 11, 28, Outline);
  c.FillRect(284, 174, 9, 26, 0xB85C38);
  c.FillRect(284, 174, 3, 26, 0xD27850);
  c.FillRect(290, 174, 3, 26, Shade);
  for (int y = 178; y < 200; y += 4) c.FillRect(284, y, 9, 1, Course);
  c.FillRect(282, 170, 13, 4, Outline);
  c.FillRect(283, 171, 11, 2, 0x9A9AA8);
  // Its smoke, puffs growing and paling as they rise.
  const int puffs[5][3] = {{291, 165, 3}, {296, 159, 4}, {302, 152, 5}, {309, 146, 5}, {316, 141, 4}};
  // Each puff's lit side up and to the left; the smallest has a square of light, as a circle of one
  // pixel's radius would show as a cross.
  for (int i = 0; i < 5; ++i) {
    const int x = puffs[i][0], y = puffs[i][1], r = puffs[i][2];
    const uint32_t light = MixColour(0xC8C8D8, White, i * 40);
    c.FillCircle(x, y, r, MixColour(0x9A9AAE, White, i * 40));
    if (r - 2 >= 2)
      c.FillCircle(x - 1, y - 1, r - 2, light);
    else
      c.FillRect(x - 2, y - 2, 2, 2, light);
  }
  // The walls: the front in light (lighter to the left), the gable end in shade, brick courses on both.
  c.FillRect(Left - 1, Eaves - 1, Side - Left + 2, Ground - Eaves + 2, Outline);
  c.HorizontalGradient(Left, Eaves, Front - Left, Ground - Eaves, 0xD8805A, 0xB05434);
  c.FillRect(Front, Eaves, Side - Front, Ground - Eaves, Shade);
  c.FillTriangle(Front, Eaves, Side, Eaves, Front + Depth, Ridge, Shade);
  c.Line(Front, Eaves, Front + Depth, Ridge, Outline);
  c.Line(Side, Eaves, Front + Depth, Ridge, Outline);
  for (int y = Eaves + 3; y < Ground - 3; y += 4) {
    c.FillRect(Left, y, Front - Left, 1, Course);
    c.FillRect(Front + 1, y, Side - Front - 1, 1, 0x6A3018);
  }
  c.FillRect(Front, Eaves, 1, Ground - Eaves, Outline);
  // The plinth along the ground.
  c.FillRect(Left, Ground - 3, Front - Left, 3, 0x6A5A50);
  c.FillRect(Front + 1, Ground - 3, Side - Front - 1, 3, 0x4A3E38);
  // The roof over the front: from the eaves back and up to the ridge, tile rows across it.
  for (int y = Ridge; y < Eaves; ++y) {
    const int back = (Eaves - y) * Depth / (Eaves - Ridge);
    c.FillRect(Left - 2 + back, y, Front - Left + 2, 1, (y - Ridge) % 3 == 2 ? 0x5E5E72 : 0x44445A);
  }
  c.FillRect(Left - 3, Eaves - 1, Front - Left + 4, 2, 0x2A2A38);
  c.Line(Left - 2, Eaves - 1, Left - 2 + Depth, Ridge, 0x2A2A38);
  c.FillRect(Left - 2 + Depth, Ridge - 1, Front - Left + 2, 1, 0x2A2A38);
  // Windows in dark frames, lit from inside, each with its cross bars and a light sill; a small one in
  // the gable end; the door between them.
  auto window = [&](int x, int y, int w, int h) {
    c.FillRect(x - 1, y - 1, w + 2, h + 2, Outline);
    c.VerticalGradient(x, y, w, h, 0xFFF0A0, 0xFFB830);
    c.FillRect(x + w / 2, y, 1, h, Outline);
    c.FillRect(x, y + h / 2, w, 1, Outline);
    c.FillRect(x - 2, y + h + 1, w + 4, 2, 0xE8D8B8);
  };
  window(241, 212, 9, 11);
  window(255, 212, 9, 11);
  window(287, 212, 9, 11);
  window(305, 214, 6, 7);
  c.FillRect(269, 216, 13, Ground - 3 - 216, Outline);
  c.FillRect(270, 217, 11, Ground - 3 - 217, 0x6A4A2A);
  for (int x = 273; x < 281; x += 3) c.FillRect(x, 218, 1, Ground - 3 - 219, 0x4A2E18);
  c.Set(279, 226, Yellow);
}

Canvas MenuBackground() {
  // Every menu page shows its texts over this picture: the titles and the high-score table take the
  // middle from the top down to about y 180, so the clouds keep to the top corners and the low left, and
  // the factory (chimney included) stays on the hill below the table, right of the buttons.
  Canvas c(320, 240);
  c.VerticalGradient(0, 0, 320, 240, 0x4F8FE8, 0xCFEFFF);
  const int clouds[3][2] = {{34, 17}, {284, 19}, {40, 190}};
  for (const auto& cloud : clouds) {
    int x = cloud[0], y = cloud[1];
    c.FillEllipse(x, y, 26, 8, MixColour(White, 0xCFEFFF, 60));
    c.FillEllipse(x + 12, y - 6, 15, 7, White);
  }
  c.FillEllipse(40, 262, 150, 60, Green);
  c.FillEllipse(290, 270, 170, 72, DarkGreen);
  DrawFactory(c);
  return c;
}

// Draws the sprites that AddMenuPages places. The two are joined by file name alone, so a sprite
// renamed here must be renamed there as well.
void AddMenuArt(AssetSet& assets) {
  assets.Put("menu/background.bmp", MenuBackground().ToBmp());
  Canvas logo(220, 40);
  DrawPixelTextCentred(logo, 110, 2, "QUIMBEL", 5, Yellow, Orange, Ink);
  AddSprite(assets, "menu/logo.spr", logo);
  // The file part becomes "menu/btn_" + file + ".spr", the name that the pages use.
  struct Label {
    const char* file;
    const char* text;
    uint32_t colour;
  };
  const Label buttons[] = {
      {"continue", "CONTINUE", Green},   {"newgame", "NEW CAREER", Blue}, {"practice", "PRACTICE", Purple},
      {"settings", "SETTINGS", Orange},  {"highscores", "HIGH SCORES", Cyan}, {"exit", "EXIT", Red},
      {"start", "START", Green},         {"back", "BACK", Grey},          {"puzzle", "TILE PUZZLE", Blue},
      {"picker", "PICKER", Orange},      {"memory", "MEMORY", Purple},    {"selector", "SELECTOR", Cyan},
      {"balloon", "BALLOONS", Red},
  };
  // At 140 pixels wide, a button placed at x 90 is centred on the 320-pixel screen (90 + 70 =
  // 160). Another width would need new positions on the pages.
  for (const Label& b : buttons) AddButton(assets, std::string("menu/btn_") + b.file + ".spr", b.text, 140, 22, b.colour);
  AddButton(assets, "menu/btn_yes.spr", "YES", 70, 24, Green);
  AddButton(assets, "menu/btn_no.spr", "NO", 70, 24, Red);
  AddButton(assets, "menu/btn_minus.spr", "-", 26, 24, Blue, 2);
  AddButton(assets, "menu/btn_plus.spr", "+", 26, 24, Blue, 2);
  // Screen turn: up (frames 0, 1) turns the picture to the left, down (2, 3) to the right.
  std::vector<Canvas> left = ButtonFrames("TURNED LEFT", 150, 24, Purple);
  std::vector<Canvas> right = ButtonFrames("TURNED RIGHT", 150, 24, Orange);
  // Joins two buttons in one sprite. The order of the four frames carries the meaning: a swap
  // would show the wrong direction for the setting. Note that the right-hand set gives its picture
  // 2 before its picture 1.
  AddFrames(assets, "menu/btn_orient.spr", {left[0], left[1], right[2], right[1]});
  // Volume levels 0..4 (volume / 64).
  std::vector<Canvas> levels;
  // Five pictures for four bars, because level 0 has none lit. At level 2, bars 0 and 1 are
  // coloured and the other two stay grey.
  for (int level = 0; level <= 4; ++level) {
    Canvas c(90, 20);
    for (int i = 0; i < 4; ++i) {
      // The bars are 6, 10, 14 and 18 high and stand on the bottom edge, since each starts at 20 -
      // h. The fill is one pixel smaller all round, which leaves a dark outline.
      int h = 6 + i * 4;
      c.FillRect(4 + i * 22, 20 - h, 18, h, Ink);
      c.FillRect(5 + i * 22, 21 - h, 16, h - 2, i < level ? MixColour(Green, Yellow, i * 80) : 0x5A5A70);
    }
    levels.push_back(c);
  }
  AddFrames(assets, "menu/volume.spr", levels);
  // Career titles of the high-score rows: lazy, junior, senior, leader.
  const uint32_t titleColours[4] = {Grey, Green, Blue, Yellow};
  const char* titleLetters[4] = {"L", "J", "S", "*"};
  std::vector<Canvas> icons;
  for (int t = 0; t < 4; ++t) {
    Canvas c(22, 22);
    c.FillCircle(11, 11, 10, Ink);
    c.FillCircle(11, 11, 9, titleColours[t]);
    DrawPixelTextCentred(c, 11, 3, titleLetters[t], 2, White, Cream, Ink);
    icons.push_back(c);
  }
  AddFrames(assets, "menu/titleicons.spr", icons);
}

// Builds the pages in one UiFile. A button's last argument, where given, names a GoTo or Script
// written at the end of this function, and the two spellings must match. Buttons without it, such
// as CONTINUE, EXIT and START, get no page change from this file.
void AddMenuPages(AssetSet& assets) {
  const std::string bg = "menu/background.bmp";
  UiFile ui;
  // The six buttons are 26 apart, which leaves 4 pixels between buttons 22 high. The last one ends
  // at 192 + 22 = 214.
  ui.Page("PAGE_MAIN")
      .Sprite("BG", bg, 0, 0, 0)
      .Sprite("LOGO", "menu/logo.spr", 50, 10, 1)
      .Button("CONTINUE", "menu/btn_continue.spr", 90, 62, 2)
      .Button("NEWGAME", "menu/btn_newgame.spr", 90, 88, 2, "GO_NEW")
      .Button("PRACTICE", "menu/btn_practice.spr", 90, 114, 2, "GO_PRACTICE")
      .Button("SETTINGS", "menu/btn_settings.spr", 90, 140, 2, "GO_SETTINGS")
      .Button("HIGHSCORES", "menu/btn_highscores.spr", 90, 166, 2, "GO_HIGHSCORE")
      .Button("EXIT", "menu/btn_exit.spr", 90, 192, 2);
  ui.Page("PAGE_NEW")
      .Sprite("BG", bg, 0, 0, 0)
      .Text("TITLE", "titlefont", -1, 16, 1, "CENTER", -1, "NEW CAREER")
      .Text("INFO", "uifont", -1, 52, 1, "CENTER", 280,
            "YOU START A JOB AT THE QUIMBEL FACTORY. EVERY WEEK BRINGS FIVE GAMES: TILE PUZZLE, PICKER, MEMORY, "
            "SELECTOR AND BALLOONS. A LOST GAME EARNS A STRIKE - THREE STRIKES AND YOU ARE FIRED!")
      .Button("START", "menu/btn_start.spr", 90, 150, 2)
      .Button("BACK", "menu/btn_back.spr", 90, 180, 2, "GO_MAIN");
  // The two answers are 70 wide and lie evenly about the middle: YES covers 70 to 140 and NO
  // covers 180 to 250. None of the GoTo entries below leads to this page.
  ui.Page("PAGE_YESNO")
      .Sprite("BG", bg, 0, 0, 0)
      .Text("TITLE", "titlefont", -1, 30, 1, "CENTER", -1, "ARE YOU SURE?")
      .Text("INFO", "uifont", -1, 74, 1, "CENTER", 260, "A NEW CAREER ENDS THE CAREER YOU ARE PLAYING NOW.")
      .Button("YES", "menu/btn_yes.spr", 70, 140, 2)
      .Button("NO", "menu/btn_no.spr", 180, 140, 2);
  ui.Page("PAGE_PRACTICE")
      .Sprite("BG", bg, 0, 0, 0)
      .Text("TITLE", "titlefont", -1, 12, 1, "CENTER", -1, "PRACTICE")
      .Button("START_PUZZLE", "menu/btn_puzzle.spr", 90, 44, 2)
      .Button("START_PICKER", "menu/btn_picker.spr", 90, 70, 2)
      .Button("START_MEMORY", "menu/btn_memory.spr", 90, 96, 2)
      .Button("START_SELECTOR", "menu/btn_selector.spr", 90, 122, 2)
      .Button("START_BALLOON", "menu/btn_balloon.spr", 90, 148, 2)
      .Button("BACK", "menu/btn_back.spr", 90, 192, 2, "GO_MAIN");
  // Each volume row is minus (104 to 130), bars (136 to 226) and plus (from 232), with gaps of 6.
  // The sprite names MUSICVOL and SOUNDVOL are used again by the scripts below, so rename them in
  // both places.
  ui.Page("PAGE_SETTINGS")
      .Sprite("BG", bg, 0, 0, 0)
      .Text("TITLE", "titlefont", -1, 12, 1, "CENTER", -1, "SETTINGS")
      .Text("MUSICLABEL", "uifont", 24, 66, 1, "0", -1, "MUSIC")
      .Button("DECMUSIC", "menu/btn_minus.spr", 104, 60, 2, "MUSIC_DOWN")
      .Sprite("MUSICVOL", "menu/volume.spr", 136, 62, 2)
      .Button("INCMUSIC", "menu/btn_plus.spr", 232, 60, 2, "MUSIC_UP")
      .Text("SOUNDLABEL", "uifont", 24, 102, 1, "0", -1, "SOUND")
      .Button("DECSOUND", "menu/btn_minus.spr", 104, 96, 2, "SOUND_DOWN")
      .Sprite("SOUNDVOL", "menu/volume.spr", 136, 98, 2)
      .Button("INCSOUND", "menu/btn_plus.spr", 232, 96, 2, "SOUND_UP")
      .Text("SCREENLABEL", "uifont", 24, 142, 1, "0", -1, "SCREEN")
      .PushButton("CHANGEORIENT", "menu/btn_orient.spr", 104, 136, 2)
      .Button("SETTINGSBACK", "menu/btn_back.spr", 90, 192, 2, "GO_MAIN");
  // The three headings use the same x values, 48, 160 and 232, as the texts of the rows below.
  ui.Page("PAGE_HIGHSCORE")
      .Sprite("BG", bg, 0, 0, 0)
      .Text("TITLE", "titlefont", -1, 8, 1, "CENTER", -1, "HIGH SCORES")
      .Text("HEADNAME", "uifont", 48, 36, 1, "0", -1, "NAME")
      .Text("HEADSCORE", "uifont", 160, 36, 1, "0", -1, "SCORE")
      .Text("HEADWEEK", "uifont", 232, 36, 1, "0", -1, "WEEK");
  for (int n = 1; n <= 5; ++n) {
    // Rows are 27 apart, from y 52 for the first to y 160 for the fifth. The last icon is 22 high
    // and ends at 182, clear of the BACK button at 196.
    int y = 52 + (n - 1) * 27;
    std::string i = std::to_string(n);
    // The row number is part of each item's name, from "icon1" to "week5". The texts given here
    // are just starting values for an empty table.
    ui.Sprite("icon" + i, "menu/titleicons.spr", 18, y, 1)
        .Text("name" + i, "uifont", 48, y + 6, 1, "0", -1, "-")
        .Text("score" + i, "uifont", 160, y + 6, 1, "0", -1, "0")
        .Text("week" + i, "uifont", 232, y + 6, 1, "0", -1, "week 0");
  }
  // Still belongs to the high-score page, the last one opened, so it has to come before any
  // further Page call.
  ui.Button("BACK", "menu/btn_back.spr", 90, 196, 2, "GO_MAIN");
  // Going deeper scrolls right and returning to the main page scrolls left, so the way back looks
  // like the reverse of the way in.
  ui.GoTo("GO_MAIN", "PAGE_MAIN", "SCROLLLEFT_EFFECT")
      .GoTo("GO_NEW", "PAGE_NEW", "SCROLLRIGHT_EFFECT")
      .GoTo("GO_PRACTICE", "PAGE_PRACTICE", "SCROLLRIGHT_EFFECT")
      .GoTo("GO_SETTINGS", "PAGE_SETTINGS", "SCROLLRIGHT_EFFECT")
      .GoTo("GO_HIGHSCORE", "PAGE_HIGHSCORE", "SCROLLRIGHT_EFFECT");
  // The menu sets the level frames (volume / 64) only when it is entered; while the page is shown the
  // volume buttons step them along with the volume, one frame per step of 64, held at both ends as the
  // volume is.
  ui.Script("MUSIC_UP", {{0, {"INCPHASE", IniQuoted("MUSICVOL"), "1", "FALSE"}}})
      .Script("MUSIC_DOWN", {{0, {"INCPHASE", IniQuoted("MUSICVOL"), "-1", "FALSE"}}})
      .Script("SOUND_UP", {{0, {"INCPHASE", IniQuoted("SOUNDVOL"), "1", "FALSE"}}})
      .Script("SOUND_DOWN", {{0, {"INCPHASE", IniQuoted("SOUNDVOL"), "-1", "FALSE"}}});
  assets.PutText("menu_ui.ini", ui.Text());
}

}  // namespace

void AddMenuScreen(AssetSet& assets) {
  AddMenuArt(assets);
  AddMenuPages(assets);
}

void AddLevelScreen(AssetSet& assets) {
  // Ratings 1 leader .. 4 lazy; the stamp and the gauge show frame 4 - rating (0 lazy .. 3 leader).
  const char* stampWords[4] = {"LAZY", "JUNIOR", "SENIOR", "LEADER"};
  const uint32_t stampColours[4] = {Grey, Green, Blue, Red};
  std::vector<Canvas> stamps, gauges;
  for (int f = 0; f < 4; ++f) {
    // A stamp on a plate of its own: a pale paper of the rating's colour inside a double rim, the word
    // in a dark shade of the colour, so that it reads over any of the level pictures.
    const uint32_t colour = stampColours[f], paper = MixColour(colour, White, 222);
    constexpr int W = 136, H = 50;
    Canvas s(W, H);
    s.FillRoundRect(0, 0, W, H, 8, Ink);
    s.FillRoundRect(2, 2, W - 4, H - 4, 7, colour);
    s.FillRoundRect(5, 5, W - 10, H - 10, 5, paper);
    s.FillRoundRect(7, 7, W - 14, H - 14, 4, colour);
    s.FillRoundRect(8, 8, W - 16, H - 16, 3, paper);
    const int scale = PixelTextWidth(stampWords[f], 3) <= W - 24 ? 3 : 2;
    DrawPixelTextCentred(s, W / 2, (H - PixelTextHeight(scale)) / 2, stampWords[f], scale, ScaleColour(colour, 45),
                         ScaleColour(colour, 38), KeyColour);
    stamps.push_back(s);
    Canvas g(100, 56);
    g.FillEllipse(50, 54, 48, 48, Ink);
    g.FillEllipse(50, 54, 45, 45, Cream);
    const uint32_t bands[4] = {Red, Orange, Yellow, Green};
    for (int b = 0; b < 4; ++b) {
      double a0 = 3.14159 * (1.0 - b / 4.0), a1 = 3.14159 * (1.0 - (b + 1) / 4.0);
      for (double a = a1; a <= a0; a += 0.01)
        for (int r = 34; r < 44; ++r) g.Set(50 + static_cast<int>(std::cos(a) * r), 54 - static_cast<int>(std::sin(a) * r), bands[b]);
    }
    double needle = 3.14159 * (1.0 - (f + 0.5) / 4.0);
    g.Line(50, 54, 50 + static_cast<int>(std::cos(needle) * 36), 54 - static_cast<int>(std::sin(needle) * 36), Ink, 3);
    g.FillCircle(50, 54, 4, Ink);
    gauges.push_back(g);
  }
  AddFrames(assets, "level/stamp.spr", stamps);
  AddFrames(assets, "level/percent.spr", gauges);
  AddButton(assets, "level/btn_menu.spr", "MENU", 100, 24, Grey);
  AddButton(assets, "level/btn_next.spr", "NEXT WEEK", 100, 24, Green);

  const char* titles[4] = {"LEADER WEEK!", "SENIOR WEEK", "JUNIOR WEEK", "LAZY WEEK"};
  const char* notes[4] = {"THE BOSS IS PROUD OF YOU. YOUR STRIKES ARE FORGIVEN!", "GOOD WORK! KEEP IT UP.",
                          "NOT BAD, BUT THE BOSS EXPECTS MORE.", "THE BOSS IS NOT AMUSED. WORK HARDER!"};
  const uint32_t skies[4][2] = {{0xFFB347, 0xFFF0C0}, {0x4F8FE8, 0xCFEFFF}, {0x57B894, 0xD8F5E4}, {0x7A7A90, 0xD0D0DA}};
  for (int rating = 1; rating <= 4; ++rating) {
    std::string bg = "level/background" + std::to_string(rating) + ".bmp";
    Canvas c(320, 240);
    c.VerticalGradient(0, 0, 320, 240, skies[rating - 1][0], skies[rating - 1][1]);
    c.FillRoundRect(110, 142, 100, 28, 8, Ink);
    assets.Put(bg, c.ToBmp());
    UiFile ui;
    ui.Page("PAGE_MAIN")
        .Sprite("BG", bg, 0, 0, 0)
        .Text("TITLE", "titlefont", -1, 10, 1, "CENTER", -1, titles[rating - 1])
        .Text("INFO", "uifont", -1, 38, 1, "CENTER", 280, notes[rating - 1])
        .Sprite("PERCENT", "level/percent.spr", 36, 70, 1)
        .Text("SCORELABEL", "uifont", -1, 130, 1, "CENTER", -1, "CAREER SCORE")
        .Button("MENU", "level/btn_menu.spr", 40, 200, 2)
        .Button("NEXT", "level/btn_next.spr", 180, 200, 2);
    assets.PutText("level/ui" + std::to_string(rating) + ".ini", ui.Text());
  }
  IniWriter layout;
  layout.Comment(" The level screen: career score digits, the rating stamp and the music.")
      .Section("LAYOUT")
      .Line("score", {IniQuoted(AssetNames::Digits), "128", "148", "10", "1"})
      .Line("stamp", {IniQuoted("level/stamp.spr"), "170", "72"})
      .Line("music", {IniQuoted("level.xm")});
  assets.PutText("level/layout.ini", layout.Text());
}

void AddNameScreen(AssetSet& assets) {
  std::vector<Canvas> balloons;
  // One frame for each colour in Balloon, in that order.
  for (uint32_t colour : Balloon) {
    Canvas c(30, 44);
    int rx = 14, ry = 16;
    // The darker ellipse sits one pixel lower and further right than the bright one drawn over it,
    // which leaves a shaded rim on that side.
    c.FillEllipse(15, 17, rx, ry, ScaleColour(colour, 70));
    c.FillEllipse(14, 16, rx - 1, ry - 1, colour);
    c.FillEllipse(9, 9, 3, 4, MixColour(colour, White, 170));
    c.FillTriangle(12, 35, 18, 35, 15, 31, ScaleColour(colour, 70));
    // The string switches between x 15 and x 16 every two rows, so it looks wavy.
    for (int y = 35; y < 44; ++y) c.Set(15 + (y % 4 < 2 ? 0 : 1), y, 0x505060);
    balloons.push_back(c);
  }
  AddFrames(assets, "nameenter/balloon.spr", balloons);
  Canvas bg(320, 240);
  bg.VerticalGradient(0, 0, 320, 240, 0x6A4FC8, 0xF2B8E8);
  // The plate behind the name has its centre at 70 + 90 = 160 and 24 + 17 = 41, the same point as
  // the layout's "name" line.
  bg.FillRoundRect(70, 24, 180, 34, 10, 0x2A1F5A);
  assets.Put("nameenter/background.bmp", bg.ToBmp());
  AddButton(assets, "nameenter/btn_done.spr", "DONE", 80, 24, Green);
  UiFile ui;
  ui.Page("PAGE_MAIN")
      .Sprite("BG", "nameenter/background.bmp", 0, 0, 0)
      .Text("HELP", "uifont", -1, 8, 1, "CENTER", -1, "TAP THE BALLOONS TO SPELL YOUR NAME")
      .Button("BACK", "nameenter/btn_done.spr", 234, 212, 2);
  assets.PutText("nameenter/ui.ini", ui.Text());
  IniWriter layout;
  // With 9 in a row, the 27 balloons make 3 rows. The steps of 32 and 48 leave small gaps around
  // sprites of 30 x 44. The grid ends at x 18 + 8 * 32 + 30 = 304 and y 66 + 2 * 48 + 44 = 206,
  // above the DONE button at 212.
  layout.Comment(" Name entry: a grid of 27 letter balloons (A to Z and the delete balloon).")
      .Section("LAYOUT")
      .Line("tablex", {"18"})
      .Line("tabley", {"66"})
      .Line("iteminrow", {"9"})
      .Line("diffx", {"32"})
      .Line("diffy", {"48"})
      .Line("chardiffx", {"0"})
      .Line("chardiffy", {"-5"})
      .Line("name", {"160", "41", IniQuoted("namefont")})
      .Line("charfont", {IniQuoted("charfont")})
      .Line("balloonfile", {IniQuoted("nameenter/balloon.spr")})
      .Line("music", {IniQuoted("nameenter.xm")});
  assets.PutText("nameenter/layout.ini", layout.Text());
}
