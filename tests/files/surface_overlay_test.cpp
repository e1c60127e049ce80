// What a surface shows over its picture: the grid lines it draws at each scale, and the same
// overlay however the widget's repaints cut it up.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <climits>
#include <vector>

#include "documents/surface_overlay.h"

namespace rv {
namespace {

TEST(OverlayGrid, EveryModuleOrEverySecondOrFifthWhereTheyCrowd) {
  struct Case {
    const char* scale;
    int from, to;
    std::vector<int> lines;
  };
  const Case cases[] = {
      {"10", 0, 400, {0, 91, 182, 273, 364}},       // 91 pixels a module
      {"12.5", 0, 300, {0, 73, 146, 218, 291}},     // 72.8
      {"10", -200, 1, {-182, -91, 0}},              // left of and above the picture too
      {"250", 0, 31, {0, 7, 15, 22, 29}},           // 3.64: every second module
      {"1000", 0, 30, {0, 5, 9, 14, 18, 23, 27}},   // 0.91: every fifth
      {"1", 0, 2000, {0, 910, 1820}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ShownGridLines(c.from, c.to, ParseScale(c.scale), kMinGridSpacing), c.lines)
        << c.scale << " " << c.from;
  }
  // Far off the picture: held to the sides a bitmap can have, and quick.
  const auto far = ShownGridLines(INT_MIN, INT_MAX, ParseScale("1000"), kMinGridSpacing);
  ASSERT_FALSE(far.empty());
  EXPECT_GE(far.front(), -2 * TBitmap::kMaxSide);
  EXPECT_LE(far.back(), 2 * TBitmap::kMaxSide);
}

TEST(PixelMapping, PointerAndRectanglesAtTheEnds) {
  const PixelMapping map;
  EXPECT_EQ(map.PixelAt({-0.5, 10.99}), (TPoint{-1, 10}));
  EXPECT_EQ(map.PixelAt({1e12, -1e12}), (TPoint{INT_MAX, INT_MIN}));
  EXPECT_EQ(map.ToWidget(TRect{2, 3, 12, 8}), QRect(2, 3, 10, 5));
  const QRect huge = map.ToWidget(TRect{INT_MIN, INT_MIN, INT_MAX, INT_MAX});
  EXPECT_TRUE(huge.contains(QRect(-100000, -100000, 200000, 200000)));
  EXPECT_TRUE(map.ToWidget(TRect{5, 5, 5, 9}).isEmpty());
  EXPECT_EQ(map.ToPixels(QRect(4, 6, 3, 2)), (TRect{4, 6, 7, 8}));
}

// A room (a frame's inside) tinted and the grid, painted whole and in the uneven pieces a
// rubber band's repaints give: the same picture either way.
TEST(OverlayPaint, PiecesAddUpToTheWhole) {
  TBitmap bmp(300, 200);
  bmp.Canvas().Pen.SetWidth(7);
  bmp.Canvas().Rectangle(20, 15, 250, 170);
  auto region = MeasureRegion(bmp, 100, 100);
  ASSERT_TRUE(region);
  SurfaceOverlay overlay;
  overlay.region = std::make_shared<const RegionMask>(std::move(*region));
  overlay.grid = ParseScale("12.5");
  const PixelMapping map;

  auto paint = [&](const std::vector<QRect>& pieces) {
    QImage img(320, 220, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    for (const QRect& r : pieces) {
      p.save();
      p.setClipRect(r);
      PaintOverlay(p, overlay, map, r);
      p.restore();
    }
    return img;
  };
  const QImage whole = paint({QRect(0, 0, 320, 220)});
  const QImage pieces = paint({QRect(0, 0, 61, 220), QRect(61, 0, 259, 37), QRect(61, 37, 13, 183),
                               QRect(74, 37, 246, 100), QRect(74, 137, 246, 83)});
  EXPECT_EQ(whole, pieces);
  // Tinted inside, untouched on the wall and outside the room off the grid.
  EXPECT_NE(whole.pixel(100, 100), qRgb(255, 255, 255));
  EXPECT_EQ(whole.pixel(20, 100), qRgb(255, 255, 255));
  EXPECT_EQ(whole.pixel(10, 190), qRgb(255, 255, 255));
  EXPECT_EQ(whole.pixel(280, 100), qRgb(255, 255, 255));
  EXPECT_NE(whole.pixel(291, 99), qRgb(255, 255, 255));  // a dot of the grid line at 291
  // Nothing of the picture beyond its edge is tinted.
  EXPECT_EQ(whole.pixel(310, 100), qRgb(255, 255, 255));
}

}  // namespace
}  // namespace rv
