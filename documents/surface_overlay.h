// What a surface shows over its picture without being part of it: the tint of a measured
// region and the 910 mm grid. Save, Copy and Print take the bitmap, so they never see these.
#pragma once

#include <QPainter>
#include <QPointF>
#include <QRect>
#include <memory>
#include <optional>

#include "drawing/measure.h"
#include "drawing/regions.h"
#include "drawing/types.h"

namespace rv {

// Where the bitmap's pixels lie on the widget that shows them: today unscaled, the picture's
// top-left at the widget's. Painting the picture and its overlay, repaints and the pointer
// all convert through here, so a zoom changes this and nothing else.
class PixelMapping {
 public:
  // The widget area showing these pixels (held far inside a QRect's range).
  QRect ToWidget(const TRect& pixels) const;
  // The pixels that show, wholly or in part, in a widget area.
  TRect ToPixels(const QRect& area) const;
  // The pixel under a pointer position; positions off the widget give pixels off the picture.
  TPoint PixelAt(QPointF pos) const;
  // Widget pixels along one bitmap pixel.
  double Magnification() const { return 1.0; }
};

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
