// Regions of one colour: the one under a point, every region of a picture (both against a
// plain breadth-first search), and fitting a label's box into a region.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <queue>
#include <random>

#include "drawing/regions.h"

namespace rv {
namespace {

constexpr std::uint32_t kRgb = 0x00FFFFFFu;

// The region of (x, y) by a breadth-first search over pixels; -1 where not in it.
std::vector<int> SearchRegion(const TBitmap& b, int x, int y, int mark, std::vector<int>& marks) {
  std::vector<int> members;
  const int w = b.Width(), h = b.Height();
  const std::uint32_t key = b.ScanLine(y)[x] & kRgb;
  std::queue<std::pair<int, int>> q;
  marks[y * w + x] = mark;
  q.push({x, y});
  while (!q.empty()) {
    auto [cx, cy] = q.front();
    q.pop();
    members.push_back(cy * w + cx);
    const int nx[4] = {cx - 1, cx + 1, cx, cx};
    const int ny[4] = {cy, cy, cy - 1, cy + 1};
    for (int k = 0; k < 4; ++k) {
      if (nx[k] < 0 || ny[k] < 0 || nx[k] >= w || ny[k] >= h) continue;
      if (marks[ny[k] * w + nx[k]] >= 0 || (b.ScanLine(ny[k])[nx[k]] & kRgb) != key) continue;
      marks[ny[k] * w + nx[k]] = mark;
      q.push({nx[k], ny[k]});
    }
  }
  return members;
}

std::vector<RegionStats> ReferenceRegions(const TBitmap& b) {
  const int w = b.Width(), h = b.Height();
  std::vector<int> marks(static_cast<std::size_t>(w) * h, -1);
  std::vector<RegionStats> out;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      if (marks[y * w + x] >= 0) continue;
      const auto members = SearchRegion(b, x, y, static_cast<int>(out.size()), marks);
      RegionStats r;
      r.color = PixelToColor(b.ScanLine(y)[x]);
      r.pixels = static_cast<std::int64_t>(members.size());
      r.seed = {x, y};
      int x0 = w, y0 = h, x1 = -1, y1 = -1;
      double sx = 0, sy = 0;
      for (int m : members) {
        const int mx = m % w, my = m / w;
        x0 = std::min(x0, mx), x1 = std::max(x1, mx), y0 = std::min(y0, my), y1 = std::max(y1, my);
        sx += mx + 0.5;
        sy += my + 0.5;
      }
      r.bounds = {x0, y0, x1 + 1, y1 + 1};
      r.touchesEdge = x0 == 0 || y0 == 0 || x1 == w - 1 || y1 == h - 1;
      r.cx = sx / static_cast<double>(r.pixels);
      r.cy = sy / static_cast<double>(r.pixels);
      out.push_back(r);
    }
  }
  return out;
}

// Pictures that exercise the joining of runs: noise (regions of a pixel or two, so labels are
// freed and reused all the time), overlapping boxes, and combs whose teeth join only at the
// bottom, so that many labels of a row turn out to be one region.
std::unique_ptr<TBitmap> Picture(int kind, int w, int h, unsigned seed) {
  std::mt19937 rng(seed);
  auto b = std::make_unique<TBitmap>(w, h);
  const TColor palette[3] = {clWhite, clBlack, 0x0080FF80};
  std::uint32_t* px = b->Bits();
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      TColor c = clWhite;
      if (kind == 0) c = palette[rng() % 3];
      if (kind == 2) c = (y < h - 2 && x % 3 == 1) || (y == h - 1 && x % 7 == 0) ? clBlack : clWhite;
      px[y * w + x] = ColorToPixel(c);
    }
  }
  if (kind == 1) {
    for (int i = 0; i < 12; ++i) {
      const int x0 = static_cast<int>(rng() % w), y0 = static_cast<int>(rng() % h);
      const int x1 = std::min(w, x0 + 1 + static_cast<int>(rng() % 40));
      const int y1 = std::min(h, y0 + 1 + static_cast<int>(rng() % 30));
      const std::uint32_t c = ColorToPixel(palette[rng() % 3]);
      for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) px[y * w + x] = c;
    }
  }
  // Only the colour counts: a pixel with other alpha bits is the same colour.
  px[0] &= 0x00FFFFFFu;
  return b;
}

TEST(FindRegions, MatchesABreadthFirstSearch) {
  const std::pair<int, int> sizes[] = {{1, 1}, {1, 9}, {9, 1}, {70, 50}, {130, 40}, {64, 3}};
  for (int kind = 0; kind < 3; ++kind) {
    for (auto [w, h] : sizes) {
      const auto b = Picture(kind, w, h, static_cast<unsigned>(kind * 100 + w));
      const auto want = ReferenceRegions(*b);
      const auto got = FindRegions(*b);
      ASSERT_EQ(got.size(), want.size()) << kind << " " << w << "x" << h;
      for (std::size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(testing::Message() << kind << " " << w << "x" << h << " region " << i);
        EXPECT_EQ(got[i].seed, want[i].seed);
        EXPECT_EQ(got[i].color, want[i].color);
        EXPECT_EQ(got[i].pixels, want[i].pixels);
        EXPECT_EQ(got[i].bounds, want[i].bounds);
        EXPECT_EQ(got[i].touchesEdge, want[i].touchesEdge);
        EXPECT_NEAR(got[i].cx, want[i].cx, 1e-9);
        EXPECT_NEAR(got[i].cy, want[i].cy, 1e-9);
      }
      // The size filter drops the small ones only.
      std::size_t big = 0;
      for (const auto& r : want) big += r.pixels >= 5;
      EXPECT_EQ(FindRegions(*b, 5).size(), big);
    }
  }
  EXPECT_TRUE(FindRegions(TBitmap()).empty());
}

// The rooms: the closed regions not of the skipped colour, each with exactly its own pixels as
// runs, or without runs once too many are held.
TEST(FindClosedRegions, AreTheClosedRegionsWithTheirPixels) {
  for (int kind = 0; kind < 3; ++kind) {
    const auto b = Picture(kind, 130, 40, 11u + kind);
    const int w = b->Width();
    std::vector<RegionStats> want;
    for (const auto& r : ReferenceRegions(*b)) {
      if (!r.touchesEdge && r.color != clBlack && r.pixels >= 2) want.push_back(r);
    }
    const auto got = FindClosedRegions(*b, 2, clBlack);
    ASSERT_EQ(got.size(), want.size()) << kind;
    for (std::size_t i = 0; i < want.size(); ++i) {
      EXPECT_EQ(got[i].stats.seed, want[i].seed);
      EXPECT_EQ(got[i].stats.pixels, want[i].pixels);
      std::vector<int> marks(static_cast<std::size_t>(w) * b->Height(), -1);
      SearchRegion(*b, want[i].seed.X, want[i].seed.Y, 1, marks);
      std::int64_t covered = 0;
      for (const RegionRun& run : got[i].runs) {
        for (int x = run.x0; x < run.x1; ++x) EXPECT_EQ(marks[run.y * w + x], 1);
        covered += run.x1 - run.x0;
      }
      EXPECT_EQ(covered, want[i].pixels);  // runs do not overlap, so all of it
    }
    // With room for few runs, the larger regions come without theirs.
    for (const ClosedRegion& r : FindClosedRegions(*b, 2, clBlack, 3)) {
      EXPECT_TRUE(r.runs.empty() || r.runs.size() <= 3u);
      std::int64_t covered = 0;
      for (const RegionRun& run : r.runs) covered += run.x1 - run.x0;
      if (!r.runs.empty()) {
        EXPECT_EQ(covered, r.stats.pixels);
      }
    }
  }
}

TEST(MeasureRegion, IsTheRegionASearchFinds) {
  for (int kind = 0; kind < 3; ++kind) {
    const auto b = Picture(kind, 130, 40, 7u + kind);
    std::mt19937 rng(kind);
    for (int i = 0; i < 20; ++i) {
      const int x = static_cast<int>(rng() % 130), y = static_cast<int>(rng() % 40);
      std::vector<int> marks(130 * 40, -1);
      const auto members = SearchRegion(*b, x, y, 1, marks);
      const auto m = MeasureRegion(*b, x, y);
      ASSERT_TRUE(m);
      EXPECT_EQ(m->PixelCount(), static_cast<std::int64_t>(members.size()));
      EXPECT_EQ(m->Color(), PixelToColor(b->ScanLine(y)[x]));
      std::int64_t in_runs = 0;
      m->ForEachRun([&](int ry, int x0, int x1) {
        for (int rx = x0; rx < x1; ++rx) EXPECT_EQ(marks[ry * 130 + rx], 1);
        in_runs += x1 - x0;
      });
      EXPECT_EQ(in_runs, m->PixelCount());
      for (int p = 0; p < 130 * 40; ++p) {
        ASSERT_EQ(m->Contains(p % 130, p / 130), marks[p] == 1) << p;
      }
    }
  }
  TBitmap b(10, 10);
  EXPECT_FALSE(MeasureRegion(b, -1, 0));
  EXPECT_FALSE(MeasureRegion(b, 0, 10));
  EXPECT_FALSE(MeasureRegion(b, INT_MIN, INT_MAX));
  EXPECT_TRUE(MeasureRegion(b, 9, 9)->TouchesEdge());
}

// '.' is the region, '#' is not.
std::unique_ptr<TBitmap> FromArt(std::initializer_list<const char*> rows) {
  const int w = static_cast<int>(std::strlen(*rows.begin()));
  auto b = std::make_unique<TBitmap>(w, static_cast<int>(rows.size()));
  int y = 0;
  for (const char* r : rows) {
    for (int x = 0; x < w; ++x) b->Canvas().SetPixel(x, y, r[x] == '#' ? clBlack : clWhite);
    ++y;
  }
  return b;
}

TEST(PlaceBox, CentresWhereItFitsElseTheNearestFit) {
  const auto b = FromArt({
      "##########",
      "#........#",
      "#.######.#",
      "#.######.#",
      "#........#",
      "#........#",
      "##########",
  });
  const auto ring = MeasureRegion(*b, 1, 1);
  // A 3 x 2 box fits only in the lower corridor; aimed at the middle of the ring it goes to
  // the nearest place there, the right one of two equally near.
  EXPECT_EQ(PlaceBox(*ring, 3, 2, 5.0, 3.5), (TPoint{4, 4}));
  EXPECT_EQ(PlaceBox(*ring, 3, 2, 1.0, 1.0), (TPoint{1, 4}));
  // A 2 x 1 box aimed at the top corridor fits right there.
  EXPECT_EQ(PlaceBox(*ring, 2, 1, 4.0, 1.5), (TPoint{3, 1}));
  EXPECT_FALSE(PlaceBox(*ring, 9, 1, 5.0, 3.5));
  EXPECT_FALSE(PlaceBox(*ring, 3, 3, 5.0, 3.5));
  EXPECT_FALSE(PlaceBox(*ring, 0, 1, 5.0, 3.5));

  // Across the boundary of a 64-bit word and far from the aim.
  TBitmap wide(200, 20, clBlack);
  wide.Canvas().Brush.Color = clWhite;
  wide.Canvas().Pen.Color = clWhite;
  wide.Canvas().Rectangle(60, 5, 140, 8);   // a corridor 3 rows tall
  wide.Canvas().Rectangle(130, 5, 140, 18);  // and a room 10 wide at its end
  const auto l = MeasureRegion(wide, 61, 6);
  EXPECT_EQ(PlaceBox(*l, 8, 8, 20.0, 15.0), (TPoint{130, 10}));
  EXPECT_EQ(PlaceBox(*l, 20, 3, 100.0, 6.5), (TPoint{90, 5}));
  EXPECT_EQ(PlaceBox(*l, 20, 3, 0.0, 0.0), (TPoint{60, 5}));

  // From the runs of the scan, aimed at the centre of mass, as from the mask.
  const auto rooms = FindClosedRegions(wide, 1, clBlack);
  ASSERT_EQ(rooms.size(), 1u);
  const RegionStats& st = rooms[0].stats;
  for (auto [bw, bh] : {std::pair{8, 8}, {20, 3}, {3, 3}, {10, 13}, {11, 2}}) {
    EXPECT_EQ(PlaceBox(rooms[0], bw, bh), PlaceBox(*l, bw, bh, st.cx, st.cy)) << bw << "x" << bh;
  }
}

}  // namespace
}  // namespace rv
