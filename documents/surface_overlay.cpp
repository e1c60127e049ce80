#include "documents/surface_overlay.h"

#include <QImage>
#include <algorithm>
#include <cmath>
#include <vector>

namespace rv {

namespace {

// Far beyond any picture or widget, yet far from overflowing a QRect's extent.
constexpr int kReach = 1 << 22;

int Hold(std::int64_t v) { return static_cast<int>(std::clamp<std::int64_t>(v, -kReach, kReach)); }

// The first of v, v + 1, v + 2 that is a multiple of 3: dots keep their places on the widget
// whatever part of it is painted.
int DotPhase(int v) { return v + ((3 - v % 3) % 3); }

void PaintRegion(QPainter& p, const RegionMask& region, const PixelMapping& map,
                 const QRect& dirty) {
  const TRect px = map.ToPixels(dirty).Intersected(region.Bounds());
  if (px.IsEmpty()) return;
  // Only the part being painted: the tint where the region's bit is set, clear elsewhere.
  QImage part(px.Width(), px.Height(), QImage::Format_ARGB32_Premultiplied);
  const QRgb tint = qPremultiply(kRegionTint.rgba());
  for (int r = 0; r < px.Height(); ++r) {
    const std::uint64_t* bits = region.Row(px.Top + r);
    auto* out = reinterpret_cast<QRgb*>(part.scanLine(r));
    // A word of bits at a time: rooms are long runs, so most words are all set or all clear.
    for (int i = 0; i < px.Width();) {
      const int x = px.Left + i;
      const int n = std::min(64 - (x & 63), px.Width() - i);
      const std::uint64_t word = bits[x >> 6] >> (x & 63);
      const std::uint64_t all = n == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << n) - 1;
      if ((word & all) == 0) {
        std::fill(out + i, out + i + n, QRgb{0});
      } else if ((word & all) == all) {
        std::fill(out + i, out + i + n, tint);
      } else {
        for (int k = 0; k < n; ++k) out[i + k] = tint & (0u - static_cast<QRgb>((word >> k) & 1u));
      }
      i += n;
    }
  }
  p.drawImage(QRectF(map.ToWidget(px)), part);
}

void PaintGrid(QPainter& p, const MeasureScale& scale, const PixelMapping& map,
               const QRect& dirty) {
  const TRect px = map.ToPixels(dirty);
  const double spacing = kMinGridSpacing / map.Magnification();
  std::vector<QPoint> dots;
  for (int gx : ShownGridLines(px.Left, px.Right, scale, spacing)) {
    const QRect col = map.ToWidget(TRect{gx, px.Top, gx + 1, px.Bottom}).intersected(dirty);
    if (col.isEmpty()) continue;
    for (int y = DotPhase(col.top()); y <= col.bottom(); y += 3) dots.emplace_back(col.left(), y);
  }
  for (int gy : ShownGridLines(px.Top, px.Bottom, scale, spacing)) {
    const QRect row = map.ToWidget(TRect{px.Left, gy, px.Right, gy + 1}).intersected(dirty);
    if (row.isEmpty()) continue;
    for (int x = DotPhase(row.left()); x <= row.right(); x += 3) dots.emplace_back(x, row.top());
  }
  if (dots.empty()) return;
  p.save();
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setPen(QPen(kGridDots, 0));
  p.drawPoints(dots.data(), static_cast<int>(dots.size()));
  p.restore();
}

}  // namespace

QRect PixelMapping::ToWidget(const TRect& pixels) const {
  if (pixels.IsEmpty()) return {};
  const int left = Hold(pixels.Left), top = Hold(pixels.Top);
  const int right = Hold(pixels.Right), bottom = Hold(pixels.Bottom);
  if (right <= left || bottom <= top) return {};
  return QRect(left, top, right - left, bottom - top);
}

TRect PixelMapping::ToPixels(const QRect& area) const {
  if (area.isEmpty()) return {};
  return TRect{area.left(), area.top(), area.left() + area.width(), area.top() + area.height()};
}

TPoint PixelMapping::PixelAt(QPointF pos) const {
  auto coord = [](qreal v) {
    const double f = std::floor(v);
    if (!(f > -2147483648.0)) return INT32_MIN;
    if (!(f < 2147483647.0)) return INT32_MAX;
    return static_cast<int>(f);
  };
  return {coord(pos.x()), coord(pos.y())};
}

std::vector<int> ShownGridLines(int from, int to, const MeasureScale& scale, double minSpacing) {
  const double module = kGridModuleMm * 1000.0 / static_cast<double>(scale.Milli());
  std::int64_t step = 0;
  for (std::int64_t decade = 1; step == 0 && decade <= 1000000; decade *= 10) {
    for (int f : {1, 2, 5}) {
      if (module * static_cast<double>(decade * f) >= minSpacing) {
        step = decade * f;
        break;
      }
    }
  }
  if (step == 0) return {};
  if (step == 1) return GridLines(from, to, scale);
  constexpr int kSides = 2 * TBitmap::kMaxSide;
  from = std::max(from, -kSides);
  to = std::min(to, kSides);
  std::vector<int> lines;
  if (from >= to) return lines;
  // From a multiple of the step at or before `from`: line k lies near k × module.
  std::int64_t k = static_cast<std::int64_t>(std::floor(from / module / step) - 1) * step;
  for (std::int64_t line = GridLine(k, scale); line < to; line = GridLine(k += step, scale)) {
    if (line >= from && (lines.empty() || lines.back() != line)) {
      lines.push_back(static_cast<int>(line));
    }
  }
  return lines;
}

void PaintOverlay(QPainter& p, const SurfaceOverlay& overlay, const PixelMapping& map,
                  const QRect& dirty) {
  if (dirty.isEmpty()) return;
  if (overlay.region) PaintRegion(p, *overlay.region, map, dirty);
  if (overlay.grid) PaintGrid(p, *overlay.grid, map, dirty);
}

}  // namespace rv
