// Figures as rows of spans. A figure knows nothing of pixels or bitmaps: asked for a row it
// appends the half-open runs its pen and its brush cover there. The canvas clips the rows and
// runs to the bitmap and paints them.
//
// All geometry is in 64- or 128-bit integers (long double only for figures far larger than
// any bitmap), so any pair of 32-bit coordinates and any pen width can be described without
// overflow, and the cost of a figure is bounded by the rows the canvas asks for rather than
// by the figure's size.
#pragma once

#include <cstdint>
#include <vector>

#include "types.h"

namespace rv {

__extension__ typedef __int128 Int128;

// Columns [x0, x1) of one row.
struct Span {
  std::int64_t x0;
  std::int64_t x1;
};
using SpanList = std::vector<Span>;

// Columns [lo, hi] (inclusive) of a row; empty when lo > hi.
struct Range {
  std::int64_t lo = 1;
  std::int64_t hi = 0;
  bool Empty() const { return lo > hi; }
};

class SpanSource {
 public:
  virtual ~SpanSource() = default;
  // Rows [top, bottom) may hold spans; every other row is empty.
  std::int64_t top = 0;
  std::int64_t bottom = 0;
  // Appends the pen and brush runs of row y and returns how many rows from y on (at least 1)
  // have exactly these runs. Runs may overlap one another; the canvas merges them and keeps
  // the brush off the pen. Rows are asked for in increasing order.
  virtual std::int64_t Row(std::int64_t y, SpanList& pen, SpanList& brush) = 0;
  // A figure whose every row holds at most one pen run and no brush may say so and give the
  // runs of many rows at once, sparing the canvas the merging a general row needs.
  virtual bool OnePenRun() const { return false; }
  // Only when OnePenRun(): the pen runs of rows y .. y + n - 1, empty where a row has none.
  virtual void PenRuns(std::int64_t, int, Range*) {}
};

// ---------------------------------------------------------------------------------------------
// Exact rows. Box edges and pen radii lie on half pixels, and pixel centres are tested a
// nudge of 1/8192 off; on a grid of kSub steps per pixel all of these are whole numbers, so
// the edges of ellipses, round caps and wide lines are found in integers, with nothing
// rounded. Each edge is stepped from the row before rather than solved afresh, so a row
// costs a few additions, not a square root.

inline constexpr std::int64_t kSub = 16384;
inline constexpr std::int64_t kNudgeSub = 2;  // the nudge on the grid

// floor((a + b y) / d) for d > 0, asked for rows y mostly one after another: from one row to
// the next it is stepped by additions.
class FloorSteps {
 public:
  FloorSteps() = default;
  FloorSteps(Int128 a, std::int64_t b, std::int64_t d);
  std::int64_t At(std::int64_t y) {
    if (y == y_ + 1) {
      Step(q_, r_, dq_, dr_, d_);
      y_ = y;
    } else if (y != y_) {
      Seek(y);
    }
    return q_;
  }
  // At(y) .. At(y + n - 1), n >= 1, into out.
  void Values(std::int64_t y, int n, std::int64_t* out);

 private:
  // One row on: the remainder carries into the quotient at most once. Without a branch, as
  // when it carries follows no pattern a predictor could learn.
  static void Step(std::int64_t& q, std::int64_t& r, std::int64_t dq, std::int64_t dr,
                   std::int64_t d) {
    r += dr;
    const std::int64_t over = r - d;
    const bool carry = over >= 0;
    r = carry ? over : r;
    q += dq + carry;
  }
  void Seek(std::int64_t y);
  Int128 a_ = 0;
  std::int64_t b_ = 0, d_ = 1;
  std::int64_t y_ = INT64_MIN;  // the row q_ and r_ are for
  std::int64_t q_ = 0, r_ = 0;  // quotient and remainder there
  std::int64_t dq_ = 0, dr_ = 0;
};

// One side of an ellipse with axes along the grid: in a row, how many pixels beyond a starting
// column lie inside. The starting column is the first whose tested point is on this side of
// the centre or on it; t is a point's offset outward from the centre and u the row's, both in
// grid steps. A point is inside when (t / rx)^2 + (u / ry)^2 <= 1, that is
// b^2 t^2 + a^2 u^2 <= a^2 b^2 (kSub / 2)^2 with a = 2 rx and b = 2 ry. (With the centre and
// the semi-axes on half pixels no tested point lies exactly on the edge: the nudge leaves t
// and u twice an odd number, and the two sides cannot then be equal.) For rows one after
// another the answer moves by a step or a few; a jump is started from a floating-point
// estimate and settled with the same exact test.
class EdgeWalker {
 public:
  // Largest axis (a or b) this works for without overflow.
  static constexpr std::int64_t kMaxAxis = std::int64_t{1} << 24;
  EdgeWalker() = default;
  // a, b > 0; t0 in (-kSub, 0]: the starting column's offset.
  EdgeWalker(std::int64_t a, std::int64_t b, std::int64_t t0);
  // Pixels beyond the starting column inside, in a row with |u| <= b kSub / 2.
  std::int64_t Reach(std::int64_t u);

 private:
  void Seed(std::int64_t u);
  std::int64_t a2_ = 0, b2_ = 0;
  Int128 c_ = 0;
  std::int64_t t0_ = 0;
  bool seeded_ = false;
  std::int64_t u_ = 0;
  std::int64_t k_ = 0, t_ = 0;  // the last answer and its point's offset
  Int128 qt_ = 0;               // b^2 t^2
  Int128 dqt_ = 0;              // what qt_ grows by at the next step out
  Int128 ddqt_ = 0;             // what dqt_ grows by at each step
};

// A box shape with rounded corners in pixel-centre coordinates.
struct BoxShape {
  long double x0, y0, x1, y1;  // inclusive extent
  long double rx, ry;          // corner semi-axes, at most half the extent
  bool empty = false;
};

// The pixels of a BoxShape row by row: those whose tested point lies inside it. Every
// coordinate of the shape lies on half pixels, so no tested point lies on its edge and
// inside or strictly inside is the same; `strict` only tells the square roots of far corners.
class ShapeRows {
 public:
  ShapeRows() = default;
  ShapeRows(const BoxShape& s, bool strict);
  Range Row(std::int64_t y);

 private:
  bool empty_ = true;
  std::int64_t top_ = 0, bottom_ = -1;    // rows, inclusive
  Range flat_;                            // a row away from the corners
  bool corners_ = false;
  std::int64_t top_corner_last_ = 0;      // rows up to here: the top corners
  std::int64_t bottom_corner_first_ = 0;  // rows from here: the bottom corners
  std::int64_t top_centre_ = 0;           // the corner centres' rows on the grid, + nudge
  std::int64_t bottom_centre_ = 0;
  std::int64_t left_ref_ = 0, right_ref_ = 0;  // the walkers' starting columns
  EdgeWalker left_, right_;
  // Corners too large for the exact walkers (far beyond any bitmap) use square roots.
  bool exact_ = true;
  BoxShape shape_{};
  bool strict_ = false;
};

// The stroke of one segment with a round pen of width w: the pixels whose tested point lies
// within w / 2 of the segment. For coordinates and widths up to kLimit.
class StrokeRows {
 public:
  static constexpr std::int64_t kLimit = std::int64_t{1} << 22;
  StrokeRows(std::int64_t px, std::int64_t py, std::int64_t qx, std::int64_t qy, int width);
  std::int64_t Top() const { return top_; }        // first row
  std::int64_t Bottom() const { return bottom_; }  // last row
  // The columns of row y; empty outside the stroke.
  Range Row(std::int64_t y);
  // The same for rows y .. y + n - 1.
  void Rows(std::int64_t y, int n, Range* out);

 private:
  struct Disc {
    std::int64_t cx = 0, centre = 0;  // centre column; centre row on the grid, + nudge
    std::int64_t top = 0, bottom = -1;
    EdgeWalker left, right;
  };
  void InitDisc(Disc& d, std::int64_t cx, std::int64_t cy, int width);
  Range DiscRow(Disc& d, std::int64_t y);

  std::int64_t top_ = 0, bottom_ = -1;
  Disc ends_[2];
  // The band between the discs is where the distance across the segment is at most w / 2
  // and the projection onto it falls within it: bounds on the column of the form
  // floor((a + b y) / d) in row y, for the least and the greatest column of each.
  std::int64_t band_top_ = 0, band_bottom_ = -1;
  FloorSteps across_lo_, across_hi_, along_lo_, along_hi_;
};

// A 1-pixel line from (x0, y0) towards (x1, y1), the end pixel excluded: one pixel per step of
// the major axis, the minor offset rounded to nearest with halves away from the start.
class ThinLine {
 public:
  ThinLine(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1);
  bool Empty() const { return n_ == 0; }
  std::int64_t Top() const { return top_; }
  std::int64_t Bottom() const { return bottom_; }
  // The run of the line in row y, if any.
  bool RowSpan(std::int64_t y, Span& out) const;

 private:
  std::int64_t x0_, y0_;
  std::int64_t adx_, ady_;
  int sx_, sy_;
  bool xmajor_;
  std::int64_t n_;  // pixels drawn
  std::int64_t top_ = 0, bottom_ = 0;
};

class LineSpans final : public SpanSource {
 public:
  LineSpans(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1);
  std::int64_t Row(std::int64_t y, SpanList& pen, SpanList& brush) override;
  bool OnePenRun() const override { return true; }
  void PenRuns(std::int64_t y, int n, Range* runs) override;

 private:
  ThinLine line_;
};

// Items that each cover a range of rows, visited row by row in increasing order: only the
// items covering the row are looked at, so a figure with many edges costs what its rows hold.
class RowIndex {
 public:
  void Add(std::int64_t first, std::int64_t last, std::size_t index) {
    if (first <= last) items_.push_back({first, last, index});
  }
  void Finish();
  // Calls f(index) for every item covering row y.
  template <class F>
  void ForEach(std::int64_t y, F&& f) {
    if (y < last_y_) {
      next_ = 0;
      active_.clear();
    }
    last_y_ = y;
    while (next_ < items_.size() && items_[next_].first <= y) active_.push_back(next_++);
    std::size_t kept = 0;
    for (std::size_t j = 0; j < active_.size(); ++j) {
      const Item& it = items_[active_[j]];
      if (it.last < y) continue;
      active_[kept++] = active_[j];
      if (it.first <= y) f(it.index);
    }
    active_.resize(kept);
  }

 private:
  struct Item {
    std::int64_t first, last;
    std::size_t index;
  };
  std::vector<Item> items_;
  std::vector<std::size_t> active_;
  std::size_t next_ = 0;
  std::int64_t last_y_ = INT64_MIN;
};

// Segments stroked with a round pen of the given width: every pixel whose centre lies within
// width / 2 of a segment (round caps and round joins). With fill, the brush covers the
// inside of the closed polygon through the points under the alternate (even-odd) rule.
// Width 0 or 1 strokes with 1-pixel lines instead.
class PolySpans final : public SpanSource {
 public:
  PolySpans(std::vector<TPoint> points, bool closed, int width, bool fill);
  std::int64_t Row(std::int64_t y, SpanList& pen, SpanList& brush) override;
  // A single wide stroke, as every wide line is.
  bool OnePenRun() const override;
  void PenRuns(std::int64_t y, int n, Range* runs) override;

 private:
  // A stroke beyond StrokeRows' reach, in long double.
  struct Seg {
    long double px, py, qx, qy;
    // The band between the end discs, with t = y - py: x from
    // max(px + s1 t + oa1, px + s2 t - w2) to min(px + s1 t + ob1, px + s2 t + w2).
    long double s1, oa1, ob1, s2, w2;
    long double band_ylo, band_yhi;  // rows outside these have no band
  };
  std::vector<TPoint> pts_;
  bool closed_;
  bool fill_;
  bool thin_;
  long double r_ = 0;
  std::vector<ThinLine> thin_lines_;
  std::vector<StrokeRows> strokes_;  // every stroke, when all are within reach
  std::vector<Seg> segs_;            // otherwise
  std::vector<long double> xs_;  // scratch for the crossings of one row
  RowIndex pen_rows_;   // thin_lines_, strokes_ or segs_
  RowIndex fill_rows_;  // edges i -> i + 1 of pts_
};

enum class BoxKind { Rect, Ellipse, RoundRect };

// Rectangle, ellipse and rounded rectangle in a box [L, R) x [T, B) (already ordered), and the
// arc of the box's ellipse. A 1-pixel pen outlines the digital figure (its pixels that touch
// the outside); a wider pen covers every pixel within width / 2 of the 1-pixel path.
class BoxSpans final : public SpanSource {
 public:
  BoxSpans(BoxKind kind, std::int64_t l, std::int64_t t, std::int64_t r, std::int64_t b,
           std::int64_t corner_w, std::int64_t corner_h, int width, bool fill);
  // Outline only, limited to the sweep counter-clockwise on screen from the ray through
  // (x3, y3) to the ray through (x4, y4), both from the box centre.
  void SetArc(std::int64_t x3, std::int64_t y3, std::int64_t x4, std::int64_t y4);
  std::int64_t Row(std::int64_t y, SpanList& pen, SpanList& brush) override;

 private:
  void ClipToSweep(std::int64_t y, const Span& s, SpanList& out) const;
  void OuterRow(std::int64_t y, std::int64_t& lo, std::int64_t& hi);
  bool InSweepRange(std::int64_t y, Span* ranges, int* count) const;

  bool thin_;
  bool fill_;
  BoxShape outer_{};  // thin pen: the filled figure; wide pen: the outer edge of the stroke
  BoxShape inner_{};  // wide pen: the inside of the stroke
  ShapeRows outer_rows_, inner_rows_;
  // The outer row of the last few rows asked for: a 1-pixel outline looks at each row three
  // times, as a row and as the neighbour above and below.
  struct CachedRow {
    std::int64_t y = INT64_MIN, lo = 1, hi = 0;
  };
  CachedRow cache_[3];
  // Rows [same_lo_, same_hi_) all look alike: the straight sides, away from every corner.
  std::int64_t same_lo_ = 0, same_hi_ = 0;
  bool arc_ = false;
  bool full_sweep_ = true;
  // Doubled coordinates: centre sum and ray vectors.
  std::int64_t sx_ = 0, sy_ = 0;
  std::int64_t u1x_ = 0, u1y_ = 0, u2x_ = 0, u2y_ = 0;
  int sweep_sign_ = 0;  // > 0: under half a turn; < 0: more; 0: exactly half
  // Wide pen: the 1-pixel path's centre and semi-axes, the pen radius, and the round caps at
  // the two ends of an arc.
  long double pcx_ = 0, pcy_ = 0, pa_ = 0, pb_ = 0, rad_ = 0;
  int caps_ = 0;
  long double cap_x_[2] = {}, cap_y_[2] = {};
};

}  // namespace rv
