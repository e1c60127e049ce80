// Regions of one colour: the one under a click (what a surface fill there would paint), and
// every region of a picture with its size, for labelling the rooms.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "canvas.h"
#include "floodfill.h"
#include "types.h"

namespace rv {

// The 4-connected region of one colour around a pixel, as bits over the picture.
class RegionMask {
 public:
  explicit RegionMask(RegionBits bits, int pictureWidth, int pictureHeight, TColor color);

  TRect Bounds() const { return bits_.bounds; }
  TColor Color() const { return color_; }
  std::int64_t PixelCount() const { return count_; }
  // A region reaching the picture's edge is not a closed room.
  bool TouchesEdge() const;
  bool Contains(int x, int y) const;

  // Row y of the picture (within Bounds()): WordsPerRow() words, bit x % 64 of word x / 64
  // for column x. The bytes of a row are laid out as in QImage::Format_MonoLSB.
  const std::uint64_t* Row(int y) const {
    return bits_.bits.get() + static_cast<std::size_t>(y) * bits_.words;
  }
  int WordsPerRow() const { return bits_.words; }
  int PictureWidth() const { return width_; }
  int PictureHeight() const { return height_; }

  // Calls f(y, x0, x1) for every run [x0, x1) of the region, row by row, left to right.
  template <class F>
  void ForEachRun(F&& f) const;

 private:
  RegionBits bits_;
  int width_;
  int height_;
  TColor color_;
  std::int64_t count_ = 0;
};

// The region under (x, y); nothing when the point lies outside the bitmap.
std::optional<RegionMask> MeasureRegion(const TBitmap& bmp, int x, int y);

// One region of a picture: its colour, size, extent and where its pixels lie on average.
struct RegionStats {
  TColor color = 0;
  std::int64_t pixels = 0;
  TRect bounds;
  bool touchesEdge = false;
  TPoint seed;       // its first pixel, top to bottom and left to right
  double cx = 0;     // the mean of its pixel centres, in pixel coordinates (pixel x spans x..x+1)
  double cy = 0;
};

// Every 4-connected region of one colour with at least minPixels pixels, in the order of their
// seeds. Memory grows with the width of the picture, not with the number of regions.
std::vector<RegionStats> FindRegions(const TBitmap& bmp, std::int64_t minPixels = 1);

struct RegionRun {
  int y, x0, x1;  // columns [x0, x1) of row y
};

// A region that does not reach the picture's edge, with the runs of its pixels (in no
// particular order). The runs are left out, and `runs` is empty, for a region too large to
// keep them for; MeasureRegion from its seed gives it then.
struct ClosedRegion {
  RegionStats stats;
  std::vector<RegionRun> runs;
};

// Every region not reaching the edge, of any colour but `skip`, with at least minPixels
// pixels, in the order of their seeds: the rooms of a plan. At most maxKeptRuns runs are held
// at any time (16 bytes each); regions past that come without their runs.
inline constexpr std::size_t kMaxKeptRuns = std::size_t{1} << 21;
std::vector<ClosedRegion> FindClosedRegions(const TBitmap& bmp, std::int64_t minPixels,
                                            TColor skip, std::size_t maxKeptRuns = kMaxKeptRuns);

// The top-left corner nearest to (cx, cy) for a box of w × h pixels lying wholly inside the
// region, "nearest" measured from the box's centre; nothing when no such box fits.
std::optional<TPoint> PlaceBox(const RegionMask& region, int w, int h, double cx, double cy);
// The same for a closed region with its runs, aimed at its centre of mass.
std::optional<TPoint> PlaceBox(const ClosedRegion& region, int w, int h);

// ---- Implementation of the template ----

template <class F>
void RegionMask::ForEachRun(F&& f) const {
  const TRect b = Bounds();
  for (int y = b.Top; y < b.Bottom; ++y) {
    const std::uint64_t* row = Row(y);
    int x = b.Left;
    while (x < b.Right) {
      // Skip to the next set bit, then to the next clear one.
      while (x < b.Right && !((row[x >> 6] >> (x & 63)) & 1u)) {
        const std::uint64_t rest = row[x >> 6] >> (x & 63);
        x = rest == 0 ? (x | 63) + 1 : x + __builtin_ctzll(rest);
      }
      if (x >= b.Right) break;
      const int a = x;
      while (x < b.Right && ((row[x >> 6] >> (x & 63)) & 1u)) {
        const std::uint64_t rest = ~row[x >> 6] >> (x & 63);
        x = rest == 0 ? (x | 63) + 1 : x + __builtin_ctzll(rest);
      }
      x = std::min(x, b.Right);
      f(y, a, x);
    }
  }
}

}  // namespace rv
