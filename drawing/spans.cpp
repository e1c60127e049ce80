#include "spans.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace rv {

namespace {

using i64 = std::int64_t;
using ld = long double;

// Pixel centres are tested a tiny step up and to the left of where they are, so a centre that
// lies exactly on an edge of a figure is decided the same way everywhere: edges at the top and
// left take it, edges at the bottom and right leave it. An even-width pen thus covers exactly
// width rows or columns across a straight run.
constexpr ld kNudge = 1.0L / 8192;

// Far beyond any bitmap yet far from overflowing when spans are clipped.
constexpr i64 kFar = i64{1} << 62;

constexpr ld kFarLd = static_cast<ld>(kFar);

// Converting through double avoids switching the x87 rounding mode for every value; the
// comparison with the exact value corrects what the double rounded away.
i64 CeilClamped(ld v) {
  if (!(v > -kFarLd)) return -kFar;  // also NaN
  if (v > kFarLd) return kFar;
  const i64 t = static_cast<i64>(static_cast<double>(v));
  return t + (static_cast<ld>(t) < v);
}
i64 FloorClamped(ld v) {
  if (!(v > -kFarLd)) return -kFar;
  if (v > kFarLd) return kFar;
  const i64 t = static_cast<i64>(static_cast<double>(v));
  return t - (static_cast<ld>(t) > v);
}

// Integers x with lo <= x - nudge <= hi.
i64 FirstIn(ld lo) { return CeilClamped(lo + kNudge); }
i64 LastIn(ld hi) { return FloorClamped(hi + kNudge); }
// Integers x with lo < x - nudge < hi.
i64 FirstInStrict(ld lo) { return FloorClamped(lo + kNudge) + 1; }
i64 LastInStrict(ld hi) { return CeilClamped(hi + kNudge) - 1; }

i64 Clamp128(Int128 v) {
  if (v > kFar) return kFar;
  if (v < -kFar) return -kFar;
  return static_cast<i64>(v);
}

constexpr Int128 kSmall = Int128{1} << 62;

// b > 0.
i64 FloorDiv(Int128 a, Int128 b) {
  if (a < kSmall && a > -kSmall && b < kSmall) {
    const i64 x = static_cast<i64>(a), y = static_cast<i64>(b);
    i64 q = x / y;
    if (x % y != 0 && x < 0) --q;
    return q;
  }
  Int128 q = a / b;
  if (a % b != 0 && a < 0) --q;
  return Clamp128(q);
}
i64 CeilDiv(Int128 a, Int128 b) {
  if (a < kSmall && a > -kSmall && b < kSmall) {
    const i64 x = static_cast<i64>(a), y = static_cast<i64>(b);
    i64 q = x / y;
    if (x % y != 0 && x > 0) ++q;
    return q;
  }
  Int128 q = a / b;
  if (a % b != 0 && a > 0) ++q;
  return Clamp128(q);
}

// The columns of a shape's row with square roots in long double: for corners too large for
// EdgeWalker, far beyond any bitmap.
Range ShapeRowFar(const BoxShape& s, i64 y, bool strict) {
  Range out;
  if (s.empty) return out;
  const ld yy = static_cast<ld>(y) - kNudge;
  if (strict ? (yy <= s.y0 || yy >= s.y1) : (yy < s.y0 || yy > s.y1)) return out;
  ld lo = s.x0;
  ld hi = s.x1;
  if (s.ry > 0) {
    ld u = -1;
    if (yy < s.y0 + s.ry) {
      u = (s.y0 + s.ry) - yy;
    } else if (yy > s.y1 - s.ry) {
      u = yy - (s.y1 - s.ry);
    }
    if (u > 0) {
      const ld k = std::max<ld>(0, (s.ry - u) * (s.ry + u));
      const ld ext = s.rx * std::sqrt(k) / s.ry;
      lo = s.x0 + s.rx - ext;
      hi = s.x1 - s.rx + ext;
    }
  }
  if (strict) {
    out.lo = FirstInStrict(lo);
    out.hi = LastInStrict(hi);
  } else {
    out.lo = FirstIn(lo);
    out.hi = LastIn(hi);
  }
  return out;
}

// Columns of row yy (already nudged) within r of the segment.
template <class S>
bool CapsuleSpan(const S& s, ld yy, ld r, i64& first, i64& last) {
  ld lo = std::numeric_limits<ld>::infinity();
  ld hi = -lo;
  auto disc = [&](ld cx, ld cy) {
    const ld d = yy - cy;
    if (std::fabs(d) <= r) {
      const ld e = std::sqrt(std::max<ld>(0, (r - d) * (r + d)));
      lo = std::min(lo, cx - e);
      hi = std::max(hi, cx + e);
    }
  };
  disc(s.px, s.py);
  disc(s.qx, s.qy);
  if (yy >= s.band_ylo && yy <= s.band_yhi) {
    const ld t = yy - s.py;
    const ld base1 = s.px + s.s1 * t;
    const ld base2 = s.px + s.s2 * t;
    const ld a = std::max(base1 + s.oa1, base2 - s.w2);
    const ld b = std::min(base1 + s.ob1, base2 + s.w2);
    if (a <= b) {
      lo = std::min(lo, a);
      hi = std::max(hi, b);
    }
  }
  if (!(lo <= hi)) return false;
  first = FirstIn(lo);
  last = LastIn(hi);
  return first <= last;
}

// Exact floor division, for values known not to need clamping.
Int128 ExactFloorDiv(Int128 a, Int128 b) {
  Int128 q = a / b;
  if (a % b != 0 && (a < 0) != (b < 0)) --q;
  return q;
}

// floor(sqrt(v)) for v >= 0.
Int128 ISqrt(Int128 v) {
  Int128 m = static_cast<Int128>(std::sqrt(static_cast<ld>(v)));
  while (m > 0 && m * m > v) --m;
  while ((m + 1) * (m + 1) <= v) ++m;
  return m;
}

}  // namespace

// ---------------------------------------------------------------------------------------------

FloorSteps::FloorSteps(Int128 a, i64 b, i64 d) : a_(a), b_(b), d_(d) {
  dq_ = static_cast<i64>(ExactFloorDiv(b, d));
  dr_ = b - dq_ * d;
}

void FloorSteps::Values(i64 y, int n, i64* out) {
  out[0] = At(y);
  // On copies, which the stores to out cannot alias: they stay in registers.
  i64 q = q_, r = r_;
  const i64 dq = dq_, dr = dr_, d = d_;
  for (int i = 1; i < n; ++i) {
    Step(q, r, dq, dr, d);
    out[i] = q;
  }
  q_ = q;
  r_ = r;
  y_ = y + n - 1;
}

void FloorSteps::Seek(i64 y) {
  const Int128 n = a_ + Int128{b_} * y;
  const Int128 q = ExactFloorDiv(n, d_);
  q_ = static_cast<i64>(q);
  r_ = static_cast<i64>(n - q * d_);
  y_ = y;
}

EdgeWalker::EdgeWalker(i64 a, i64 b, i64 t0)
    : a2_(a * a),
      b2_(b * b),
      c_(Int128{a * a} * (b * b) * (kSub / 2) * (kSub / 2)),
      t0_(t0),
      ddqt_(Int128{2} * (b * b) * kSub * kSub) {}

void EdgeWalker::Seed(i64 u) {
  // The reach in grid steps is rx sqrt(1 - (u / ry)^2); the estimate is off by a pixel at
  // most, and Reach's steps settle it.
  const double a = std::sqrt(static_cast<double>(a2_));
  const double b = std::sqrt(static_cast<double>(b2_));
  const double v = static_cast<double>(u) / (b * (kSub / 2));
  const double reach = a * (kSub / 2) * std::sqrt(std::max(0.0, 1 - v * v));
  k_ = std::max<i64>(0, static_cast<i64>((reach - static_cast<double>(t0_)) / kSub) - 1);
  t_ = t0_ + k_ * kSub;
  qt_ = Int128{t_} * t_ * b2_;
  dqt_ = Int128{2 * t_ + kSub} * kSub * b2_;
  seeded_ = true;
}

i64 EdgeWalker::Reach(i64 u) {
  const i64 du = u - u_;
  if (!seeded_ || du > kSub || du < -kSub) Seed(u);
  u_ = u;
  // Inside: b^2 t^2 <= a^2 b^2 (kSub / 2)^2 - a^2 u^2. As b^2 t^2 only grows outward,
  // inside is a prefix of the steps.
  const Int128 limit = c_ - Int128{u} * u * a2_;
  const auto inside = [&](Int128 qt) { return qt <= limit; };
  if (k_ > 0 && !inside(qt_)) {
    do {
      dqt_ -= ddqt_;
      qt_ -= dqt_;
      t_ -= kSub;
      --k_;
    } while (k_ > 0 && !inside(qt_));
  } else {
    while (inside(qt_ + dqt_)) {
      qt_ += dqt_;
      dqt_ += ddqt_;
      t_ += kSub;
      ++k_;
    }
  }
  return k_;
}

// ---------------------------------------------------------------------------------------------

ShapeRows::ShapeRows(const BoxShape& s, bool strict) : shape_(s), strict_(strict) {
  if (s.empty) return;
  // Doubled, every coordinate is a whole number.
  const auto twice = [](ld v) { return static_cast<i64>(2 * v); };
  const i64 x0 = twice(s.x0), y0 = twice(s.y0), x1 = twice(s.x1), y1 = twice(s.y1);
  const i64 a = twice(s.rx), b = twice(s.ry);
  const auto half_floor = [](i64 v) { return static_cast<i64>(ExactFloorDiv(v, 2)); };
  empty_ = false;
  // A row or column is in when its tested point, a nudge before it, is; a half-pixel edge
  // thus takes the pixel after it and leaves the one before.
  top_ = half_floor(y0) + 1;
  bottom_ = half_floor(y1);
  flat_ = {half_floor(x0) + 1, half_floor(x1)};
  if (b <= 0) return;
  corners_ = true;
  if (a > EdgeWalker::kMaxAxis || b > EdgeWalker::kMaxAxis) {
    exact_ = false;
    return;
  }
  top_corner_last_ = half_floor(y0 + b);
  bottom_corner_first_ = half_floor(y1 - b) + 1;
  top_centre_ = (y0 + b) * (kSub / 2) + kNudgeSub;
  bottom_centre_ = (y1 - b) * (kSub / 2) + kNudgeSub;
  const i64 cl = x0 + a;  // doubled corner centres
  const i64 cr = x1 - a;
  left_ref_ = half_floor(cl) + 1;
  right_ref_ = half_floor(cr);
  left_ = EdgeWalker(a, b, cl * (kSub / 2) + kNudgeSub - left_ref_ * kSub);
  right_ = EdgeWalker(a, b, right_ref_ * kSub - kNudgeSub - cr * (kSub / 2));
}

Range ShapeRows::Row(i64 y) {
  if (empty_ || y < top_ || y > bottom_) return {};
  if (!corners_) return flat_;
  if (!exact_) return ShapeRowFar(shape_, y, strict_);
  i64 u;
  if (y <= top_corner_last_) {
    u = top_centre_ - y * kSub;
  } else if (y >= bottom_corner_first_) {
    u = y * kSub - bottom_centre_;
  } else {
    return flat_;
  }
  return {left_ref_ - left_.Reach(u), right_ref_ + right_.Reach(u)};
}

// ---------------------------------------------------------------------------------------------

void StrokeRows::InitDisc(Disc& d, i64 cx, i64 cy, int width) {
  const i64 w = width;
  d.cx = cx;
  d.centre = cy * kSub + kNudgeSub;
  // |y kSub - centre| <= w kSub / 2
  d.top = static_cast<i64>(ExactFloorDiv(d.centre - w * (kSub / 2) + kSub - 1, kSub));
  d.bottom = static_cast<i64>(ExactFloorDiv(d.centre + w * (kSub / 2), kSub));
  d.left = EdgeWalker(w, w, kNudgeSub - kSub);  // from column cx + 1
  d.right = EdgeWalker(w, w, -kNudgeSub);       // from column cx
}

Range StrokeRows::DiscRow(Disc& d, i64 y) {
  const i64 u = y * kSub - d.centre;
  return {d.cx + 1 - d.left.Reach(u), d.cx + d.right.Reach(u)};
}

StrokeRows::StrokeRows(i64 px, i64 py, i64 qx, i64 qy, int width) {
  // The stroke is the same both ways; go down the rows, or right along a row.
  if (qy < py || (qy == py && qx < px)) {
    std::swap(px, qx);
    std::swap(py, qy);
  }
  InitDisc(ends_[0], px, py, width);
  InitDisc(ends_[1], qx, qy, width);
  top_ = ends_[0].top;
  bottom_ = ends_[1].bottom;
  const i64 dx = qx - px;
  const i64 dy = qy - py;
  const Int128 len2 = Int128{dx} * dx + Int128{dy} * dy;
  // With X = x kSub - nudge and Y = y kSub - nudge the tested point of pixel (x, y) on the
  // grid, and P = p kSub: the projection dx (X - Px) + dy (Y - Py) lies in [0, kSub len2] and
  // the cross product dx (Y - Py) - dy (X - Px) in [-m, m], m = floor(kSub (w / 2) len).
  const Int128 Px = Int128{px} * kSub;
  const Int128 Py = Int128{py} * kSub;
  // Bounds on x of the form x >= ceil(n / d) or x <= floor(n / d), n = a + b y.
  const auto at_least = [](Int128 a, i64 b, i64 d) { return FloorSteps(a + d - 1, b, d); };
  const auto at_most = [](Int128 a, i64 b, i64 d) { return FloorSteps(a, b, d); };
  const FloorSteps far_left(-kFar, 0, 1), far_right(kFar, 0, 1);
  band_top_ = top_;
  band_bottom_ = bottom_;
  // Across: dy (X - Px) within dx (Y - Py) -+ m, with Y - Py = y kSub - nudge - Py.
  if (dy > 0) {
    const Int128 m = ISqrt(Int128{width} * (kSub / 2) * width * (kSub / 2) * len2);
    const Int128 base = -Int128{dx} * (kNudgeSub + Py) + Int128{dy} * (kNudgeSub + Px);
    across_lo_ = at_least(base - m, dx * kSub, dy * kSub);
    across_hi_ = at_most(base + m, dx * kSub, dy * kSub);
  } else {  // along a row: the rows within w / 2
    band_top_ = ends_[0].top;
    band_bottom_ = ends_[0].bottom;
    across_lo_ = far_left;
    across_hi_ = far_right;
  }
  // Along: dx (X - Px) within [0, kSub len2] - dy (Y - Py).
  const Int128 along = Int128{dy} * (kNudgeSub + Py);  // - dy (Y - Py) at row 0
  if (dx > 0) {
    const Int128 base = along + Int128{dx} * (kNudgeSub + Px);
    along_lo_ = at_least(base, -dy * kSub, dx * kSub);
    along_hi_ = at_most(base + len2 * kSub, -dy * kSub, dx * kSub);
  } else if (dx < 0) {
    const Int128 base = -along - Int128{dx} * (kNudgeSub + Px);
    along_lo_ = at_least(base - len2 * kSub, dy * kSub, -dx * kSub);
    along_hi_ = at_most(base, dy * kSub, -dx * kSub);
  } else {  // down a column: the rows of the segment
    band_top_ = std::max(band_top_, py + 1);
    band_bottom_ = std::min(band_bottom_, qy);
    along_lo_ = far_left;
    along_hi_ = far_right;
  }
}

Range StrokeRows::Row(i64 y) {
  // The stroke is convex, so the hull of the pieces that hold pixels is its row.
  Range out{kFar, -kFar};
  const auto add = [&](Range r) {
    if (r.Empty()) return;
    out.lo = std::min(out.lo, r.lo);
    out.hi = std::max(out.hi, r.hi);
  };
  if (y >= band_top_ && y <= band_bottom_) {
    add({std::max(across_lo_.At(y), along_lo_.At(y)),
         std::min(across_hi_.At(y), along_hi_.At(y))});
  }
  for (Disc& d : ends_) {
    if (y >= d.top && y <= d.bottom) add(DiscRow(d, y));
  }
  return out.Empty() ? Range{} : out;
}

void StrokeRows::Rows(i64 y, int n, Range* out) {
  const i64 end = y + n;
  while (y < end) {
    // Past the first disc's rows and before the second's, the projection onto the segment
    // always falls within it (the segment goes down the rows), so only the bounds across
    // count: the bulk of a long stroke, stepped without leaving the registers.
    const i64 stretch_end = std::min({end, ends_[1].top, band_bottom_ + 1});
    if (y > ends_[0].bottom && y >= band_top_ && y < stretch_end) {
      constexpr int kChunk = 64;
      i64 lo[kChunk], hi[kChunk];
      const int m = static_cast<int>(std::min<i64>(kChunk, stretch_end - y));
      across_lo_.Values(y, m, lo);
      across_hi_.Values(y, m, hi);
      for (int i = 0; i < m; ++i) *out++ = lo[i] <= hi[i] ? Range{lo[i], hi[i]} : Range{};
      y += m;
    } else {
      *out++ = Row(y++);
    }
  }
}

// ---------------------------------------------------------------------------------------------

ThinLine::ThinLine(i64 x0, i64 y0, i64 x1, i64 y1) : x0_(x0), y0_(y0) {
  const i64 dx = x1 - x0;
  const i64 dy = y1 - y0;
  adx_ = dx < 0 ? -dx : dx;
  ady_ = dy < 0 ? -dy : dy;
  sx_ = dx < 0 ? -1 : 1;
  sy_ = dy < 0 ? -1 : 1;
  xmajor_ = adx_ >= ady_;
  n_ = xmajor_ ? adx_ : ady_;
  if (n_ == 0) return;
  i64 last_minor;
  if (xmajor_) {
    last_minor = ady_ == 0 ? 0 : FloorDiv(Int128{2} * (n_ - 1) * ady_ + adx_, Int128{2} * adx_);
  } else {
    last_minor = n_ - 1;
  }
  const i64 y_end = y0 + sy_ * last_minor;
  top_ = std::min(y0, y_end);
  bottom_ = std::max(y0, y_end) + 1;
}

bool ThinLine::RowSpan(i64 y, Span& out) const {
  if (n_ == 0 || y < top_ || y >= bottom_) return false;
  const i64 k = (y - y0_) * sy_;
  if (k < 0) return false;
  if (!xmajor_) {
    if (k >= n_) return false;
    const i64 m = FloorDiv(Int128{2} * k * adx_ + ady_, Int128{2} * ady_);
    const i64 x = x0_ + sx_ * m;
    out = {x, x + 1};
    return true;
  }
  i64 tlo = 0;
  i64 thi = n_;
  if (ady_ == 0) {
    if (k != 0) return false;
  } else {
    tlo = std::max<i64>(0, CeilDiv(Int128{2 * k - 1} * adx_, Int128{2} * ady_));
    thi = std::min<i64>(n_, CeilDiv(Int128{2 * k + 1} * adx_, Int128{2} * ady_));
  }
  if (tlo >= thi) return false;
  if (sx_ > 0) {
    out = {x0_ + tlo, x0_ + thi};
  } else {
    out = {x0_ - thi + 1, x0_ - tlo + 1};
  }
  return true;
}

LineSpans::LineSpans(i64 x0, i64 y0, i64 x1, i64 y1) : line_(x0, y0, x1, y1) {
  top = line_.Top();
  bottom = line_.Bottom();
}

i64 LineSpans::Row(i64 y, SpanList& pen, SpanList&) {
  Span s;
  if (line_.RowSpan(y, s)) pen.push_back(s);
  return 1;
}

void LineSpans::PenRuns(i64 y, int n, Range* runs) {
  for (int i = 0; i < n; ++i) {
    Span s;
    runs[i] = line_.RowSpan(y + i, s) ? Range{s.x0, s.x1 - 1} : Range{};
  }
}

// ---------------------------------------------------------------------------------------------

void RowIndex::Finish() {
  std::sort(items_.begin(), items_.end(),
            [](const Item& a, const Item& b) { return a.first < b.first; });
}

PolySpans::PolySpans(std::vector<TPoint> points, bool closed, int width, bool fill)
    : pts_(std::move(points)), closed_(closed), fill_(fill), thin_(width <= 1) {
  r_ = static_cast<ld>(width) / 2;
  const std::size_t n = pts_.size();
  top = kFar;
  bottom = -kFar;
  if (n < 2) {
    fill_ = false;
    top = bottom = 0;
    return;
  }
  const std::size_t edges = closed_ ? n : n - 1;
  bool exact = width <= StrokeRows::kLimit;
  for (const TPoint& p : pts_) {
    const i64 lim = StrokeRows::kLimit;
    if (p.X > lim || p.X < -lim || p.Y > lim || p.Y < -lim) exact = false;
  }
  for (std::size_t i = 0; i < edges; ++i) {
    const TPoint a = pts_[i];
    const TPoint b = pts_[(i + 1) % n];
    if (a == b) continue;
    if (thin_) {
      ThinLine l(a.X, a.Y, b.X, b.Y);
      top = std::min(top, l.Top());
      bottom = std::max(bottom, l.Bottom());
      pen_rows_.Add(l.Top(), l.Bottom() - 1, thin_lines_.size());
      thin_lines_.push_back(l);
    } else if (exact) {
      StrokeRows st(a.X, a.Y, b.X, b.Y, width);
      top = std::min(top, st.Top());
      bottom = std::max(bottom, st.Bottom() + 1);
      pen_rows_.Add(st.Top(), st.Bottom(), strokes_.size());
      strokes_.push_back(st);
    } else {
      Seg s{};
      s.px = a.X;
      s.py = a.Y;
      s.qx = b.X;
      s.qy = b.Y;
      const ld dx = s.qx - s.px;
      const ld dy = s.qy - s.py;
      const ld len2 = dx * dx + dy * dy;
      const ld inf = std::numeric_limits<ld>::infinity();
      s.band_ylo = -inf;
      s.band_yhi = inf;
      // Projection onto the segment within [0, len2].
      if (dx != 0) {
        s.s1 = -dy / dx;
        s.oa1 = dx > 0 ? 0 : len2 / dx;
        s.ob1 = dx > 0 ? len2 / dx : 0;
      } else {
        s.s1 = 0;
        s.oa1 = -inf;
        s.ob1 = inf;
        s.band_ylo = std::min(s.py, s.qy);
        s.band_yhi = std::max(s.py, s.qy);
      }
      // Distance across the segment at most r.
      if (dy != 0) {
        s.s2 = dx / dy;
        s.w2 = r_ * std::sqrt(len2) / std::fabs(dy);
      } else {
        s.s2 = 0;
        s.w2 = inf;
        s.band_ylo = s.py - r_;
        s.band_yhi = s.py + r_;
      }
      const i64 first = FirstIn(std::min(s.py, s.qy) - r_);
      const i64 last = LastIn(std::max(s.py, s.qy) + r_);
      top = std::min(top, first);
      bottom = std::max(bottom, last + 1);
      pen_rows_.Add(first, last, segs_.size());
      segs_.push_back(s);
    }
  }
  pen_rows_.Finish();
  if (fill_) {
    i64 lo = pts_[0].Y;
    i64 hi = pts_[0].Y;
    for (std::size_t i = 0; i < n; ++i) {
      const i64 ay = pts_[i].Y;
      const i64 by = pts_[(i + 1) % n].Y;
      lo = std::min(lo, ay);
      hi = std::max(hi, ay);
      // An edge crosses the rows y with min < y <= max (see the crossing test in Row).
      if (ay != by) fill_rows_.Add(std::min(ay, by) + 1, std::max(ay, by), i);
    }
    fill_rows_.Finish();
    top = std::min(top, lo);
    bottom = std::max(bottom, hi + 1);
  }
  if (top >= bottom) top = bottom = 0;
}

bool PolySpans::OnePenRun() const { return strokes_.size() == 1 && !fill_; }

void PolySpans::PenRuns(i64 y, int n, Range* runs) { strokes_[0].Rows(y, n, runs); }

i64 PolySpans::Row(i64 y, SpanList& pen, SpanList& brush) {
  const auto add = [&](Range r) {
    if (!r.Empty()) pen.push_back({r.lo, r.hi + 1});
  };
  if (thin_) {
    Span s;
    pen_rows_.ForEach(y, [&](std::size_t i) {
      if (thin_lines_[i].RowSpan(y, s)) pen.push_back(s);
    });
  } else if (strokes_.size() == 1) {
    add(strokes_[0].Row(y));  // every wide line: no index to consult
  } else if (!strokes_.empty()) {
    pen_rows_.ForEach(y, [&](std::size_t i) { add(strokes_[i].Row(y)); });
  } else {
    const ld yy = static_cast<ld>(y) - kNudge;
    i64 first, last;
    pen_rows_.ForEach(y, [&](std::size_t i) {
      if (CapsuleSpan(segs_[i], yy, r_, first, last)) pen.push_back({first, last + 1});
    });
  }
  if (!fill_) return 1;
  const ld yy = static_cast<ld>(y) - kNudge;
  xs_.clear();
  const std::size_t n = pts_.size();
  fill_rows_.ForEach(y, [&](std::size_t i) {
    const TPoint a = pts_[i];
    const TPoint b = pts_[(i + 1) % n];
    const ld ay = a.Y;
    const ld by = b.Y;
    if ((ay <= yy) == (by <= yy)) return;
    xs_.push_back(static_cast<ld>(a.X) +
                  (yy - ay) * (static_cast<ld>(b.X) - a.X) / (by - ay));
  });
  std::sort(xs_.begin(), xs_.end());
  for (std::size_t i = 0; i + 1 < xs_.size(); i += 2) {
    const i64 a = FirstIn(xs_[i]);
    const i64 b = LastIn(xs_[i + 1]);
    if (a <= b) brush.push_back({a, b + 1});
  }
  return 1;
}

// ---------------------------------------------------------------------------------------------

BoxSpans::BoxSpans(BoxKind kind, i64 l, i64 t, i64 r, i64 b, i64 corner_w, i64 corner_h,
                   int width, bool fill)
    : thin_(width <= 1), fill_(fill) {
  sx_ = l + r;
  sy_ = t + b;
  i64 cw = 0;
  i64 ch = 0;
  if (kind == BoxKind::Ellipse) {
    cw = r - l;
    ch = b - t;
  } else if (kind == BoxKind::RoundRect) {
    cw = std::min(corner_w < 0 ? -corner_w : corner_w, r - l);
    ch = std::min(corner_h < 0 ? -corner_h : corner_h, b - t);
  }
  if (thin_) {
    outer_ = {l - 0.5L, t - 0.5L, r - 0.5L, b - 0.5L, cw / 2.0L, ch / 2.0L, false};
    if (outer_.rx <= 0 || outer_.ry <= 0) outer_.rx = outer_.ry = 0;
    inner_.empty = true;
  } else {
    const ld rad = static_cast<ld>(width) / 2;
    rad_ = rad;
    pcx_ = (l + r - 1) / 2.0L;
    pcy_ = (t + b - 1) / 2.0L;
    pa_ = (r - 1 - l) / 2.0L;
    pb_ = (b - 1 - t) / 2.0L;
    BoxShape path{static_cast<ld>(l), static_cast<ld>(t), static_cast<ld>(r - 1),
               static_cast<ld>(b - 1), std::max<i64>(cw - 1, 0) / 2.0L,
               std::max<i64>(ch - 1, 0) / 2.0L, false};
    if (path.rx <= 0 || path.ry <= 0) path.rx = path.ry = 0;
    outer_ = {path.x0 - rad, path.y0 - rad, path.x1 + rad, path.y1 + rad, path.rx + rad,
              path.ry + rad, false};
    inner_ = {path.x0 + rad, path.y0 + rad, path.x1 - rad, path.y1 - rad,
              std::max<ld>(path.rx - rad, 0), std::max<ld>(path.ry - rad, 0), false};
    if (inner_.x0 >= inner_.x1 || inner_.y0 >= inner_.y1) inner_.empty = true;
    if (inner_.rx <= 0 || inner_.ry <= 0) inner_.rx = inner_.ry = 0;
  }
  top = FirstIn(outer_.y0);
  bottom = LastIn(outer_.y1) + 1;

  i64 lo = FirstIn(outer_.y0 + outer_.ry);
  i64 hi = LastIn(outer_.y1 - outer_.ry);
  if (thin_) {
    ++lo;  // the outline looks at the rows above and below too
    --hi;
  } else if (!inner_.empty) {
    lo = std::max({lo, FirstInStrict(inner_.y0), FirstIn(inner_.y0 + inner_.ry)});
    hi = std::min({hi, LastInStrict(inner_.y1), LastIn(inner_.y1 - inner_.ry)});
  }
  if (lo <= hi) {
    same_lo_ = lo;
    same_hi_ = hi + 1;
  }
  outer_rows_ = ShapeRows(outer_, false);
  inner_rows_ = ShapeRows(inner_, true);
}

void BoxSpans::SetArc(i64 x3, i64 y3, i64 x4, i64 y4) {
  arc_ = true;
  fill_ = false;
  // Vectors in doubled coordinates with y pointing up, so counter-clockwise on screen is the
  // usual positive turn.
  u1x_ = 2 * x3 - sx_;
  u1y_ = sy_ - 2 * y3;
  u2x_ = 2 * x4 - sx_;
  u2y_ = sy_ - 2 * y4;
  const Int128 cross = Int128{u1x_} * u2y_ - Int128{u1y_} * u2x_;
  const Int128 dot = Int128{u1x_} * u2x_ + Int128{u1y_} * u2y_;
  sweep_sign_ = cross > 0 ? 1 : (cross < 0 ? -1 : 0);
  full_sweep_ = cross == 0 && dot >= 0;
  // A wide pen ends the arc with round caps where the rays meet the path.
  if (!thin_ && !full_sweep_ && pa_ > 0 && pb_ > 0) {
    for (const auto& [ux, uy] : {std::pair{u1x_, u1y_}, std::pair{u2x_, u2y_}}) {
      const ld dx = static_cast<ld>(ux);
      const ld dy = -static_cast<ld>(uy);  // back to y pointing down
      if (dx == 0 && dy == 0) continue;
      const ld qx = dx / pa_;
      const ld qy = dy / pb_;
      const ld k = 1 / std::sqrt(qx * qx + qy * qy);
      cap_x_[caps_] = pcx_ + k * dx;
      cap_y_[caps_] = pcy_ + k * dy;
      ++caps_;
    }
  }
}

namespace {

// Columns x of row vy (doubled, y up) where cross(u, v(x)) >= 0, or > 0 when strict, with
// v(x) = (2x + 1 - sx, vy).
Range HalfLine(i64 ux, i64 uy, i64 sx, i64 vy, bool strict) {
  // cross = ux * vy - uy * (2x + 1 - sx) = c - 2 uy x
  const Int128 c = Int128{ux} * vy - Int128{uy} * (1 - sx);
  const Int128 d = Int128{2} * uy;
  Range out{-kFar, kFar};
  if (uy == 0) {
    if (strict ? !(c > 0) : !(c >= 0)) out = Range{};
    return out;
  }
  if (uy > 0) {  // x <= c / d
    out.hi = strict ? CeilDiv(c, d) - 1 : FloorDiv(c, d);
  } else {  // x >= c / d, d < 0
    out.lo = strict ? FloorDiv(-c, -d) + 1 : CeilDiv(-c, -d);
  }
  return out;
}

Range Intersect(Range a, Range b) { return {std::max(a.lo, b.lo), std::min(a.hi, b.hi)}; }

}  // namespace

bool BoxSpans::InSweepRange(i64 y, Span* ranges, int* count) const {
  *count = 0;
  if (full_sweep_) return true;
  const i64 vy = sy_ - (2 * y + 1);
  auto push = [&](Range r) {
    if (!r.Empty()) ranges[(*count)++] = {r.lo, r.hi + 1};
  };
  if (sweep_sign_ > 0) {
    // cross(u1, v) >= 0 and cross(v, u2) >= 0
    push(Intersect(HalfLine(u1x_, u1y_, sx_, vy, false), HalfLine(-u2x_, -u2y_, sx_, vy, false)));
  } else if (sweep_sign_ == 0) {
    push(HalfLine(u1x_, u1y_, sx_, vy, false));
  } else {
    // Everything but the open sweep from u2 to u1.
    const Range gap =
        Intersect(HalfLine(u2x_, u2y_, sx_, vy, true), HalfLine(-u1x_, -u1y_, sx_, vy, true));
    if (gap.Empty()) {
      push(Range{-kFar, kFar});
    } else {
      push(Range{-kFar, gap.lo - 1});
      push(Range{gap.hi + 1, kFar});
    }
  }
  return false;
}

void BoxSpans::ClipToSweep(i64 y, const Span& s, SpanList& out) const {
  Span ranges[2];
  int count = 0;
  if (InSweepRange(y, ranges, &count)) {
    out.push_back(s);
    return;
  }
  for (int i = 0; i < count; ++i) {
    const i64 a = std::max(s.x0, ranges[i].x0);
    const i64 b = std::min(s.x1, ranges[i].x1);
    if (a < b) out.push_back({a, b});
  }
}

void BoxSpans::OuterRow(i64 y, i64& lo, i64& hi) {
  CachedRow& c = cache_[((y % 3) + 3) % 3];
  if (c.y != y) {
    const Range r = outer_rows_.Row(y);
    c = {y, r.lo, r.hi};
  }
  lo = c.lo;
  hi = c.hi;
}

i64 BoxSpans::Row(i64 y, SpanList& pen, SpanList& brush) {
  const i64 rows = (arc_ || y < same_lo_ || y >= same_hi_) ? 1 : same_hi_ - y;
  Span pieces[2];
  int n = 0;
  if (caps_ > 0) {
    const ld yy = static_cast<ld>(y) - kNudge;
    for (int i = 0; i < caps_; ++i) {
      const ld d = yy - cap_y_[i];
      if (std::fabs(d) > rad_) continue;
      const ld e = std::sqrt(std::max<ld>(0, (rad_ - d) * (rad_ + d)));
      const i64 a = FirstIn(cap_x_[i] - e);
      const i64 b = LastIn(cap_x_[i] + e);
      if (a <= b) pen.push_back({a, b + 1});
    }
  }
  Range o;
  OuterRow(y, o.lo, o.hi);
  if (o.Empty()) return rows;
  Range in;
  if (thin_) {
    Range up, down;
    OuterRow(y - 1, up.lo, up.hi);
    OuterRow(y + 1, down.lo, down.hi);
    if (!up.Empty() && !down.Empty()) {
      in.lo = std::max({o.lo + 1, up.lo, down.lo});
      in.hi = std::min({o.hi - 1, up.hi, down.hi});
    }
  } else {
    in = inner_rows_.Row(y);
    in.lo = std::max(in.lo, o.lo);
    in.hi = std::min(in.hi, o.hi);
  }
  if (in.Empty()) {
    pieces[n++] = {o.lo, o.hi + 1};
  } else {
    if (o.lo < in.lo) pieces[n++] = {o.lo, in.lo};
    if (in.hi < o.hi) pieces[n++] = {in.hi + 1, o.hi + 1};
    if (fill_) brush.push_back({in.lo, in.hi + 1});
  }
  for (int i = 0; i < n; ++i) {
    if (arc_) {
      ClipToSweep(y, pieces[i], pen);
    } else {
      pen.push_back(pieces[i]);
    }
  }
  return rows;
}

}  // namespace rv
