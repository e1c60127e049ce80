// Bitmaps and blits: pictures stored in the file, stretched onto the display, and block
// transfers that only fill.
#include "documents/bmp_codec.h"
#include "documents/metafile_records.h"

namespace rv::meta {

// ---- the drawing side ----

void Gdi::Blit(const QImage& img, QRectF dest, QRectF src) {
  if (path_open || img.isNull()) return;
  const QTransform t = Full();
  ApplyClip();
  p_.setTransform(t * base_transform_);
  p_.drawImage(dest, img, src);
  p_.setTransform(base_transform_);
}

void Gdi::FillLogicalRect(QRectF r, const QBrush& brush) {
  if (path_open) return;
  QPainterPath l;
  l.addRect(r);
  ApplyClip();
  p_.setTransform(base_transform_);
  p_.fillPath(Full().map(l), brush);
}

QImage Gdi::BudgetedDib(Bytes bmi, Bytes bits) {
  std::int64_t w = 0, h = 0;
  if (bmi.size() >= 12 && LoadU32(bmi.data()) == 12) {
    w = LoadU16(bmi.data() + 4);
    h = LoadU16(bmi.data() + 6);
  } else if (bmi.size() >= 12) {
    w = std::abs(static_cast<std::int64_t>(static_cast<std::int32_t>(LoadU32(bmi.data() + 4))));
    h = std::abs(static_cast<std::int64_t>(static_cast<std::int32_t>(LoadU32(bmi.data() + 8))));
  }
  // One too large is refused as damaged; one over what is left is skipped.
  if (w * h <= kMaxDibPixels) {
    if (w * h > dib_pixels_left) return {};
    dib_pixels_left -= w * h;
  }
  return DecodeDib(bmi, bits, kMaxDibPixels);
}

// ---- EMF ----

Bytes EmfPlayer::Sub(const MetaRecord& rec, std::uint32_t off, std::uint32_t size) const {
  if (size == 0) return {};
  if (off < 8 || off - 8 > rec.params.size() || size > rec.params.size() - (off - 8)) Bad(rec);
  return rec.params.subspan(off - 8, size);
}

QImage EmfPlayer::Dib(const MetaRecord& rec, std::uint32_t off_bmi, std::uint32_t cb_bmi, std::uint32_t off_bits,
                      std::uint32_t cb_bits) {
  const Bytes bmi = Sub(rec, off_bmi, cb_bmi);
  const Bytes bits = Sub(rec, off_bits, cb_bits);
  if (bmi.empty() || bits.empty()) return {};
  return g_.BudgetedDib(bmi, bits);
}

// BitBlt and StretchBlt.
void EmfPlayer::BitBlt(const MetaRecord& rec, ByteReader& r) {
  r.Skip(16);
  const double xd = r.I32(), yd = r.I32(), cxd = r.I32(), cyd = r.I32();
  const std::uint32_t rop = r.U32();
  const double xs = r.I32(), ys = r.I32();
  r.Skip(24 + 4 + 4);  // source transform, background colour, usage
  const std::uint32_t ob = r.U32(), cb = r.U32(), obits = r.U32(), cbits = r.U32();
  double cxs = cxd, cys = cyd;
  if (rec.type == 77) {
    cxs = r.I32();
    cys = r.I32();
  }
  const QRectF dest(xd, yd, cxd, cyd);
  if (cb == 0) {
    if (rop == kRopBlackness) g_.FillLogicalRect(dest, Qt::black);
    else if (rop == kRopWhiteness) g_.FillLogicalRect(dest, Qt::white);
    else if (rop == kRopPatCopy) g_.FillLogicalRect(dest, g_.MakeBrush());
    return;
  }
  g_.Blit(Dib(rec, ob, cb, obits, cbits), dest, QRectF(xs, ys, cxs, cys));
}

void EmfPlayer::SetDiBitsToDevice(const MetaRecord& rec, ByteReader& r) {
  r.Skip(16);
  const double xd = r.I32(), yd = r.I32(), xs = r.I32(), ys = r.I32(), cx = r.I32(), cy = r.I32();
  const std::uint32_t ob = r.U32(), cb = r.U32(), obits = r.U32(), cbits = r.U32();
  const QImage img = Dib(rec, ob, cb, obits, cbits);
  g_.Blit(img, QRectF(xd, yd, cx, cy), QRectF(xs, img.height() - ys - cy, cx, cy));
}

void EmfPlayer::StretchDiBits(const MetaRecord& rec, ByteReader& r) {
  r.Skip(16);
  const double xd = r.I32(), yd = r.I32(), xs = r.I32(), ys = r.I32(), cxs = r.I32(), cys = r.I32();
  const std::uint32_t ob = r.U32(), cb = r.U32(), obits = r.U32(), cbits = r.U32();
  r.U32();  // usage
  r.U32();  // raster operation
  const double cxd = r.I32(), cyd = r.I32();
  const QImage img = Dib(rec, ob, cb, obits, cbits);
  // The source rectangle counts rows from the bottom of a bottom-up DIB.
  g_.Blit(img, QRectF(xd, yd, cxd, cyd), QRectF(xs, img.height() - ys - cys, cxs, cys));
}

// ---- WMF ----

void WmfPlayer::Blit(ByteReader& r, double dx, double dy, double dw, double dh, double sx, double sy,
                     double sw, double sh, bool from_bottom) {
  const Bytes dib = r.Take(r.Remaining());
  const QImage img = g_.BudgetedDib(dib, {});
  if (from_bottom) sy = img.height() - sy - sh;
  g_.Blit(img, QRectF(dx, dy, dw, dh), QRectF(sx, sy, sw, sh));
}

void WmfPlayer::PatBlt(const MetaRecord&, ByteReader& r) {
  const std::uint32_t rop = r.U32();
  const double h = r.I16(), w = r.I16(), y = r.I16(), x = r.I16();
  const QRectF box(x, y, w, h);
  if (rop == kRopBlackness) g_.FillLogicalRect(box, Qt::black);
  else if (rop == kRopWhiteness) g_.FillLogicalRect(box, Qt::white);
  else g_.FillLogicalRect(box, g_.MakeBrush());
}

void WmfPlayer::DibStretchBlt(const MetaRecord&, ByteReader& r) {
  r.U32();
  const double sh = r.I16(), sw = r.I16(), sy = r.I16(), sx = r.I16();
  if (r.Remaining() <= 10) return;  // the form without a bitmap
  const double dh = r.I16(), dw = r.I16(), dy = r.I16(), dx = r.I16();
  Blit(r, dx, dy, dw, dh, sx, sy, sw, sh, false);
}

void WmfPlayer::DibBitBlt(const MetaRecord&, ByteReader& r) {
  r.U32();
  const double sy = r.I16(), sx = r.I16();
  if (r.Remaining() <= 10) return;
  const double h = r.I16(), w = r.I16(), dy = r.I16(), dx = r.I16();
  Blit(r, dx, dy, w, h, sx, sy, w, h, false);
}

void WmfPlayer::StretchDib(const MetaRecord&, ByteReader& r) {
  r.U32();
  r.U16();
  const double sh = r.I16(), sw = r.I16(), sy = r.I16(), sx = r.I16();
  const double dh = r.I16(), dw = r.I16(), dy = r.I16(), dx = r.I16();
  Blit(r, dx, dy, dw, dh, sx, sy, sw, sh, true);
}

}  // namespace rv::meta
