// Zoom without a window: the levels and their names, the pointer and the repaints at every
// level (a fitted one too, and odd picture sizes), and what a zoomed picture looks like:
// crisp squares enlarged, thin lines kept when reduced, the same pixels however the repaints
// cut the widget up.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <climits>
#include <random>
#include <vector>

#include "documents/surface_view.h"
#include "documents/zoom.h"
#include "documents/zoom_paint.h"
#include "drawing/picture.h"

namespace rv {
namespace {

Zoom Z(std::int64_t num, std::int64_t den) { return Zoom::Ratio(num, den); }

TEST(Zoom, LevelsUpAndDownAndTheirNames) {
  std::vector<std::string> up;
  for (Zoom z = Zoom::Smallest();; z = z.In()) {
    up.push_back(z.PercentText());
    if (z == Zoom::Largest()) break;
  }
  EXPECT_EQ(up, (std::vector<std::string>{"12.5", "25", "33", "50", "67", "100", "200", "300",
                                          "400", "600", "800"}));
  EXPECT_EQ(Zoom::Largest().In(), Zoom::Largest());
  EXPECT_EQ(Zoom::Smallest().Out(), Zoom::Smallest());
  EXPECT_EQ(Zoom().Out(), Z(2, 3));
  EXPECT_EQ(Zoom().In(), Z(2, 1));
  // From a fitted zoom to the levels on either side of it.
  EXPECT_EQ(Z(500, 333).In(), Z(2, 1));
  EXPECT_EQ(Z(500, 333).Out(), Z(1, 1));
  EXPECT_EQ(Z(801, 4001).Out(), Z(1, 8));
  // Names of fitted zooms: whole percent, tenths below 20.
  struct Name {
    Zoom zoom;
    const char* text;
  };
  for (const Name& n : {Name{Z(500, 333), "150"}, Name{Z(801, 4001), "20"},
                        Name{Z(1334, 10000), "13.3"}, Name{Z(199, 1000), "19.9"},
                        Name{Z(3, 20), "15"}, Name{Z(2, 1), "200"}}) {
    EXPECT_EQ(n.zoom.PercentText(), n.text);
  }
}

TEST(Zoom, FitShowsTheWholePictureWithinTheLevels) {
  EXPECT_EQ(Zoom::Fit(QSize(333, 177), QSize(500, 400)), Z(500, 333));  // the width decides
  EXPECT_EQ(Zoom::Fit(QSize(4001, 3001), QSize(801, 601)), Z(801, 4001));
  EXPECT_EQ(Zoom::Fit(QSize(400, 300), QSize(900, 300)), Z(1, 1));       // the height decides
  EXPECT_EQ(Zoom::Fit(QSize(30000, 30000), QSize(100, 100)), Zoom::Smallest());
  EXPECT_EQ(Zoom::Fit(QSize(3, 2), QSize(1000, 1000)), Zoom::Largest());
  EXPECT_EQ(Zoom::Fit(QSize(0, 0), QSize(500, 400)), Zoom());
  EXPECT_EQ(Zoom::Fit(QSize(10, 10), QSize(0, 400)), Zoom());
  for (QSize picture : {QSize(333, 177), QSize(4001, 3001), QSize(1, 999)}) {
    const QSize client(801, 601);
    const Zoom z = Zoom::Fit(picture, client);
    const QSize content = PixelMapping::ContentSize(picture, z);
    EXPECT_LE(content.width(), client.width());
    EXPECT_LE(content.height(), client.height());
    if (z == Zoom::Smallest() || z == Zoom::Largest()) continue;
    EXPECT_TRUE(content.width() == client.width() || content.height() == client.height())
        << picture.width() << "x" << picture.height();
  }
}

// The bitmap pixel under a widget pixel: floor(widget / zoom), left of and above the picture
// too, scrolled or not.
TEST(PixelMapping, PointerAtEachLevel) {
  struct Case {
    Zoom zoom;
    int scroll;
    std::vector<std::pair<double, int>> at;  // widget x -> bitmap x
  };
  const Case cases[] = {
      {Z(1, 8), 0, {{0, 0}, {1, 8}, {5.9, 40}, {-1, -8}}},
      {Z(1, 4), 0, {{3, 12}, {-1, -4}}},
      {Z(1, 3), 0, {{2, 6}, {7, 21}}},
      {Z(1, 2), 0, {{3, 6}, {-0.5, -2}}},
      {Z(2, 3), 0, {{0, 0}, {1, 1}, {2, 3}, {3, 4}, {5, 7}, {-1, -2}}},
      {Z(1, 1), 0, {{7, 7}, {-1, -1}, {10.99, 10}}},
      {Z(2, 1), 0, {{0, 0}, {1.9, 0}, {2, 1}, {7, 3}, {-1, -1}}},
      {Z(3, 1), 0, {{5, 1}, {6, 2}, {-1, -1}, {-4, -2}}},
      {Z(4, 1), 0, {{7, 1}, {8, 2}}},
      {Z(6, 1), 0, {{11, 1}, {12, 2}}},
      {Z(8, 1), 0, {{15, 1}, {16, 2}}},
      // 333 pixels fitted into 500: the last widget pixel shows the last bitmap pixel.
      {Z(500, 333), 0, {{1, 0}, {2, 1}, {499, 332}, {500, 333}}},
      // 4001 pixels fitted into 801.
      {Z(801, 4001), 0, {{1, 4}, {800, 3996}}},
      // Scrolled: the widget's left edge shows content pixel 37.
      {Z(2, 1), 37, {{0, 18}, {1, 19}, {-38, -1}}},
      {Z(1, 2), 37, {{0, 74}, {-37, 0}}},
  };
  for (const Case& c : cases) {
    const PixelMapping map(c.zoom, QPoint(c.scroll, 2 * c.scroll));
    for (auto [w, b] : c.at) {
      const TPoint p = map.PixelAt(QPointF(w, w - c.scroll));
      EXPECT_EQ(p.X, b) << c.zoom.PercentText() << "% at " << w;
      // Down the same as across, with its own scroll.
      EXPECT_EQ(p.Y, map.PixelY(static_cast<int>(std::floor(w - c.scroll))));
    }
  }
  // Far off the widget: held to the ends of the range, never wrapped.
  for (Zoom z : {Z(1, 8), Z(2, 3)}) {
    const PixelMapping map(z, QPoint());
    EXPECT_EQ(map.PixelAt({1e12, -1e12}), (TPoint{INT_MAX, INT_MIN}));
  }
  EXPECT_EQ(PixelMapping(Z(8, 1), QPoint()).PixelAt({2147483647.0, 0}).X, INT_MAX / 8);
}

// A repaint of bitmap pixels covers exactly the widget pixels that show them, and the pixels
// found under a widget area are exactly those it shows: the pointer, the painting and the
// repaints never disagree by a pixel.
TEST(PixelMapping, RepaintsCoverWhatThePixelsShowAtEveryLevel) {
  std::vector<Zoom> zooms = Zoom::Levels();
  zooms.push_back(Z(500, 333));
  zooms.push_back(Z(801, 4001));
  for (Zoom z : zooms) {
    for (int scroll : {0, 37}) {
      const PixelMapping map(z, QPoint(scroll, scroll));
      for (int b = -20; b < 60; ++b) {
        const QRect r = map.ToWidget(TRect{b, b, b + 1, b + 1});
        for (int w = -300; w < 600; ++w) {
          const bool shows = map.PixelX(w) <= b && b < map.BlockEndX(w);
          ASSERT_EQ(shows, w >= r.left() && w <= r.right())
              << z.PercentText() << "% scroll " << scroll << " pixel " << b << " widget " << w;
        }
      }
      // The pixels found under an area are those whose repaint reaches into it, no more.
      for (int w = -100; w < 300; w += 7) {
        const QRect area(w, w, 5, 3);
        const TRect px = map.ToPixels(area);
        for (int b = px.Left - 1; b <= px.Right; ++b) {
          const bool inside = b >= px.Left && b < px.Right;
          ASSERT_EQ(inside, map.ToWidget(TRect{b, px.Top, b + 1, px.Top + 1}).intersects(area))
              << z.PercentText() << "% area at " << w << " pixel " << b;
        }
      }
    }
  }
}

TEST(PixelMapping, ContentOfOddPictures) {
  EXPECT_EQ(PixelMapping::ContentSize(QSize(333, 177), Z(500, 333)), QSize(500, 266));
  EXPECT_EQ(PixelMapping::ContentSize(QSize(333, 177), Z(1, 2)), QSize(167, 89));
  EXPECT_EQ(PixelMapping::ContentSize(QSize(333, 177), Z(1, 8)), QSize(42, 23));
  EXPECT_EQ(PixelMapping::ContentSize(QSize(333, 177), Z(2, 3)), QSize(222, 118));
  EXPECT_EQ(PixelMapping::ContentSize(QSize(333, 177), Z(3, 1)), QSize(999, 531));
  // The last widget column of each shows the last bitmap column, reduced or not.
  for (Zoom z : {Z(1, 2), Z(1, 8), Z(2, 3), Z(1, 3)}) {
    const PixelMapping map(z, QPoint());
    const int last = PixelMapping::ContentSize(QSize(333, 177), z).width() - 1;
    EXPECT_LE(map.PixelX(last), 332);
    EXPECT_GT(map.BlockEndX(last), 332);
  }
}

std::unique_ptr<TBitmap> RandomBitmap(int w, int h, unsigned seed) {
  auto bmp = std::make_unique<TBitmap>(w, h);
  std::mt19937 rng(seed);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) bmp->ScanLine(y)[x] = 0xFF000000u | (rng() & 0xFFFFFFu);
  }
  return bmp;
}

QImage Render(const TBitmap& bmp, const PixelMapping& map, const QRect& area) {
  QImage out(area.size(), QImage::Format_RGB32);
  out.fill(Qt::magenta);
  RenderZoomed(bmp, map, area, out);
  return out;
}

// Enlarged, every bitmap pixel is a k x k square of exactly its colour.
TEST(ZoomPaint, EnlargedPixelsAreCrispSquares) {
  const auto random = RandomBitmap(23, 17, 1);
  const TBitmap& bmp = *random;
  for (int k : {2, 3, 4, 6, 8}) {
    const QImage img = Render(bmp, PixelMapping(Z(k, 1), QPoint()), QRect(0, 0, 23 * k, 17 * k));
    for (int y = 0; y < img.height(); ++y) {
      for (int x = 0; x < img.width(); ++x) {
        ASSERT_EQ(img.pixel(x, y), bmp.ScanLine(y / k)[x / k]) << k << " " << x << "," << y;
      }
    }
  }
}

// Reduced, every widget pixel is the darkest of its block, channel by channel: the quick paths
// for blocks of 2, 4 and 8 against the plain definition, on noise, at odd sizes and scrolled.
TEST(ZoomPaint, ReducedPixelsAreTheDarkestOfTheirBlock) {
  const auto random = RandomBitmap(203, 157, 2);
  const TBitmap& bmp = *random;
  for (Zoom z : {Z(1, 2), Z(1, 4), Z(1, 8), Z(1, 3), Z(2, 3), Z(801, 4001)}) {
    for (QPoint scroll : {QPoint(0, 0), QPoint(3, 5)}) {
      const PixelMapping map(z, scroll);
      const QSize content =
          PixelMapping::ContentSize(QSize(203, 157), z) - QSize(scroll.x(), scroll.y());
      const QImage img = Render(bmp, map, QRect(QPoint(0, 0), content));
      for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x) {
          std::uint32_t expect = 0xFFFFFFFFu;
          for (auto by = map.PixelY(y); by < std::min<std::int64_t>(map.BlockEndY(y), 157); ++by) {
            for (auto bx = map.PixelX(x); bx < std::min<std::int64_t>(map.BlockEndX(x), 203); ++bx) {
              const std::uint32_t p = bmp.ScanLine(static_cast<int>(by))[bx];
              for (int s = 0; s < 32; s += 8) {
                if (((p >> s) & 0xFF) < ((expect >> s) & 0xFF)) {
                  expect = (expect & ~(0xFFu << s)) | (p & (0xFFu << s));
                }
              }
            }
          }
          ASSERT_EQ(img.pixel(x, y), expect) << z.PercentText() << "% " << x << "," << y;
        }
      }
    }
  }
}

// One-pixel black lines at every phase of the blocks: across, down and slanting, each still
// black on every widget row or column it crosses at 50 %, 33 %, 25 % and 12.5 %.
TEST(ZoomPaint, ThinLinesNeverVanishWhenReduced) {
  TBitmap bmp(160, 160, clWhite);
  TCanvas& c = bmp.Canvas();
  for (int i = 0; i < 8; ++i) {
    c.MoveTo(0, 10 + 9 * i);  // rows 10, 19, ... 73
    c.LineTo(160, 10 + 9 * i);
    c.MoveTo(90 + 9 * i, 0);  // columns 90, 99, ... 153
    c.LineTo(90 + 9 * i, 160);
  }
  c.MoveTo(0, 80);
  c.LineTo(80, 160);
  for (Zoom z : {Z(1, 2), Z(1, 3), Z(1, 4), Z(1, 8)}) {
    const PixelMapping map(z, QPoint());
    const QSize content = PixelMapping::ContentSize(QSize(160, 160), z);
    const QImage img = Render(bmp, map, QRect(QPoint(0, 0), content));
    auto black = [&](int x, int y) { return (img.pixel(x, y) & 0xFFFFFF) == 0; };
    for (int i = 0; i < 8; ++i) {
      const int row = static_cast<int>(map.ToWidget(TRect{0, 10 + 9 * i, 1, 11 + 9 * i}).top());
      const int col = static_cast<int>(map.ToWidget(TRect{90 + 9 * i, 0, 91 + 9 * i, 1}).left());
      for (int k = 0; k < content.width(); ++k) {
        ASSERT_TRUE(black(k, row)) << z.PercentText() << "% row of line " << i << " at " << k;
        ASSERT_TRUE(black(col, k)) << z.PercentText() << "% column of line " << i << " at " << k;
      }
    }
    // The slanting line leaves a black pixel in every widget row it passes.
    for (int y = map.ToWidget(TRect{0, 80, 1, 81}).top(); y < content.height(); ++y) {
      bool any = false;
      for (int x = 0; x <= map.ToWidget(TRect{0, 0, 80, 1}).right(); ++x) any = any || black(x, y);
      EXPECT_TRUE(any) << z.PercentText() << "% slanting line, row " << y;
    }
  }
}

// The widget painted whole, and in the uneven pieces a rubber band's repaints give: the same
// at every zoom, scrolled or not. Beyond the picture the window colour shows.
TEST(ZoomPaint, PiecesAddUpToTheWhole) {
  Picture picture;
  picture.SetBitmap(RandomBitmap(211, 143, 3));
  const std::vector<QRect> pieces{QRect(0, 0, 61, 260), QRect(61, 0, 299, 37),
                                  QRect(61, 37, 13, 223), QRect(74, 37, 286, 101),
                                  QRect(74, 138, 286, 122)};
  for (Zoom z : {Z(1, 2), Z(2, 3), Z(1, 8), Z(500, 333), Z(3, 1), Z(801, 4001)}) {
    for (QPoint scroll : {QPoint(0, 0), QPoint(7, 11)}) {
      const PixelMapping map(z, scroll);
      auto paint = [&](const std::vector<QRect>& parts) {
        QImage img(360, 260, QImage::Format_RGB32);
        img.fill(Qt::magenta);
        QPainter p(&img);
        for (const QRect& r : parts) {
          p.save();
          p.setClipRect(r);
          PaintPicture(p, picture, r, Qt::gray, map);
          p.restore();
        }
        return img;
      };
      const QImage whole = paint({QRect(0, 0, 360, 260)});
      EXPECT_EQ(whole, paint(pieces)) << z.PercentText() << "% scrolled " << scroll.x();
      const QSize content = PixelMapping::ContentSize(QSize(211, 143), z) - QSize(scroll.x(), scroll.y());
      if (content.width() < 360) {
        EXPECT_EQ(whole.pixel(content.width(), 0), QColor(Qt::gray).rgb());
        EXPECT_NE(whole.pixel(content.width() - 1, 0), QColor(Qt::gray).rgb());
      }
    }
  }
}

// A zoomed view repaints only what Update reports: through a long run of random figures in
// both pen modes, painting just those areas keeps the widget equal to painting it whole, at
// each zoom, scrolled or not. Figures drawn without Update knowing, their areas then painted
// only in part (as an expose may), are all shown once Update looks at their pixels again.
TEST(ZoomPaint, RepaintingOnlyWhatChangedShowsWhatIsThere) {
  for (Zoom z : {Z(2, 1), Z(3, 1), Z(500, 333), Z(1, 2), Z(2, 3)}) {
    for (QPoint scroll : {QPoint(0, 0), QPoint(13, 9)}) {
      TBitmap bmp(150, 110, clWhite);
      const PixelMapping map(z, scroll);
      const QSize viewport(230, 170);
      ZoomedPicture zoomed;
      zoomed.Follow(map, viewport);
      QImage screen(viewport, QImage::Format_RGB32);
      auto paint = [&](const QRegion& region) {
        QPainter p(&screen);
        zoomed.Paint(p, bmp, region, Qt::gray);
      };
      auto expected = [&] {
        QImage img(viewport, QImage::Format_RGB32);
        QPainter p(&img);
        Picture pic;
        pic.SetBitmap(bmp.Clone());
        PaintPicture(p, pic, img.rect(), Qt::gray, map);
        return img;
      };
      std::mt19937 rng(7);
      auto coord = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n + 40)) - 20; };
      TCanvas& c = bmp.Canvas();
      auto figure = [&] {
        c.Pen.Mode = rng() % 2 ? TPenMode::pmNotXor : TPenMode::pmCopy;
        c.Pen.Color = rng() % 3 ? clBlack : static_cast<TColor>(rng() & 0xFFFFFF);
        c.Pen.SetWidth(1 + static_cast<int>(rng() % 8));
        c.Brush.Color = clWhite;
        const int x1 = coord(150), y1 = coord(110), x2 = coord(150), y2 = coord(110);
        if (rng() % 2) {
          c.Rectangle(x1, y1, x2, y2);
        } else {
          c.MoveTo(x1, y1);
          c.LineTo(x2, y2);
        }
        return c.TakeDirty();
      };
      paint(QRegion(screen.rect()));
      for (int step = 0; step < 120; ++step) {
        paint(zoomed.Update(bmp, figure()));
        ASSERT_EQ(screen, expected()) << z.PercentText() << "% scrolled " << scroll.x()
                                      << " step " << step;
      }
      for (int step = 0; step < 60; ++step) {
        const TRect dirty = figure();
        if (step % 3 == 0) {
          const QRect area = map.ToWidget(dirty);
          paint(QRegion(area.adjusted(0, 0, -area.width() / 2, -area.height() / 3)));
        } else {
          paint(zoomed.Update(bmp, dirty));
        }
      }
      paint(zoomed.Update(bmp, TRect{0, 0, 150, 110}));
      EXPECT_EQ(screen, expected()) << z.PercentText() << "% scrolled " << scroll.x();
    }
  }
}

}  // namespace
}  // namespace rv
