// What a sprite layer draws: the blitter it chooses for each sprite, the sprites it skips, and its
// capture into an image.
#include <algorithm>
#include <cstring>

#include "gfx_fixture.h"
#include "tools/format_writers/rl_writer.h"
#include "velmar/gfx/sprite_layer.h"

namespace {

constexpr Rgb565 Background = 0x0841;

Rgb565 Pattern(int x, int y) { return static_cast<Rgb565>(0x8000 | (x * 37 + y * 11)); }

class LayerDrawTest : public GfxTest {
 protected:
  // The layer's draw of one sprite with the given look at (40, 30), on a 120 x 100 canvas.
  Canvas DrawOne(uint32_t flags, int32_t zoom, Fixed16 angle, SpriteDef* def = nullptr) {
    SpriteLayer layer;
    layer.SetSize(120, 100);
    Sprite* sprite = new Sprite();
    UseDef(sprite, def != nullptr ? def : Def());
    sprite->flags = flags;
    sprite->zoom = zoom;
    sprite->angle = angle;
    layer.AddSprite(sprite, 40, 30, 0, 0, 0, 0);
    Canvas canvas(120, 100, Background);
    DrawTarget t = canvas.Target();
    layer.Draw(&t);
    lastFlags = sprite->flags;
    return canvas;
  }
  SpriteDef* Def() {
    if (def_ == nullptr) def_ = MakeDef(MakeImage(14, 9, Pattern), 0);
    return def_;
  }
  static bool Untouched(const Canvas& c) {
    for (Rgb565 p : c.pixels)
      if (p != Background) return false;
    return true;
  }

  uint32_t lastFlags = 0;
  SpriteDef* def_ = nullptr;
};

TEST_F(LayerDrawTest, UnscaledDrawCopiesTheFrame) {
  Canvas c = DrawOne(0, ZoomOne, 0);
  for (int y = 0; y < 100; ++y) {
    for (int x = 0; x < 120; ++x) {
      bool inside = x >= 40 && x < 54 && y >= 30 && y < 39;
      ASSERT_EQ(c.At(x, y), inside ? Pattern(x - 40, y - 30) : Background) << x << "," << y;
    }
  }
}

TEST_F(LayerDrawTest, ZoomedAtFullSizeIsDrawnUnscaled) {
  EXPECT_EQ(DrawOne(RZ_ZOOMED, ZoomOne, 0).pixels, DrawOne(0, ZoomOne, 0).pixels);
  EXPECT_EQ(DrawOne(RZ_HQZOOMED | GRAB_RIGHT, ZoomOne, 0).pixels, DrawOne(GRAB_RIGHT, ZoomOne, 0).pixels);
  // Zoomed and turned bits together at 100 % take the unscaled path too, at their anchor.
  EXPECT_EQ(DrawOne(RZ_ZOOMED | RZ_ROTOZOOMED, ZoomOne, 0).pixels, DrawOne(0, ZoomOne, 0).pixels);
}

TEST_F(LayerDrawTest, TurnedAtFullSizeAndNoAngleIsDrawnCentred) {
  Canvas turned = DrawOne(RZ_ROTOZOOMED | GRAB_BOTTOM, ZoomOne, 0);
  EXPECT_EQ(lastFlags, static_cast<uint32_t>(RZ_ROTOZOOMED | GRAB_BOTTOM));  // the anchor is restored
  EXPECT_EQ(turned.pixels, DrawOne(GRAB_CENTER, ZoomOne, 0).pixels);
}

TEST_F(LayerDrawTest, CombinationsAndSkippedSpritesDrawNothing) {
  EXPECT_TRUE(Untouched(DrawOne(RZ_ZOOMED | RZ_ROTOZOOMED, 2048, 0)));
  EXPECT_TRUE(Untouched(DrawOne(RZ_ZOOMED | RZ_HQZOOMED, 2048, 0)));
  EXPECT_TRUE(Untouched(DrawOne(INVISIBLE, ZoomOne, 0)));
  EXPECT_FALSE(Untouched(DrawOne(0, ZoomOne, 0)));
  EXPECT_FALSE(Untouched(DrawOne(RZ_ZOOMED, 2048, 0)));
  EXPECT_FALSE(Untouched(DrawOne(RZ_ROTOZOOMED, 1500, 30 * 65536)));
  // Layer alpha 0 is skipped.
  SpriteLayer layer;
  layer.SetSize(120, 100);
  Sprite* faded = new Sprite();
  UseDef(faded, Def());
  layer.AddSprite(faded, 0, 0, 0, 0, ALPHA_LAYER, 0);
  faded->SetAlpha(0);
  // A sprite without a description has nothing to draw.
  layer.AddSprite(new Sprite(), 10, 10, 0, 0, 0, 0);
  Canvas c(120, 100, Background);
  DrawTarget t = c.Target();
  layer.Draw(&t);
  EXPECT_TRUE(Untouched(c));
}

TEST_F(LayerDrawTest, RunLengthPicturesAreOnlyDrawnUnscaled) {
  RlSpec spec;
  spec.width = 8;
  spec.height = 4;
  spec.palette = {0x0000, 0xFFFF, 0x07E0};
  for (int i = 0; i < 32; ++i) spec.pixels.push_back(1 + i % 2);
  std::vector<uint8_t> file = WriteRl(spec);
  Image* image = DecodeImage(file.data(), static_cast<uint32_t>(file.size()), 0);
  ASSERT_NE(image, nullptr);
  ASSERT_TRUE(image->IsRl());
  gImageCache->Register(image);
  SpriteDef* def = MakeDef(image, 0);
  EXPECT_FALSE(Untouched(DrawOne(0, ZoomOne, 0, def)));
  EXPECT_TRUE(Untouched(DrawOne(RZ_ZOOMED, 2048, 0, def)));
  EXPECT_TRUE(Untouched(DrawOne(RZ_ROTOZOOMED, 2048, 65536, def)));
  EXPECT_TRUE(Untouched(DrawOne(RZ_HQZOOMED, 512, 0, def)));
}

// A row whose codes cover fewer pixels than the width draws its codes and leaves the rest of its width
// as it was; it never reads on into the next row's codes.
TEST_F(LayerDrawTest, RunLengthRowsShorterThanTheWidthDrawOnlyTheirCodes) {
  constexpr Rgb565 A = 0xF800, B = 0x07E0;
  const std::vector<std::vector<uint8_t>> rows = {{1, 1}, {254, 2, 4}, {}, {255, 1, 1}, {2, 2, 2, 2}};
  std::vector<uint8_t> file = WriteRlRows(4, 5, {0, A, B}, {}, rows);
  Image* image = DecodeImage(file.data(), static_cast<uint32_t>(file.size()), 0);
  ASSERT_NE(image, nullptr);
  gImageCache->Register(image);
  SpriteDef* def = MakeDef(image, 0);
  // What each row shows, from its codes alone ('.' the background left as it was).
  const char* expected[] = {"AA..", "BBBB", "....", ".A..", "BBBB"};
  for (uint32_t flags : {0u, static_cast<uint32_t>(RZ_ZOOMED)}) {
    Canvas c = DrawOne(flags, ZoomOne, 0, def);
    for (int y = 0; y < 100; ++y) {
      for (int x = 0; x < 120; ++x) {
        const bool inside = x >= 40 && x < 44 && y >= 30 && y < 35;
        const char want = inside ? expected[y - 30][x - 40] : '.';
        ASSERT_EQ(c.At(x, y), want == 'A' ? A : want == 'B' ? B : Background) << x << "," << y;
      }
    }
  }
}

// A capture draws an RL picture that carries RZ_ZOOMED (as every UI element sprite does) as the screen
// does: at 100 % unscaled, at another zoom not at all.
TEST_F(LayerDrawTest, RenderToImageDrawsZoomFlaggedRunLengthPicturesAsTheScreenDoes) {
  RlSpec spec;
  spec.width = 8;
  spec.height = 4;
  spec.palette = {0x0000, 0xFFFF, 0x07E0};
  for (int i = 0; i < 32; ++i) spec.pixels.push_back(i % 5 == 0 ? RlTransparent : 1 + i % 2);
  std::vector<uint8_t> file = WriteRl(spec);
  Image* image = DecodeImage(file.data(), static_cast<uint32_t>(file.size()), 0);
  ASSERT_NE(image, nullptr);
  gImageCache->Register(image);
  SpriteDef* def = MakeDef(image, 0);
  for (int32_t zoom : {ZoomOne, 2048}) {
    SCOPED_TRACE(zoom);
    SpriteLayer layer;
    Sprite* sprite = new Sprite();
    UseDef(sprite, def);
    sprite->zoom = zoom;
    layer.AddSprite(sprite, 5, 3, 0, 0, RZ_ZOOMED, 0);
    Sprite capture;
    capture.CreateBlank(50, 40);
    Rgb565* pixels = capture.GetImage()->pixels;
    for (int i = 0; i < 50 * 40; ++i) pixels[i] = Background;
    layer.RenderToImage(&capture, 0, 0, 50, 40);
    for (int y = 0; y < 40; ++y) {
      for (int x = 0; x < 50; ++x) {
        Rgb565 want = Background;
        if (zoom == ZoomOne && x >= 5 && x < 13 && y >= 3 && y < 7) {
          const int32_t p = spec.pixels[static_cast<size_t>((y - 3) * 8 + (x - 5))];
          if (p != RlTransparent) want = spec.palette[static_cast<size_t>(p)];
        }
        ASSERT_EQ(pixels[y * 50 + x], want) << x << "," << y;
      }
    }
  }
}

TEST_F(LayerDrawTest, RenderToImageStaysInsideTheImage) {
  SpriteLayer layer;
  layer.SetPosition(500, 500);  // the layer's own position and scroll are not applied
  layer.SetScroll(77, 77);
  Sprite* a = new Sprite();
  UseDef(a, Def());
  layer.AddSprite(a, -5, -3, 0, 0, 0, 0);
  Sprite* b = new Sprite();
  UseDef(b, Def());
  layer.AddSprite(b, 42, 35, 1, 0, 0, 0);  // partly beyond the 50 x 40 capture

  // The same sprites drawn by the layer into a 50 x 40 canvas give the expected picture.
  SpriteLayer reference;
  reference.SetSize(50, 40);
  reference.AddSprite(new Sprite(*a), -5, -3, 0, 0, 0, 0);
  reference.AddSprite(new Sprite(*b), 42, 35, 1, 0, 0, 0);

  struct Case {
    int32_t x, y, w, h;
  };
  const Case cases[] = {{0, 0, 50, 40}, {-10, -10, 100, 100}, {10, 5, 20, 10}, {45, 0, 1000, 1000}, {60, 0, 5, 5}};
  for (const Case& area : cases) {
    Sprite capture;
    capture.CreateBlank(50, 40);
    Rgb565* pixels = capture.GetImage()->pixels;
    for (int i = 0; i < 50 * 40; ++i) pixels[i] = Background;
    layer.RenderToImage(&capture, area.x, area.y, area.w, area.h);

    Canvas expected(50, 40, Background);
    DrawTarget t = expected.Target();
    t.clipLeft = std::max(area.x, 0);
    t.clipTop = std::max(area.y, 0);
    t.clipRight = std::min(area.x + area.w, 50);
    t.clipBottom = std::min(area.y + area.h, 40);
    if (t.clipLeft < t.clipRight && t.clipTop < t.clipBottom) reference.Draw(&t);
    EXPECT_EQ(0, std::memcmp(pixels, expected.pixels.data(), 50 * 40 * 2)) << area.x << "," << area.y;
  }
}

}  // namespace
