// Hit test, quarter split, crop and the colour tools over pictures filled in the test.
#include <gtest/gtest.h>

#include "effects_fixture.h"
#include "game/effects/sprite_image_tools.h"
#include "tools/format_writers/rl_writer.h"
#include "velmar/gfx/sprite_layer.h"

namespace {

// A distinct colour per pixel that is never ColorKey.
Rgb565 Pattern(int x, int y) { return static_cast<Rgb565>((x * 37 + y * 101) & 0x7FFF); }

class SpriteImageToolsTest : public EffectsTest {};

TEST_F(SpriteImageToolsTest, HitTestRectangleEdges) {
  Sprite* sprite = MakeSprite(10, 8, 1, Pattern);
  sprite->x = 20;
  sprite->y = 30;
  struct Case {
    int32_t x, y, expected;
  };
  const Case cases[] = {
      {20, 30, 1}, {29, 37, 1}, {30, 30, 0}, {20, 38, 0}, {19, 30, 0}, {20, 29, 0}, {25, 34, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SpriteHitTest(c.x, c.y, sprite, false), c.expected) << c.x << "," << c.y;
    EXPECT_EQ(SpriteHitTest(c.x, c.y, sprite, true), c.expected) << c.x << "," << c.y;
  }
  delete sprite;
}

TEST_F(SpriteImageToolsTest, ExactHitLooksAtThePixel) {
  // Left half magenta; no alpha plane: magenta is a miss even without TRANS_COLOR.
  Sprite* keyed = MakeSprite(8, 4, 1, [](int x, int) { return x < 4 ? ColorKey : static_cast<Rgb565>(0x07E0); });
  ASSERT_EQ(keyed->flags & TRANS_COLOR, 0u);
  EXPECT_EQ(SpriteHitTest(1, 1, keyed, true), 0);
  EXPECT_EQ(SpriteHitTest(1, 1, keyed, false), 1);
  EXPECT_EQ(SpriteHitTest(5, 1, keyed, true), 1);
  // With an alpha plane only the level decides: magenta with alpha is a hit, any colour at 0 a miss.
  Sprite* alpha = MakeSprite(8, 4, 1, [](int, int) { return ColorKey; },
                             [](int x, int) { return static_cast<uint8_t>(x < 4 ? 0 : 9); });
  EXPECT_EQ(SpriteHitTest(1, 1, alpha, true), 0);
  EXPECT_EQ(SpriteHitTest(6, 1, alpha, true), 1);
  // A fully transparent sprite is hit by the rectangle test only.
  Sprite* clear = MakeSprite(4, 4, 1, [](int, int) { return ColorKey; });
  EXPECT_EQ(SpriteHitTest(2, 2, clear, false), 1);
  EXPECT_EQ(SpriteHitTest(2, 2, clear, true), 0);
  delete keyed;
  delete alpha;
  delete clear;
}

TEST_F(SpriteImageToolsTest, ExactHitUsesTheCurrentFrame) {
  // Frame 0 solid, frame 1 transparent.
  Sprite* sprite = MakeSprite(4, 4, 2, [](int, int y) { return y < 4 ? static_cast<Rgb565>(0x001F) : ColorKey; });
  EXPECT_EQ(SpriteHitTest(1, 1, sprite, true), 1);
  sprite->SetFrame(1);
  EXPECT_EQ(SpriteHitTest(1, 1, sprite, true), 0);
  delete sprite;
}

// A sprite over an RL picture decoded from the file bytes, cut into frames of frameHeight rows.
Sprite* RlSprite(const std::vector<uint8_t>& file, int32_t frameHeight) {
  Image* image = DecodeImage(file.data(), static_cast<uint32_t>(file.size()), 0);
  Sprite* sprite = new Sprite();
  if (image == nullptr) {
    ADD_FAILURE() << "the picture does not decode";
    return sprite;
  }
  gImageCache->Register(image);
  sprite->AttachImage(image);
  gImageCache->Release(image);
  sprite->description->Stripes = frameHeight;
  sprite->ResetFromDef();
  return sprite;
}

TEST_F(SpriteImageToolsTest, ExactHitWalksRunLengthCodes) {
  // Two 9 x 2 frames: runs, single pixels, transparent runs and a ColorKey entry (3).
  RlSpec spec;
  spec.width = 9;
  spec.height = 4;
  spec.palette = {0x0000, 0x07E0, 0x001F, ColorKey};
  const int T = RlTransparent;
  spec.pixels = {1, 1, 1, 1, T, T, T, 2, 3,   //
                 T, 2, T, 1, 1, 1, 1, 1, T,   //
                 3, 3, 3, T, 1, 2, 1, 2, 1,   //
                 T, T, T, T, T, T, T, T, 2};
  Sprite* sprite = RlSprite(WriteRl(spec), 2);
  ASSERT_TRUE(sprite->GetImage()->IsRl());
  for (int frame = 0; frame < 2; ++frame) {
    sprite->SetFrame(frame);
    for (int y = 0; y < 2; ++y) {
      for (int x = 0; x < 9; ++x) {
        int entry = spec.pixels[(frame * 2 + y) * 9 + x];
        int expected = entry == T || spec.palette[entry] == ColorKey ? 0 : 1;
        EXPECT_EQ(SpriteHitTest(x, y, sprite, true), expected) << frame << ":" << x << "," << y;
      }
    }
  }
  delete sprite;
}

TEST_F(SpriteImageToolsTest, ExactHitOnRunLengthLevels) {
  // With alpha levels the level decides: entry 1 (level 0) is a miss even though its colour is not the key.
  RlSpec spec;
  spec.width = 4;
  spec.height = 1;
  spec.palette = {0x0000, 0x07E0, ColorKey};
  spec.alphas = {32, 0, 20};
  spec.pixels = {1, 2, RlTransparent, 2};
  Sprite* levels = RlSprite(WriteRl(spec), 1);
  EXPECT_EQ(SpriteHitTest(0, 0, levels, true), 0);
  EXPECT_EQ(SpriteHitTest(1, 0, levels, true), 1);
  EXPECT_EQ(SpriteHitTest(2, 0, levels, true), 0);
  EXPECT_EQ(SpriteHitTest(3, 0, levels, true), 1);
  delete levels;
}

TEST_F(SpriteImageToolsTest, HitTestAddsTheLayerScrollAndCentresRotatedSprites) {
  SpriteLayer layer;
  Sprite* sprite = MakeSprite(6, 6, 1, Pattern);
  layer.AddSprite(sprite, 10, 10, 0, 0, 0, 0);
  layer.scrollX = 5;
  EXPECT_EQ(SpriteHitTest(5, 10, sprite, true), 1);  // its left edge
  EXPECT_EQ(SpriteHitTest(4, 10, sprite, true), 0);
  layer.scrollX = 0;
  // A rotated and zoomed sprite is placed by its centre: (10, 10) is its centre, (7, 7) its corner.
  sprite->AddFlags(RZ_ROTOZOOMED);
  EXPECT_EQ(SpriteHitTest(7, 7, sprite, true), 1);
  EXPECT_EQ(SpriteHitTest(6, 7, sprite, true), 0);
  EXPECT_EQ(SpriteHitTest(12, 12, sprite, true), 1);
  EXPECT_EQ(SpriteHitTest(13, 12, sprite, true), 0);
}

TEST_F(SpriteImageToolsTest, SplitIntoNewQuartersOfTheCurrentFrame) {
  // Two 7 x 5 frames with an alpha plane; the split takes frame 1 and leaves out column 6 and row 4.
  auto alphaOf = [](int x, int y) { return static_cast<uint8_t>((x + y) % 33); };
  Sprite* source = MakeSprite(7, 5, 2, Pattern, alphaOf);
  source->AddFlags(ALPHA_PIXEL | TRANS_COLOR);
  source->SetFrame(1);
  source->x = 40;
  source->y = 60;
  source->z = 9;
  SpriteArray* quarters = SplitSpriteIntoNew(source);
  ASSERT_NE(quarters, nullptr);
  ASSERT_EQ(quarters->count, 4);
  const int qx[4] = {0, 3, 0, 3}, qy[4] = {0, 0, 2, 2};
  for (int q = 0; q < 4; ++q) {
    Sprite* piece = quarters->data[q];
    EXPECT_EQ(piece->w, 3);
    EXPECT_EQ(piece->h, 2);
    EXPECT_EQ(piece->x, 40 + qx[q]);
    EXPECT_EQ(piece->y, 60 + qy[q]);
    EXPECT_EQ(piece->z, 0u);
    EXPECT_EQ(piece->layer, nullptr);
    EXPECT_EQ(piece->flags, source->flags);
    Image* image = piece->GetImage();
    ASSERT_TRUE(image->HasAlphaPlane());
    for (int y = 0; y < 2; ++y) {
      for (int x = 0; x < 3; ++x) {
        EXPECT_EQ(image->pixels[y * 3 + x], Pattern(qx[q] + x, 5 + qy[q] + y)) << q;
        EXPECT_EQ(image->alpha[y * 3 + x], alphaOf(qx[q] + x, 5 + qy[q] + y)) << q;
      }
    }
  }
  delete quarters;  // deletes the four sprites
  delete source;
  EXPECT_EQ(SplitSpriteIntoNew(nullptr), nullptr);
}

TEST_F(SpriteImageToolsTest, CropTakesTheRectangleWhateverTheCornerOrder) {
  Sprite* source = MakeSprite(40, 50, 1, Pattern);
  Sprite* a = CropSprite(source, 30, 40, 10, 20);
  Sprite* b = CropSprite(source, 10, 20, 30, 40);
  for (Sprite* crop : {a, b}) {
    ASSERT_EQ(crop->w, 20);
    ASSERT_EQ(crop->h, 20);
    EXPECT_EQ(crop->x, 0);
    EXPECT_EQ(crop->layer, nullptr);
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 20; ++x) ASSERT_EQ(crop->GetImage()->pixels[y * 20 + x], Pattern(10 + x, 20 + y));
  }
  delete a;
  delete b;
  EXPECT_EQ(CropSprite(nullptr, 0, 0, 5, 5), nullptr);
  delete source;
}

TEST_F(SpriteImageToolsTest, CropRunsOverTheWholeStripAndClearsWhatLiesOutside) {
  // Three 6 x 4 frames; a crop across frames 0 and 1 reaching past the right and bottom edges.
  auto alphaOf = [](int x, int y) { return static_cast<uint8_t>(1 + (x * y) % 32); };
  Sprite* source = MakeSprite(6, 4, 3, Pattern, alphaOf);
  Sprite* crop = CropSprite(source, 3, 2, 9, 15);
  ASSERT_EQ(crop->w, 6);
  ASSERT_EQ(crop->GetImage()->height, 13);
  Image* image = crop->GetImage();
  ASSERT_TRUE(image->HasAlphaPlane());
  for (int y = 0; y < 13; ++y) {
    for (int x = 0; x < 6; ++x) {
      int sx = 3 + x, sy = 2 + y;
      bool inside = sx < 6 && sy < 12;
      EXPECT_EQ(image->pixels[y * 6 + x], inside ? Pattern(sx, sy) : ColorKey) << x << "," << y;
      EXPECT_EQ(image->alpha[y * 6 + x], inside ? alphaOf(sx, sy) : 0) << x << "," << y;
    }
  }
  delete crop;
  // Entirely outside: a blank crop of the asked size.
  Sprite* away = CropSprite(source, -20, -20, -10, -15);
  EXPECT_EQ(away->w, 10);
  EXPECT_EQ(away->GetImage()->pixels[0], ColorKey);
  delete away;
  delete source;
}

// 8-bit channels of a pixel as the colour tools read them.
void Channels(Rgb565 p, int* r, int* g, int* b) {
  *r = (p >> 11) << 3;
  *g = ((p >> 5) & 0x3F) << 2;
  *b = (p & 0x1F) << 3;
}
Rgb565 Join(int r, int g, int b) { return static_cast<Rgb565>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3)); }

TEST_F(SpriteImageToolsTest, FilterModesOverTheFirstFrames) {
  const Rgb565 colours[] = {0xF800, 0x07E0, 0x001F, 0x8A52, 0x1234, 0xFFFF};
  for (int mode = 0; mode <= 5; ++mode) {
    // Two 6 x 1 frames of the colours, and a magenta pixel that no mode touches.
    Sprite* sprite = MakeSprite(7, 1, 2, [&](int x, int) { return x < 6 ? colours[x] : ColorKey; });
    FilterSpriteColours(sprite, mode, 1);
    Image* image = sprite->GetImage();
    for (int x = 0; x < 6; ++x) {
      int r, g, b;
      Channels(colours[x], &r, &g, &b);
      Rgb565 expected;
      switch (mode) {
        case 0: expected = Join(r, (r / 5) & 0xFC, (r / 5) & 0xF8); break;
        case 1: expected = Join(r, 0, 0); break;
        case 2: expected = Join(0, g, 0); break;
        case 3: expected = Join(0, 0, b); break;
        case 4: {
          int m = std::max(r, std::max(g, b));
          expected = Join(m & 0xF8, m & 0xFC, m & 0xF8);
          break;
        }
        default: expected = static_cast<Rgb565>((colours[x] & 0x1F) | ((colours[x] & 0xE781) >> 1)); break;
      }
      EXPECT_EQ(image->pixels[x], expected) << "mode " << mode << " pixel " << x;
      EXPECT_EQ(image->pixels[7 + x], colours[x]) << "frame 1 untouched, mode " << mode;
    }
    EXPECT_EQ(image->pixels[6], ColorKey);
    delete sprite;
  }
}

TEST_F(SpriteImageToolsTest, TintKeepsChannelsThatWouldLeaveTheirRange) {
  Sprite* sprite = MakeSprite(3, 1, 1, [](int x, int) { return x == 0 ? Join(0xF8, 0x10, 0x08) : x == 1 ? ColorKey : Join(0x40, 0x40, 0x40); });
  TintSprite(sprite, 16, -32, -16);
  Image* image = sprite->GetImage();
  EXPECT_EQ(image->pixels[0], Join(0xF8, 0x10, 0x08));  // 0xF8 + 16 and 0x10 - 32 and 0x08 - 16 leave 0..255
  EXPECT_EQ(image->pixels[1], ColorKey);
  EXPECT_EQ(image->pixels[2], Join(0x50, 0x20, 0x30));
  delete sprite;
}

TEST_F(SpriteImageToolsTest, CollectColourPixelsColumnsFirstClampedToTheLastFrame) {
  const Rgb565 mark = 0x1234;
  // Two 3 x 2 frames; frame 1 holds the mark at (2, 0), (0, 1) and (2, 1).
  Sprite* sprite = MakeSprite(3, 2, 2, [&](int x, int y) {
    bool marked = y >= 2 && ((x == 2) || (x == 0 && y == 3));
    return marked ? mark : static_cast<Rgb565>(0);
  });
  GrowArray<PixelCoord*, OwnsBlocks> list;
  CollectColourPixels(sprite, 7, mark, &list);  // frame 7 is past the last: frame 1
  ASSERT_EQ(list.count, 3);
  const int expected[3][2] = {{0, 1}, {2, 0}, {2, 1}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(list.data[i]->x, expected[i][0]);
    EXPECT_EQ(list.data[i]->y, expected[i][1]);
  }
  list.Clear();
  CollectColourPixels(sprite, 0, mark, &list);
  EXPECT_EQ(list.count, 0);
  delete sprite;
}

}  // namespace
