// How large a document window shows its picture, and where each bitmap pixel lands on the
// widget at that size. No widgets here: the surface view and the 表示 menu build on it.
#pragma once

#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QSize>
#include <cstdint>
#include <string>
#include <vector>

#include "drawing/types.h"

namespace rv {

// A zoom factor as an exact ratio of widget pixels to bitmap pixels, so that the pointer,
// the painting and the repaints agree on every pixel however far the picture reaches.
class Zoom {
 public:
  // 1:1, where the view is exactly as it always was.
  constexpr Zoom() = default;
  // num/den reduced; held within the smallest and largest level.
  static Zoom Ratio(std::int64_t num, std::int64_t den);

  std::int64_t Num() const { return num_; }
  std::int64_t Den() const { return den_; }
  bool ActualSize() const { return num_ == den_; }
  double Factor() const { return static_cast<double>(num_) / static_cast<double>(den_); }

  // The levels of the menu and the wheel, smallest first: 1/8 to 8.
  static const std::vector<Zoom>& Levels();
  static Zoom Smallest() { return Levels().front(); }
  static Zoom Largest() { return Levels().back(); }
  // The next level up or down from any zoom (a fitted one too); the ends stay where they are.
  Zoom In() const;
  Zoom Out() const;
  // The largest zoom at which a picture of `picture` pixels shows whole in `client`, held
  // within the levels' range. An empty picture or client gives 1:1.
  static Zoom Fit(QSize picture, QSize client);

  // The percentage as a user reads it: "50", "12.5", "33", "67", "800"; a fitted zoom in
  // whole percent (one decimal below 20).
  std::string PercentText() const;

  friend bool operator==(const Zoom& a, const Zoom& b) {
    return a.num_ == b.num_ && a.den_ == b.den_;
  }
  friend bool operator<(const Zoom& a, const Zoom& b) { return a.num_ * b.den_ < b.num_ * a.den_; }

 private:
  constexpr Zoom(std::int64_t num, std::int64_t den) : num_(num), den_(den) {}
  std::int64_t num_ = 1;
  std::int64_t den_ = 1;
};

// Where the bitmap's pixels lie on the widget that shows them: the picture's top-left at the
// widget's, scaled by the zoom, less how far the view is scrolled. Painting the picture and
// its overlay, repaints and the pointer all convert through here.
//
// Along each axis, bitmap pixel b starts at content pixel ceil(b × zoom); content pixel c
// shows bitmap pixel floor(c / zoom), and when zoomed out the block of bitmap pixels from
// there up to the next widget pixel's.
class PixelMapping {
 public:
  PixelMapping() = default;
  PixelMapping(Zoom zoom, QPoint scroll) : zoom_(zoom), scroll_(scroll) {}

  Zoom GetZoom() const { return zoom_; }
  QPoint Scroll() const { return scroll_; }
  bool Identity() const { return zoom_.ActualSize() && scroll_.isNull(); }

  // The widget area showing these pixels (held far inside a QRect's range).
  QRect ToWidget(const TRect& pixels) const;
  // The pixels that show, wholly or in part, in a widget area.
  TRect ToPixels(const QRect& area) const;
  // The pixel under a pointer position; positions off the widget give pixels off the picture.
  TPoint PixelAt(QPointF pos) const;
  // Widget pixels along one bitmap pixel.
  double Magnification() const { return zoom_.Factor(); }

  // Along one axis: the widget pixel where bitmap pixel `b` starts, the bitmap pixel shown at
  // widget pixel `w`, and the end (exclusive) of the block of bitmap pixels shown there.
  std::int64_t WidgetX(std::int64_t b) const { return Start(b) - scroll_.x(); }
  std::int64_t WidgetY(std::int64_t b) const { return Start(b) - scroll_.y(); }
  std::int64_t PixelX(std::int64_t w) const { return Under(w + scroll_.x()); }
  std::int64_t PixelY(std::int64_t w) const { return Under(w + scroll_.y()); }
  std::int64_t BlockEndX(std::int64_t w) const { return BlockEnd(w + scroll_.x()); }
  std::int64_t BlockEndY(std::int64_t w) const { return BlockEnd(w + scroll_.y()); }

  // The widget size of a whole picture at this zoom, unscrolled.
  static QSize ContentSize(QSize picture, Zoom zoom);

 private:
  // Content (unscrolled widget) coordinates.
  std::int64_t Start(std::int64_t b) const;
  std::int64_t Under(std::int64_t c) const;
  std::int64_t BlockEnd(std::int64_t c) const;
  // The first content pixel whose block reaches past bitmap pixel b.
  std::int64_t FirstShowing(std::int64_t b) const;

  Zoom zoom_;
  QPoint scroll_;
};

}  // namespace rv
