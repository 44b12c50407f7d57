// The belt selector's road as a player sees it on the meadow: the centre dashes run on from cell to cell
// (no longer gap or shorter dash at a joint, whichever two cells meet), the kerb stands out from the grass
// it borders wherever a road may lie, and the meadow's details (tufts, flowers, a fence) keep off every
// cell a map uses, while the meadow still has some.
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "tests/tools/asset_fixture.h"
#include "tests/tools/asset_picture.h"

namespace {

constexpr int SceneW = 320, SceneH = 240;

// Lengths of the runs of equal values, in order.
std::vector<std::pair<bool, int>> Runs(const std::vector<bool>& line) {
  std::vector<std::pair<bool, int>> runs;
  for (bool v : line) {
    if (!runs.empty() && runs.back().first == v)
      ++runs.back().second;
    else
      runs.push_back({v, 1});
  }
  return runs;
}

}  // namespace

class SelectorRoadArtTest : public AssetArchiveFixture {
 protected:
  void SetUp() override {
    AssetArchiveFixture::SetUp();
    SpriteDef* def = AcquireDef("selector/road.spr");
    ASSERT_NE(def, nullptr);
    cell_ = def->image->width;
    ASSERT_EQ(FrameHeight(def), cell_);
    for (int f = 0; f < FrameCount(def); ++f) {
      Picture p;
      p.w = p.h = cell_;
      for (int y = 0; y < cell_; ++y)
        for (int x = 0; x < cell_; ++x) {
          Rgb565 v = def->image->pixels[(f * cell_ + y) * cell_ + x];
          p.pixels.push_back(v == ColorKey ? -1 : Expand565(v));
        }
      frames_.push_back(p);
    }
    ReleaseDef(def);
    Image* image = gImageCache->Acquire(u"selector/background.bmp", 0, 0);
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->width, SceneW);
    ASSERT_EQ(image->height, SceneH);
    background_.w = SceneW, background_.h = SceneH;
    for (int i = 0; i < SceneW * SceneH; ++i) background_.pixels.push_back(Expand565(image->pixels[i]));
    gImageCache->Release(image);
  }

  // Whether the frame's road leaves the cell at the middle of its east, west, north or south edge.
  bool East(const Picture& p) const { return p.Opaque(cell_ - 1, cell_ / 2); }
  bool West(const Picture& p) const { return p.Opaque(0, cell_ / 2); }
  bool North(const Picture& p) const { return p.Opaque(cell_ / 2, 0); }
  bool South(const Picture& p) const { return p.Opaque(cell_ / 2, cell_ - 1); }
  bool IsRoad(const Picture& p) const { return East(p) || West(p) || North(p) || South(p); }

  // The cells every level's map uses (road, boxes, start), as scene rectangles [x0, x1) x [y0, y1).
  struct Rect {
    int x0, y0, x1, y1;
  };
  std::vector<std::vector<Rect>> LevelNetworks() {
    std::vector<std::vector<Rect>> levels;
    for (int level = 1; level <= 10; ++level) {
      IniReader ini;
      EXPECT_EQ(ini.Load("selector/layout.ini"), 1);
      EXPECT_EQ(ini.SelectSection(std::to_string(level).c_str()), 1);
      const int tableX = ini.GetInt(0, "tablex", 0), tableY = ini.GetInt(0, "tabley", 0);
      char file[256];
      ini.GetString(0, "level", 0, file);
      SpriteDef* map = AcquireDef(file);
      EXPECT_NE(map, nullptr) << file;
      std::vector<Rect> cells;
      if (map != nullptr) {
        for (int row = 0; row < map->image->height; ++row)
          for (int col = 0; col < map->image->width; ++col) {
            const int32_t v = Expand565(map->image->pixels[row * map->image->width + col]);
            if (Distance(v, 0xFFFFFF) <= 60) continue;  // white: nothing there
            const int x = tableX + col * cell_, y = tableY + row * cell_;
            cells.push_back({x, y, x + cell_, y + cell_});
          }
        ReleaseDef(map);
      }
      levels.push_back(cells);
    }
    return levels;
  }

  int cell_ = 0;
  std::vector<Picture> frames_;
  Picture background_;
};

// Two road cells side by side (one with a road leaving east, the next with one coming in from the west),
// or one above the other: along the centre line, from the middle of the first to the middle of the
// second (the two pixels of a crossing centre line left out at each end), the dashes and the gaps between them keep the lengths a straight road has when laid end to
// end, so the joint does not show.
TEST_F(SelectorRoadArtTest, CentreDashesRunOnAcrossEveryCellJoint) {
  const int m = cell_ / 2;
  for (bool across : {true, false}) {
    SCOPED_TRACE(across ? "east to west joints" : "south to north joints");
    // The pixel at (along, aside) of a frame, along the road's direction.
    auto at = [&](const Picture& p, int along, int aside) { return across ? p.At(along, aside) : p.At(aside, along); };
    // The straight road of this direction and its asphalt (its most common colour).
    const Picture* straight = nullptr;
    for (const Picture& p : frames_)
      if (across ? (East(p) && West(p) && !North(p) && !South(p)) : (North(p) && South(p) && !East(p) && !West(p)))
        straight = &p;
    ASSERT_NE(straight, nullptr) << "no straight road";
    std::map<int32_t, int> counts;
    for (int32_t c : straight->pixels)
      if (c >= 0) ++counts[c];
    const int32_t asphalt = std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
    auto marked = [&](const Picture& p, int along, int aside) {
      const int32_t c = at(p, along, aside);
      return c >= 0 && Distance(c, asphalt) > 100;
    };
    // The centre line: the lines along the road that are marked in part (the kerbs run unbroken).
    std::vector<int> lines;
    for (int aside = 0; aside < cell_; ++aside) {
      int n = 0;
      for (int along = 0; along < cell_; ++along) n += marked(*straight, along, aside);
      if (n > 0 && n < cell_) lines.push_back(aside);
    }
    ASSERT_FALSE(lines.empty()) << "no dashes on the straight road";
    // The dash and gap lengths of the straight road laid end to end (its runs over two cells, the cut
    // first and last ones left out).
    std::vector<bool> twice;
    for (int k = 0; k < 2 * cell_; ++k) twice.push_back(marked(*straight, k % cell_, lines[0]));
    std::vector<std::pair<bool, int>> runs = Runs(twice);
    ASSERT_GE(runs.size(), 6u) << "too few dashes on a straight road";
    int dash = 0, gap = 0;
    for (size_t i = 1; i + 1 < runs.size(); ++i) (runs[i].first ? dash : gap) = runs[i].second;
    for (size_t i = 1; i + 1 < runs.size(); ++i)
      EXPECT_EQ(runs[i].second, runs[i].first ? dash : gap) << "the straight road's dashes are uneven at its own joint";
    // Every pair of frames that can meet: the first's far half and the second's near half.
    int pairs = 0;
    for (size_t a = 0; a < frames_.size(); ++a) {
      if (!(across ? East(frames_[a]) : South(frames_[a]))) continue;
      for (size_t b = 0; b < frames_.size(); ++b) {
        if (!(across ? West(frames_[b]) : North(frames_[b]))) continue;
        ++pairs;
        for (int aside : lines) {
          std::vector<bool> strip;
          for (int along = m + 1; along < cell_; ++along) strip.push_back(marked(frames_[a], along, aside));
          for (int along = 0; along < m - 1; ++along) strip.push_back(marked(frames_[b], along, aside));
          std::vector<std::pair<bool, int>> joined = Runs(strip);
          std::string bad;
          for (size_t i = 1; i + 1 < joined.size(); ++i)
            if (joined[i].second != (joined[i].first ? dash : gap))
              bad += std::string(joined[i].first ? " dash " : " gap ") + std::to_string(joined[i].second);
          EXPECT_EQ(bad, "") << "frames " << a << " and " << b << " on line " << aside << " (dash " << dash << ", gap "
                             << gap << ")";
          EXPECT_GE(joined.size(), 4u) << "frames " << a << " and " << b << ": no dashes across the joint";
        }
      }
    }
    EXPECT_GE(pairs, 16);
  }
}

// Wherever a road cell lies on a level's map, each of its road pixels that borders the grass (a
// transparent neighbour in the cell) is at least 3 times lighter or darker than the grass it borders.
TEST_F(SelectorRoadArtTest, KerbStandsOutFromTheGrassEverywhereARoadLies) {
  double lowest = 21;
  std::string where;
  int checked = 0;
  const std::vector<std::vector<Rect>> levels = LevelNetworks();
  for (size_t level = 0; level < levels.size(); ++level)
    for (const Rect& r : levels[level])
      for (size_t f = 0; f < frames_.size(); ++f) {
        const Picture& p = frames_[f];
        if (!IsRoad(p)) continue;
        for (int y = 0; y < cell_; ++y)
          for (int x = 0; x < cell_; ++x) {
            if (!p.Opaque(x, y)) continue;
            for (auto [dx, dy] : {std::pair<int, int>{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
              const int nx = x + dx, ny = y + dy;
              if (nx < 0 || ny < 0 || nx >= cell_ || ny >= cell_ || p.Opaque(nx, ny)) continue;
              const double ratio = Contrast(p.At(x, y), background_.At(r.x0 + nx, r.y0 + ny));
              ++checked;
              if (ratio < lowest)
                lowest = ratio, where = "level " + std::to_string(level + 1) + ", frame " + std::to_string(f) +
                                        " at " + std::to_string(r.x0 + x) + "," + std::to_string(r.y0 + y);
            }
          }
      }
  EXPECT_GT(checked, 1000);
  EXPECT_GE(lowest, 3.0) << "the kerb against the grass, " << where;
}

// The background under every cell a level's map uses, and a pixel around it, is plain meadow (the
// gradient, its soft stripes and their dithering: no neighbouring pixels differ clearly), so no tuft,
// flower or fence touches a road, a box or the start; the rest of the meadow does carry such details.
TEST_F(SelectorRoadArtTest, MeadowDetailsKeepOffEveryCellOfEveryMap) {
  constexpr int Clear = 60, HudRows = 25;
  auto edge = [&](int x, int y) {
    const int32_t here = background_.At(x, y);
    return (x + 1 < SceneW && Distance(here, background_.At(x + 1, y)) > Clear) ||
           (y + 1 < SceneH && Distance(here, background_.At(x, y + 1)) > Clear);
  };
  std::vector<bool> used(SceneW * SceneH, false);
  const std::vector<std::vector<Rect>> levels = LevelNetworks();
  for (size_t level = 0; level < levels.size(); ++level) {
    int touching = 0, firstX = 0, firstY = 0;
    for (const Rect& r : levels[level]) {
      for (int y = std::max(HudRows, r.y0 - 1); y < std::min(SceneH, r.y1 + 1); ++y)
        for (int x = std::max(0, r.x0 - 1); x < std::min(SceneW, r.x1 + 1); ++x) {
          used[y * SceneW + x] = true;
          // The pair (x, y)-(x + 1, y) or (x, y + 1) counts when both lie in the area.
          const bool right = x + 1 < std::min(SceneW, r.x1 + 1) && Distance(background_.At(x, y), background_.At(x + 1, y)) > Clear;
          const bool down = y + 1 < std::min(SceneH, r.y1 + 1) && Distance(background_.At(x, y), background_.At(x, y + 1)) > Clear;
          if ((right || down) && touching++ == 0) firstX = x, firstY = y;
        }
    }
    EXPECT_GT(levels[level].size(), 5u) << "level " << level + 1;
    EXPECT_EQ(touching, 0) << "level " << level + 1 << ": a detail of the meadow at " << firstX << "," << firstY
                           << " touches a cell of the map";
  }
  int details = 0;
  for (int y = HudRows; y < SceneH; ++y)
    for (int x = 0; x < SceneW; ++x) details += !used[y * SceneW + x] && edge(x, y);
  EXPECT_GE(details, 200) << "the meadow is bare";
}
