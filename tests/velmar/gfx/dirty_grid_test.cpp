// The dirty grid: cell sizes, marking with covered right and bottom edges, and merging into rectangles.
#include "velmar/gfx/dirty_grid.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

DirtyGrid GridFor(int32_t w, int32_t h) {
  DirtyGrid grid;
  grid.Reset(Rect{0, 0, w, h});
  return grid;
}

bool Marked(const DirtyGrid& grid, int c, int r) { return (grid.rows[r] >> c) & 1u; }

struct CellCase {
  int32_t w, h;
  int32_t cellW, cellH;
};

TEST(DirtyGrid, CellSizeFollowsTheExtent) {
  const CellCase cases[] = {
      {320, 240, 10, 8}, {240, 320, 8, 10}, {64, 64, 2, 2}, {65, 128, 4, 4}, {640, 480, 20, 16}, {1, 1, 2, 2},
      {0, 0, 2, 2},  // an empty owner still gets a usable grid
  };
  for (const CellCase& c : cases) {
    DirtyGrid grid = GridFor(c.w, c.h);
    EXPECT_EQ(grid.cellWidth, c.cellW) << c.w;
    EXPECT_EQ(grid.cellHeight, c.cellH) << c.h;
    EXPECT_TRUE(grid.IsClean());
  }
}

TEST(DirtyGrid, RightAndBottomEdgesAreCovered) {
  DirtyGrid grid = GridFor(320, 240);
  grid.AddRect(Rect{0, 0, 10, 8});
  for (int r = 0; r < 32; ++r) {
    for (int c = 0; c < 32; ++c) EXPECT_EQ(Marked(grid, c, r), c <= 1 && r <= 1) << c << "," << r;
  }
}

TEST(DirtyGrid, RectanglesAreClippedToTheGrid) {
  DirtyGrid grid = GridFor(320, 240);
  grid.AddRect(Rect{-50, -50, -1, 100});  // wholly left of the grid
  grid.AddRect(Rect{5, 5, 5, 20});        // empty
  grid.AddRect(Rect{400, 0, 500, 10});    // beyond 32 columns
  EXPECT_TRUE(grid.IsClean());
  grid.AddRect(Rect{310, 250, 1000, 1000});  // reaches past the last cell
  EXPECT_EQ(grid.rows[31], 1u << 31);
  for (int r = 0; r < 31; ++r) EXPECT_EQ(grid.rows[r], 0u);
  grid.AddRect(Rect{-5, -5, 1, 1});
  EXPECT_EQ(grid.rows[0], 1u);
}

TEST(DirtyGrid, TheLastPixelColumnAndRowMarkTheirCells) {
  // 320 is exactly 32 cells of 10: a rectangle that starts in column 319 is still on the grid.
  DirtyGrid grid = GridFor(320, 256);
  grid.AddRect(Rect{319, 100, 335, 109});
  EXPECT_EQ(grid.rows[12], 1u << 31);
  EXPECT_EQ(grid.rows[13], 1u << 31);
  grid.AddRect(Rect{0, 255, 5, 270});
  EXPECT_EQ(grid.rows[31], 1u);
  DirtyRectList list;
  ASSERT_EQ(grid.GetRects(&list, Rect{0, 0, 320, 256}), 2);
  EXPECT_EQ(list.rects[0].left, 310);
  EXPECT_EQ(list.rects[0].right, 320);
  // Just past the grid marks nothing.
  DirtyGrid other = GridFor(320, 256);
  other.AddRect(Rect{320, 0, 330, 10});
  other.AddRect(Rect{0, 256, 10, 300});
  EXPECT_TRUE(other.IsClean());
}

TEST(DirtyGrid, MarkAllGivesOneRectangle) {
  DirtyGrid grid = GridFor(320, 240);
  grid.MarkAll();
  DirtyRectList list;
  ASSERT_EQ(grid.GetRects(&list, Rect{0, 0, 320, 240}), 1);
  EXPECT_EQ(list.rects[0].left, 0);
  EXPECT_EQ(list.rects[0].top, 0);
  EXPECT_EQ(list.rects[0].right, 320);
  EXPECT_EQ(list.rects[0].bottom, 240);
  EXPECT_EQ(grid.DirtyArea(), 1024 * 80);
}

// The grid of an owner whose edges are no multiple of 32 cells reaches past it on the right and at the
// bottom; the rectangles end at the bounds all the same.
TEST(DirtyGrid, RectanglesEndAtTheBoundsOnEveryExtent) {
  for (const auto& [w, h] : {std::pair{300, 200}, std::pair{320, 240}, std::pair{17, 5}, std::pair{641, 97}}) {
    SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
    DirtyGrid grid = GridFor(w, h);
    grid.MarkAll();
    DirtyRectList list;
    ASSERT_EQ(grid.GetRects(&list, Rect{0, 0, w, h}), 1);
    EXPECT_EQ(list.rects[0].left, 0);
    EXPECT_EQ(list.rects[0].top, 0);
    EXPECT_EQ(list.rects[0].right, w);
    EXPECT_EQ(list.rects[0].bottom, h);
  }
}

TEST(DirtyGrid, BandsOfEqualRows) {
  DirtyGrid grid = GridFor(320, 240);
  // Two separate runs in rows 2..4.
  grid.AddRect(Rect{0, 16, 15, 39});    // columns 0..1, rows 2..4
  grid.AddRect(Rect{50, 16, 69, 39});   // columns 5..6, rows 2..4
  // A run that continues into a row with a different mask: columns 0..1 in row 5 too, plus column 9.
  grid.AddRect(Rect{0, 40, 15, 47});
  grid.AddRect(Rect{90, 40, 95, 47});
  DirtyRectList list;
  ASSERT_EQ(grid.GetRects(&list, Rect{0, 0, 320, 240}), 4);
  const Rect expected[] = {{0, 16, 20, 40}, {50, 16, 70, 40}, {0, 40, 20, 48}, {90, 40, 100, 48}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(list.rects[i].left, expected[i].left) << i;
    EXPECT_EQ(list.rects[i].top, expected[i].top) << i;
    EXPECT_EQ(list.rects[i].right, expected[i].right) << i;
    EXPECT_EQ(list.rects[i].bottom, expected[i].bottom) << i;
  }
}

TEST(DirtyGrid, CheckerboardGivesEveryCell) {
  DirtyGrid grid = GridFor(320, 240);
  for (int r = 0; r < 32; ++r) grid.rows[r] = (r & 1) ? 0xAAAAAAAAu : 0x55555555u;
  DirtyRectList list;
  // Rows 30 and 31 lie below 240 and are clipped away.
  EXPECT_EQ(grid.GetRects(&list, Rect{0, 0, 320, 240}), 30 * 16);
  EXPECT_EQ(grid.GetRects(&list, Rect{0, 0, 320, 256}), DirtyGridMaxRects);
  EXPECT_EQ(grid.DirtyArea(), 512 * 80);
}

// For random grids the rectangles are disjoint and their union is exactly the marked cells within the
// bounds, checked pixel by pixel against the cell masks.
TEST(DirtyGrid, RectanglesCoverExactlyTheMarkedCells) {
  std::mt19937 rng(12345);
  const int32_t W = 320, H = 240;
  for (int round = 0; round < 200; ++round) {
    DirtyGrid grid = GridFor(W, H);
    int kind = round % 4;
    for (int r = 0; r < 32; ++r) {
      uint32_t v = rng();
      if (kind == 0) v &= rng();                       // sparse
      if (kind == 1 && r > 0 && rng() % 3) v = grid.rows[r - 1];  // many equal rows
      if (kind == 2) v = (rng() % 4 == 0) ? v : 0;
      grid.rows[r] = v;
    }
    DirtyRectList list;
    int32_t n = grid.GetRects(&list, Rect{0, 0, W, H});
    std::vector<int> cover(W * H, 0);
    for (int i = 0; i < n; ++i) {
      const Rect& rc = list.rects[i];
      ASSERT_LT(rc.left, rc.right);
      ASSERT_LT(rc.top, rc.bottom);
      ASSERT_GE(rc.left, 0);
      ASSERT_GE(rc.top, 0);
      ASSERT_LE(rc.right, W);
      ASSERT_LE(rc.bottom, H);
      for (int y = rc.top; y < rc.bottom; ++y)
        for (int x = rc.left; x < rc.right; ++x) ++cover[y * W + x];
    }
    for (int y = 0; y < H; ++y) {
      for (int x = 0; x < W; ++x) {
        int expected = Marked(grid, x / grid.cellWidth, y / grid.cellHeight) ? 1 : 0;
        ASSERT_EQ(cover[y * W + x], expected) << "round " << round << " pixel " << x << "," << y;
      }
    }
  }
}

TEST(DirtyGrid, ResetClearsAndResizes) {
  DirtyGrid grid = GridFor(320, 240);
  grid.MarkAll();
  grid.Reset(Rect{100, 0, 420, 240});  // a scene at x 100: sized from its right edge
  EXPECT_TRUE(grid.IsClean());
  EXPECT_EQ(grid.cellWidth, 14);
  EXPECT_EQ(grid.DirtyArea(), 0);
}

}  // namespace
