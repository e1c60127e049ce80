// The rows of rounded boxes and round-pen strokes, which the canvas steps from one row to the
// next, against a brute-force test of each pixel's tested point (a nudge of 1/8192 up and
// left of its centre) done in integers: over many sizes, corner sizes and pen widths, with
// rows asked for in order, in jumps and backwards, and through the canvas.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "canvas_support.h"
#include "drawing/spans.h"

namespace rv {
namespace {

using i64 = std::int64_t;
constexpr i64 S = kSub;  // grid steps per pixel; the nudge is 2 of them

// A rounded box with every coordinate doubled (so whole numbers), as BoxShape holds it.
struct Box2 {
  i64 x0, y0, x1, y1, a, b;  // extent; a = 2 rx, b = 2 ry
  BoxShape Shape() const {
    return {x0 / 2.0L, y0 / 2.0L, x1 / 2.0L, y1 / 2.0L, a / 2.0L, b / 2.0L, false};
  }
};

// Whether pixel (x, y)'s tested point lies in the box. (Never exactly on its edge, so inside
// and strictly inside are the same.)
bool InBox(const Box2& s, i64 x, i64 y) {
  const i64 px = x * S - 2, py = y * S - 2;
  const i64 x0 = s.x0 * S / 2, y0 = s.y0 * S / 2, x1 = s.x1 * S / 2, y1 = s.y1 * S / 2;
  const i64 rx = s.a * S / 2, ry = s.b * S / 2;
  const auto within = [](i64 lo, i64 v, i64 hi) { return lo <= v && v <= hi; };
  if (!within(x0, px, x1) || !within(y0, py, y1)) return false;
  if (ry == 0) return true;
  i64 u = 0;
  if (py < y0 + ry) {
    u = y0 + ry - py;
  } else if (py > y1 - ry) {
    u = py - (y1 - ry);
  } else {
    return true;
  }
  i64 t = 0;
  if (px < x0 + rx) {
    t = x0 + rx - px;
  } else if (px > x1 - rx) {
    t = px - (x1 - rx);
  } else {
    return true;
  }
  // (t / rx)^2 + (u / ry)^2 against 1
  const Int128 lhs = Int128{t} * t * ry * ry + Int128{u} * u * rx * rx;
  const Int128 rhs = Int128{rx} * rx * ry * ry;
  EXPECT_NE(lhs, rhs) << "a tested point on the edge";
  return lhs <= rhs;
}

// Whether pixel (x, y)'s tested point lies within w / 2 of the segment p q.
bool InStroke(i64 px, i64 py, i64 qx, i64 qy, int w, i64 x, i64 y) {
  const i64 vx = x * S - 2 - px * S, vy = y * S - 2 - py * S;  // from p, on the grid
  const i64 dx = qx - px, dy = qy - py;
  const Int128 r2 = Int128{w} * (S / 2) * w * (S / 2);
  const Int128 dot = Int128{vx} * dx + Int128{vy} * dy;
  const Int128 len2 = Int128{dx} * dx + Int128{dy} * dy;
  if (dot <= 0) return Int128{vx} * vx + Int128{vy} * vy <= r2;
  if (dot >= len2 * S) {
    const i64 wx = vx - dx * S, wy = vy - dy * S;
    return Int128{wx} * wx + Int128{wy} * wy <= r2;
  }
  const Int128 cross = Int128{vx} * dy - Int128{vy} * dx;
  return cross * cross <= r2 * len2;
}

// Checks one row's answer against the test: a convex shape's row is an interval, so its ends
// and the pixels just beyond them settle it; an empty row is scanned across [lo, hi].
template <class In>
void ExpectRow(Range got, i64 lo, i64 hi, In in, const char* what, i64 y) {
  if (got.Empty()) {
    for (i64 x = lo; x <= hi; ++x) ASSERT_FALSE(in(x)) << what << " row " << y << " col " << x;
    return;
  }
  ASSERT_TRUE(in(got.lo) && in(got.hi)) << what << " row " << y << ": " << got.lo << ".." << got.hi;
  ASSERT_FALSE(in(got.lo - 1) || in(got.hi + 1))
      << what << " row " << y << ": " << got.lo << ".." << got.hi;
}

// Sides of whole pixels from corners on half pixels or whole ones, as the canvas makes them.
Box2 RandomBox(std::mt19937& rng, i64 max_side) {
  std::uniform_int_distribution<i64> side(1, max_side), pos(-4 * max_side, 4 * max_side);
  Box2 s{};
  const i64 w = side(rng), h = side(rng);
  s.x0 = pos(rng);
  s.y0 = pos(rng);
  s.x1 = s.x0 + 2 * w;
  s.y1 = s.y0 + 2 * h;
  // Corners from none to the whole box (an ellipse), now and then exactly one or the other.
  const int pick = static_cast<int>(rng() % 4);
  if (pick == 1) {
    s.a = w;
    s.b = h;
  } else if (pick > 1) {
    s.a = std::uniform_int_distribution<i64>(0, w)(rng);
    s.b = std::uniform_int_distribution<i64>(0, h)(rng);
  }
  if (s.a == 0 || s.b == 0) s.a = s.b = 0;
  return s;
}

TEST(CanvasRows, RoundedBoxesRowByRow) {
  std::mt19937 rng(11);
  for (const i64 max_side : {8, 40, 400, 6000}) {
    for (int k = 0; k < 150; ++k) {
      const Box2 s = RandomBox(rng, max_side);
      ShapeRows rows(s.Shape(), false);
      const i64 lo = s.x0 / 2 - 2, hi = s.x1 / 2 + 2;
      for (i64 y = s.y0 / 2 - 2; y <= s.y1 / 2 + 2; ++y) {
        ExpectRow(rows.Row(y), lo, hi, [&](i64 x) { return InBox(s, x, y); }, "box", y);
        ASSERT_FALSE(HasFatalFailure()) << "box " << s.x0 << "," << s.y0 << " " << s.x1 << ","
                                        << s.y1 << " corners " << s.a << "," << s.b;
      }
    }
  }
}

// Rows out of order make the edges start afresh from an estimate; the answer must not change.
TEST(CanvasRows, RoundedBoxRowsInAnyOrder) {
  std::mt19937 rng(12);
  for (int k = 0; k < 60; ++k) {
    const Box2 s = RandomBox(rng, 3000);
    ShapeRows rows(s.Shape(), false);
    std::uniform_int_distribution<i64> row(s.y0 / 2 - 1, s.y1 / 2 + 1);
    i64 y = row(rng);
    for (int i = 0; i < 300; ++i) {
      // Mostly single steps either way, sometimes a jump.
      y = i % 7 == 0 ? row(rng) : y + (rng() % 3 == 0 ? -1 : 1);
      ExpectRow(rows.Row(y), s.x0 / 2 - 1, s.x1 / 2 + 1,
                [&](i64 x) { return InBox(s, x, y); }, "box", y);
      ASSERT_FALSE(HasFatalFailure()) << "corners " << s.a << "," << s.b;
    }
  }
}

// The bounds of wide lines step floor((a + b y) / d) from row to row; rows where the division
// comes out exact are where a carry is easiest to get wrong.
TEST(CanvasRows, FloorStepsMatchDivision) {
  std::mt19937 rng(15);
  const auto floor_div = [](Int128 n, i64 d) {
    Int128 q = n / d;
    if (n % d != 0 && n < 0) --q;
    return static_cast<i64>(q);
  };
  for (int k = 0; k < 400; ++k) {
    const i64 d = 1 + static_cast<i64>(rng() % (k % 2 ? 7 : 100000));
    const i64 b = static_cast<i64>(rng() % 200001) - 100000;
    const Int128 a = k % 3 ? Int128{static_cast<i64>(rng())} - (i64{1} << 31) : Int128{0};
    FloorSteps at(a, b, d), values(a, b, d);
    const i64 y0 = static_cast<i64>(rng() % 2001) - 1000;
    i64 got[50];
    values.Values(y0, 50, got);
    for (int i = 0; i < 50; ++i) {
      const i64 want = floor_div(a + Int128{b} * (y0 + i), d);
      ASSERT_EQ(at.At(y0 + i), want) << k << " row " << y0 + i;
      ASSERT_EQ(got[i], want) << k << " row " << y0 + i;
    }
    ASSERT_EQ(at.At(y0 - 7), floor_div(a + Int128{b} * (y0 - 7), d)) << "back " << k;
  }
}

struct Segment {
  i64 px, py, qx, qy;
  int w;
};

std::vector<Segment> Segments() {
  std::vector<Segment> out;
  // Along the axes and the diagonals, and 3-4-5 triangles, where edges pass exactly through
  // tested points; even and odd widths.
  for (int w : {2, 3, 4, 7, 30, 31}) {
    for (const auto& [dx, dy] : {std::pair{40, 0}, {0, 40}, {-40, 0}, {0, -40}, {30, 30},
                                 {30, -30}, {12, 16}, {-16, 12}, {300, 400}, {-400, 300}}) {
      out.push_back({5, 7, 5 + dx, 7 + dy, w});
    }
  }
  std::mt19937 rng(13);
  for (const i64 reach : {6, 60, 4000}) {
    std::uniform_int_distribution<i64> c(-reach, reach);
    for (int k = 0; k < 200; ++k) {
      const int w = 2 + static_cast<int>(rng() % (k % 10 == 0 ? 600 : 60));
      Segment s{c(rng), c(rng), c(rng), c(rng), w};
      if (s.px == s.qx && s.py == s.qy) ++s.qx;
      out.push_back(s);
    }
  }
  return out;
}

TEST(CanvasRows, StrokesRowByRowAndInBatches) {
  for (const Segment& g : Segments()) {
    const auto in = [&](i64 x, i64 y) { return InStroke(g.px, g.py, g.qx, g.qy, g.w, x, y); };
    const i64 lo = std::min(g.px, g.qx) - g.w, hi = std::max(g.px, g.qx) + g.w;
    StrokeRows one(g.px, g.py, g.qx, g.qy, g.w);
    // The batches the canvas asks for, from a start past the top as a clipped stroke has.
    StrokeRows batched(g.px, g.py, g.qx, g.qy, g.w);
    const i64 start = one.Top() + static_cast<i64>(g.w) % 5;
    std::vector<Range> runs(static_cast<std::size_t>(one.Bottom() + 3 - start));
    for (std::size_t i = 0; i < runs.size(); i += 37) {
      const int n = static_cast<int>(std::min<std::size_t>(37, runs.size() - i));
      batched.Rows(start + static_cast<i64>(i), n, runs.data() + i);
    }
    for (i64 y = one.Top() - 2; y <= one.Bottom() + 2; ++y) {
      const Range r = one.Row(y);
      ExpectRow(r, lo, hi, [&](i64 x) { return in(x, y); }, "stroke", y);
      if (y >= start) {
        const Range b = runs[static_cast<std::size_t>(y - start)];
        ASSERT_TRUE((b.lo == r.lo && b.hi == r.hi) || (b.Empty() && r.Empty()))
            << "batched row " << y;
      }
      ASSERT_FALSE(HasFatalFailure()) << g.px << "," << g.py << " to " << g.qx << "," << g.qy
                                      << " width " << g.w;
    }
  }
}

// Wide lines go through the canvas a batch of rows at a time; with the bitmap's edges and a
// figure clip cutting them, each pixel is black exactly when its tested point is in the stroke.
TEST(CanvasRows, WideLinesOnTheBitmap) {
  std::mt19937 rng(14);
  std::uniform_int_distribution<int> c(-60, 180);
  for (int k = 0; k < 120; ++k) {
    const Segment g{c(rng), c(rng), c(rng), c(rng), 2 + static_cast<int>(rng() % 40)};
    TBitmap b(120, 90);
    TCanvas& cv = b.Canvas();
    cv.Pen.SetWidth(g.w);
    const bool clipped = k % 3 == 0;
    const TRect clip{10, 5, 100, 70};
    if (clipped) cv.SetFigureClip(clip);
    cv.MoveTo(static_cast<int>(g.px), static_cast<int>(g.py));
    cv.LineTo(static_cast<int>(g.qx), static_cast<int>(g.qy));
    for (int y = 0; y < 90; ++y) {
      for (int x = 0; x < 120; ++x) {
        const bool inside_clip = !clipped || (x >= clip.Left && x < clip.Right &&
                                              y >= clip.Top && y < clip.Bottom);
        const bool want = inside_clip && (g.px != g.qx || g.py != g.qy) &&
                          InStroke(g.px, g.py, g.qx, g.qy, g.w, x, y);
        ASSERT_EQ(cv.Pixel(x, y) == clBlack, want)
            << x << "," << y << " line " << g.px << "," << g.py << " to " << g.qx << "," << g.qy
            << " width " << g.w;
      }
    }
  }
}

}  // namespace
}  // namespace rv
