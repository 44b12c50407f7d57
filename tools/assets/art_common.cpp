// Fonts, the art every mini-game shares (score digits, boss, time-out balloon, steam and flame, HUD
// pieces, pause panel), the balloons and their burst pieces, the fireworks and the intro and exit
// pictures.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tools/assets/asset_parts.h"
#include "tools/assets/pixel_font.h"

using namespace Palette;

// The entries are filled by position, so the three fonts that set the line gap must also spell out
// the false before it. That is the same slot that charfont sets to true, and the other fonts leave
// both at their defaults.
void AddFonts(AssetSet& assets) {
  AddPixelFont(assets, {"gf_version", 1, White, 0xD0D8E8, Ink, 0});
  AddPixelFont(assets, {"namefont", 2, Yellow, Orange, Ink, 0});
  // The fonts of texts that may run over more than one line keep a gap between their lines.
  AddPixelFont(assets, {"uifont", 1, White, Cream, Ink, 0, false, 4});
  AddPixelFont(assets, {"titlefont", 2, White, Sky, Ink, 0, false, 5});
  AddPixelFont(assets, {"captionfont", 2, White, Yellow, Ink, 0, false, 5});
  AddPixelFont(assets, {"pointfont", 2, Yellow, Orange, Ink, 0});
  AddPixelFont(assets, {"charfont", 2, White, Cream, Ink, 0, true});
}

// The stripes and the gradient cover the full picture first and the HUD bar is painted over them.
// The bar takes HudBarHeight rows in all, the last of them being the yellow line, so a change of
// that constant moves both together.
Canvas GameBackground(uint32_t top, uint32_t bottom) {
  Canvas c(320, 240);
  // The gradient with soft diagonal stripes (the same gradient a little lighter), then the HUD bar along
  // the top.
  const uint32_t stripeTop = MixColour(top, White, 18), stripeBottom = MixColour(bottom, White, 18);
  for (int y = 0; y < 240; ++y)
    for (int x = 0; x < 320; ++x) {
      // x - y goes down to -239, and % keeps the sign in C++, so the second + 40 and % 40 bring it
      // back to 0..39. At x 0, y 5 the result is 35 and there is no stripe; with a single % it
      // would be -5, below 12, and the lower left would turn into one solid stripe.
      bool stripe = ((x - y) % 40 + 40) % 40 < 12;
      c.SetDithered(x, y, stripe ? stripeTop : top, stripe ? stripeBottom : bottom, y / 239.0);
    }
  c.VerticalGradient(0, 0, 320, HudBarHeight - 1, 0x2A2A48, 0x16162A);
  c.FillRect(0, HudBarHeight - 1, 320, 1, Yellow);
  return c;
}

namespace {

// Each digit gets the same 12 by 16 cell whatever its shape, so that the frames made from them
// keep one size and numbers line up.
Canvas Digit(char d, uint32_t top, uint32_t bottom) {
  Canvas c(12, 16);
  DrawPixelTextCentred(c, 6, 0, std::string(1, d), 2, top, bottom, Ink);
  return c;
}

// A balloon of the given colour and size, its string hanging below.
Canvas BalloonPicture(int w, int h, uint32_t colour) {
  Canvas c(w, h);
  // All parts follow from the size. For 24 by 36, rx is 11, ry is 13 (13.5 cut down), the centre
  // is 12,14, the knot sits at row 27 and the string runs from row 29 to 35. A height much smaller
  // than its width would still give a valid body but hardly any string.
  int rx = w / 2 - 1, ry = (h * 3 / 8);
  int cx = w / 2, cy = ry + 1;
  c.FillEllipse(cx, cy, rx, ry, ScaleColour(colour, 70));
  // The lighter body is one pixel smaller and shifted up and left over the dark one, which leaves
  // a dark rim at the lower right.
  c.FillEllipse(cx - 1, cy - 1, rx - 1, ry - 1, colour);
  c.FillEllipse(cx - rx / 3, cy - ry / 2, std::max(1, rx / 4), std::max(1, ry / 4), MixColour(colour, White, 170));
  int knot = cy + ry;
  c.FillTriangle(cx - 2, knot + 2, cx + 2, knot + 2, cx, knot - 1, ScaleColour(colour, 70));
  // The sine times 1.2 rounds to -1, 0 or 1, so the string waves by one pixel to either side of
  // the centre column.
  for (int y = knot + 2; y < h; ++y) c.Set(cx + static_cast<int>(std::lround(std::sin(y * 0.5) * 1.2)), y, 0x505060);
  return c;
}

// Kinds 0 to 2 have their own shape and any other number takes the last one. Callers count from 0
// to 3 to get four different pieces.
Canvas Shard(int kind, uint32_t colour) {
  Canvas c(8, 8);
  switch (kind) {
    case 0: c.FillTriangle(0, 0, 7, 2, 2, 7, colour); break;
    case 1: c.FillTriangle(1, 7, 7, 6, 4, 0, colour); break;
    case 2: c.FillRect(1, 2, 6, 4, colour); break;
    default: c.FillTriangle(0, 3, 7, 0, 5, 7, colour); break;
  }
  c.Set(2, 2, MixColour(colour, White, 140));
  return c;
}

// The second triangle points down and its tip lies on the base line of the first, so only five
// points stand out: the top, two at a third of the height and the two bottom corners.
Canvas Star(int size, uint32_t colour) {
  Canvas c(size, size);
  int m = size / 2;
  c.FillTriangle(m, 0, size - 1, size - 1, 0, size - 1, colour);
  c.FillTriangle(0, size / 3, size - 1, size / 3, m, size - 1, colour);
  return c;
}

// The figure is painted from back to front and drawn anew for each strike. Only the mouth, the
// teeth, the bubble's words and the number of crosses depend on f, so the frames can be swapped
// without the boss jumping.
void AddBoss(AssetSet& assets) {
  const char* lines[3] = {"STRIKE ONE!", "STRIKE TWO!", "YOU'RE FIRED!"};
  std::vector<Canvas> frames;
  for (int f = 0; f < 3; ++f) {
    Canvas c(320, 240);
    // The boss: suit and tie, the left arm raised from the shoulder with a wagging finger, the head with
    // a shaped head of hair (parting, quiff and a ragged fringe), a frown and an open mouth.
    const uint32_t suit = 0x23325A, skin = 0xF2C08E, skinShade = 0xC48A5A, hair = 0x4A3526;
    c.Line(36, 200, 24, 132, suit, 16);
    c.FillRect(14, 124, 20, 6, White);
    c.FillEllipse(24, 116, 10, 10, skin);
    c.FillRoundRect(19, 82, 9, 32, 4, skin);
    c.FillRect(20, 84, 2, 4, MixColour(skin, White, 120));
    c.FillEllipse(31, 118, 4, 6, skin);
    c.FillEllipse(78, 236, 58, 70, suit);
    c.FillTriangle(64, 168, 92, 168, 78, 230, White);
    c.FillTriangle(72, 172, 84, 172, 78, 226, Red);
    c.FillCircle(78, 118, 40, skinShade);
    c.FillCircle(78, 116, 38, skin);
    c.FillEllipse(78, 86, 40, 18, hair);
    c.FillRect(40, 88, 8, 24, hair);
    c.FillRect(108, 88, 8, 24, hair);
    // Each tooth is 9 wide on a step of 8, so neighbours overlap and no skin shows between them at
    // the top. The remainders make the tips uneven: x 46 gives a tip at 51,102 and x 54 one at
    // 57,99.
    for (int x = 46; x < 110; x += 8) c.FillTriangle(x, 94, x + 9, 94, x + 3 + (x / 8) % 3, 99 + (x / 8) % 2 * 3, hair);
    c.FillEllipse(92, 72, 16, 8, hair);
    c.Line(62, 74, 58, 96, 0x2A1A10, 2);
    c.Line(84, 72, 104, 78, 0x7A5A40, 2);
    c.Line(55, 101, 72, 107, hair, 3);
    c.Line(101, 101, 84, 107, hair, 3);
    c.FillCircle(64, 114, 5, White);
    c.FillCircle(92, 114, 5, White);
    c.FillCircle(65, 115, 2, Ink);
    c.FillCircle(91, 115, 2, Ink);
    c.FillEllipse(78, 128, 4, 3, skinShade);
    c.FillEllipse(78, 141, 12, 4 + f * 2, 0x7A1E1E);
    c.FillEllipse(78, 140 - f, 8, 1, White);
    // The outline is made while the canvas holds only the boss. The bubble and the crosses come
    // later, and the bubble draws its own ink edge.
    c.Outline(Ink);
    // The speech bubble, its tail pointing at the mouth.
    c.FillRoundRect(146, 36, 168, 90, 16, Ink);
    c.FillRoundRect(148, 38, 164, 86, 14, White);
    c.FillTriangle(147, 96, 147, 116, 118, 125, Ink);
    c.FillTriangle(149, 99, 149, 113, 122, 123, White);
    // The white strip wipes out the bubble's ink edge where the tail joins it, so the two read as
    // one shape. It has to come after both tail triangles.
    c.FillRect(146, 99, 4, 14, White);
    DrawPixelTextCentred(c, 230, 72, lines[f], 2, Red, 0x9A1010, Ink);
    // One cross per strike.
    for (int s = 0; s <= f; ++s) {
      int x = 180 + s * 40, y = 136;
      c.Line(x, y, x + 24, y + 24, Red, 5);
      c.Line(x + 24, y, x, y + 24, Red, 5);
    }
    frames.push_back(c);
  }
  AddFrames(assets, "commongfx/boss.spr", frames);
}

// Frame 0 is the whole balloon and frame 1 the burst one, both on 28 by 44 canvases so the picture
// stays in place when the frame changes.
void AddTimeBalloon(AssetSet& assets) {
  Canvas whole = BalloonPicture(28, 44, Red);
  DrawPixelTextCentred(whole, 13, 8, "!", 2, White, Cream, Ink);
  Canvas burst(28, 44);
  for (int i = 0; i < 6; ++i) {
    Canvas s = Shard(i % 4, Red);
    // The multipliers scatter the six pieces without a random source, so every run gives the same
    // picture. The x values are 2, 9, 16, 3, 10, 17 and y switches between 4 and 15, which keeps
    // the 8 pixel pieces inside the canvas.
    burst.Blit(s, 2 + (i * 7) % 20, 4 + (i * 11) % 22);
  }
  for (int y = 30; y < 44; ++y) burst.Set(14, y, 0x505060);
  AddFrames(assets, AssetNames::TimeBalloon, {whole, burst});
  // The rail the balloon rises along, with the finish line at the top.
  Canvas rail(16, 200);
  rail.FillRoundRect(5, 0, 6, 200, 3, 0x3A3A58);
  rail.FillRect(6, 2, 4, 196, 0x9090B8);
  rail.FillRect(0, 0, 16, 4, Red);
  // The marks start at 20 because the red finish line already takes the top, and the last one is
  // at 180.
  for (int y = 20; y < 200; y += 20) rail.FillRect(2, y, 12, 2, 0x3A3A58);
  AddSprite(assets, "commongfx/rail.spr", rail);
}

void AddSteamAndFlame(AssetSet& assets) {
  std::vector<Canvas> steam, flame;
  for (int f = 0; f < 4; ++f) {
    Canvas s(40, 40);
    for (int i = 0; i < 4; ++i) {
      // The radii 5, 7, 9 and 11 move round the four puffs from frame to frame, while the puffs
      // climb two pixels each frame. A puff may reach past the canvas: in frame 0 the last one is
      // centred at x 31 with radius 11.
      int r = 5 + ((i + f) % 4) * 2;
      s.FillCircle(10 + i * 7, 30 - i * 6 - f * 2, r, MixColour(0xD8D8E8, White, i * 50));
    }
    steam.push_back(s);
    Canvas fl(40, 40);
    // The tips lean to alternate sides on odd and even frames, with the orange tongue leaning
    // against the red one. The order ABCDCB below runs forward and back, so the shrinking flame
    // grows again without a jump at the loop.
    int sway = (f % 2) ? 2 : -2;
    fl.FillTriangle(6, 39, 34, 39, 20 + sway, 4 + f * 2, Red);
    fl.FillTriangle(10, 39, 30, 39, 20 - sway, 12 + f, Orange);
    fl.FillTriangle(15, 39, 25, 39, 20 + sway / 2, 22, Yellow);
    flame.push_back(fl);
  }
  AddFrames(assets, AssetNames::Steam, steam, Animated({{"Loop", 4, "", "ABCD", ""}}));
  AddFrames(assets, AssetNames::Flame, flame, Animated({{"Loop", 2, "", "ABCDCB", ""}}));
}

void AddHudPieces(AssetSet& assets) {
  std::vector<Canvas> digits, hints, rating;
  // Frames are added from 0 to 9, so the frame index equals the digit's value in both sets.
  for (char d = '0'; d <= '9'; ++d) {
    digits.push_back(Digit(d, White, Yellow));
    hints.push_back(Digit(d, Yellow, Orange));
  }
  AddFrames(assets, AssetNames::Digits, digits);
  AddFrames(assets, "commongfx/hintnum.spr", hints);
  // Three outlined stars with a gap of four pixels between them, so that they read as three.
  for (int stars = 0; stars < 4; ++stars) {
    Canvas c(56, 18);
    for (int i = 0; i < 3; ++i) {
      Canvas s(16, 16);
      s.Blit(Star(14, i < stars ? Yellow : 0x50506A), 1, 1);
      s.Outline(Ink);
      c.Blit(s, i * 20, 1);
    }
    rating.push_back(c);
  }
  AddFrames(assets, "commongfx/rating.spr", rating);
  AddButton(assets, "commongfx/btn_hint.spr", "HINT", 46, 20, Green);
  AddButton(assets, "commongfx/btn_pause.spr", "II", 30, 20, Blue);
  AddButton(assets, "commongfx/btn_resume.spr", "RESUME", 120, 24, Green);
  AddButton(assets, "commongfx/btn_menu.spr", "MENU", 120, 24, Red);
  std::vector<Canvas> lamp;
  for (int f = 0; f < 3; ++f) {
    Canvas c(20, 20);
    // Frame A is the unlit lamp, B the red one and C the brighter red. The sequences below name
    // these letters, so the order of the colours must not change without them.
    uint32_t glow = f == 0 ? 0x606070 : f == 1 ? Red : 0xFF7060;
    c.FillCircle(10, 9, 8, glow);
    c.FillCircle(7, 6, 2, MixColour(glow, White, 150));
    c.FillRect(4, 17, 12, 3, DarkGrey);
    c.Outline(Ink);
    lamp.push_back(c);
  }
  AddFrames(assets, "commongfx/alarm.spr", lamp,
            Animated({{"LoopAlarm", 12, "", "BA", ""}, {"LoopAlarmFast", 3, "", "BCBA", ""}, {"alarm", 4, "BCBCBCBA", "", ""}}));
  Canvas panel(200, 130);
  panel.FillRoundRect(0, 0, 200, 130, 14, Ink);
  panel.FillRoundRect(3, 3, 194, 124, 12, 0x2E3A6E);
  panel.VerticalGradient(8, 8, 184, 30, 0x4A5AA0, 0x2E3A6E);
  AddSprite(assets, "commongfx/pausepanel.spr", panel);
}

}  // namespace

void AddCommonArt(AssetSet& assets) {
  AddBoss(assets);
  AddTimeBalloon(assets);
  AddSteamAndFlame(assets);
  AddHudPieces(assets);
}

// The page only names its pictures; AddHudPieces puts them into the set under the same paths. The
// panel is 200 wide at x 60 and the buttons 120 wide at x 100, so both are centred on 160, and a
// change of their sizes there needs new positions here.
void AddGamePauseFile(AssetSet& assets, const std::string& folder) {
  UiFile ui;
  ui.Page("PAGE_PAUSE")
      .Sprite("PANEL", "commongfx/pausepanel.spr", 60, 50, 0)
      .Text("TITLE", "titlefont", -1, 60, 1, "CENTER", -1, "PAUSED")
      .Button("RESUME", "commongfx/btn_resume.spr", 100, 104, 1)
      .Button("MENU", "commongfx/btn_menu.spr", 100, 140, 1);
  assets.PutText(folder + "/ui_pause.ini", ui.Text());
}

void AddBalloonArt(AssetSet& assets) {
  std::vector<Canvas> menu, shoot;
  for (uint32_t colour : Balloon) {
    menu.push_back(BalloonPicture(24, 36, colour));
    shoot.push_back(BalloonPicture(32, 46, colour));
  }
  AddFrames(assets, AssetNames::MenuBalloons, menu);
  AddFrames(assets, "balloon/shoot.spr", shoot);
  // Piece files count from 1 while the colours count from 0: balloon1_piece.spr has the colour of
  // frame 0 in the two balloon sprites. The fixed 6 needs at least that many entries in Balloon.
  for (int k = 0; k < 6; ++k) {
    std::vector<Canvas> pieces;
    for (int s = 0; s < 4; ++s) pieces.push_back(Shard(s, Balloon[k]));
    AddFrames(assets, "balloon/balloon" + std::to_string(k + 1) + "_piece.spr", pieces);
  }
}

void AddFireworksArt(AssetSet& assets) {
  std::vector<Canvas> rockets;
  for (uint32_t colour : {Red, Blue, Green}) {
    Canvas c(8, 16);
    c.FillRect(2, 3, 4, 10, colour);
    c.FillTriangle(2, 3, 5, 3, 3, 0, White);
    c.FillTriangle(0, 15, 2, 10, 2, 15, Yellow);
    c.FillTriangle(7, 15, 5, 10, 5, 15, Yellow);
    rockets.push_back(c);
  }
  AddFrames(assets, "gfx/bullet.spr", rockets);
  const uint32_t sparkColours[4] = {Yellow, White, Orange, Pink};
  for (int i = 0; i < 4; ++i) {
    std::vector<Canvas> frames;
    for (int f = 0; f < 4; ++f) {
      Canvas c(8, 8);
      // The arms shrink from 7 pixels to 5, 3 and 1 as the spark dies down, with the white centre
      // kept until the end.
      int r = 3 - f;
      c.FillRect(4 - r, 3, r * 2 + 1, 1, sparkColours[i]);
      c.FillRect(3, 4 - r, 1, r * 2 + 1, sparkColours[i]);
      c.Set(3, 3, White);
      frames.push_back(c);
    }
    AddFrames(assets, "gfx/sparks" + std::to_string(i + 1) + ".spr", frames,
              Animated({{"Show", 2, "ABCD", "", ""}}));
  }
  const uint32_t boom[5] = {Red, Yellow, Cyan, Green, Pink};
  const uint32_t firew[5] = {White, Orange, Purple, Blue, 0xFFE080};
  for (int i = 0; i < 5; ++i) {
    Canvas b(6, 6);
    b.FillCircle(3, 3, 2, boom[i]);
    b.Set(2, 2, White);
    AddSprite(assets, "gfx/boom" + std::to_string(i + 1) + ".spr", b);
    Canvas w(6, 6);
    w.FillRect(2, 0, 2, 6, firew[i]);
    w.FillRect(0, 2, 6, 2, firew[i]);
    AddSprite(assets, "gfx/firew" + std::to_string(i + 1) + ".spr", w);
  }
  for (int kind = 0; kind < 2; ++kind) {
    std::vector<Canvas> frames;
    for (int f = 0; f < 6; ++f) {
      Canvas c(48, 48);
      // The ring grows from radius 6 to 26 and thickens from 5 to 10 pixels. In frame 3, outer is
      // 18 and inner 10. The last ring is wider than the 48 pixel canvas and loses its outermost
      // edge.
      int outer = 6 + f * 4, inner = std::max(0, outer - 5 - f);
      uint32_t colour = kind ? MixColour(Cyan, White, f * 40) : MixColour(Yellow, Red, f * 40);
      c.Ring(24, 24, outer, inner, colour);
      if (f < 2) c.FillCircle(24, 24, 4 + f * 2, White);
      // The second kind adds eight dots two pixels outside the ring, 0.785 being about an eighth
      // of a turn in radians. In the last two frames some dots fall off the canvas: with outer 22
      // the first one would be at x 48.
      if (kind)
        for (int s = 0; s < 8; ++s)
          c.Set(24 + static_cast<int>(std::cos(s * 0.785) * (outer + 2)), 24 + static_cast<int>(std::sin(s * 0.785) * (outer + 2)),
                White);
      frames.push_back(c);
    }
    AddFrames(assets, kind ? "gfx/explode_space.spr" : "gfx/explode.spr", frames,
              Animated({{"Show", 2, "ABCDEF", "", ""}}));
  }
}

namespace {
// The backdrop of the title and exit pictures: sky, two hills and a row of balloons rising from the
// hills, all of them below the texts.
Canvas TitleBackdrop(uint32_t top, uint32_t bottom) {
  Canvas c(320, 240);
  c.VerticalGradient(0, 0, 320, 240, top, bottom);
  c.FillEllipse(60, 250, 140, 60, Green);
  c.FillEllipse(260, 260, 160, 70, DarkGreen);
  for (int i = 0; i < 6; ++i) {
    Canvas b = BalloonPicture(24, 36, Balloon[i]);
    // The balloons stand 50 apart and drop in steps of 12 that repeat after three, so i 4 lands at
    // 220,144. The lowest strings end at row 191, just where the hills begin.
    c.Blit(b, 20 + i * 50, 132 + (i % 3) * 12);
  }
  return c;
}
}  // namespace

// This one table gives both the words to draw and the area the splash stars must avoid, so a moved
// text takes its clear space with it. The path also matters, as AddSequencePictures picks the
// backdrop by its folder.
std::vector<SequencePicture> SequencePictures() {
  return {
      {"title/loading1.spr",
       {{"QUIMBEL", 160, 36, 6, Yellow, Orange}, {"FIVE JOBS A WEEK", 160, 100, 2, White, Cream}}},
      {"title/exit.spr", {{"THANKS FOR", 160, 50, 4, White, Cream}, {"PLAYING!", 160, 90, 4, Yellow, Orange}}},
      {"splashscreen/splashscreen.spr",
       {{"VELMAR ENGINE", 160, 160, 2, White, Sky}, {"MADE WITH OUR OWN TOOLS", 160, 190, 1, Sky, Sky}}},
  };
}

namespace {
// The engine's splash: a night sky with its stars, the engine's mark (a ring round a triangle) and its
// texts. A star keeps clear of the texts and of the gap between their lines (the block they make
// together), of the mark and of the top right corner, where the intro shows the version label, by a few
// pixels more than an edge of the picture may come to a text.
Canvas SplashBackdrop(const std::vector<SequenceText>& texts) {
  Canvas c(320, 240);
  c.VerticalGradient(0, 0, 320, 240, 0x101028, 0x2A2050);
  constexpr int Clear = 6;
  // The box starts inside out so that the first text sets all four sides. With no texts it stays
  // that way, nearText is false everywhere and no star is held back for it.
  int left = 320, right = 0, top = 240, bottom = 0;
  for (const SequenceText& t : texts) {
    const int half = PixelTextWidth(t.text, t.scale) / 2;
    left = std::min(left, t.cx - half), right = std::max(right, t.cx + half);
    top = std::min(top, t.y), bottom = std::max(bottom, t.y + PixelTextHeight(t.scale));
  }
  auto nearText = [&](int x, int y) {
    return x >= left - Clear && x <= right + Clear && y >= top - Clear && y < bottom + Clear;
  };
  for (int i = 0; i < 48; ++i) {
    // The positions are fixed by the index, so the sky is the same on each run. Star 1 falls at
    // 73,151 and is drawn; star 2 falls at 146,62, too near the mark, and is left out rather than
    // moved.
    const int x = (i * 73) % 320, y = (i * 151) % 240;
    const int dx = x - 160, dy = y - 100;
    // Squared distances avoid a root: within 52 pixels means at most 2704. The centre and the 46
    // must match the ring drawn below, and the triangle needs no test of its own because it lies
    // inside that ring.
    const bool nearMark = dx * dx + dy * dy <= (46 + Clear) * (46 + Clear);
    const bool nearLabel = x >= 240 && y < 24;
    if (!nearText(x, y) && !nearMark && !nearLabel) c.Set(x, y, White);
  }
  c.Ring(160, 100, 46, 40, Cyan);
  c.FillTriangle(132, 78, 188, 78, 160, 130, Cyan);
  return c;
}
}  // namespace

void AddSequencePictures(AssetSet& assets) {
  const uint32_t skies[2][2] = {{0x3A7BD5, 0xBDE6FF}, {0xF08A4B, 0xFFE3B0}};
  const std::vector<SequencePicture> pictures = SequencePictures();
  for (size_t i = 0; i < pictures.size(); ++i) {
    // Searching backwards from position 0 can only match at the very start, so this is a prefix
    // test. The other pictures take their sky by their place in the table, loading1 the blue one
    // and exit the orange one, so reordering the table changes the skies.
    const bool splash = pictures[i].sprName.rfind("splashscreen/", 0) == 0;
    Canvas picture = splash ? SplashBackdrop(pictures[i].texts) : TitleBackdrop(skies[i % 2][0], skies[i % 2][1]);
    for (const SequenceText& t : pictures[i].texts)
      DrawPixelTextCentred(picture, t.cx, t.y, t.text, t.scale, t.top, t.bottom, Ink);
    AddSprite(assets, pictures[i].sprName, picture, Opaque());
  }
}
