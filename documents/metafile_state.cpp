// Device-context state: the mapping from logical units to the display, the pens, brushes
// and fonts a file creates and selects, and saving and restoring the whole state.
#include "documents/metafile_records.h"

namespace rv::meta {

// ---- the drawing side ----

Gdi::Gdi(QPainter& painter, const QRectF& target) : p_(painter), target_(target) {
  // The save pairs with the restore in the destructor, which undoes every painter change made
  // while playing. The clip and transform held now are kept as the base for later drawing.
  p_.save();
  base_clip_ = p_.hasClipping() ? p_.clipPath() : QPainterPath();
  base_transform_ = p_.transform();
  base_has_clip_ = p_.hasClipping();
  p_.setRenderHint(QPainter::Antialiasing, false);
}

Gdi::~Gdi() { p_.restore(); }

QTransform Gdi::Page() const {
  double sx = 1, sy = 1;
  switch (dc.map_mode) {
    // In text mode one logical unit is one device unit, and only the origins shift.
    case kMmText: return QTransform::fromTranslate(dc.vp_org.x() - dc.win_org.x(), dc.vp_org.y() - dc.win_org.y());
    // Fixed modes scale from millimetres, with y negated because y grows upwards in them. For
    // example, at 4 pixels per mm, one LoMetric unit is 0.4 pixels, and y = 100 lands 40 pixels
    // above the viewport origin.
    case kMmLoMetric: sx = 0.1 * dev_px_per_mm_x; sy = -0.1 * dev_px_per_mm_y; break;
    case kMmHiMetric: sx = 0.01 * dev_px_per_mm_x; sy = -0.01 * dev_px_per_mm_y; break;
    case kMmLoEnglish: sx = 0.254 * dev_px_per_mm_x; sy = -0.254 * dev_px_per_mm_y; break;
    case kMmHiEnglish: sx = 0.0254 * dev_px_per_mm_x; sy = -0.0254 * dev_px_per_mm_y; break;
    // A twip is 1/1440 inch, which is 25.4/1440 mm.
    case kMmTwips: sx = 25.4 / 1440 * dev_px_per_mm_x; sy = -25.4 / 1440 * dev_px_per_mm_y; break;
    default: {
      // A zero window extent yields an all-zero transform, which maps every point to (0, 0),
      // instead of dividing by zero.
      if (dc.win_ext.x() == 0 || dc.win_ext.y() == 0) return QTransform(0, 0, 0, 0, 0, 0);
      sx = dc.vp_ext.x() / dc.win_ext.x();
      sy = dc.vp_ext.y() / dc.win_ext.y();
      if (dc.map_mode == kMmIsotropic) {
        // Isotropic mode gives both axes the smaller magnitude while each keeps its sign. For
        // example, sx = 2 and sy = -3 become 2 and -2.
        const double m = std::min(std::abs(sx), std::abs(sy));
        sx = std::copysign(m, sx);
        sy = std::copysign(m, sy);
      }
    }
  }
  // device = (logical - window origin) * scale + viewport origin
  return QTransform(sx, 0, 0, sy, dc.vp_org.x() - dc.win_org.x() * sx, dc.vp_org.y() - dc.win_org.y() * sy);
}

QPen Gdi::MakePen(const QTransform& t) const {
  const GdiPen& gp = dc.pen;
  // The low four bits are the dash style.
  if ((gp.style & 0x0F) == kPsNull) return Qt::NoPen;
  QPen pen(gp.color);
  const double w = gp.width * ScaleOf(t);
  // Widths up to 1.5 display pixels, including zero, negative and NaN, become the one-pixel pen.
  // For example, width 10 at scale 0.5 gives 5 pixels, while width 1 at scale 1 gives one pixel.
  if (!(w > 1.5) || !Finite(w)) {
    pen.setWidth(0);  // one display pixel
    pen.setCosmetic(true);
  } else {
    pen.setWidthF(std::min(w, 1e6));
    pen.setCosmetic(true);  // width already in display units
  }
  switch (gp.style & 0x0F) {
    case kPsUserStyle:
      if (!gp.dashes.empty()) {
        // Qt counts dashes in pen widths; GDI in logical units or, cosmetic, in pixels.
        const double unit = std::max(1.0, pen.widthF());
        const double scale = gp.geometric ? ScaleOf(t) : 1.0;
        QList<qreal> pattern;
        // For example, a 30-unit dash on a geometric pen at scale 0.5 with a 5-pixel width becomes
        // 30 × 0.5 / 5 = 3 pen widths.
        for (double d : gp.dashes) pattern.push_back(std::clamp(d * scale / unit, 0.01, 1e4));
        if (pattern.size() % 2) pattern += pattern;  // an odd list swaps dashes and gaps each round
        pen.setDashPattern(pattern);
      }
      break;
    // Styles 1 to 4 are dash, dot, dash-dot and dash-dot-dot, each indexed by style minus one.
    case 1: case 2: case 3: case 4:
      if (pen.widthF() <= 1) {
        // A one-pixel pen's dashes are counted in pixels, longer than Qt's own.
        static const QList<qreal> patterns[] = {{18, 6}, {3, 3}, {9, 6, 3, 6}, {9, 3, 3, 3, 3, 3}};
        pen.setDashPattern(patterns[(gp.style & 0x0F) - 1]);
      } else {
        static const Qt::PenStyle styles[] = {Qt::DashLine, Qt::DotLine, Qt::DashDotLine, Qt::DashDotDotLine};
        pen.setStyle(styles[(gp.style & 0x0F) - 1]);
      }
      break;
    default: pen.setStyle(Qt::SolidLine); break;
  }
  // The cap and join values are the unshifted bits kept by SplitPenStyle; zero gives round caps
  // and round joins.
  pen.setCapStyle(gp.cap == 0x100 ? Qt::SquareCap : gp.cap == 0x200 ? Qt::FlatCap : Qt::RoundCap);
  pen.setJoinStyle(gp.join == 0x1000 ? Qt::BevelJoin : gp.join == 0x2000 ? Qt::MiterJoin : Qt::RoundJoin);
  return pen;
}

QBrush Gdi::MakeBrush() const {
  const GdiBrush& b = dc.brush;
  switch (b.style) {
    case kBsNull: return Qt::NoBrush;
    case kBsHatched: {
      static const Qt::BrushStyle hatches[] = {Qt::HorPattern, Qt::VerPattern, Qt::FDiagPattern,
                                               Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
      // Hatch indices 0 to 5 pick a Qt pattern; any other index falls back to a solid fill in the
      // colour.
      return QBrush(b.color, b.hatch >= 0 && b.hatch < 6 ? hatches[b.hatch] : Qt::SolidPattern);
    }
    case kBsPattern:
    case kBsDibPattern:
    case kBsDibPatternPt:
      if (!b.pattern.isNull()) return QBrush(b.pattern);
      // A pattern brush whose image failed to load paints solid black.
      return QBrush(Qt::black);
    default: return QBrush(b.color);
  }
}

void Gdi::SaveDc() {
  // At most 4096 states are kept; extra saves are dropped silently.
  if (saved.size() < 4096) saved.push_back(dc);
}

void Gdi::RestoreDc(int n) {
  // Negative: relative to the newest; positive: an absolute level counted from 1.
  std::size_t keep;
  if (n < 0) {
    // The value is negated in 64 bits so that the most negative int does not overflow. For
    // example, with three saved states, n = -1 restores saved[2] and leaves two.
    const std::size_t back = static_cast<std::size_t>(-static_cast<std::int64_t>(n));
    if (back > saved.size()) return;
    keep = saved.size() - back;
  } else {
    // A positive n restores level n and drops it and every level above it; for example, n = 1
    // restores the first state and empties the stack. Zero or out-of-range values are ignored.
    if (n == 0 || static_cast<std::size_t>(n) > saved.size()) return;
    keep = static_cast<std::size_t>(n) - 1;
  }
  dc = saved[keep];
  saved.resize(keep);
}

void Gdi::SelectStock(std::uint32_t index) {
  switch (index) {
    // Indices 0 to 4 are solid brushes from white to black, 5 is the null brush, 6 to 8 are pens,
    // the font indices reset the font, and any other index leaves the state as it was.
    case 0: dc.brush = {kBsSolid, Qt::white, 0, {}}; break;
    case 1: dc.brush = {kBsSolid, QColor(0xC0, 0xC0, 0xC0), 0, {}}; break;
    case 2: dc.brush = {kBsSolid, QColor(0x80, 0x80, 0x80), 0, {}}; break;
    case 3: dc.brush = {kBsSolid, QColor(0x40, 0x40, 0x40), 0, {}}; break;
    case 4: dc.brush = {kBsSolid, Qt::black, 0, {}}; break;
    case 5: dc.brush = {kBsNull, Qt::black, 0, {}}; break;
    case 6: dc.pen = GdiPen{}; dc.pen.color = Qt::white; break;
    case 7: dc.pen = GdiPen{}; break;
    case 8: dc.pen = GdiPen{}; dc.pen.style = kPsNull; break;
    case 10: case 11: case 12: case 13: case 14: case 16: case 17:
      dc.font = GdiFont{};
      break;
    default: break;
  }
}

void Gdi::Select(const GdiObject& o) {
  // Only pens, brushes and fonts change the state; any other kind of object is ignored.
  switch (o.kind) {
    case GdiObject::kPen: dc.pen = o.pen; break;
    case GdiObject::kBrush: dc.brush = o.brush; break;
    case GdiObject::kFont: dc.font = o.font; break;
    default: break;
  }
}

// A pen's style word: the dash style, the end caps and the joins, each in its own bits.
static void SplitPenStyle(GdiPen& pen, std::uint32_t style) {
  // Bits 0 to 3 hold the style, bits 8 to 11 the cap and bits 12 to 15 the join. Cap and join stay
  // unshifted to match the tests in MakePen.
  pen.style = static_cast<int>(style & 0x0F);
  pen.cap = static_cast<int>(style & 0xF00);
  pen.join = static_cast<int>(style & 0xF000);
}

void NarrowDashesOnly(GdiPen& pen) {
  // A pen made by CreatePen wider than one unit is solid whatever its dash style.
  const int style = pen.style & 0x0F;
  // For example, a dashed pen of width 2 becomes solid, while widths 0 and 1 keep their dashes.
  if (pen.width > 1 && style >= 1 && style <= 4) pen.style &= ~0x0F;
}

// ---- EMF ----

GdiObject& EmfPlayer::NewObject(std::uint32_t index) {
  // Reusing a handle replaces the earlier object wholesale; operator[] makes the slot if it is
  // absent.
  GdiObject& o = objects_[index];
  o = GdiObject{};
  return o;
}

void EmfPlayer::SetWindowOrViewport(const MetaRecord& rec, ByteReader& r) {
  DcState& dc = g_.dc;
  switch (rec.type) {
    // Types 9 to 12 set the window extent, window origin, viewport extent and viewport origin, in
    // that order.
    case 9: dc.win_ext = Pt32(r); break;
    case 10: dc.win_org = Pt32(r); break;
    case 11: dc.vp_ext = Pt32(r); break;
    case 12: dc.vp_org = Pt32(r); break;
  }
}

void EmfPlayer::SetMapMode(const MetaRecord&, ByteReader& r) { g_.dc.map_mode = static_cast<int>(r.U32()); }
void EmfPlayer::SetBkMode(const MetaRecord&, ByteReader& r) { g_.dc.bk_mode = static_cast<int>(r.U32()); }
void EmfPlayer::SetPolyFillMode(const MetaRecord&, ByteReader& r) {
  // 2 is winding; any other value gives the odd-even rule.
  g_.dc.fill_rule = r.U32() == 2 ? Qt::WindingFill : Qt::OddEvenFill;
}
void EmfPlayer::SetTextAlign(const MetaRecord&, ByteReader& r) { g_.dc.text_align = static_cast<int>(r.U32()); }
void EmfPlayer::SetTextColor(const MetaRecord&, ByteReader& r) { g_.dc.text_color = ColorRef(r.U32()); }
void EmfPlayer::SetBkColor(const MetaRecord&, ByteReader& r) { g_.dc.bk_color = ColorRef(r.U32()); }

void EmfPlayer::ScaleExt(const MetaRecord& rec, ByteReader& r) {
  DcState& dc = g_.dc;
  const double xn = r.I32(), xd = r.I32(), yn = r.I32(), yd = r.I32();
  // A zero denominator drops the record. For example, extent (1000, 1000) with x scaled by 1/2 and
  // y by 3/1 becomes (500, 3000).
  if (xd == 0 || yd == 0) return;
  // Type 31 scales the viewport; otherwise the window is scaled.
  QPointF& ext = rec.type == 31 ? dc.vp_ext : dc.win_ext;
  ext = QPointF(ext.x() * xn / xd, ext.y() * yn / yd);
}

void EmfPlayer::SaveDc(const MetaRecord&, ByteReader&) { g_.SaveDc(); }
void EmfPlayer::RestoreDc(const MetaRecord&, ByteReader& r) { g_.RestoreDc(r.I32()); }

void EmfPlayer::WorldTransform(const MetaRecord& rec, ByteReader& r) {
  DcState& dc = g_.dc;
  double m[6];
  for (double& v : m) {
    v = r.F32();
    // Any non-finite element drops the record before the mode is read, and the world transform
    // stays as it was.
    if (!Finite(v)) return;
  }
  const QTransform x(m[0], m[1], m[2], m[3], m[4], m[5]);
  // Type 35 always replaces the transform. Otherwise mode 1 resets it, 2 applies x before the
  // current transform, 3 applies x after it, 4 replaces it, and any other mode does nothing.
  const std::uint32_t mode = rec.type == 35 ? 4 : r.U32();
  switch (mode) {
    case 1: dc.world = QTransform(); break;
    case 2: dc.world = x * dc.world; break;
    case 3: dc.world = dc.world * x; break;
    case 4: dc.world = x; break;
  }
}

void EmfPlayer::SelectObject(const MetaRecord&, ByteReader& r) {
  const std::uint32_t h = r.U32();
  // The high bit marks a stock object; an unknown handle is ignored.
  if (h & 0x80000000u) {
    g_.SelectStock(h & 0x7FFFFFFF);
  } else if (auto it = objects_.find(h); it != objects_.end()) {
    g_.Select(it->second);
  }
}

void EmfPlayer::CreatePen(const MetaRecord&, ByteReader& r) {
  const std::uint32_t h = r.U32();
  GdiObject& o = NewObject(h);
  o.kind = GdiObject::kPen;
  SplitPenStyle(o.pen, r.U32());
  o.pen.width = r.I32();
  // This is the y part of the width, which is not used.
  r.I32();
  o.pen.color = ColorRef(r.U32());
  NarrowDashesOnly(o.pen);
}

void EmfPlayer::ExtCreatePen(const MetaRecord&, ByteReader& r) {
  const std::uint32_t h = r.U32();
  r.Skip(16);  // pattern bitmap
  GdiObject& o = NewObject(h);
  o.kind = GdiObject::kPen;
  const std::uint32_t style = r.U32();
  SplitPenStyle(o.pen, style);
  o.pen.width = r.U32();
  // Bit 16 marks a geometric pen. A cosmetic pen's width is zeroed, which MakePen draws as one
  // pixel.
  o.pen.geometric = style & 0x10000;
  if (!o.pen.geometric) o.pen.width = 0;  // cosmetic
  const std::uint32_t brush_style = r.U32();
  o.pen.color = ColorRef(r.U32());
  // A null brush style makes the pen draw nothing.
  if (brush_style == kBsNull) o.pen.style = kPsNull;
  if (o.pen.style == kPsUserStyle) {
    r.U32();  // hatch
    const std::uint32_t entries = r.U32();
    // At most 16 entries mean anything; the rest of the record is not read.
    for (std::uint32_t i = 0; i < std::min<std::uint32_t>(entries, 16); ++i) o.pen.dashes.push_back(r.U32());
  }
}

void EmfPlayer::CreateBrush(const MetaRecord&, ByteReader& r) {
  const std::uint32_t h = r.U32();
  GdiObject& o = NewObject(h);
  o.kind = GdiObject::kBrush;
  // The record holds the style, then the colour, then the hatch index.
  o.brush.style = static_cast<int>(r.U32());
  o.brush.color = ColorRef(r.U32());
  o.brush.hatch = static_cast<int>(r.U32());
}

// Mono and DIB pattern brushes.
void EmfPlayer::CreatePatternBrush(const MetaRecord& rec, ByteReader& r) {
  const std::uint32_t h = r.U32();
  r.U32();  // usage
  const std::uint32_t ob = r.U32(), cb = r.U32(), obits = r.U32(), cbits = r.U32();
  // The image is decoded from the offsets and sizes given within the record.
  QImage pattern = Dib(rec, ob, cb, obits, cbits);
  GdiObject& o = NewObject(h);
  o.kind = GdiObject::kBrush;
  // The style is always set to DIB pattern, whatever the record says.
  o.brush.style = kBsDibPatternPt;
  o.brush.pattern = std::move(pattern);
}

// Deleting an unknown handle does nothing, and the state keeps whatever Select assigned to it.
void EmfPlayer::DeleteObject(const MetaRecord&, ByteReader& r) { objects_.erase(r.U32()); }
void EmfPlayer::SetRop2(const MetaRecord&, ByteReader& r) { g_.dc.rop2 = static_cast<int>(r.U32()); }

void EmfPlayer::SetArcDirection(const MetaRecord&, ByteReader& r) {
  g_.dc.arc_direction = static_cast<int>(r.U32());
}

// ---- WMF ----

void WmfPlayer::Add(GdiObject o) {
  // Each new object takes the first index in free_; when free_ is empty, the object is dropped.
  if (free_.empty()) return;
  objects_[*free_.begin()] = std::move(o);
  free_.erase(free_.begin());
}

void WmfPlayer::SetBkColor(const MetaRecord&, ByteReader& r) { g_.dc.bk_color = ColorRef(r.U32()); }
void WmfPlayer::SetBkMode(const MetaRecord&, ByteReader& r) { g_.dc.bk_mode = r.U16(); }
void WmfPlayer::SetPolyFillMode(const MetaRecord&, ByteReader& r) {
  g_.dc.fill_rule = r.U16() == 2 ? Qt::WindingFill : Qt::OddEvenFill;
}
void WmfPlayer::SetTextColor(const MetaRecord&, ByteReader& r) { g_.dc.text_color = ColorRef(r.U32()); }
void WmfPlayer::SetTextAlign(const MetaRecord&, ByteReader& r) { g_.dc.text_align = r.U16(); }
void WmfPlayer::SetWindowOrg(const MetaRecord&, ByteReader& r) { g_.dc.win_org = PtYX(r); }

void WmfPlayer::SetWindowExt(const MetaRecord&, ByteReader& r) {
  const QPointF e = PtYX(r);
  // An extent with a zero in either axis is ignored, and the previous extent stays.
  if (e.x() != 0 && e.y() != 0) g_.dc.win_ext = e;
}

void WmfPlayer::OffsetWindowOrg(const MetaRecord&, ByteReader& r) { g_.dc.win_org += PtYX(r); }

void WmfPlayer::ScaleWindowExt(const MetaRecord&, ByteReader& r) {
  DcState& dc = g_.dc;
  // WMF gives these in reverse: y denominator, y numerator, x denominator, x numerator. Unlike
  // EMF, zero numerators are also rejected.
  const double yd = r.I16(), yn = r.I16(), xd = r.I16(), xn = r.I16();
  if (xd != 0 && yd != 0 && xn != 0 && yn != 0) dc.win_ext = QPointF(dc.win_ext.x() * xn / xd, dc.win_ext.y() * yn / yd);
}

void WmfPlayer::SetRop2(const MetaRecord&, ByteReader& r) { g_.dc.rop2 = r.U16(); }

void WmfPlayer::SaveDc(const MetaRecord&, ByteReader&) { g_.SaveDc(); }
void WmfPlayer::RestoreDc(const MetaRecord&, ByteReader& r) { g_.RestoreDc(r.I16()); }

void WmfPlayer::SelectObject(const MetaRecord&, ByteReader& r) {
  const std::uint16_t i = r.U16();
  // An index out of range or an empty slot is ignored.
  if (i >= objects_.size() || !objects_[i]) return;
  if (objects_[i]->kind == GdiObject::kRegion) {
    // Selecting a region makes it the clip.
    g_.Clip(g_.Full().map(objects_[i]->region), kRgnCopy);
    return;
  }
  g_.Select(*objects_[i]);
}

void WmfPlayer::DeleteObject(const MetaRecord&, ByteReader& r) {
  const std::uint16_t i = r.U16();
  if (i < objects_.size() && objects_[i]) {
    objects_[i].reset();
    // The freed index can be taken by the next object created.
    free_.insert(i);
  }
}

void WmfPlayer::CreatePen(const MetaRecord&, ByteReader& r) {
  GdiObject o;
  o.kind = GdiObject::kPen;
  SplitPenStyle(o.pen, r.U16());
  o.pen.width = r.I16();
  // This is the y part of the width, which is not used.
  r.I16();
  o.pen.color = ColorRef(r.U32());
  NarrowDashesOnly(o.pen);
  Add(std::move(o));
}

void WmfPlayer::CreateBrush(const MetaRecord&, ByteReader& r) {
  GdiObject o;
  o.kind = GdiObject::kBrush;
  o.brush.style = r.U16();
  o.brush.color = ColorRef(r.U32());
  o.brush.hatch = r.U16();
  Add(std::move(o));
}

// DIBCreatePatternBrush.
void WmfPlayer::CreatePatternBrush(const MetaRecord&, ByteReader& r) {
  GdiObject o;
  o.kind = GdiObject::kBrush;
  o.brush.style = kBsDibPatternPt;
  r.U16();  // style
  r.U16();  // usage
  // The rest of the record is the DIB.
  const Bytes dib = r.Take(r.Remaining());
  o.brush.pattern = g_.BudgetedDib(dib, {});
  Add(std::move(o));
}

// Palettes and patterns take a slot but are not kept.
void WmfPlayer::CreatePlaceholder(const MetaRecord&, ByteReader&) { Add(GdiObject{}); }

}  // namespace rv::meta
