// The name entry's letter font: its '[' is the delete balloon's arrow, and it must not read as a plus
// sign, which a player takes for "add".
#include <vector>

#include "tests/tools/asset_fixture.h"
#include "velmar/gfx/font.h"
#include "velmar/gfx/sprite.h"

namespace {

// Stroke pixels of one character as the engine renders it: neither background nor outline. The outline
// surrounds every stroke, so the topmost drawn pixel gives its colour.
std::vector<std::vector<bool>> StrokeMask(Font& font, char code) {
  char text[2] = {code, 0};
  Sprite* sprite = font.RenderNarrowText(text, TextNoWrap, 0, 0, 0, 0, -1, 0);
  std::vector<std::vector<bool>> mask;
  if (sprite == nullptr) return mask;
  Image* image = sprite->GetImage();
  if (image != nullptr) {
    bool haveOutline = false;
    Rgb565 outline = 0;
    for (int32_t i = 0; i < image->width * image->height && !haveOutline; ++i) {
      if (image->pixels[i] != ColorKey) {
        outline = image->pixels[i];
        haveOutline = true;
      }
    }
    mask.assign(image->height, std::vector<bool>(image->width, false));
    for (int32_t y = 0; y < image->height; ++y) {
      for (int32_t x = 0; x < image->width; ++x) {
        Rgb565 p = image->pixels[y * image->width + x];
        mask[y][x] = p != ColorKey && p != outline;
      }
    }
  }
  delete sprite;
  return mask;
}

}  // namespace

TEST_F(AssetArchiveFixture, DeleteArrowOfTheNameEntryDoesNotReadAsAPlus) {
  Font font;
  ASSERT_EQ(font.Load(u"charfont", 0), 1);
  const std::vector<std::vector<bool>> arrow = StrokeMask(font, '[');
  const std::vector<std::vector<bool>> plus = StrokeMask(font, '+');
  ASSERT_FALSE(arrow.empty());
  ASSERT_FALSE(plus.empty());
  int32_t plusStrokes = 0, plusStrokesInArrow = 0, arrowStrokes = 0;
  for (size_t y = 0; y < plus.size(); ++y) {
    for (size_t x = 0; x < plus[y].size(); ++x) {
      if (!plus[y][x]) continue;
      ++plusStrokes;
      if (y < arrow.size() && x < arrow[y].size() && arrow[y][x]) ++plusStrokesInArrow;
    }
  }
  for (const std::vector<bool>& row : arrow) {
    for (bool stroke : row) arrowStrokes += stroke ? 1 : 0;
  }
  ASSERT_GT(plusStrokes, 0);
  ASSERT_GT(arrowStrokes, 0);
  // A glyph that holds the whole plus sign, with a pixel or two more, is seen as the plus sign.
  EXPECT_LT(plusStrokesInArrow, plusStrokes);
}
