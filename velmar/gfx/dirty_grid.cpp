// The dirty grid: a 32 x 32 bit set updated with whole-word ORs, merged into bands of equal rows.
#include "velmar/gfx/dirty_grid.h"

namespace {

// Cell size for an owner edge: ((edge + 63) / 64) * 2, never below 2 so that an empty owner still has a
// usable grid, and bounded so that 32 cells stay inside 32-bit coordinates.
int32_t CellSizeFor(int32_t edge) {
  int64_t size = ((static_cast<int64_t>(edge) + 63) / 64) * 2;
  if (size < 2) size = 2;
  if (size > (1 << 24)) size = 1 << 24;
  return static_cast<int32_t>(size);
}

// Bits first..last (inclusive) of a row mask; 0 <= first <= last <= 31.
uint32_t ColumnBits(int32_t first, int32_t last) {
  uint32_t upTo = (last >= 31) ? 0xFFFFFFFFu : ((1u << (last + 1)) - 1u);
  return upTo & ~((1u << first) - 1u);
}

}  // namespace

void DirtyGrid::Reset(const Rect& extent) {
  cellWidth = CellSizeFor(extent.right);
  cellHeight = CellSizeFor(extent.bottom);
  for (uint32_t& row : rows) row = 0;
}

void DirtyGrid::AddRect(const Rect& rect) {
  // Clipped to the grid's extent. The covered right and bottom edges may name the cell just past the
  // grid; they are held to column and row 31, so that a rectangle in the last pixel column or row (an
  // owner exactly 32 cells wide) still marks its cell.
  int32_t left = rect.left > 0 ? rect.left : 0;
  int32_t top = rect.top > 0 ? rect.top : 0;
  int32_t right = rect.right;
  int32_t bottom = rect.bottom;
  int32_t gridRight = DirtyGridCells * cellWidth;
  int32_t gridBottom = DirtyGridCells * cellHeight;
  if (right > gridRight) right = gridRight;
  if (bottom > gridBottom) bottom = gridBottom;
  if (left >= right || top >= bottom) return;
  int32_t c0 = left / cellWidth;
  int32_t c1 = right / cellWidth;
  int32_t r0 = top / cellHeight;
  int32_t r1 = bottom / cellHeight;
  if (c1 >= DirtyGridCells) c1 = DirtyGridCells - 1;
  if (r1 >= DirtyGridCells) r1 = DirtyGridCells - 1;
  uint32_t bits = ColumnBits(c0, c1);
  for (int32_t r = r0; r <= r1; ++r) rows[r] |= bits;
}

void DirtyGrid::MarkAll() {
  for (uint32_t& row : rows) row = 0xFFFFFFFFu;
}

int32_t DirtyGrid::GetRects(DirtyRectList* out, const Rect& bounds) const {
  out->count = 0;
  int32_t bandTop = -1;
  for (int32_t i = 0; i < DirtyGridCells; ++i) {
    uint32_t mask = rows[i];
    if (i < DirtyGridCells - 1 && mask == rows[i + 1]) {
      if (bandTop < 0) bandTop = i;
      continue;
    }
    int32_t topRow = bandTop < 0 ? i : bandTop;
    bandTop = -1;
    if (mask == 0) continue;
    int32_t top = topRow * cellHeight;
    int32_t bottom = (i + 1) * cellHeight;
    if (top < bounds.top) top = bounds.top;
    if (bottom > bounds.bottom) bottom = bounds.bottom;
    if (top >= bottom) continue;
    int32_t c = 0;
    while (c < DirtyGridCells) {
      if (((mask >> c) & 1u) == 0) {
        ++c;
        continue;
      }
      int32_t runStart = c;
      while (c < DirtyGridCells && ((mask >> c) & 1u) != 0) ++c;
      int32_t left = runStart * cellWidth;
      int32_t right = c * cellWidth;
      if (left < bounds.left) left = bounds.left;
      if (right > bounds.right) right = bounds.right;
      if (left >= right) continue;
      out->rects[out->count++] = Rect{left, top, right, bottom};
    }
  }
  return out->count;
}

int32_t DirtyGrid::DirtyArea() const {
  int32_t cells = 0;
  for (uint32_t row : rows) cells += __builtin_popcount(row);
  return cells * cellWidth * cellHeight;
}

bool DirtyGrid::IsClean() const {
  for (uint32_t row : rows) {
    if (row != 0) return false;
  }
  return true;
}
