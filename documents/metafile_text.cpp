// Text: fonts, strings in their character sets, and their placement on the display.
#include <QFont>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QRawFont>
#include <QStringDecoder>
#include <string>

#include "documents/metafile_records.h"

namespace rv::meta {

namespace {

// The code page of a LOGFONT character set, by the names the converters here know.
const char* CodePage(int charset) {
  switch (charset) {
    case 0: case 1: return "windows-1252";  // ANSI, DEFAULT
    case 77: return "macintosh";
    case 128: return "windows-31j";  // SHIFTJIS: the Windows form, with its own signs
    case 129: return "windows-949";  // HANGUL
    case 134: return "GBK";  // GB2312
    case 136: return "Big5";  // CHINESEBIG5
    case 161: return "windows-1253";  // GREEK
    case 162: return "windows-1254";  // TURKISH
    case 163: return "windows-1258";  // VIETNAMESE
    case 177: return "windows-1255";  // HEBREW
    case 178: return "windows-1256";  // ARABIC
    case 186: return "windows-1257";  // BALTIC
    case 204: return "windows-1251";  // RUSSIAN
    case 222: return "windows-874";  // THAI
    case 238: return "windows-1250";  // EASTEUROPE
    case 255: return "IBM437";  // OEM
    default: return nullptr;  // SYMBOL and the rest: the bytes as they are
  }
}

}  // namespace

QString DecodeAnsi(Bytes s, int charset) { return DecodeAnsi(s, charset, nullptr); }

QString DecodeAnsi(Bytes s, int charset, std::vector<double>* advances) {
  const char* data = reinterpret_cast<const char*>(s.data());
  const qsizetype n = static_cast<qsizetype>(s.size());
  const char* page = CodePage(charset);
  QStringDecoder dec;
  if (page) dec = QStringDecoder(page);
  if (!dec.isValid() && charset == 128) dec = QStringDecoder("Shift_JIS");
  if (!dec.isValid()) return QString::fromLatin1(data, n);
  if (!advances || advances->empty()) return dec.decode(QByteArrayView(data, n));
  // Byte by byte, so each character takes the advances of the bytes it was made of.
  QString out;
  std::vector<double> per_char;
  double pending = 0;
  for (qsizetype i = 0; i < n; ++i) {
    if (static_cast<std::size_t>(i) < advances->size()) pending += (*advances)[static_cast<std::size_t>(i)];
    const QString piece = dec.decode(QByteArrayView(data + i, 1));
    for (qsizetype k = 0; k < piece.size(); ++k) {
      per_char.push_back(k == 0 ? pending : 0);
      out += piece[k];
    }
    if (!piece.isEmpty()) pending = 0;
  }
  *advances = std::move(per_char);
  return out;
}

// ---- the drawing side ----

void Gdi::Text(QPointF at, QString text, const std::vector<double>& advances, int options,
               std::optional<QRectF> rect, bool advanced) {
  if (path_open) return;
  const QTransform t = Full();
  if (rect && (options & kEtoOpaque)) FillLogicalRect(*rect, dc.bk_color);
  if (text.isEmpty()) return;
  if (text.size() > kMaxTextChars) text.truncate(kMaxTextChars);
  if (text.size() > text_chars_left) return;
  text_chars_left -= text.size();
  const bool update_cp = dc.text_align & kTaUpdateCp;
  if (update_cp) at = dc.pos;
  // Sizes on the display: the font is drawn unscaled at the mapped point.
  const double sx = std::hypot(t.m11(), t.m12());
  const double sy = std::hypot(t.m21(), t.m22());
  double px = std::abs(dc.font.height) * sy;
  if (dc.font.height == 0) px = 12 * sy;
  if (!Finite(px) || px > kMaxTextPixels || !Finite(sx)) return;
  if (px < 1) px = 1;
  QFont font(dc.font.face.isEmpty() ? QStringLiteral("IPAPGothic") : dc.font.face);
  font.setPixelSize(std::max(1, static_cast<int>(std::lround(px))));
  font.setWeight(static_cast<QFont::Weight>(std::clamp(dc.font.weight == 0 ? 400 : dc.font.weight, 100, 900)));
  font.setItalic(dc.font.italic);
  font.setUnderline(dc.font.underline);
  font.setStrikeOut(dc.font.strikeout);
  if (dc.font.height > 0) {
    // A positive height is the character cell, ascent plus descent, not the em size.
    const QFontMetricsF cell(font);
    const double cell_px = cell.ascent() + cell.descent();
    if (cell_px > 0) font.setPixelSize(std::max(1, static_cast<int>(std::lround(px * px / cell_px))));
  }
  const QFontMetricsF fm(font);
  // Glyph indices are the font's own: drawn when the font has them, else nothing.
  const bool glyphs = options & kEtoGlyphIndex;
  QRawFont raw;
  QList<quint32> indexes;
  if (glyphs) {
    raw = QRawFont::fromFont(font);
    if (!raw.isValid()) return;
    for (QChar c : std::as_const(text)) indexes.push_back(c.unicode());
  }
  double width = 0;
  std::vector<double> xs;  // display offsets along the baseline
  if (!advances.empty()) {
    for (qsizetype i = 0; i < text.size(); ++i) {
      xs.push_back(width);
      width += (static_cast<std::size_t>(i) < advances.size() ? advances[i] : 0) * sx;
    }
  } else if (glyphs) {
    for (const QPointF& a : raw.advancesForGlyphIndexes(indexes)) {
      xs.push_back(width);
      width += a.x();
    }
  } else {
    width = fm.horizontalAdvance(text);
  }
  if (!Finite(width)) return;
  double dx = 0, dy = 0;
  const int halign = dc.text_align & 6;
  if (halign == kTaCenter) dx = -width / 2;
  else if (halign == kTaRight) dx = -width;
  const int valign = dc.text_align & 24;
  if (valign == kTaBaseline) dy = 0;
  else if (valign == kTaBottom) dy = -fm.descent();
  else dy = fm.ascent();
  const QPointF origin = t.map(at);
  ApplyClip();
  if (rect && (options & kEtoClipped)) {
    QPainterPath r;
    r.addRect(*rect);
    p_.setClipPath(t.map(r), Qt::IntersectClip);
  }
  // Escapement in tenths of a degree, counter-clockwise as seen; a mapping that turns
  // one axis over (y growing upwards) turns it the other way. The glyphs stay upright.
  double angle = (t.determinant() < 0 ? 1 : -1) * dc.font.escapement / 10.0;
  if (advanced && (t.m12() != 0 || t.m21() != 0)) {
    // The baseline runs along the escapement's direction as the transform turns it.
    const double a = dc.font.escapement / 10.0 * kPi / 180;
    const QPointF along = t.map(QPointF(std::cos(a), -std::sin(a))) - t.map(QPointF(0, 0));
    angle = std::atan2(along.y(), along.x()) * 180 / kPi;
  }
  QTransform place = QTransform().rotate(angle) * QTransform::fromTranslate(origin.x(), origin.y()) *
                     base_transform_;
  p_.setTransform(place);
  p_.setFont(font);
  if (dc.bk_mode != kTransparent) {
    p_.fillRect(QRectF(dx, dy - fm.ascent(), width, fm.height()), dc.bk_color);
  }
  p_.setPen(dc.text_color);
  if (glyphs) {
    QGlyphRun run;
    run.setRawFont(raw);
    run.setGlyphIndexes(indexes);
    QList<QPointF> positions;
    for (double x : xs) positions.push_back(QPointF(x, 0));
    positions.resize(indexes.size());
    run.setPositions(positions);
    run.setUnderline(font.underline());
    run.setStrikeOut(font.strikeOut());
    p_.drawGlyphRun(QPointF(dx, dy), run);
  } else if (xs.empty()) {
    p_.drawText(QPointF(dx, dy), text);
  } else {
    for (qsizetype i = 0; i < text.size(); ++i) {
      p_.drawText(QPointF(dx + xs[static_cast<std::size_t>(i)], dy), QString(text[i]));
    }
  }
  p_.setTransform(base_transform_);
  if (update_cp && sx > 0) {
    // The position moves along x by the drawn width, back in logical units.
    bool ok = false;
    const QTransform inv = t.inverted(&ok);
    if (ok) dc.pos = inv.map(origin + QPointF(width, 0));
  }
}

// ---- EMF ----

// ExtCreateFontIndirectW.
void EmfPlayer::CreateFont(const MetaRecord&, ByteReader& r) {
  const std::uint32_t h = r.U32();
  GdiObject& o = NewObject(h);
  o.kind = GdiObject::kFont;
  o.font.height = r.I32();
  r.I32();  // width
  o.font.escapement = r.I32();
  r.I32();  // orientation
  o.font.weight = r.I32();
  o.font.italic = r.U8();
  o.font.underline = r.U8();
  o.font.strikeout = r.U8();
  o.font.charset = r.U8();
  r.Skip(4);
  char16_t face[33] = {};
  for (int i = 0; i < 32; ++i) face[i] = r.U16();
  o.font.face = QString::fromUtf16(face);
}

// ExtTextOutA and ExtTextOutW.
void EmfPlayer::ExtTextOut(const MetaRecord& rec, ByteReader& r) {
  r.Skip(16);  // bounds
  const bool advanced = r.U32() == 2;  // GM_ADVANCED
  r.Skip(8);  // scales
  const QPointF ref = Pt32(r);
  const std::uint32_t chars = r.U32();
  const std::uint32_t off_string = r.U32();
  const int options = static_cast<int>(r.U32());
  const QRectF rect = Rect32(r);
  const std::uint32_t off_dx = r.U32();
  const bool wide = rec.type == 84;
  const std::uint64_t bytes = std::uint64_t{chars} * (wide ? 2 : 1);
  if (bytes > 0xFFFFFFFFu || std::uint64_t{chars} * 8 > 0xFFFFFFFFu) Bad(rec);
  const Bytes str = Sub(rec, off_string, static_cast<std::uint32_t>(bytes));
  std::vector<double> dx;
  if (off_dx != 0 && chars > 0) {
    // With ETO_PDY each character has a vertical advance too, which is not used.
    const std::uint32_t per = (options & kEtoPdy) ? 2 : 1;
    const Bytes adv = Sub(rec, off_dx, chars * 4 * per);
    for (std::uint32_t i = 0; i < chars; ++i) {
      dx.push_back(static_cast<std::int32_t>(LoadU32(adv.data() + 4 * per * i)));
    }
  }
  QString text;
  if (wide) {
    std::u16string s(chars, u'\0');
    for (std::uint32_t i = 0; i < chars; ++i) s[i] = LoadU16(str.data() + 2 * i);
    text = QString::fromStdU16String(s);
  } else if (options & kEtoGlyphIndex) {
    text = QString::fromLatin1(reinterpret_cast<const char*>(str.data()), static_cast<qsizetype>(str.size()));
  } else {
    text = DecodeAnsi(str, g_.dc.font.charset, &dx);
  }
  std::optional<QRectF> clip_rect;
  if (options & (kEtoOpaque | kEtoClipped)) clip_rect = rect;
  g_.Text(ref, text, dx, options, clip_rect, advanced);
}

void EmfPlayer::SmallTextOut(const MetaRecord& rec, ByteReader& r) {
  const QPointF ref = Pt32(r);
  const std::uint32_t chars = r.U32();
  const int options = static_cast<int>(r.U32());
  const bool advanced = r.U32() == 2;
  r.Skip(8);  // scales
  std::optional<QRectF> rect;
  if (!(options & kEtoNoRect)) {
    const QRectF box = Rect32(r);
    if (options & (kEtoOpaque | kEtoClipped)) rect = box;
  }
  // ETO_SMALL_CHARS: one byte a character, the low byte of its code.
  const bool small = options & kEtoSmallChars;
  if (!r.Has(std::size_t{chars} * (small ? 1 : 2))) Bad(rec);
  QString text;
  text.reserve(static_cast<qsizetype>(std::min<std::uint32_t>(chars, kMaxTextChars)));
  for (std::uint32_t i = 0; i < chars; ++i) text += QChar(small ? r.U8() : r.U16());
  g_.Text(ref, text, {}, options & ~kEtoGlyphIndex, rect, advanced);
}

// ---- WMF ----

void WmfPlayer::TextOut(const MetaRecord&, ByteReader& r) {
  const std::uint16_t n = r.U16();
  const Bytes s = r.Take(n);
  if (n & 1) r.Skip(1);
  const QPointF at = PtYX(r);
  g_.Text(at, DecodeAnsi(s, g_.dc.font.charset), {}, 0, std::nullopt);
}

void WmfPlayer::ExtTextOut(const MetaRecord&, ByteReader& r) {
  const QPointF at = PtYX(r);
  const std::uint16_t n = r.U16();
  const int options = r.U16();
  std::optional<QRectF> rect;
  if (options & (kEtoOpaque | kEtoClipped)) {
    const double l = r.I16(), t = r.I16(), rr = r.I16(), b = r.I16();
    rect = Gdi::Box(l, t, rr, b);
  }
  const Bytes s = r.Take(n);
  if ((n & 1) && r.Remaining() > 0) r.Skip(1);
  std::vector<double> dx;
  if (r.Remaining() >= std::size_t{n} * 2) {
    for (int i = 0; i < n; ++i) dx.push_back(r.I16());
  }
  // Advances are per byte: a character made of two bytes takes both.
  const QString text = (options & kEtoGlyphIndex)
                           ? QString::fromLatin1(reinterpret_cast<const char*>(s.data()), static_cast<qsizetype>(s.size()))
                           : DecodeAnsi(s, g_.dc.font.charset, &dx);
  g_.Text(at, text, dx, options, rect);
}

// CreateFontIndirect.
void WmfPlayer::CreateFont(const MetaRecord&, ByteReader& r) {
  GdiObject o;
  o.kind = GdiObject::kFont;
  o.font.height = r.I16();
  r.I16();
  o.font.escapement = r.I16();
  r.I16();
  o.font.weight = r.I16();
  o.font.italic = r.U8();
  o.font.underline = r.U8();
  o.font.strikeout = r.U8();
  o.font.charset = r.U8();
  r.Skip(4);
  const Bytes face = r.Take(std::min<std::size_t>(32, r.Remaining()));
  std::size_t len = 0;
  while (len < face.size() && face[len] != 0) ++len;
  o.font.face = DecodeAnsi(face.first(len), o.font.charset);
  Add(std::move(o));
}

}  // namespace rv::meta
