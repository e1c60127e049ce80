/*
 * Turns text into runs of ink pixels using Qt. MakeFont builds one QFont from a TFont: the
 * requested family with the fallback behind it, a pixel size taken from the height, the style
 * bits, no antialiasing and no kerning. MeasureText and RenderText both measure with QFontMetrics
 * on that font, so their advance and height agree. RenderText paints only the part of the cell
 * that lies on the bitmap into a one-byte-per-pixel image, then reads that image back row by row
 * as half-open runs in bitmap coordinates. InkText sets black ink with no brush around the
 * canvas's own TextOut and puts the user's colours back afterwards.
 */
#include "text.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QString>
#include <algorithm>
#include <cstdint>
#include <mutex>

namespace rv {

namespace {

// Beyond this, glyphs would cost more than any bitmap can show.
constexpr int kMaxPixelSize = 2048;

QFont MakeFont(const TFont& f) {
  // call_once installs the two family substitutions once per process, even when fonts are made
  // from several threads.
  static std::once_flag once;
  std::call_once(once, [] {
    QFont::insertSubstitution(QStringLiteral("ＭＳ Ｐゴシック"), QString::fromLatin1(kFallbackFontFamily));
    QFont::insertSubstitution(QStringLiteral("MS PGothic"), QString::fromLatin1(kFallbackFontFamily));
  });
  QFont q;
  q.setFamilies({QString::fromStdString(f.Name), QString::fromLatin1(kFallbackFontFamily)});
  // A negative height counts by its magnitude, so -16 gives 16. INT32_MIN cannot be negated in an
  // int, so it goes straight to the maximum.
  int px = f.Height < 0 ? (f.Height == INT32_MIN ? kMaxPixelSize : -f.Height) : f.Height;
  // A zero height means 12 pixels.
  if (px == 0) px = 12;
  // A height of 5000 becomes 2048, so a huge font costs no more than any bitmap can show.
  q.setPixelSize(std::clamp(px, 1, kMaxPixelSize));
  q.setBold((f.Style & fsBold) != 0);
  q.setItalic((f.Style & fsItalic) != 0);
  q.setUnderline((f.Style & fsUnderline) != 0);
  q.setStrikeOut((f.Style & fsStrikeOut) != 0);
  q.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::PreferMatch));
  q.setKerning(false);
  return q;
}

}  // namespace

TextExtent MeasureText(const TFont& font, const std::string& utf8) {
  const QFontMetrics fm(MakeFont(font));
  const QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
  return TextExtent{std::max(0, fm.horizontalAdvance(text)), std::max(0, fm.height())};
}

TRect InkText(TCanvas& c, int x, int y, const std::string& utf8) {
  const TColor brush = c.Brush.Color;
  const TColor ink = c.Font.Color;
  c.Brush.Color = clNone;
  c.Font.Color = clBlack;
  const TRect changed = c.TextOut(x, y, utf8);
  c.Brush.Color = brush;
  c.Font.Color = ink;
  return changed;
}

TextCell RenderText(const TFont& font, const std::string& utf8, int x, int y, int bmp_w,
                    int bmp_h) {
  TextCell cell;
  const QFont q = MakeFont(font);
  const QFontMetrics fm(q);
  const QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
  cell.advance = std::max(0, fm.horizontalAdvance(text));
  cell.height = std::max(0, fm.height());
  // The clipping is done in 64 bits so that x + advance cannot overflow. For example, x = -10,
  // advance 50 and bmp_w 30 give left 0 and right 30.
  const std::int64_t left = std::max<std::int64_t>(x, 0);
  const std::int64_t top = std::max<std::int64_t>(y, 0);
  const std::int64_t right = std::min<std::int64_t>(std::int64_t{x} + cell.advance, bmp_w);
  const std::int64_t bottom = std::min<std::int64_t>(std::int64_t{y} + cell.height, bmp_h);
  // Off the bitmap, the cell still reports its advance and height but keeps an empty visible rect
  // and no ink.
  if (left >= right || top >= bottom) return cell;
  cell.visible = TRect{static_cast<int>(left), static_cast<int>(top), static_cast<int>(right),
                       static_cast<int>(bottom)};
  if (text.isEmpty()) return cell;

  const int w = cell.visible.Width();
  const int h = cell.visible.Height();
  // One byte per pixel: the cell of a large font on a wide bitmap is big enough as it is.
  QImage img(w, h, QImage::Format_Grayscale8);
  if (img.isNull()) return cell;  // no memory for the glyphs: the background alone
  img.fill(0u);
  {
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, false);
    p.setPen(QColor(255, 255, 255));
    p.setFont(q);
    // drawText takes the baseline, so ascent is added to the top. The offsets x - left and y - top
    // are zero or negative, which shifts glyphs cut at the bitmap's top or left edge so only their
    // visible part lands in the image.
    p.drawText(QPointF(static_cast<double>(std::int64_t{x} - left),
                       static_cast<double>(std::int64_t{y} - top) + fm.ascent()),
               text);
  }
  // A pixel at 128 or above counts as ink. Each run [a, c) is moved by the visible rect's corner
  // into bitmap columns and rows.
  for (int row = 0; row < h; ++row) {
    const uchar* line = img.constScanLine(row);
    int c = 0;
    while (c < w) {
      while (c < w && line[c] < 128) ++c;
      const int a = c;
      while (c < w && line[c] >= 128) ++c;
      if (a < c) cell.ink.push_back({row + cell.visible.Top, a + cell.visible.Left,
                                     c + cell.visible.Left});
    }
  }
  return cell;
}

}  // namespace rv
