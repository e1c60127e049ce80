/*
 * Turns zoom factors into exact reduced ratios and steps them through a fixed ladder of levels,
 * and maps bitmap pixels to widget pixels and back with integer floor and ceiling division.
 * PixelMapping's conversions all rest on Start (bitmap to content pixel, rounded up) and Under
 * (content to bitmap pixel, rounded down), so painting, repaints and the pointer land on the same
 * pixels at every zoom.
 */
#include "documents/zoom.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <numeric>

namespace rv {

namespace {

// Far beyond any picture or widget, yet far from overflowing a QRect's extent.
constexpr std::int64_t kReach = 1 << 22;

// Clamps 64-bit results to ±kReach before they become widget coordinates.
int Hold(std::int64_t v) { return static_cast<int>(std::clamp<std::int64_t>(v, -kReach, kReach)); }

// Rounds toward minus infinity, unlike C++ division: FloorDiv(-3, 2) is -2, not -1.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  const std::int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

std::int64_t CeilDiv(std::int64_t a, std::int64_t b) { return -FloorDiv(-a, b); }

int ToInt(std::int64_t v) { return static_cast<int>(std::clamp<std::int64_t>(v, INT_MIN, INT_MAX)); }

}  // namespace

// ---- Zoom ----

Zoom Zoom::Ratio(std::int64_t num, std::int64_t den) {
  // A zero or negative ratio gives 1:1; otherwise 2/4 reduces to 1/2 and 1/16 is raised to 1/8.
  if (num <= 0 || den <= 0) return Zoom();
  const std::int64_t g = std::gcd(num, den);
  Zoom z(num / g, den / g);
  if (z < Smallest()) return Smallest();
  if (Largest() < z) return Largest();
  return z;
}

const std::vector<Zoom>& Zoom::Levels() {
  static const std::vector<Zoom> levels{Zoom(1, 8), Zoom(1, 4), Zoom(1, 3), Zoom(1, 2),
                                        Zoom(2, 3), Zoom(1, 1), Zoom(2, 1), Zoom(3, 1),
                                        Zoom(4, 1), Zoom(6, 1), Zoom(8, 1)};
  return levels;
}

// The first level strictly above this zoom, so a fitted 3/5 goes to 2/3.
Zoom Zoom::In() const {
  for (const Zoom& level : Levels()) {
    if (*this < level) return level;
  }
  return *this;
}

Zoom Zoom::Out() const {
  const std::vector<Zoom>& levels = Levels();
  for (auto it = levels.rbegin(); it != levels.rend(); ++it) {
    if (*it < *this) return *it;
  }
  return *this;
}

Zoom Zoom::Fit(QSize picture, QSize client) {
  if (picture.isEmpty() || client.isEmpty()) return Zoom();
  // The smaller of client/picture along each axis.
  const std::int64_t across = std::int64_t{client.width()} * picture.height();
  const std::int64_t down = std::int64_t{client.height()} * picture.width();
  return across <= down ? Ratio(client.width(), picture.width())
                        : Ratio(client.height(), picture.height());
}

std::string Zoom::PercentText() const {
  if (100 * num_ < 20 * den_) {
    // Tenths, halves up.
    const std::int64_t tenths = (2000 * num_ + den_) / (2 * den_);
    std::string t = std::to_string(tenths / 10);
    if (tenths % 10 != 0) t += "." + std::to_string(tenths % 10);
    return t;
  }
  // Whole percent, half up: 2/3 gives (400 + 3) / 6 = 67.
  return std::to_string((200 * num_ + den_) / (2 * den_));
}

// ---- PixelMapping ----

std::int64_t PixelMapping::Start(std::int64_t b) const {
  // Whole enlargements need no division: a repaint asks this for every row it looks at.
  if (zoom_.Den() == 1) return b * zoom_.Num();
  return CeilDiv(b * zoom_.Num(), zoom_.Den());
}

std::int64_t PixelMapping::Under(std::int64_t c) const {
  if (zoom_.Num() == 1) return c * zoom_.Den();
  return FloorDiv(c * zoom_.Den(), zoom_.Num());
}

std::int64_t PixelMapping::BlockEnd(std::int64_t c) const {
  // At least one bitmap pixel: at 2:1, content pixel 3 gives max(2, 2) = 2; at 1:2 it gives max(7,
  // 8) = 8.
  return std::max(Under(c) + 1, Under(c + 1));
}

std::int64_t PixelMapping::FirstShowing(std::int64_t b) const {
  if (zoom_.Num() >= zoom_.Den()) return Start(b);
  // Reduced, the content pixel whose block holds b: at 1/4, b = 5 gives ceil(6/4) − 1 = 1, whose
  // block is pixels 4 to 7.
  return CeilDiv((b + 1) * zoom_.Num(), zoom_.Den()) - 1;
}

QRect PixelMapping::ToWidget(const TRect& pixels) const {
  if (pixels.IsEmpty()) return {};
  const int left = Hold(FirstShowing(pixels.Left) - scroll_.x());
  const int top = Hold(FirstShowing(pixels.Top) - scroll_.y());
  const int right = Hold(Start(pixels.Right) - scroll_.x());
  const int bottom = Hold(Start(pixels.Bottom) - scroll_.y());
  if (right <= left || bottom <= top) return {};
  return QRect(left, top, right - left, bottom - top);
}

TRect PixelMapping::ToPixels(const QRect& area) const {
  if (area.isEmpty()) return {};
  const std::int64_t left = std::int64_t{area.left()} + scroll_.x();
  const std::int64_t top = std::int64_t{area.top()} + scroll_.y();
  return TRect{ToInt(Under(left)), ToInt(Under(top)), ToInt(BlockEnd(left + area.width() - 1)),
               ToInt(BlockEnd(top + area.height() - 1))};
}

TPoint PixelMapping::PixelAt(QPointF pos) const {
  // The widget pixel under the pointer first, then the bitmap pixel it shows.
  auto coord = [](qreal v) -> std::int64_t {
    const double f = std::floor(v);
    // The negated tests also send NaN to INT_MIN.
    if (!(f > -2147483648.0)) return INT_MIN;
    if (!(f < 2147483647.0)) return INT_MAX;
    return static_cast<std::int64_t>(f);
  };
  return {ToInt(PixelX(coord(pos.x()))), ToInt(PixelY(coord(pos.y())))};
}

QSize PixelMapping::ContentSize(QSize picture, Zoom zoom) {
  const PixelMapping map(zoom, {});
  // A negative picture size counts as zero.
  return QSize(Hold(map.Start(std::max(0, picture.width()))),
               Hold(map.Start(std::max(0, picture.height()))));
}

}  // namespace rv
