// A DirtyGrid records which parts of a plane changed since the last frame: 32 x 32 cells whose size
// follows the owner's extent. Each scene keeps one in scene coordinates and each screen one for the whole
// back buffer; the marked cells are turned into a few disjoint rectangles for drawing and presenting.
#pragma once

#include "velmar/core/types.h"

constexpr int32_t DirtyGridCells = 32;
// The most rectangles GetRects can produce: 16 runs in each of 32 rows.
constexpr int32_t DirtyGridMaxRects = 512;

// The rectangles of one GetRects call, held by value so a frame needs no allocation.
struct DirtyRectList {
  int32_t count;
  Rect rects[DirtyGridMaxRects];
};

class DirtyGrid {
 public:
  // The owner resets the grid before use; until then it is a clean grid of 2 x 2 cells.
  DirtyGrid() : cellWidth(2), cellHeight(2), rows{} {}

  // Cell size from the rectangle's right and bottom edges, ((edge + 63) / 64) * 2; every cell clean.
  void Reset(const Rect& extent);
  // Marks every cell the rectangle touches; its right and bottom edges count as covered.
  void AddRect(const Rect& rect);
  void MarkAll();
  // Marked cells as disjoint rectangles: equal consecutive rows form one band, each run of marked cells
  // in a band one rectangle, each clipped to the bounds. Returns the count.
  int32_t GetRects(DirtyRectList* out, const Rect& bounds) const;
  // Marked cells times the cell area (cells outside the owner's size count too).
  int32_t DirtyArea() const;
  bool IsClean() const;

  int32_t cellWidth;
  int32_t cellHeight;
  uint32_t rows[DirtyGridCells];  // bit c of rows[r]: the cell of column c, row r
};
