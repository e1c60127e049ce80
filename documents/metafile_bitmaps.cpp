// Bitmaps and blits: pictures stored in the file, stretched, mirrored and combined with
// what is drawn already through raster operations, and gradient fills.
#include <QBuffer>
#include <QImageReader>
#include <QLinearGradient>

#include "documents/bmp_codec.h"
#include "documents/metafile_records.h"

namespace rv::meta {

namespace {

// Gradient triangles larger than this on the display are not shaded.
constexpr std::int64_t kMaxGradientPixels = std::int64_t{1} << 24;

// The parts of a DIB header the player needs, read without touching the pixels.
struct DibShape {
  std::uint32_t header = 0;
  std::int64_t width = 0, height = 0;  // height negative for top-down
  int bits = 0;
  std::uint32_t compression = 0;
  std::size_t palette_bytes = 0;  // masks and colours after the header
};

std::optional<DibShape> ReadDibShape(Bytes bmi) {
  // Gives nullopt for under 12 bytes, or for any other header that is under 16 bytes or longer
  // than the data.
  if (bmi.size() < 12) return std::nullopt;
  DibShape d;
  d.header = LoadU32(bmi.data());
  // The 12-byte header form has unsigned 16-bit sizes and 3-byte palette entries: 8 bits give 3 <<
  // 8 = 768 bytes of colours.
  if (d.header == 12) {
    d.width = LoadU16(bmi.data() + 4);
    d.height = LoadU16(bmi.data() + 6);
    d.bits = LoadU16(bmi.data() + 10);
    if (d.bits <= 8) d.palette_bytes = std::size_t{3} << d.bits;
    return d;
  }
  // Only the first 40 bytes of a longer header must be present; fields past them are never read.
  if (d.header < 16 || bmi.size() < std::min<std::size_t>(d.header, 40)) return std::nullopt;
  d.width = static_cast<std::int32_t>(LoadU32(bmi.data() + 4));
  d.height = static_cast<std::int32_t>(LoadU32(bmi.data() + 8));
  d.bits = LoadU16(bmi.data() + 14);
  // Compression is read only from headers of 20 bytes or more, and the used-colour count only from
  // 36 or more; otherwise both stay 0.
  if (d.header >= 20) d.compression = LoadU32(bmi.data() + 16);
  std::uint32_t used = d.header >= 36 ? LoadU32(bmi.data() + 32) : 0;
  // The palette holds the used count when it is set and below 2^bits, else the full count. At 8
  // bits, 16 used give 64 bytes, while 0 or 300 used give 1024.
  if (d.bits >= 1 && d.bits <= 8) {
    const std::uint32_t full = 1u << d.bits;
    d.palette_bytes = 4 * std::size_t{used != 0 && used < full ? used : full};
  } else if (d.header == 40 && (d.compression == 3 || d.compression == 6)) {
    d.palette_bytes = d.compression == 3 ? 12 : 16;
  }
  return d;
}

// An embedded PNG or JPEG: whatever of it can be read.
QImage DecodeEmbedded(Bytes data, bool png) {
  // The reader sees the record's bytes in place, without a copy. The image it decodes owns its own
  // pixels.
  QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data.data()),
                                             static_cast<qsizetype>(data.size()));
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, png ? "png" : "jpeg");
  const QSize size = reader.size();
  // The size is checked from the header before decoding, so a picture above kMaxDibPixels is never
  // allocated.
  if (!size.isValid() || static_cast<std::int64_t>(size.width()) * size.height() > kMaxDibPixels) return {};
  QImage img;
  reader.read(&img);  // a damaged end leaves the rows read so far
  if (img.isNull()) return {};
  return img.convertToFormat(QImage::Format_RGB32);
}

// A 32-bit DIB with its alpha, for blending; null when it has another form.
QImage DecodeWithAlpha(const DibShape& d, Bytes bits) {
  // Only uncompressed 32-bit DIBs with a positive width and some rows are taken. On null, the
  // caller falls back to the plain decoder.
  if (d.bits != 32 || d.compression != 0 || d.width <= 0 || d.height == 0) return {};
  const std::int64_t h = std::abs(d.height);
  // The stored bytes must hold every pixel, 4 bytes each.
  if (d.width * h > kMaxDibPixels || static_cast<std::int64_t>(bits.size()) < d.width * h * 4) return {};
  QImage img(static_cast<int>(d.width), static_cast<int>(h), QImage::Format_ARGB32_Premultiplied);
  if (img.isNull()) return {};
  for (int y = 0; y < img.height(); ++y) {
    // Rows are stored bottom-up unless the height is negative: with h = 3, image row 0 reads
    // stored row 2.
    const std::int64_t row = d.height < 0 ? y : h - 1 - y;
    const std::uint8_t* in = bits.data() + row * d.width * 4;
    QRgb* out = reinterpret_cast<QRgb*>(img.scanLine(y));
    for (int x = 0; x < img.width(); ++x, in += 4) {
      const unsigned a = in[3];
      // Each colour channel is capped at alpha so the pixel is valid premultiplied ARGB. Stored B,
      // G, R, A of 10, 10, 200, 128 becomes red 128, green 10, blue 10, alpha 128.
      out[x] = qRgba(std::min<unsigned>(in[2], a), std::min<unsigned>(in[1], a), std::min<unsigned>(in[0], a), a);
    }
  }
  return img;
}

}  // namespace

// ---- the drawing side ----

void Gdi::Blit(const QImage& img, QRectF dest, QRectF src, std::uint8_t rop) {
  // Nothing is drawn while path_open is set. Fore and back operations are the same, because no
  // mask is used.
  if (path_open) return;
  Transfer b;
  b.fore = b.back = rop;
  b.dest = QPolygonF(dest);
  if (Rop3UsesSource(rop)) {
    // When the operation takes the source, a null image or any zero extent draws nothing.
    // Otherwise Draw gets only the destination and the operation.
    if (img.isNull() || src.width() == 0 || src.height() == 0 || dest.width() == 0 || dest.height() == 0) return;
    b.image = img;
    // Source pixels onto the destination; opposite signs of the extents mirror.
    b.to_logical = QTransform::fromTranslate(-src.x(), -src.y()) *
                   QTransform::fromScale(dest.width() / src.width(), dest.height() / src.height()) *
                   QTransform::fromTranslate(dest.x(), dest.y());
    // The source is normalized so that a mirrored source still names the right pixels, while
    // to_logical keeps the sign. For example, src (0,0,10,10) onto dest (20,0,−10,10) scales by
    // −1, sending x 0 to 20 and x 10 to 10.
    b.source = src.normalized();
  }
  Draw(b);
}

void Gdi::PatBlt(QRectF dest, std::uint8_t rop) {
  Transfer b;
  b.fore = b.back = rop;
  b.dest = QPolygonF(dest);
  // An operation that needs a source draws nothing here, since there is no image.
  if (!Rop3UsesSource(rop)) Draw(b);
}

void Gdi::FillLogicalRect(QRectF r, const QBrush& brush) {
  // The rectangle is mapped through Full() into device space and drawn under base_transform_.
  // Unlike GradientRect, the brush gets no transform of its own.
  if (path_open) return;
  QPainterPath l;
  l.addRect(r);
  ApplyClip();
  p_.setTransform(base_transform_);
  p_.fillPath(Full().map(l), brush);
}

// Every DIB decoded for play is charged against dib_pixels_left. With 10 000 000 left, a 4000 ×
// 3000 DIB (12 000 000 pixels) is skipped and the budget stays as it was. An unreadable header is
// charged nothing (w × h = 0) and goes straight to DecodeDib.
QImage Gdi::BudgetedDib(Bytes bmi, Bytes bits, bool keep_alpha) {
  const std::optional<DibShape> shape = ReadDibShape(bmi);
  const std::int64_t w = shape ? std::abs(shape->width) : 0, h = shape ? std::abs(shape->height) : 0;
  // One too large is left out as damaged; one over what is left is skipped.
  if (w * h > kMaxDibPixels || w * h > dib_pixels_left) return {};
  dib_pixels_left -= w * h;
  if (!shape) return DecodeDib(bmi, bits, kMaxDibPixels);
  DibShape d = *shape;
  // A packed DIB: the pixels follow the colours.
  const std::size_t colors_end = std::size_t{d.header} + d.palette_bytes;
  // Empty bits mean a packed DIB, which the WMF records pass in. Its pixels start at colors_end in
  // the same block.
  const bool packed = bits.empty();
  if (packed) bits = bmi.size() > colors_end ? bmi.subspan(colors_end) : Bytes();
  // These two compressions hold a whole embedded file: 5 is read as PNG, 4 as JPEG.
  if (d.compression == 4 || d.compression == 5) return DecodeEmbedded(bits, d.compression == 5);
  // If the 32-bit alpha form does not apply, decoding goes on below as if keep_alpha were false.
  if (keep_alpha) {
    QImage with_alpha = DecodeWithAlpha(d, bits);
    if (!with_alpha.isNull()) return with_alpha;
  }
  const bool rle = d.compression == 1 || d.compression == 2;
  // Compressed data this short cannot describe a real picture this large.
  if (rle && w * h > std::max<std::int64_t>(std::int64_t{1} << 16, static_cast<std::int64_t>(bits.size()) * 4096)) {
    return {};
  }
  // Writers leave palettes and the last pixel rows short; the rest is black, as another
  // reader would show it, instead of losing the whole picture. Less than half the rows
  // is no picture.
  const std::int64_t row = (w * d.bits + 31) / 32 * 4;
  // RLE data has no fixed length, so no byte count is required for it.
  const std::int64_t need_bits = rle ? 0 : row * h;
  const auto have_bits = static_cast<std::int64_t>(bits.size());
  // Complete data is decoded as it stands. For a packed DIB, only the header and colours are
  // passed as the info block.
  if (bmi.size() >= colors_end && have_bits >= need_bits) {
    return DecodeDib(packed ? bmi.first(colors_end) : bmi, bits, kMaxDibPixels);
  }
  // Padding happens only when the header itself is whole, the needed bytes stay under
  // kMaxDibPixels × 4, and at least half of them are present. For need_bits 1200, 600 bytes are
  // padded with zeros up to 1200, while 599 give null.
  if (d.header > bmi.size() || need_bits > kMaxDibPixels * 4 || have_bits < need_bits / 2) return {};
  QByteArray info(reinterpret_cast<const char*>(bmi.data()),
                  static_cast<qsizetype>(std::min(bmi.size(), colors_end)));
  info.resize(static_cast<qsizetype>(colors_end), '\0');
  QByteArray pixels(reinterpret_cast<const char*>(bits.data()), static_cast<qsizetype>(bits.size()));
  if (pixels.size() < need_bits) pixels.resize(static_cast<qsizetype>(need_bits), '\0');
  if (pixels.isEmpty()) return {};
  return DecodeDib(AsBytes(info.constData(), static_cast<std::size_t>(info.size())),
                   AsBytes(pixels.constData(), static_cast<std::size_t>(pixels.size())), kMaxDibPixels);
}

void Gdi::GradientRect(QPointF a, QPointF b, QRgb ca, QRgb cb, bool vertical) {
  // The gradient runs from a to b along one axis only: for vertical, a's colour sits at a's y and
  // b's at b's y. The brush gets the same Full() transform as the path, so the gradient stays
  // fixed to the rectangle.
  if (path_open) return;
  QPainterPath l;
  l.addRect(Box(a.x(), a.y(), b.x(), b.y()));
  QLinearGradient g(a, vertical ? QPointF(a.x(), b.y()) : QPointF(b.x(), a.y()));
  g.setColorAt(0, QColor::fromRgb(ca));
  g.setColorAt(1, QColor::fromRgb(cb));
  const QTransform t = Full();
  QBrush brush(g);
  brush.setTransform(t);
  ApplyClip();
  p_.setTransform(base_transform_);
  p_.fillPath(t.map(l), brush);
}

void Gdi::GradientTriangle(const QPointF (&p)[3], const QRgb (&c)[3]) {
  if (path_open) return;
  // Vertices are mapped to device space first, and the shading follows the transformed triangle. A
  // degenerate or non-finite triangle, one off the picture, or one whose visible box exceeds
  // kMaxGradientPixels draws nothing.
  const QTransform t = Full();
  const QPointF q[3] = {t.map(p[0]), t.map(p[1]), t.map(p[2])};
  const QPolygonF tri({q[0], q[1], q[2]});
  // The barycentric denominator, twice the triangle's signed area; it is zero when the points are
  // in a line.
  const double det = (q[1].y() - q[2].y()) * (q[0].x() - q[2].x()) + (q[2].x() - q[1].x()) * (q[0].y() - q[2].y());
  // Only the part on the picture is shaded.
  const QRectF shown = tri.boundingRect() & target_.adjusted(-1, -1, 1, 1);
  if (det == 0 || !Finite(det) || shown.isEmpty() || shown.width() * shown.height() > kMaxGradientPixels) return;
  const QRect box = shown.toAlignedRect();
  // Each pixel's colour from its barycentric weights; the triangle's outline clips it.
  QImage shade(box.size(), QImage::Format_RGB32);
  if (shade.isNull()) return;
  for (int y = 0; y < box.height(); ++y) {
    QRgb* row = reinterpret_cast<QRgb*>(shade.scanLine(y));
    // Each pixel is sampled at its centre.
    const double py = box.top() + y + 0.5;
    for (int x = 0; x < box.width(); ++x) {
      const double px = box.left() + x + 0.5;
      double w0 = ((q[1].y() - q[2].y()) * (px - q[2].x()) + (q[2].x() - q[1].x()) * (py - q[2].y())) / det;
      double w1 = ((q[2].y() - q[0].y()) * (px - q[2].x()) + (q[0].x() - q[2].x()) * (py - q[2].y())) / det;
      // Clamping keeps pixels just outside the outline, which the aligned box includes, between
      // the vertex colours. For example, w0 = 1.2 and w1 = −0.1 become 1 and 0, so w2 = 0.
      w0 = std::clamp(w0, 0.0, 1.0);
      w1 = std::clamp(w1, 0.0, 1.0 - w0);
      const double w2 = 1 - w0 - w1;
      const auto mix = [&](int (*ch)(QRgb)) {
        return static_cast<int>(std::lround(w0 * ch(c[0]) + w1 * ch(c[1]) + w2 * ch(c[2])));
      };
      row[x] = qRgb(mix(qRed), mix(qGreen), mix(qBlue));
    }
  }
  ApplyClip();
  p_.setTransform(base_transform_);
  QPainterPath outline;
  outline.addPolygon(tri);
  outline.closeSubpath();
  // The outline is added to any clip already set, so the rectangular image shows only inside the
  // triangle.
  p_.setClipPath(outline, p_.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
  p_.drawImage(box.topLeft(), shade);
}

// ---- EMF ----

Bytes EmfPlayer::Sub(const MetaRecord& rec, std::uint32_t off, std::uint32_t size) const {
  // EMF offsets count from the record's start, which lies 8 bytes before params, so offset 8 is
  // params[0]. A zero size gives an empty span. An offset below 8, or a range past the parameters,
  // goes to Bad(rec); the first test keeps the subtraction in the second from wrapping.
  if (size == 0) return {};
  if (off < 8 || off - 8 > rec.params.size() || size > rec.params.size() - (off - 8)) Bad(rec);
  return rec.params.subspan(off - 8, size);
}

QImage EmfPlayer::Dib(const MetaRecord& rec, std::uint32_t off_bmi, std::uint32_t cb_bmi, std::uint32_t off_bits,
                      std::uint32_t cb_bits, bool keep_alpha) {
  const Bytes bmi = Sub(rec, off_bmi, cb_bmi);
  const Bytes bits = Sub(rec, off_bits, cb_bits);
  // A record without a header or pixels gives a null image, and Blit then draws nothing for it.
  if (bmi.empty() || bits.empty()) return {};
  return g_.BudgetedDib(bmi, bits, keep_alpha);
}

bool EmfPlayer::TopDown(const MetaRecord& rec, std::uint32_t off_bmi, std::uint32_t cb_bmi) const {
  const Bytes bmi = Sub(rec, off_bmi, cb_bmi);
  const std::optional<DibShape> d = ReadDibShape(bmi);
  // A header that cannot be read counts as bottom-up.
  return d && d->height < 0;
}

// BitBlt and StretchBlt.
void EmfPlayer::BitBlt(const MetaRecord& rec, ByteReader& r) {
  // StretchBlt (77) adds the source extents at the end; BitBlt uses the destination's extents.
  r.Skip(16);
  const double xd = r.I32(), yd = r.I32(), cxd = r.I32(), cyd = r.I32();
  const std::uint8_t rop = Rop3Index(r.U32());
  const double xs = r.I32(), ys = r.I32();
  r.Skip(24 + 4 + 4);  // source transform, background colour, usage
  const std::uint32_t ob = r.U32(), cb = r.U32(), obits = r.U32(), cbits = r.U32();
  double cxs = cxd, cys = cyd;
  if (rec.type == 77) {
    cxs = r.I32();
    cys = r.I32();
  }
  const QRectF dest(xd, yd, cxd, cyd);
  // With no bitmap, or an operation that ignores the source, only the pattern operation is drawn.
  if (cb == 0 || !Rop3UsesSource(rop)) {
    g_.PatBlt(dest, rop);
    return;
  }
  g_.Blit(Dib(rec, ob, cb, obits, cbits), dest, QRectF(xs, ys, cxs, cys), rop);
}

void EmfPlayer::SetDiBitsToDevice(const MetaRecord& rec, ByteReader& r) {
  r.Skip(16);
  const double xd = r.I32(), yd = r.I32(), xs = r.I32(), ys = r.I32(), cx = r.I32(), cy = r.I32();
  const std::uint32_t ob = r.U32(), cb = r.U32(), obits = r.U32(), cbits = r.U32();
  const QImage img = Dib(rec, ob, cb, obits, cbits);
  // The source y is measured from the bottom of a bottom-up DIB: in a 100-row image, ys 10 with cy
  // 20 starts at row 100 − 10 − 20 = 70.
  const double top = TopDown(rec, ob, cb) ? ys : img.height() - ys - cy;
  g_.Blit(img, QRectF(xd, yd, cx, cy), QRectF(xs, top, cx, cy));
}

void EmfPlayer::StretchDiBits(const MetaRecord& rec, ByteReader& r) {
  r.Skip(16);
  const double xd = r.I32(), yd = r.I32(), xs = r.I32(), ys = r.I32(), cxs = r.I32(), cys = r.I32();
  const std::uint32_t ob = r.U32(), cb = r.U32(), obits = r.U32(), cbits = r.U32();
  r.U32();  // usage
  const std::uint8_t rop = Rop3Index(r.U32());
  const double cxd = r.I32(), cyd = r.I32();
  const QRectF dest(xd, yd, cxd, cyd);
  // An operation that ignores the source never decodes the bitmap, so it is not charged against
  // the pixel budget.
  if (!Rop3UsesSource(rop)) {
    g_.PatBlt(dest, rop);
    return;
  }
  const QImage img = Dib(rec, ob, cb, obits, cbits);
  // The source rectangle counts rows from the bottom of a bottom-up DIB.
  const double top = TopDown(rec, ob, cb) ? ys : img.height() - ys - cys;
  g_.Blit(img, dest, QRectF(xs, top, cxs, cys), rop);
}

void EmfPlayer::MaskBlt(const MetaRecord& rec, ByteReader& r) {
  r.Skip(16);
  const double xd = r.I32(), yd = r.I32(), cxd = r.I32(), cyd = r.I32();
  const std::uint32_t rop4 = r.U32();
  const double xs = r.I32(), ys = r.I32();
  r.Skip(24 + 4 + 4);
  const std::uint32_t ob = r.U32(), cb = r.U32(), obits = r.U32(), cbits = r.U32();
  const double xm = r.I32(), ym = r.I32();
  r.U32();  // mask usage
  const std::uint32_t obm = r.U32(), cbm = r.U32(), obitsm = r.U32(), cbitsm = r.U32();
  Transfer b;
  // The 32-bit value's third byte is the foreground operation and its fourth byte is the
  // background one.
  b.fore = static_cast<std::uint8_t>(rop4 >> 16);
  b.back = static_cast<std::uint8_t>(rop4 >> 24);
  b.dest = QPolygonF(QRectF(xd, yd, cxd, cyd));
  if (cb != 0) {
    b.image = Dib(rec, ob, cb, obits, cbits);
    // Source and mask are placed unscaled, each shifted so that its (xs, ys) or (xm, ym) lands on
    // (xd, yd).
    b.source = QRectF(xs, ys, cxd, cyd).normalized();
    b.to_logical = QTransform::fromTranslate(xd - xs, yd - ys);
  }
  if (cbm != 0) {
    b.mask = Dib(rec, obm, cbm, obitsm, cbitsm);
    b.mask_to_logical = QTransform::fromTranslate(xd - xm, yd - ym);
  }
  // Without a usable mask, every pixel uses the foreground operation.
  if (b.mask.isNull()) b.back = b.fore;
  g_.Draw(b);
}

void EmfPlayer::PlgBlt(const MetaRecord& rec, ByteReader& r) {
  r.Skip(16);
  const QPointF p0 = Pt32(r), p1 = Pt32(r), p2 = Pt32(r);
  const double xs = r.I32(), ys = r.I32(), cxs = r.I32(), cys = r.I32();
  r.Skip(24 + 4 + 4);
  const std::uint32_t ob = r.U32(), cb = r.U32(), obits = r.U32(), cbits = r.U32();
  const double xm = r.I32(), ym = r.I32();
  r.U32();
  const std::uint32_t obm = r.U32(), cbm = r.U32(), obitsm = r.U32(), cbitsm = r.U32();
  // Zero source extents would divide by zero in the corner transform, so they draw nothing.
  if (cxs == 0 || cys == 0) return;
  Transfer b;
  b.image = Dib(rec, ob, cb, obits, cbits);
  b.source = QRectF(xs, ys, cxs, cys).normalized();
  // The source's corners onto the three points: its top-left, top-right and bottom-left.
  const QTransform corners((p1.x() - p0.x()) / cxs, (p1.y() - p0.y()) / cxs, (p2.x() - p0.x()) / cys,
                           (p2.y() - p0.y()) / cys, p0.x(), p0.y());
  // First the source corner (xs, ys) is moved to the origin, then it is stretched and sheared onto
  // the points. With cxs 10, p0 (0,0) and p1 (20,0), the width doubles.
  b.to_logical = QTransform::fromTranslate(-xs, -ys) * corners;
  // The fourth corner, p1 + p2 − p0, completes the parallelogram.
  b.dest = QPolygonF({p0, p1, p1 + p2 - p0, p2});
  if (cbm != 0) {
    b.mask = Dib(rec, obm, cbm, obitsm, cbitsm);
    b.mask_to_logical = QTransform::fromTranslate(-xm, -ym) * corners;
    if (!b.mask.isNull()) b.back = 0xAA;  // the destination stays where the mask is clear
  }
  g_.Draw(b);
}

void EmfPlayer::AlphaBlend(const MetaRecord& rec, ByteReader& r) {
  r.Skip(16);
  const double xd = r.I32(), yd = r.I32(), cxd = r.I32(), cyd = r.I32();
  // The low byte is the operation, bits 16–23 the constant alpha, and bit 24 the per-pixel alpha
  // flag.
  const std::uint32_t blend = r.U32();
  const double xs = r.I32(), ys = r.I32();
  r.Skip(24 + 4 + 4);
  const std::uint32_t ob = r.U32(), cb = r.U32(), obits = r.U32(), cbits = r.U32();
  const double cxs = r.I32(), cys = r.I32();
  if ((blend & 0xFF) != 0 || cxs == 0 || cys == 0) return;  // only AC_SRC_OVER exists
  const bool source_alpha = (blend >> 24) & 1;  // AC_SRC_ALPHA
  Transfer b;
  b.image = Dib(rec, ob, cb, obits, cbits, source_alpha);
  // Per-pixel alpha is used only when the decoder returned the premultiplied image, that is, an
  // uncompressed 32-bit DIB.
  b.source_alpha = source_alpha && b.image.format() == QImage::Format_ARGB32_Premultiplied;
  b.alpha = static_cast<int>((blend >> 16) & 0xFF);
  const QRectF dest(xd, yd, cxd, cyd);
  b.dest = QPolygonF(dest);
  b.to_logical = QTransform::fromTranslate(-xs, -ys) * QTransform::fromScale(cxd / cxs, cyd / cys) *
                 QTransform::fromTranslate(xd, yd);
  b.source = QRectF(xs, ys, cxs, cys).normalized();
  g_.Draw(b);
}

void EmfPlayer::TransparentBlt(const MetaRecord& rec, ByteReader& r) {
  r.Skip(16);
  const double xd = r.I32(), yd = r.I32(), cxd = r.I32(), cyd = r.I32();
  const std::uint32_t color = r.U32();
  const double xs = r.I32(), ys = r.I32();
  r.Skip(24 + 4 + 4);
  const std::uint32_t ob = r.U32(), cb = r.U32(), obits = r.U32(), cbits = r.U32();
  const double cxs = r.I32(), cys = r.I32();
  if (cxs == 0 || cys == 0) return;
  Transfer b;
  b.image = Dib(rec, ob, cb, obits, cbits);
  // Source pixels of this colour are marked as transparent in the transfer.
  b.transparent = ColorRef(color).rgb();
  b.dest = QPolygonF(QRectF(xd, yd, cxd, cyd));
  b.to_logical = QTransform::fromTranslate(-xs, -ys) * QTransform::fromScale(cxd / cxs, cyd / cys) *
                 QTransform::fromTranslate(xd, yd);
  b.source = QRectF(xs, ys, cxs, cys).normalized();
  g_.Draw(b);
}

void EmfPlayer::GradientFill(const MetaRecord& rec, ByteReader& r) {
  r.Skip(16);
  const std::uint32_t vertices = r.U32(), shapes = r.U32(), mode = r.U32();
  // Counts are limited to kMaxPoints and checked against the bytes left before any is read, so a
  // bad count ends in Bad(rec). A shape naming a missing vertex is skipped on its own.
  if (mode > 2 || vertices > kMaxPoints || !r.Has(std::size_t{vertices} * 16)) Bad(rec);
  std::vector<QPointF> at(vertices);
  std::vector<QRgb> color(vertices);
  for (std::uint32_t i = 0; i < vertices; ++i) {
    at[i] = Pt32(r);
    // 16 bits a channel; the alpha is not used.
    const int red = r.U16() >> 8, green = r.U16() >> 8, blue = r.U16() >> 8;
    r.U16();
    color[i] = qRgb(red, green, blue);
  }
  // Mode 2 reads triangles of three 32-bit indices; the other modes read rectangles of two, and
  // mode 1 shades them vertically.
  const std::size_t each = mode == 2 ? 12 : 8;
  if (shapes > kMaxPoints || !r.Has(std::size_t{shapes} * each)) Bad(rec);
  for (std::uint32_t k = 0; k < shapes; ++k) {
    if (mode == 2) {
      const std::uint32_t a = r.U32(), b = r.U32(), c = r.U32();
      if (a >= vertices || b >= vertices || c >= vertices) continue;
      g_.GradientTriangle({at[a], at[b], at[c]}, {color[a], color[b], color[c]});
    } else {
      const std::uint32_t a = r.U32(), b = r.U32();
      if (a >= vertices || b >= vertices) continue;
      g_.GradientRect(at[a], at[b], color[a], color[b], mode == 1);
    }
  }
}

// ---- WMF ----

void WmfPlayer::Blit(ByteReader& r, double dx, double dy, double dw, double dh, double sx, double sy,
                     double sw, double sh, bool from_bottom, std::uint8_t rop) {
  // The rest of the record is a packed DIB and is taken whole. An unreadable header counts as
  // bottom-up when from_bottom flips sy.
  const Bytes dib = r.Take(r.Remaining());
  if (!Rop3UsesSource(rop)) {
    g_.PatBlt(QRectF(dx, dy, dw, dh), rop);
    return;
  }
  const QImage img = g_.BudgetedDib(dib, {});
  if (from_bottom) {
    const std::optional<DibShape> d = ReadDibShape(dib);
    if (!d || d->height > 0) sy = img.height() - sy - sh;
  }
  g_.Blit(img, QRectF(dx, dy, dw, dh), QRectF(sx, sy, sw, sh), rop);
}

void WmfPlayer::PatBlt(const MetaRecord&, ByteReader& r) {
  const std::uint8_t rop = Rop3Index(r.U32());
  // The parameters are stored last first: height, width, y, x.
  const double h = r.I16(), w = r.I16(), y = r.I16(), x = r.I16();
  g_.PatBlt(QRectF(x, y, w, h), rop);
}

void WmfPlayer::DibStretchBlt(const MetaRecord&, ByteReader& r) {
  const std::uint8_t rop = Rop3Index(r.U32());
  const double sh = r.I16(), sw = r.I16(), sy = r.I16(), sx = r.I16();
  // At 10 bytes or fewer, only the 2 skipped bytes and the four destination values are left.
  if (r.Remaining() <= 10) {  // the form without a bitmap
    r.Skip(2);
    const double dh = r.I16(), dw = r.I16(), dy = r.I16(), dx = r.I16();
    g_.PatBlt(QRectF(dx, dy, dw, dh), rop);
    return;
  }
  const double dh = r.I16(), dw = r.I16(), dy = r.I16(), dx = r.I16();
  Blit(r, dx, dy, dw, dh, sx, sy, sw, sh, false, rop);
}

void WmfPlayer::DibBitBlt(const MetaRecord&, ByteReader& r) {
  const std::uint8_t rop = Rop3Index(r.U32());
  const double sy = r.I16(), sx = r.I16();
  if (r.Remaining() <= 10) {
    r.Skip(2);
    const double h = r.I16(), w = r.I16(), dy = r.I16(), dx = r.I16();
    g_.PatBlt(QRectF(dx, dy, w, h), rop);
    return;
  }
  const double h = r.I16(), w = r.I16(), dy = r.I16(), dx = r.I16();
  // The source extents are the destination's, so nothing is stretched.
  Blit(r, dx, dy, w, h, sx, sy, w, h, false, rop);
}

void WmfPlayer::StretchDib(const MetaRecord&, ByteReader& r) {
  const std::uint8_t rop = Rop3Index(r.U32());
  // The 16-bit value after the operation is skipped. The source y is then counted from the bottom
  // of a bottom-up DIB.
  r.U16();
  const double sh = r.I16(), sw = r.I16(), sy = r.I16(), sx = r.I16();
  const double dh = r.I16(), dw = r.I16(), dy = r.I16(), dx = r.I16();
  Blit(r, dx, dy, dw, dh, sx, sy, sw, sh, true, rop);
}

}  // namespace rv::meta
