// Showing a bitmap at a zoom other than 1:1, computed only for the part being repainted.
//
// Enlarged, every bitmap pixel is a crisp square of widget pixels (nearest neighbour).
// Reduced, every widget pixel shows the darkest value, channel by channel, of the block of
// bitmap pixels it stands for. A floor plan is dark lines on light ground: an average would
// fade a one-pixel wall to a light grey at 50 % and lose it at 25 %, and picking one pixel of
// each block would drop it altogether; the darkest of the block keeps every line as dark as
// it is drawn and a coloured line in its colour. Where two colours meet in one block the
// widget pixel takes the darker of each channel, which never makes anything lighter.
#pragma once

#include <QImage>
#include <QPainter>
#include <QRect>
#include <QRegion>
#include <cstdint>
#include <vector>

#include "documents/zoom.h"
#include "drawing/canvas.h"

namespace rv {

// The widget pixels of `area` (within the bitmap's extent on the widget) as `map` shows them,
// into `out` from its top-left; `out` must be at least as large as the area and RGB32.
void RenderZoomed(const TBitmap& bmp, const PixelMapping& map, const QRect& area, QImage& out);

// Paints the widget pixels of `area` of a zoomed bitmap, clipped to the bitmap's extent.
void PaintZoomed(QPainter& p, const TBitmap& bmp, const PixelMapping& map, const QRect& area);

// What a zoomed view needs to repaint only what a change really changed. A rubber band's
// repaint rectangle spans its whole figure though only the outline changed, and enlarged each
// bitmap pixel is k × k widget pixels: the view keeps, at bitmap resolution (so never more
// pixels than the view has), the values it last painted, and after a change compares the
// bitmap with them to find the pixels whose shown value really changes. Reduced, the widget
// pixels are fewer than the bitmap pixels anyway, and the changed rectangle is painted whole.
//
// What is kept is always what the screen shows, or "unknown": Paint records each bitmap pixel
// whose whole square it painted and marks those it painted only in part. So a change the view
// was never told of is found as soon as Update looks at its pixels.
class ZoomedPicture {
 public:
  // What is kept belongs to one mapping and one visible size; another starts afresh.
  void Follow(const PixelMapping& map, QSize viewport);
  // Gives back the memory (the view is at 100 %).
  void Clear();

  // After the bitmap pixels `pixels` may have changed: the widget area to paint again, no
  // more than what changed.
  QRegion Update(const TBitmap& bmp, const TRect& pixels);

  // Paints `region` of the widget from the bitmap, the window colour beyond the picture.
  void Paint(QPainter& p, const TBitmap& bmp, const QRegion& region, const QColor& window);

 private:
  // No stored pixel has a clear top byte.
  static constexpr std::uint32_t kUnknown = 0;

  // What is kept for bitmap pixel (x, y), which must lie in seen_.
  std::uint32_t* Shown(int x, int y);
  // Records what the widget area r now shows.
  void Painted(const TBitmap& bmp, const QRect& r);

  PixelMapping map_;
  QSize viewport_;
  // The bitmap pixels the view can show, and what it shows of each.
  TRect seen_;
  std::vector<std::uint32_t, PixelAllocator> shown_;
};

}  // namespace rv
