// Regions and clipping: the clip kept in display coordinates, combined with rectangles,
// paths and region data, and regions painted with a brush.
#include "documents/metafile_records.h"

namespace rv::meta {

// ---- the drawing side ----

void Gdi::ApplyClip() {
  p_.setTransform(base_transform_);
  if (dc.clip) {
    QPainterPath c = *dc.clip;
    if (base_has_clip_) c = c.intersected(base_clip_);
    p_.setClipPath(c);
  } else if (base_has_clip_) {
    p_.setClipPath(base_clip_);
  } else {
    p_.setClipping(false);
  }
}

void Gdi::Clip(const QPainterPath& area, int mode) {
  const QPainterPath whole = [&] {
    QPainterPath w;
    w.addRect(target_.adjusted(-1, -1, 1, 1));
    return w;
  }();
  const QPainterPath current = dc.clip ? *dc.clip : whole;
  switch (mode) {
    case kRgnAnd: dc.clip = current.intersected(area); break;
    case kRgnOr: dc.clip = current.united(area); break;
    case kRgnXor: dc.clip = current.united(area).subtracted(current.intersected(area)); break;
    case kRgnDiff: dc.clip = current.subtracted(area); break;
    case kRgnCopy: dc.clip = area; break;
    default: break;
  }
  // Combining ever more complex clips costs more each time: keep the outline simple.
  if (dc.clip && dc.clip->elementCount() > kMaxClipElements) {
    QPainterPath box;
    box.addRect(dc.clip->boundingRect());
    dc.clip = box;
  }
}

void Gdi::ClipLogicalRect(QRectF r, bool exclude) {
  QPainterPath l;
  l.addRect(r);
  Clip(Full().map(l), exclude ? kRgnDiff : kRgnAnd);
}

// ---- EMF ----

void EmfPlayer::Region(ByteReader& r, std::uint32_t size, const MetaRecord& rec, QPainterPath* out) {
  // RGNDATAHEADER then rectangles in device units.
  if (size < 32 || !r.Has(size)) Bad(rec);
  const std::size_t start = r.Pos();
  r.Skip(8);
  const std::uint32_t count = r.U32();
  r.Skip(4 + 16);
  if (std::size_t{count} * 16 > size - 32) Bad(rec);
  QPainterPath p;
  for (std::uint32_t i = 0; i < count; ++i) p.addRect(Rect32(r));
  *out = g_.device_to_display.map(p);
  r.Seek(start + size);
}

void EmfPlayer::OffsetClip(const MetaRecord&, ByteReader& r) {
  DcState& dc = g_.dc;
  const QPointF d = Pt32(r);
  if (dc.clip) {
    const QPointF shift = g_.device_to_display.map(d) - g_.device_to_display.map(QPointF(0, 0));
    dc.clip->translate(shift);
  }
}

// ExcludeClipRect and IntersectClipRect.
void EmfPlayer::ClipRect(const MetaRecord& rec, ByteReader& r) { g_.ClipLogicalRect(Rect32(r), rec.type == 29); }

void EmfPlayer::SelectClipPath(const MetaRecord&, ByteReader& r) {
  const int mode = static_cast<int>(r.U32());
  QPainterPath area = g_.path;
  area.setFillRule(g_.dc.fill_rule);
  g_.Clip(area, mode);
  g_.path = QPainterPath();
  g_.path_open = false;
}

// FillRgn and PaintRgn.
void EmfPlayer::PaintRegion(const MetaRecord& rec, ByteReader& r) {
  DcState& dc = g_.dc;
  r.Skip(16);
  const std::uint32_t size = r.U32();
  std::optional<GdiBrush> brush;
  if (rec.type == 71) {
    const std::uint32_t h = r.U32();
    if (h & 0x80000000u) {
      DcState keep = dc;
      g_.SelectStock(h & 0x7FFFFFFF);
      brush = dc.brush;
      dc = keep;
    } else if (auto it = objects_.find(h); it != objects_.end() && it->second.kind == GdiObject::kBrush) {
      brush = it->second.brush;
    }
  }
  QPainterPath area;
  Region(r, size, rec, &area);
  const GdiBrush keep = dc.brush;
  if (brush) dc.brush = *brush;
  g_.DrawDisplayPath(area, true, false, g_.Full());
  dc.brush = keep;
}

// ExtSelectClipRgn.
void EmfPlayer::SelectClipRegion(const MetaRecord& rec, ByteReader& r) {
  const std::uint32_t size = r.U32();
  const int mode = static_cast<int>(r.U32());
  if (size == 0) {
    if (mode == kRgnCopy) g_.dc.clip.reset();
    return;
  }
  QPainterPath area;
  Region(r, size, rec, &area);
  g_.Clip(area, mode);
}

// ---- WMF ----

void WmfPlayer::ExcludeClipRect(const MetaRecord&, ByteReader& r) { g_.ClipLogicalRect(RectBRTL(r), true); }
void WmfPlayer::IntersectClipRect(const MetaRecord&, ByteReader& r) { g_.ClipLogicalRect(RectBRTL(r), false); }

void WmfPlayer::OffsetClipRgn(const MetaRecord&, ByteReader& r) {
  const QPointF d = PtYX(r);
  if (g_.dc.clip) {
    const QTransform t = g_.Full();
    g_.dc.clip->translate(t.map(d) - t.map(QPointF(0, 0)));
  }
}

// SelectClipRegion: regions are kept empty.
void WmfPlayer::SelectClipRegion(const MetaRecord&, ByteReader&) { g_.dc.clip.reset(); }

}  // namespace rv::meta
