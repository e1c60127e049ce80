/*
 * Implements the canvas drawing calls. Each figure call puts its corners in order, builds a span
 * source for its shape and hands it to Paint. Paint clips rows and runs to the bitmap and any
 * figure clip, fills pen and brush runs in the current pen mode, and returns the rectangle it
 * touched. Touch merges that rectangle into the canvas's dirty rectangle and the bitmap's change
 * record, so TakeDirty and TakeChanges both see it. FloodFill, SetPixel and TextOut skip Paint and
 * the figure clip but still report through Touch.
 */
#include "canvas.h"

#include <algorithm>
#include <cstdint>

#include "floodfill.h"
#include "run_fill.h"
#include "spans.h"
#include "text.h"

namespace rv {

namespace {

using i64 = std::int64_t;

// Keeps only the colour bits, so the NOT-XOR flip value never touches the top byte of a pixel.
constexpr std::uint32_t kRgb = 0x00FFFFFFu;

void FillCopy(std::uint32_t* p, int n, std::uint32_t v) { FillRunCopy(p, n, v, true); }
void FillNotXor(std::uint32_t* p, int n, std::uint32_t flip) { FillRunNotXor(p, n, flip); }

// Fills runs of pixels with one colour in one pen mode.
struct RunFiller {
  std::uint32_t pixel;
  std::uint32_t flip;
  bool not_xor;
  bool noop;  // NOT-XOR with white leaves every pixel as it is

  // NOT-XOR with colour c turns each pixel d into ~(d ^ c), which equals d ^ ~c; flip holds ~c's
  // colour bits, so the fill is a plain XOR, and a zero flip changes nothing.
  RunFiller(TColor c, TPenMode mode)
      : pixel(ColorToPixel(c)),
        flip(~ColorToPixel(c) & kRgb),
        not_xor(mode == TPenMode::pmNotXor),
        noop(not_xor && flip == 0) {}

  void operator()(std::uint32_t* p, int n) const {
    if (!not_xor) {
      FillCopy(p, n, pixel);
    } else {
      FillNotXor(p, n, flip);
    }
  }
};

// Clips runs to [lo, hi), sorts them and joins overlapping or touching ones.
void Normalise(SpanList& s, i64 lo, i64 hi) {
  // A single run needs only clipping, not sorting or joining.
  if (s.empty()) return;
  if (s.size() == 1) {
    Span& r = s[0];
    r.x0 = std::max<i64>(r.x0, lo);
    r.x1 = std::min<i64>(r.x1, hi);
    if (r.x0 >= r.x1) s.clear();
    return;
  }
  // Example with lo 0 and hi 20: runs [10,12), [0,5), [5,8) are clipped, sorted and joined to
  // [0,8), [10,12); touching runs join because the test is x0 <= x1.
  std::size_t k = 0;
  for (const Span& r : s) {
    const i64 a = std::max<i64>(r.x0, lo);
    const i64 b = std::min<i64>(r.x1, hi);
    if (a < b) s[k++] = {a, b};
  }
  s.resize(k);
  if (k < 2) return;
  std::sort(s.begin(), s.end(), [](const Span& a, const Span& b) { return a.x0 < b.x0; });
  std::size_t out = 0;
  for (std::size_t i = 1; i < k; ++i) {
    if (s[i].x0 <= s[out].x1) {
      s[out].x1 = std::max(s[out].x1, s[i].x1);
    } else {
      s[++out] = s[i];
    }
  }
  s.resize(out + 1);
}

// The parts of the runs of `a` (normalised) that no run of `cut` (normalised) covers.
void Subtract(const SpanList& a, const SpanList& cut, SpanList& out) {
  out.clear();
  // Both lists are sorted, so j only moves forward. Example: a [0,10) minus cut [3,5) gives [0,3)
  // and [5,10).
  std::size_t j = 0;
  for (Span r : a) {
    while (j < cut.size() && cut[j].x1 <= r.x0) ++j;
    std::size_t k = j;
    while (r.x0 < r.x1 && k < cut.size() && cut[k].x0 < r.x1) {
      if (cut[k].x0 > r.x0) out.push_back({r.x0, cut[k].x0});
      r.x0 = std::max(r.x0, cut[k].x1);
      ++k;
    }
    if (r.x0 < r.x1) out.push_back(r);
  }
}

struct Box {
  i64 l, t, r, b;
  // A box of zero width or height draws nothing.
  bool Empty() const { return l == r || t == b; }
};

Box Order(int x1, int y1, int x2, int y2) {
  // Example: corners (10,5) and (2,8) become l 2, t 5, r 10, b 8.
  return {std::min<i64>(x1, x2), std::min<i64>(y1, y2), std::max<i64>(x1, x2),
          std::max<i64>(y1, y2)};
}

}  // namespace

TRect TCanvas::Touch(const TRect& r) {
  dirty_ = dirty_.United(r);
  bmp_.NoteChange(r);
  return r;
}

TRect TCanvas::Bounds() const { return {0, 0, bmp_.width_, bmp_.height_}; }

TRect TCanvas::Paint(SpanSource& figure) {
  TRect area = Bounds();
  if (clip_) area = area.Intersected(*clip_);
  if (area.IsEmpty()) return {};
  const i64 x_lo = area.Left;
  const i64 x_hi = area.Right;
  const i64 y0 = std::max<i64>(figure.top, area.Top);
  const i64 y1 = std::min<i64>(figure.bottom, area.Bottom);
  if (y0 >= y1) return {};
  const RunFiller pen_fill(Pen.Color, Pen.Mode);
  // The brush also uses the pen mode, so a NOT-XOR figure inverts its interior as well as its
  // outline.
  const RunFiller brush_fill(Brush.Color, Pen.Mode);
  // The bounds start inverted; if nothing is filled, left >= right and Paint returns an empty
  // rectangle.
  i64 left = x_hi, right = x_lo, top = y1, bottom = y0;
  if (figure.OnePenRun()) {
    // Lines: a batch of rows at a time, each a single run to clip and fill.
    if (pen_fill.noop) return {};
    constexpr int kBatch = 128;
    Range runs[kBatch];
    for (i64 y = y0; y < y1; y += kBatch) {
      const int n = static_cast<int>(std::min<i64>(kBatch, y1 - y));
      figure.PenRuns(y, n, runs);
      for (int i = 0; i < n; ++i) {
        const i64 a = std::max(runs[i].lo, x_lo);
        // Pen runs here have an inclusive hi, hence the +1 to make the end exclusive.
        const i64 b = std::min(runs[i].hi + 1, x_hi);
        if (a >= b) continue;
        pen_fill(bmp_.ScanLine(static_cast<int>(y + i)) + a, static_cast<int>(b - a));
        left = std::min(left, a);
        right = std::max(right, b);
        top = std::min(top, y + i);
        // Rows are visited top-down, so the last filled row always sets the bottom.
        bottom = y + i + 1;
      }
    }
  } else {
    SpanList pen, brush, brush_only;
    const SpanList empty;
    pen.reserve(8);
    brush.reserve(8);
    brush_only.reserve(8);
    for (i64 y = y0; y < y1;) {
      pen.clear();
      brush.clear();
      // Row reports how many rows share these runs. The clamp keeps the loop moving on a zero and
      // stops it at the clip bottom.
      const i64 rows = std::clamp<i64>(figure.Row(y, pen, brush), 1, y1 - y);
      if (pen.empty() && brush.empty()) {
        y += rows;
        continue;
      }
      Normalise(pen, x_lo, x_hi);
      Normalise(brush, x_lo, x_hi);
      const SpanList* brush_runs = &brush;
      // Pixels under both pen and brush are left to the pen alone; in NOT-XOR, filling them twice
      // would invert them back.
      if (!pen.empty() && !brush.empty()) {
        Subtract(brush, pen, brush_only);
        brush_runs = &brush_only;
      }
      const SpanList& pen_runs = pen_fill.noop ? empty : pen;
      if (brush_fill.noop) brush_runs = &empty;
      if (pen_runs.empty() && brush_runs->empty()) {
        y += rows;
        continue;
      }
      for (const SpanList* runs : {&pen_runs, brush_runs}) {
        if (runs->empty()) continue;
        // After Normalise the runs are sorted and disjoint, so front and back give the row's
        // extent.
        left = std::min(left, runs->front().x0);
        right = std::max(right, runs->back().x1);
      }
      top = std::min(top, y);
      bottom = y + rows;
      for (i64 r = 0; r < rows; ++r, ++y) {
        std::uint32_t* row = bmp_.ScanLine(static_cast<int>(y));
        for (const Span& s : pen_runs) pen_fill(row + s.x0, static_cast<int>(s.x1 - s.x0));
        for (const Span& s : *brush_runs) brush_fill(row + s.x0, static_cast<int>(s.x1 - s.x0));
      }
    }
  }
  StreamFence();
  if (left >= right || top >= bottom) return {};
  return Touch(TRect{static_cast<int>(left), static_cast<int>(top), static_cast<int>(right),
                     static_cast<int>(bottom)});
}

void TCanvas::MoveTo(int X, int Y) { pen_pos_ = {X, Y}; }

TRect TCanvas::LineTo(int X, int Y) {
  const TPoint from = pen_pos_;
  // The pen moves even when the line is empty.
  pen_pos_ = {X, Y};
  if (from == pen_pos_) return {};
  // Widths 0 and 1 both draw the thin one-run-per-row line.
  if (Pen.Width() <= 1) {
    LineSpans line(from.X, from.Y, X, Y);
    return Paint(line);
  }
  // Wider lines are stroked as an open two-point polyline of the pen width.
  PolySpans stroke({from, pen_pos_}, false, Pen.Width(), false);
  return Paint(stroke);
}

TRect TCanvas::Rectangle(int X1, int Y1, int X2, int Y2) {
  const Box b = Order(X1, Y1, X2, Y2);
  if (b.Empty()) return {};
  BoxSpans f(BoxKind::Rect, b.l, b.t, b.r, b.b, 0, 0, Pen.Width(), true);
  return Paint(f);
}

TRect TCanvas::RoundRect(int X1, int Y1, int X2, int Y2, int X3, int Y3) {
  const Box b = Order(X1, Y1, X2, Y2);
  if (b.Empty()) return {};
  BoxSpans f(BoxKind::RoundRect, b.l, b.t, b.r, b.b, X3, Y3, Pen.Width(), true);
  return Paint(f);
}

TRect TCanvas::Ellipse(int X1, int Y1, int X2, int Y2) {
  const Box b = Order(X1, Y1, X2, Y2);
  if (b.Empty()) return {};
  BoxSpans f(BoxKind::Ellipse, b.l, b.t, b.r, b.b, 0, 0, Pen.Width(), true);
  return Paint(f);
}

TRect TCanvas::Arc(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4) {
  const Box b = Order(X1, Y1, X2, Y2);
  if (b.Empty()) return {};
  BoxSpans f(BoxKind::Ellipse, b.l, b.t, b.r, b.b, 0, 0, Pen.Width(), false);
  f.SetArc(X3, Y3, X4, Y4);
  return Paint(f);
}

TRect TCanvas::Polygon(std::span<const TPoint> points) {
  // With fewer than two vertices there is no outline to draw.
  if (points.size() < 2) return {};
  PolySpans f(std::vector<TPoint>(points.begin(), points.end()), true, Pen.Width(), true);
  return Paint(f);
}

TRect TCanvas::FloodFill(int X, int Y, TColor Color, TFillStyle Style) {
  FloodRequest rq;
  rq.bits = bmp_.Bits();
  rq.width = bmp_.width_;
  rq.height = bmp_.height_;
  rq.x = X;
  rq.y = Y;
  rq.color = ColorToPixel(Color);
  // The brush colour is the paint, and the pen mode decides between copying and inverting.
  rq.border = Style == TFillStyle::fsBorder;
  rq.paint = ColorToPixel(Brush.Color);
  rq.not_xor = Pen.Mode == TPenMode::pmNotXor;
  return Touch(FloodFillBits(rq));
}

TColor TCanvas::Pixel(int X, int Y) const {
  // The same bounds test as SetPixel, so neither reads or writes outside the pixels.
  if (X < 0 || Y < 0 || X >= bmp_.width_ || Y >= bmp_.height_) return clInvalid;
  return PixelToColor(bmp_.ScanLine(Y)[X]);
}

TRect TCanvas::SetPixel(int X, int Y, TColor Color) {
  if (X < 0 || Y < 0 || X >= bmp_.width_ || Y >= bmp_.height_) return {};
  bmp_.ScanLine(Y)[X] = ColorToPixel(Color);
  return Touch(TRect{X, Y, X + 1, Y + 1});
}

TRect TCanvas::TextOut(int X, int Y, const std::string& utf8) {
  TextCell cell = RenderText(Font, utf8, X, Y, bmp_.width_, bmp_.height_);
  // The advance is added in unsigned arithmetic, so an overflow wraps instead of being undefined.
  pen_pos_ = {static_cast<int>(static_cast<std::uint32_t>(X) +
                               static_cast<std::uint32_t>(cell.advance)),
              Y};
  TRect changed;
  if (Brush.Color != clNone && !cell.visible.IsEmpty()) {
    // The background is always copied, whatever the pen mode.
    const RunFiller bg(Brush.Color, TPenMode::pmCopy);
    for (int y = cell.visible.Top; y < cell.visible.Bottom; ++y) {
      bg(bmp_.ScanLine(y) + cell.visible.Left, cell.visible.Width());
    }
    changed = cell.visible;
  }
  const RunFiller ink(Font.Color, TPenMode::pmCopy);
  for (const TextCell::Run& r : cell.ink) {
    ink(bmp_.ScanLine(r.y) + r.x0, r.x1 - r.x0);
    // Starting from an empty rectangle, changed grows by each ink run, after the background box if
    // one was painted.
    changed = changed.United(TRect{r.x0, r.y, r.x1, r.y + 1});
  }
  return Touch(changed);
}

TRect TCanvas::TakeDirty() {
  // Returns the union of all rectangles Touch has gathered since the last call.
  const TRect r = dirty_;
  dirty_ = {};
  return r;
}

}  // namespace rv
