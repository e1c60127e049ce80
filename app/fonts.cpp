#include "app/fonts.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QStringList>
#include <cmath>

namespace rv {

namespace {

QFont ToQFont(const TFont& f) {
  QFont q = ProgramFont(f.Height == 0 ? 12 : std::abs(f.Height));
  QStringList families{QString::fromStdString(f.Name)};
  families.append(q.families());
  q.setFamilies(families);
  q.setBold((f.Style & fsBold) != 0);
  q.setItalic((f.Style & fsItalic) != 0);
  q.setUnderline((f.Style & fsUnderline) != 0);
  q.setStrikeOut((f.Style & fsStrikeOut) != 0);
  return q;
}

// The family a font really resolves to: the font dialog lists only installed families and
// starts on its default family for a name it cannot find.
QString ResolvedFamily(const TFont& f) { return QFontInfo(ToQFont(f)).family(); }

}  // namespace

QFont ProgramFont(int pixelSize) {
  // One family, never a list: a family that is not installed is looked for again, through
  // fontconfig, for every size and weight the window uses, and a second family in the list
  // makes Qt ask fontconfig for the fallbacks of every font up front. Both were a good part of
  // start-up. "IPAPGothic" and "IPA Pゴシック" are two names of one font.
  static const QString family = [] {
    const QString ms = QString::fromUtf8("ＭＳ Ｐゴシック");
    return QFontDatabase::families().contains(ms) ? ms : QStringLiteral("IPAPGothic");
  }();
  QFont f;
  f.setFamilies({family});
  f.setPixelSize(pixelSize);
  return f;
}

QFont DialogFont(const TFont& f) {
  QFont q = ToQFont(f);
  q.setFamilies({ResolvedFamily(f)});
  return q;
}

TFont FromQFont(const QFont& q, const TFont& base) {
  TFont f = base;
  if (q.family() != ResolvedFamily(base)) f.Name = q.family().toStdString();
  if (q.pixelSize() > 0) {
    f.Height = q.pixelSize();
  } else if (q.pointSizeF() > 0) {
    f.Height = static_cast<int>(std::lround(q.pointSizeF() * 96.0 / 72.0));
  }
  f.Style = (q.bold() ? fsBold : 0u) | (q.italic() ? fsItalic : 0u) |
            (q.underline() ? fsUnderline : 0u) | (q.strikeOut() ? fsStrikeOut : 0u);
  return f;
}

}  // namespace rv
