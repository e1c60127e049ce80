#include "documents/surface_overlay.h"

#include <QImage>
#include <algorithm>
#include <cmath>
#include <vector>

namespace rv {

namespace {

// The first of v, v + 1, v + 2 that is a multiple of 3: dots keep their places on the widget
// whatever part of it is painted.
int DotPhase(int v) { return v + ((3 - v % 3) % 3); }

// Zoomed: each widget pixel tinted when the bitmap pixel under it is in the region, the same
// pixel the picture shows there when enlarged, the block's first when reduced.
void PaintRegionZoomed(QPainter& p, const RegionMask& region, const PixelMapping& map,
                       const QRect& dirty) {
  const QRect area = dirty.intersected(map.ToWidget(region.Bounds()));
  if (area.isEmpty()) return;
  QImage part(area.size(), QImage::Format_ARGB32_Premultiplied);
  const QRgb tint = qPremultiply(kRegionTint.rgba());
  const TRect bounds = region.Bounds();
  std::vector<std::int64_t> cols(static_cast<std::size_t>(area.width()));
  for (int i = 0; i < area.width(); ++i) cols[i] = map.PixelX(area.left() + i);
  for (int r = 0; r < area.height(); ++r) {
    auto* out = reinterpret_cast<QRgb*>(part.scanLine(r));
    const std::int64_t y = map.PixelY(area.top() + r);
    if (y < bounds.Top || y >= bounds.Bottom) {
      std::fill(out, out + area.width(), QRgb{0});
      continue;
    }
    const std::uint64_t* bits = region.Row(static_cast<int>(y));
    for (int i = 0; i < area.width(); ++i) {
      const std::int64_t x = cols[i];
      const bool in = x >= bounds.Left && x < bounds.Right && ((bits[x >> 6] >> (x & 63)) & 1u);
      out[i] = in ? tint : QRgb{0};
    }
  }
  p.drawImage(area.topLeft(), part);
}

void PaintRegion(QPainter& p, const RegionMask& region, const PixelMapping& map,
                 const QRect& dirty) {
  if (!map.GetZoom().ActualSize()) {
    PaintRegionZoomed(p, region, map, dirty);
    return;
  }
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
