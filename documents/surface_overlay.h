// What a surface shows over its picture without being part of it: the tint of a measured
// region and the 910 mm grid. Save, Copy and Print take the bitmap, so they never see these.
#pragma once

#include <QPainter>
#include <QPointF>
#include <QRect>
#include <memory>
#include <optional>

#include "documents/zoom.h"
#include "drawing/measure.h"
#include "drawing/regions.h"
#include "drawing/types.h"

namespace rv {

struct SurfaceOverlay {
  std::shared_ptr<const RegionMask> region;  // tinted when set
  std::optional<MeasureScale> grid;          // drawn when set

  bool Empty() const { return !region && !grid; }
};

// Colours of the overlay: see-through, so the drawing stays readable beneath.
inline const QColor kRegionTint(255, 140, 0, 110);
inline const QColor kGridDots(40, 90, 220, 150);
// Grid lines closer than this on the widget are thinned to every 2nd, 5th, 10th ... module.
inline constexpr int kMinGridSpacing = 4;

// Paints the overlay over the part `dirty` of a widget whose picture is already painted.
void PaintOverlay(QPainter& p, const SurfaceOverlay& overlay, const PixelMapping& map,
                  const QRect& dirty);

// The grid lines (bitmap pixel positions on one axis) in [from, to) that the overlay draws:
// every module, or every 2nd, 5th, 10th ... where modules would lie closer than minSpacing
// bitmap pixels.
std::vector<int> ShownGridLines(int from, int to, const MeasureScale& scale, double minSpacing);

}  // namespace rv
