/*
 * Draws the pictures of the two measuring tools from rows of characters and turns each into a
 * check button for the tool bar. MeasureToolImage picks the row table for a tool and FromRows
 * paints it. AddMeasureToolButton wraps that picture in an icon with several sizes, places the
 * button at its tool's left edge from the header, and adds it to the caller's group. The bar is
 * the button's Qt parent.
 */
#include "app/measure_tools.h"

#include <QButtonGroup>
#include <QIcon>
#include <QPixmap>
#include <QToolButton>

#include "app/form_style.h"
#include "drawing/tools.h"

namespace rv {

namespace {

// One character a pixel: k black, o the highlight's orange, w white, . transparent.
QImage FromRows(const char* const (&rows)[16]) {
  QImage img(16, 16, QImage::Format_ARGB32);
  img.fill(Qt::transparent);
  for (int y = 0; y < 16; ++y) {
    // The loop stops at a row's terminating null, so a row shorter than 16 leaves the rest of its
    // pixels transparent, and anything past 16 is ignored.
    for (int x = 0; x < 16 && rows[y][x]; ++x) {
      switch (rows[y][x]) {
        case 'k': img.setPixel(x, y, qRgb(0, 0, 0)); break;
        case 'o': img.setPixel(x, y, qRgb(255, 160, 64)); break;
        case 'w': img.setPixel(x, y, qRgb(255, 255, 255)); break;
        // '.' and any other character leave the pixel as the transparent fill.
        default: break;
      }
    }
  }
  return img;
}

// A room's walls with its inside tinted, as a 面積 click shows it.
constexpr const char* kArea[16] = {
    "................",
    ".kkkkkkkkkkkkkk.",
    ".kkkkkkkkkkkkkk.",
    ".kkoooooooooookk",
    ".kkoooooooooookk",
    ".kkoooooooooookk",
    ".kkoooooooooookk",
    ".kkoooooooooookk",
    ".kkoooooooooookk",
    ".kkoooooooooookk",
    ".kkoooooooooookk",
    ".kkoooooooooookk",
    ".kkoooooooooookk",
    ".kkkkkkkkkkkkkkk",
    ".kkkkkkkkkkkkkkk",
    "................",
};

// A segment with a tick at each end and its length, 910, above it.
constexpr const char* kDimension[16] = {
    "................",
    "................",
    "................",
    "..kkk..k..kkk...",
    "..k.k.kk..k.k...",
    "..kkk..k..k.k...",
    "....k..k..k.k...",
    "..kkk.kkk.kkk...",
    "................",
    "k..............k",
    "k..............k",
    "kkkkkkkkkkkkkkkk",
    "k..............k",
    "k..............k",
    "................",
    "................",
};

QIcon Icon(const QImage& img) {
  QIcon icon;
  // This adds pixmaps of 16, 32, 48 and 64 pixels, and QIcon picks among them by the size and
  // pixel ratio it is asked for.
  for (int factor : {1, 2, 3, 4}) {
    // Whole factors with nearest-neighbour sampling keep every pixel square and sharp.
    icon.addPixmap(QPixmap::fromImage(
        img.scaled(16 * factor, 16 * factor, Qt::IgnoreAspectRatio, Qt::FastTransformation)));
  }
  return icon;
}

}  // namespace

QImage MeasureToolImage(MeasureTool tool) {
  // Any value other than Area gets the dimension picture.
  return FromRows(tool == MeasureTool::Area ? kArea : kDimension);
}

QToolButton* AddMeasureToolButton(QWidget* bar, QButtonGroup* group, MeasureTool tool, int top,
                                  int height) {
  const bool area = tool == MeasureTool::Area;
  auto* b = new QToolButton(bar);
  b->setObjectName(area ? QStringLiteral("ToolButton23") : QStringLiteral("ToolButton24"));
  b->setCheckable(true);
  b->setIcon(Icon(MeasureToolImage(tool)));
  // The icon's logical size stays 16, so the larger pixmaps serve only screens with a higher pixel
  // ratio.
  b->setIconSize(QSize(16, 16));
  b->setToolButtonStyle(Qt::ToolButtonIconOnly);
  // The width of 23 is the gap between kAreaButtonLeft 680 and kDimensionButtonLeft 703, so the
  // two buttons sit side by side without overlapping.
  b->setGeometry(area ? kAreaButtonLeft : kDimensionButtonLeft, top, 23, height);
  b->setFocusPolicy(Qt::NoFocus);
  const QString hint = U(area ? kAreaHint : kDimensionHint);
  SetHint(b, hint, false);
  b->setAccessibleName(area ? U("面積") : U("寸法線"));
  b->setAccessibleDescription(hint);
  group->addButton(b);
  return b;
}

}  // namespace rv
