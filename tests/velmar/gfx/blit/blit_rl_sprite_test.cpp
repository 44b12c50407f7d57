// The run-length blitter: clipping by walking codes, its table of modes against the same picture as a
// colour-keyed BMP, per-entry alpha, and malformed codes.
#include <gtest/gtest.h>

#include "tests/support/lane_widths.h"

#include <random>

#include "tests/velmar/gfx/blit/blit_test_util.h"
#include "tools/format_writers/bmp_writer.h"
#include "tools/format_writers/rl_writer.h"

using namespace blit_test;

namespace {

Image* Decode(const std::vector<uint8_t>& file, uint32_t flags = LoadOutput565) {
  return DecodeImage(file.data(), uint32_t(file.size()), flags);
}

// Palette entry i of the test palettes.
uint16_t PaletteColor(int32_t i) {
  const uint16_t c = uint16_t(0x3A5F * (i + 1) + 0x0841 * (i % 3));
  return c == ColorKey ? 0x1234 : c;
}

std::vector<uint16_t> Palette(int32_t n) {
  std::vector<uint16_t> p;
  for (int32_t i = 0; i < n; ++i) p.push_back(PaletteColor(i));
  return p;
}

// One row of one frame drawn at (x, 0) with the given clip on a 20 x 1 canvas of 0xAAAA.
Canvas DrawRow(const std::vector<uint8_t>& codes, uint16_t width, int32_t x, int32_t left, int32_t right,
               uint32_t flags = 0) {
  Canvas canvas(20, 1, 0xAAAA);
  Sprite sprite;
  AttachTo(&sprite, Decode(WriteRlRows(width, 1, Palette(10), {}, {codes})), flags, x, 0);
  EXPECT_NE(sprite.GetImage(), nullptr);
  const BlitClip clip = ClipRect(left, 0, right, 1);
  BlitSprite(nullptr, canvas.Target(), &sprite, &clip);
  return canvas;
}

TEST(BlitRlSprite, LeftClipInsideARun) {
  ForEachLaneWidth([&] {
    const Canvas c = DrawRow({254, 7, 5}, 5, 10, 12, 20);
    for (int32_t x = 0; x < 20; ++x) EXPECT_EQ(c.At(x, 0), x >= 12 && x <= 14 ? PaletteColor(7) : 0xAAAA) << x;
  });
}

TEST(BlitRlSprite, LeftClipInsideASkipAndRightClipBeforeAPixel) {
  ForEachLaneWidth([&] {
    const Canvas c = DrawRow({255, 4, 3}, 5, 10, 12, 20);
    for (int32_t x = 0; x < 20; ++x) EXPECT_EQ(c.At(x, 0), x == 14 ? PaletteColor(3) : 0xAAAA) << x;
    const Canvas d = DrawRow({255, 4, 3}, 5, 10, 12, 14);
    for (int32_t x = 0; x < 20; ++x) EXPECT_EQ(d.At(x, 0), 0xAAAA) << x;
  });
}

TEST(BlitRlSprite, RunsAreCutAtBothEdges) {
  ForEachLaneWidth([&] {
    // Codes: 2 singles, a run of 6 of entry 4, a skip of 3, a run of 5 of entry 9: 16 pixels at x = 2.
    const std::vector<uint8_t> codes = {1, 2, 254, 4, 6, 255, 3, 254, 9, 5};
    auto expected = [](int32_t col) -> uint16_t {
      if (col == 0) return PaletteColor(1);
      if (col == 1) return PaletteColor(2);
      if (col < 8) return PaletteColor(4);
      if (col < 11) return 0xAAAA;
      return PaletteColor(9);
    };
    for (int32_t left = 0; left <= 19; ++left)
      for (int32_t right = left + 1; right <= 20; ++right) {
        const Canvas c = DrawRow(codes, 16, 2, left, right);
        for (int32_t x = 0; x < 20; ++x) {
          const bool inside = x >= left && x < right && x >= 2 && x < 18;
          ASSERT_EQ(c.At(x, 0), inside ? expected(x - 2) : 0xAAAA) << left << ".." << right << " at " << x;
        }
      }
  });
}

TEST(BlitRlSprite, EveryClipOfRowsOfEachShapeShowsTheirPixels) {
  // Rows as pixels, coded by the writer: runs, pairs and single pixels, single transparent pixels and
  // skips, in every order, and in particular a run or a pixel followed by a transparent tail, which the
  // writer codes as a skip ending the row. The reference is the pixel row itself.
  constexpr int32_t T = RlTransparent;
  const std::vector<std::vector<int32_t>> rows = {
      {7, 7, 7, 7, 7, T, T, T, T},           // run, skip tail
      {7, 7, 7, 7, T},                       // run, one transparent pixel
      {7, 7, 7, 7, T, T},                    // run, the shortest skip
      {2, 3, T, T, T, T},                    // single pixels, skip tail
      {3, 3, T, T, T},                       // a pair coded as two pixels, skip tail
      {T, T, T, 5, 5, 5, 5},                 // skip, run to the end
      {T, 6, 6, 6, T, T, T, 8, 8, 8, 8, T, T},  // pixel, run, skip, run, skip tail
      {0, 0, 0, T, T, T},                    // a run of entry 0 (never a single code), skip tail
      {9, T, 9, T, 9, T, T},                 // pixels between single transparent pixels, skip tail
      {4, 4, 4, 1, 1, 1, 1, 1, T, T, T, T, T, T},  // two runs, long skip tail
  };
  // The first row ends in the two codes that matter: a run, then a skip.
  ASSERT_EQ(EncodeRlRow(rows[0].data(), uint32_t(rows[0].size())), (std::vector<uint8_t>{254, 7, 5, 255, 4}));
  constexpr int32_t X = 3;
  ForEachLaneWidth([&] {
    for (size_t r = 0; r < rows.size(); ++r) {
      const std::vector<int32_t>& pixels = rows[r];
      const int32_t width = int32_t(pixels.size());
      const std::vector<uint8_t> codes = EncodeRlRow(pixels.data(), uint32_t(width));
      for (int32_t left = 0; left <= 19; ++left)
        for (int32_t right = left + 1; right <= 20; ++right) {
          const Canvas c = DrawRow(codes, uint16_t(width), X, left, right);
          for (int32_t x = 0; x < 20; ++x) {
            const bool inside = x >= left && x < right && x >= X && x < X + width;
            const int32_t v = inside ? pixels[size_t(x - X)] : T;
            ASSERT_EQ(c.At(x, 0), v == T ? 0xAAAA : PaletteColor(v))
                << "row " << r << " clip " << left << ".." << right << " at " << x;
          }
        }
    }
  });
}

TEST(BlitRlSprite, TransparentCodesLeaveTheTargetInEveryMode) {
  ForEachLaneWidth([&] {
    const std::vector<uint8_t> alphas(10, 16);
    for (uint32_t flags : {0u, 1u, 2u, 3u, 0x10u, 0x1000u, 0x2000u, 0x4000u}) {
      Canvas canvas(4, 1, 0x5A5A);
      Sprite sprite;
      const bool entryAlpha = flags == 2 || flags == 3;
      AttachTo(&sprite, Decode(WriteRlRows(4, 1, Palette(10), entryAlpha ? alphas : std::vector<uint8_t>{}, {{0, 255, 2, 0}})),
               flags, 0, 0, 20);
      const BlitClip clip = canvas.All();
      BlitSprite(nullptr, canvas.Target(), &sprite, &clip);
      EXPECT_EQ(std::count(canvas.px.begin(), canvas.px.end(), 0x5A5A), 4) << flags;
    }
  });
}

// A picture of palette indices (or transparent) that is both an RL file and a 32-bit BMP whose
// transparent pixels are ColorKey and whose alpha bytes give the entries' levels.
struct TwinPicture {
  int32_t w = 61, h = 7;
  std::vector<int32_t> indices;
  std::vector<uint16_t> palette;
  std::vector<uint8_t> levels;

  explicit TwinPicture(uint32_t seed) {
    std::mt19937 rng(seed);
    // 256 entries so that 0, 254 and 255 (only reachable through runs) occur; levels 0..32.
    for (int32_t i = 0; i < 256; ++i) {
      palette.push_back(PaletteColor(i));
      levels.push_back(uint8_t(rng() % 33));
    }
    for (int32_t y = 0; y < h; ++y) {
      int32_t x = 0;
      while (x < w) {
        const int32_t kind = int32_t(rng() % 4);
        // Short runs, and long ones that fill groups of lanes of either width.
        const int32_t len = kind == 3 && rng() % 2 == 0 ? 8 + int32_t(rng() % 33) : 1 + int32_t(rng() % 6);
        const int32_t v = kind == 0 ? RlTransparent : kind == 1 ? int32_t(rng() % 3) * 127 : int32_t(rng() % 256);
        for (int32_t k = 0; k < len && x < w; ++k, ++x) indices.push_back(v);
      }
    }
  }

  Image* Rl(bool withLevels) const {
    RlSpec spec;
    spec.width = uint16_t(w);
    spec.height = uint16_t(h);
    spec.palette = palette;
    if (withLevels) spec.alphas = levels;
    spec.pixels = indices;
    return Decode(WriteRl(spec));
  }

  Image* Bmp(bool withLevels) const {
    BmpSpec spec;
    spec.width = w;
    spec.height = h;
    spec.bitCount = 32;
    for (int32_t v : indices) {
      // 8-bit channels that convert back to exactly the 16-bit colour.
      const uint16_t p = v == RlTransparent ? ColorKey : palette[size_t(v)];
      const uint32_t rgb = (uint32_t(Red(p)) << 19) | (uint32_t(Green(p)) << 10) | (uint32_t(Blue(p)) << 3);
      const uint32_t level = v == RlTransparent ? 0 : withLevels ? levels[size_t(v)] : 32;
      spec.pixels.push_back((level >= 32 ? 0xFFu : level * 8) << 24 | rgb);
    }
    return Decode(WriteBmp(spec));
  }
};

TEST(BlitRlSprite, MatchesTheSamePictureAsAKeyedBmpInEveryModeBothDraw) {
  ForEachLaneWidth([&] {
    struct Twin { uint32_t rlFlags, bmpFlags; bool levels; };
    const Twin modes[] = {
        {0x0000, 0x0010, false}, {0x0010, 0x0010, false}, {0x0001, 0x0011, false}, {0x0011, 0x0011, false},
        {0x0002, 0x0012, true},  {0x0003, 0x0013, true},  {0x1000, 0x1010, false}, {0x2000, 0x2010, false},
        {0x4000, 0x4010, false},
    };
    const BlitClip clips[] = {ClipRect(0, 0, 72, 12), ClipRect(7, 2, 72, 12), ClipRect(0, 0, 19, 8),
                              ClipRect(9, 3, 14, 6), ClipRect(12, 0, 13, 12), ClipRect(30, 0, 53, 12)};
    for (uint32_t seed : {1u, 2u, 3u}) {
      const TwinPicture picture(seed);
      for (const Twin& m : modes) {
        for (uint8_t alpha : {uint8_t(0), uint8_t(13), uint8_t(32)}) {
          for (const BlitClip& clip : clips) {
            auto background = [](int32_t x, int32_t y) { return uint16_t(0x1C67 * (x + 3 * y) ^ (y * 0x0841)); };
            Canvas rlCanvas(72, 12, background), bmpCanvas(72, 12, background);
            Sprite rl, bmp;
            AttachTo(&rl, picture.Rl(m.levels), m.rlFlags, 5, 2, alpha);
            AttachTo(&bmp, picture.Bmp(m.levels), m.bmpFlags, 5, 2, alpha);
            ASSERT_NE(rl.GetImage(), nullptr);
            ASSERT_NE(bmp.GetImage(), nullptr);
            ASSERT_TRUE(rl.GetImage()->IsRl());
            BlitSprite(nullptr, rlCanvas.Target(), &rl, &clip);
            BlitSprite(nullptr, bmpCanvas.Target(), &bmp, &clip);
            ASSERT_EQ(rlCanvas.px, bmpCanvas.px) << std::hex << "rl mode " << m.rlFlags << std::dec << " alpha "
                                                 << int(alpha) << " seed " << seed << " clip " << clip.left;
          }
        }
      }
    }
  });
}

TEST(BlitRlSprite, DrawsTheCurrentFrame) {
  // Three frames of 4 x 2; each row is one run of entry (frame * 2 + row + 1).
  std::vector<std::vector<uint8_t>> rows;
  for (int32_t r = 0; r < 6; ++r) rows.push_back({254, uint8_t(r + 1), 4});
  for (int32_t frame = 0; frame < 3; ++frame) {
    Canvas canvas(6, 4, 0xAAAA);
    Sprite sprite;
    AttachTo(&sprite, Decode(WriteRlRows(4, 6, Palette(10), {}, rows)), 0, 1, 1);
    sprite.h = 2;
    sprite.frameOffset = frame * 4 * 2;
    const BlitClip clip = canvas.All();
    BlitSprite(nullptr, canvas.Target(), &sprite, &clip);
    for (int32_t y = 0; y < 4; ++y)
      for (int32_t x = 0; x < 6; ++x) {
        const bool inside = x >= 1 && x < 5 && y >= 1 && y < 3;
        ASSERT_EQ(canvas.At(x, y), inside ? PaletteColor(frame * 2 + (y - 1) + 1) : 0xAAAA) << frame;
      }
  }
}

TEST(BlitRlSprite, EntryAlphaLevelsAndFlags) {
  ForEachLaneWidth([&] {
    // Entry 1 at level 32, entry 2 at level 16.
    const std::vector<uint8_t> levels = {0, 32, 16};
    const std::vector<uint16_t> palette = {0x0000, 0xF800, 0x07FF};
    const std::vector<uint8_t> file = WriteRlRows(2, 1, palette, levels, {{1, 2}});
    struct Case { uint32_t flags; uint8_t alpha; uint16_t first, second; uint32_t flagsAfter; };
    const Case cases[] = {
        // ALPHA_PIXEL is added for good; mode 3 with sprite alpha 32 copies entry 1, blends entry 2 at 16.
        {ALPHA_LAYER, 32, 0xF800, RefBlend(0x4208, 0x07FF, 16), ALPHA_LAYER | ALPHA_PIXEL},
        {ALPHA_LAYER, 16, RefBlend(0x4208, 0xF800, 16), RefBlend(0x4208, 0x07FF, 8), ALPHA_LAYER | ALPHA_PIXEL},
        {0, 32, 0xF800, RefBlend(0x4208, 0x07FF, 16), ALPHA_PIXEL},
        // Lightening with entry alpha is mode 0x1002: not drawn, ALPHA_PIXEL stays.
        {BLT_LIGHTEN, 32, 0x4208, 0x4208, BLT_LIGHTEN | ALPHA_PIXEL},
        // Colour key with both alphas is not drawn.
        {TRANS_COLOR | ALPHA_LAYER, 32, 0x4208, 0x4208, TRANS_COLOR | ALPHA_LAYER | ALPHA_PIXEL},
        // Dynamic over a dark target (0x4208 averages 66) lightens, but with entry alpha is 0x1002.
        {BLT_DYNAMIC, 32, 0x4208, 0x4208, BLT_DYNAMIC | ALPHA_PIXEL},
    };
    for (const Case& c : cases) {
      Canvas canvas(2, 1, 0x4208);
      Sprite sprite;
      AttachTo(&sprite, Decode(file), c.flags, 0, 0, c.alpha);
      const BlitClip clip = canvas.All();
      BlitSprite(nullptr, canvas.Target(), &sprite, &clip);
      EXPECT_EQ(canvas.At(0, 0), c.first) << std::hex << c.flags;
      EXPECT_EQ(canvas.At(1, 0), c.second) << std::hex << c.flags;
      EXPECT_EQ(sprite.flags, c.flagsAfter) << std::hex << c.flags;
    }
    // Without entry alpha, ALPHA_PIXEL is dropped for the draw only and the run is copied.
    Canvas canvas(2, 1, 0x4208);
    Sprite sprite;
    AttachTo(&sprite, Decode(WriteRlRows(2, 1, palette, {}, {{1, 2}})), ALPHA_PIXEL | TRANS_COLOR, 0, 0);
    const BlitClip clip = canvas.All();
    BlitSprite(nullptr, canvas.Target(), &sprite, &clip);
    EXPECT_EQ(canvas.At(1, 0), 0x07FF);
    EXPECT_EQ(sprite.flags, uint32_t(ALPHA_PIXEL | TRANS_COLOR));
  });
}

TEST(BlitRlSprite, DoubleSizeImagesAreNotDrawn) {
  Canvas canvas(8, 4, 0xAAAA);
  Sprite sprite;
  AttachTo(&sprite, Decode(WriteRlRows(2, 1, Palette(4), {}, {{1, 2}}), LoadOutput565 | LoadDoubleSize));
  ASSERT_NE(sprite.GetImage(), nullptr);
  const BlitClip clip = canvas.All();
  BlitSprite(nullptr, canvas.Target(), &sprite, &clip);
  EXPECT_EQ(std::count(canvas.px.begin(), canvas.px.end(), 0xAAAA), 32);
}

TEST(BlitRlSprite, ScaledBlittersDoNotReadCodesAsPixels) {
  // Zoomed at 100 % is the unscaled picture; every other scaled draw of an RL image draws nothing.
  const std::vector<uint8_t> file = WriteRlRows(4, 2, Palette(10), {}, {{254, 3, 4}, {1, 2, 3, 4}});
  for (int32_t zoom : {1024, 2048, 512}) {
    for (int blitter = 0; blitter < 3; ++blitter) {
      Canvas canvas(12, 8, 0xAAAA);
      Sprite sprite;
      AttachTo(&sprite, Decode(file), 0, 4, 4);
      sprite.zoom = zoom;
      sprite.angle = blitter == 2 ? 0x1E0000 : 0;
      const BlitClip clip = canvas.All();
      if (blitter == 0) BlitSpriteZoomed(nullptr, canvas.Target(), &sprite, &clip);
      if (blitter == 1) BlitSpriteZoomedHq(nullptr, canvas.Target(), &sprite, &clip);
      if (blitter == 2) BlitSpriteRotoZoomed(nullptr, canvas.Target(), &sprite, &clip);
      const bool drawn = blitter == 0 && zoom == 1024;
      EXPECT_EQ(canvas.At(4, 4), drawn ? PaletteColor(3) : 0xAAAA) << zoom << " " << blitter;
      EXPECT_EQ(canvas.At(7, 5), drawn ? PaletteColor(4) : 0xAAAA) << zoom << " " << blitter;
      EXPECT_EQ(std::count(canvas.px.begin(), canvas.px.end(), 0xAAAA), drawn ? 96 - 8 : 96);
    }
  }
}

// An RL image built by hand, bypassing the reader's checks, as a corrupted one would look in memory.
Image* RawRl(const std::vector<uint8_t>& data, std::vector<uint32_t> offsets, int32_t w, int32_t h,
             uint16_t paletteCount, bool levels) {
  Image* image = new Image;
  image->width = w;
  image->height = h;
  image->flags = ImageFlagRl | (levels ? ImageFlagRlAlpha : 0);
  image->paletteCount = paletteCount;
  image->dataSize = uint32_t(data.size());
  image->pixels = static_cast<Rgb565*>(MemAlloc(uint32_t(data.size())));
  std::memcpy(image->pixels, data.data(), data.size());
  image->rowOffsets = static_cast<uint32_t*>(MemAlloc(uint32_t(offsets.size() * 4)));
  std::memcpy(image->rowOffsets, offsets.data(), offsets.size() * 4);
  return image;
}

TEST(BlitRlSprite, MalformedCodesStayWithinRowsAndBuffer) {
  ForEachLaneWidth([&] {
    // A palette of 100 entries (200 bytes, then a table of 3 rows) and rows that break the rules: codes
    // that run over the width, a run cut off by the end of its row, entries beyond the palette.
    std::vector<uint8_t> data;
    for (int32_t i = 0; i < 100; ++i) {
      data.push_back(uint8_t(PaletteColor(i)));
      data.push_back(uint8_t(PaletteColor(i) >> 8));
    }
    const std::vector<std::vector<uint8_t>> rows = {
        {254, 5, 200, 1, 2},  // a run far past the width
        {3, 150, 254, 200, 2, 254, 7},  // entries beyond the palette, then a run missing its length
        {255},  // a skip missing its length
    };
    for (const auto& r : rows) data.push_back(uint8_t(r.size()));
    std::vector<uint32_t> offsets;
    for (const auto& r : rows) {
      offsets.push_back(uint32_t(data.size()));
      data.insert(data.end(), r.begin(), r.end());
    }
    Canvas canvas(16, 5, 0xAAAA);
    {
      Sprite sprite;
      AttachTo(&sprite, RawRl(data, offsets, 6, 3, 100, false), 0, 1, 1);
      const BlitClip clip = canvas.All();
      BlitSprite(nullptr, canvas.Target(), &sprite, &clip);
    }
    for (int32_t y = 0; y < 5; ++y)
      for (int32_t x = 0; x < 16; ++x) {
        uint16_t want = 0xAAAA;
        if (y == 1 && x >= 1 && x < 7) want = PaletteColor(5);  // cut at the frame's width
        if (y == 2 && x == 1) want = PaletteColor(3);
        ASSERT_EQ(canvas.At(x, y), want) << x << "," << y;
      }

    // Offsets past the buffer, a palette larger than the buffer, and random bytes: no read outside it.
    std::mt19937 rng(7);
    for (int trial = 0; trial < 2000; ++trial) {
      std::vector<uint8_t> junk(150 + rng() % 200);
      for (uint8_t& b : junk) b = uint8_t(rng() % 4 == 0 ? 254 + rng() % 2 : rng());
      const int32_t h = 1 + int32_t(rng() % 6), w = 1 + int32_t(rng() % 30);
      std::vector<uint32_t> rowStarts;
      for (int32_t r = 0; r < h; ++r) rowStarts.push_back(rng() % 8 == 0 ? uint32_t(rng()) : uint32_t(rng() % junk.size()));
      const uint16_t count = uint16_t(rng() % 8 == 0 ? 60000 : rng() % 120);
      Canvas target(40, 10, 0x0000);
      Sprite sprite;
      AttachTo(&sprite, RawRl(junk, rowStarts, w, h, count, rng() % 2 == 0), uint32_t(rng() % 4) * ALPHA_LAYER,
               int32_t(rng() % 50) - 20, int32_t(rng() % 12) - 4, uint8_t(rng() % 33));
      const BlitClip clip = ClipRect(int32_t(rng() % 10), 0, 40 - int32_t(rng() % 10), 10);
      BlitSprite(nullptr, target.Target(), &sprite, &clip);
    }
  });
}

}  // namespace
