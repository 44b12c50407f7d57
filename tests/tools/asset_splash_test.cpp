// The engine's splash picture: a night sky whose stars keep clear of the texts drawn into the picture and
// of the corner where the intro shows the version label over it.
#include <algorithm>
#include <string>
#include <vector>

#include "tests/tools/asset_fixture.h"
#include "tests/tools/asset_picture.h"
#include "tools/assets/asset_parts.h"
#include "tools/assets/pixel_font.h"
#include "velmar/gfx/font.h"
#include "velmar/gfx/sprite.h"

class SplashArtTest : public AssetArchiveFixture {};

// A star is a bright pixel of the sky (not a letter, nor the engine's cyan mark). None lies within Clear
// pixels of a letter (outline included), nor in the gap between two lines of text (the letters' block
// with the same room around it, where a lone star reads as a stray mark), nor in the top right corner
// the version label takes with the same room around it; and the sky keeps a good few stars.
TEST_F(SplashArtTest, StarsKeepClearOfTheTextsAndTheVersionLabel) {
  constexpr int Clear = 4;
  const std::string file = "splashscreen/splashscreen.spr";
  const std::vector<SequencePicture> pictures = SequencePictures();
  auto splash = std::find_if(pictures.begin(), pictures.end(), [&](const SequencePicture& p) { return p.sprName == file; });
  ASSERT_NE(splash, pictures.end()) << "the splash is not among the intro's pictures";
  SpriteDef* def = AcquireDef(file);
  ASSERT_NE(def, nullptr);
  Picture shown;
  shown.w = def->image->width, shown.h = FrameHeight(def);
  for (int i = 0; i < shown.w * shown.h; ++i) shown.pixels.push_back(Expand565(def->image->pixels[i]));
  ReleaseDef(def);
  // Where the letters lie, drawn once more on their own.
  Canvas letters(shown.w, shown.h);
  for (const SequenceText& t : splash->texts)
    DrawPixelTextCentred(letters, t.cx, t.y, t.text, t.scale, 0xFFFFFF, 0xFFFFFF, 0x000000);
  ASSERT_FALSE(splash->texts.empty());
  // The version label in the intro's label font, right-aligned a few pixels from the top right corner:
  // a version of up to two digits a part.
  Font font;
  ASSERT_EQ(font.Load(u"gf_version", 0), 1);
  char version[] = "V00.00.00";
  Sprite* label = font.RenderNarrowText(version, TextNoWrap, 0, 0, TextOutlineNone, TextAlignLeft, -1, 0);
  ASSERT_NE(label, nullptr);
  const int labelLeft = shown.w - label->w - 10 - Clear, labelBottom = label->h + 10 + Clear;
  delete label;
  auto nearLetter = [&](int x, int y) {
    for (int dy = -Clear; dy <= Clear; ++dy)
      for (int dx = -Clear; dx <= Clear; ++dx) {
        const int px = x + dx, py = y + dy;
        if (px >= 0 && py >= 0 && px < shown.w && py < shown.h && letters.Get(px, py) != KeyColour) return true;
      }
    return false;
  };
  int blockLeft = shown.w, blockRight = -1, blockTop = shown.h, blockBottom = -1;
  for (int y = 0; y < shown.h; ++y)
    for (int x = 0; x < shown.w; ++x)
      if (letters.Get(x, y) != KeyColour)
        blockLeft = std::min(blockLeft, x), blockRight = std::max(blockRight, x), blockTop = std::min(blockTop, y),
        blockBottom = std::max(blockBottom, y);
  ASSERT_GE(blockRight, 0) << "no letters";
  auto inBlock = [&](int x, int y) {
    return x >= blockLeft - Clear && x <= blockRight + Clear && y >= blockTop - Clear && y <= blockBottom + Clear;
  };
  int stars = 0, close = 0, firstX = 0, firstY = 0;
  for (int y = 0; y < shown.h; ++y)
    for (int x = 0; x < shown.w; ++x) {
      if (letters.Get(x, y) != KeyColour || Luminance(shown.At(x, y)) < 0.8) continue;
      ++stars;
      if ((nearLetter(x, y) || inBlock(x, y) || (x >= labelLeft && y < labelBottom)) && close++ == 0) firstX = x, firstY = y;
    }
  EXPECT_GE(stars, 20) << "a starless sky";
  EXPECT_EQ(close, 0) << "a star at " << firstX << "," << firstY << " by a text or the version label";
}
