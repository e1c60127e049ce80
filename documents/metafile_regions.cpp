// Regions and clipping: the clip kept in display coordinates, combined with rectangles,
// paths and region data, and regions painted with a brush.
#include "documents/metafile_records.h"

namespace rv::meta {

// ---- the drawing side ----

void Gdi::ApplyClip() {
  // The transform is set before the clip because setClipPath reads the path in the painter's
  // current coordinates. The clip is dc.clip intersected with base_clip_, or either one alone, or
  // none.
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

// Combines the clip with `area` by `mode`, both in display coordinates. With no clip yet, the
// current clip counts as the whole target widened by a pixel, so kRgnDiff leaves everything except
// `area`. An unknown mode changes nothing.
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
    // XOR is built as union minus intersection.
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

// The logical rectangle is mapped through Full() into display coordinates before combining.
// Exclusion subtracts it and inclusion intersects with it.
void Gdi::ClipLogicalRect(QRectF r, bool exclude) {
  QPainterPath l;
  l.addRect(r);
  Clip(Full().map(l), exclude ? kRgnDiff : kRgnAnd);
}

// Returns the band of `area` lying within w of its left or right edge, or within h of its top or
// bottom. Only points that stay inside under all four shifts make up `inner`. Example: a 100 x 50
// rectangle with w 2 and h 3 has a 96 x 44 inner part, so the band is 2 wide at the sides and 3
// tall at the ends. Widths that are zero, negative, NaN or infinite give an empty path.
QPainterPath Gdi::Frame(const QPainterPath& area, double w, double h) {
  if (!(w > 0) || !(h > 0) || !Finite(w) || !Finite(h)) return {};
  QPainterPath inner = area;
  for (const QPointF d : {QPointF(w, 0), QPointF(-w, 0), QPointF(0, h), QPointF(0, -h)}) {
    inner = inner.intersected(area.translated(d));
  }
  return area.subtracted(inner);
}

// ---- EMF ----

std::optional<GdiBrush> EmfPlayer::BrushOf(std::uint32_t h) {
  // A high-bit handle is a stock object. It is selected into the real DC with a sentinel brush
  // style of -1. A brush counts only if the style changed, and the whole DC state is then
  // restored.
  if (h & 0x80000000u) {
    DcState& dc = g_.dc;
    const DcState keep = dc;
    dc.brush.style = -1;
    g_.SelectStock(h & 0x7FFFFFFF);
    std::optional<GdiBrush> brush;
    if (dc.brush.style != -1) brush = dc.brush;
    dc = keep;
    return brush;
  }
  if (auto it = objects_.find(h); it != objects_.end() && it->second.kind == GdiObject::kBrush) {
    return it->second.brush;
  }
  return std::nullopt;
}

// Reads a 32-byte header with the rectangle count at offset 8, then 16 bytes per rectangle. A size
// of 64 allows two rectangles. Seeking to start + size leaves the reader just past the region even
// when it has extra bytes.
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
    // The offset is in device units. Taking the difference of two mapped points keeps the scale
    // and drops the translation.
    const QPointF shift = g_.device_to_display.map(d) - g_.device_to_display.map(QPointF(0, 0));
    dc.clip->translate(shift);
  }
}

// ExcludeClipRect and IntersectClipRect.
void EmfPlayer::ClipRect(const MetaRecord& rec, ByteReader& r) { g_.ClipLogicalRect(Rect32(r), rec.type == 29); }

// The recorded path becomes the clip under the current fill rule. The path is then used up and
// closed.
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
  // Skips the 16-byte bounds. Only record type 71 carries a brush handle, and other types paint
  // with the current brush.
  r.Skip(16);
  const std::uint32_t size = r.U32();
  std::optional<GdiBrush> brush;
  if (rec.type == 71) brush = BrushOf(r.U32());
  QPainterPath area;
  Region(r, size, rec, &area);
  // The brush is swapped in only for this fill and then put back.
  const GdiBrush keep = dc.brush;
  if (brush) dc.brush = *brush;
  g_.DrawDisplayPath(area, true, false, g_.Full());
  dc.brush = keep;
}

void EmfPlayer::FrameRegion(const MetaRecord& rec, ByteReader& r) {
  DcState& dc = g_.dc;
  r.Skip(16);
  const std::uint32_t size = r.U32();
  const std::optional<GdiBrush> brush = BrushOf(r.U32());
  const double w = r.I32(), h = r.I32();
  QPainterPath area;
  Region(r, size, rec, &area);
  // The stroke widths are logical; the region is in device units.
  const QTransform t = g_.Full();
  // The lengths of the transform's x and y axis vectors turn logical widths into display units.
  // For example, a uniform scale of 2 turns a width of 3 into 6.
  const QPainterPath frame = Gdi::Frame(area, std::abs(w) * std::hypot(t.m11(), t.m12()),
                                        std::abs(h) * std::hypot(t.m21(), t.m22()));
  const GdiBrush keep = dc.brush;
  if (brush) dc.brush = *brush;
  g_.DrawDisplayPath(frame, true, false, t);
  dc.brush = keep;
}

void EmfPlayer::InvertRegion(const MetaRecord& rec, ByteReader& r) {
  r.Skip(16);
  const std::uint32_t size = r.U32();
  QPainterPath area;
  Region(r, size, rec, &area);
  g_.Invert(area);
}

// ExtSelectClipRgn.
void EmfPlayer::SelectClipRegion(const MetaRecord& rec, ByteReader& r) {
  const std::uint32_t size = r.U32();
  const int mode = static_cast<int>(r.U32());
  // An empty region with copy mode removes the clip. An empty region with any other mode is
  // ignored.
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
    // WMF offsets are logical, so they go through Full(), again as a difference so that only the
    // scale applies.
    g_.dc.clip->translate(t.map(d) - t.map(QPointF(0, 0)));
  }
}

const GdiObject* WmfPlayer::Object(std::uint16_t index, GdiObject::Kind kind) const {
  // Null for an out-of-range index, an empty slot, or an object of another kind.
  if (index >= objects_.size() || !objects_[index] || objects_[index]->kind != kind) return nullptr;
  return &*objects_[index];
}

// SelectClipRegion: a region that is not one clears the clip.
void WmfPlayer::SelectClipRegion(const MetaRecord&, ByteReader& r) {
  const GdiObject* o = Object(r.U16(), GdiObject::kRegion);
  if (o) {
    g_.Clip(g_.Full().map(o->region), kRgnCopy);
  } else {
    g_.dc.clip.reset();
  }
}

void WmfPlayer::CreateRegion(const MetaRecord&, ByteReader& r) {
  GdiObject o;
  o.kind = GdiObject::kRegion;
  // Skips the header fields before the scan count.
  r.Skip(2 + 2 + 4 + 2);  // next in chain, object type, object count, region size
  const std::uint16_t scans = r.U16();
  r.Skip(2);  // largest scan
  const double l = r.I16(), t = r.I16(), rr = r.I16(), b = r.I16();
  // A region with no scans is its bounding box.
  if (scans == 0) {
    o.region.addRect(Gdi::Box(l, t, rr, b));
  }
  // Each scan: a band from top to bottom with its runs from left to right.
  for (std::uint16_t i = 0; i < scans && r.Remaining() >= 8; ++i) {
    const std::uint16_t count = r.U16();
    const double top = r.I16(), bottom = r.I16();
    if (!r.Has(std::size_t{count} * 2 + 2)) break;
    // Values are taken in pairs. An odd last value is skipped after the loop.
    for (std::uint16_t k = 0; k + 1 < count; k += 2) {
      const double left = r.I16(), right = r.I16();
      o.region.addRect(Gdi::Box(left, top, right, bottom));
    }
    if (count % 2) r.Skip(2);
    r.Skip(2);  // the count again
  }
  // Winding fill makes overlapping run rectangles combine instead of cancelling each other out.
  o.region.setFillRule(Qt::WindingFill);
  Add(std::move(o));
}

void WmfPlayer::FillRegion(const MetaRecord&, ByteReader& r) {
  const GdiObject* region = Object(r.U16(), GdiObject::kRegion);
  const GdiObject* brush = Object(r.U16(), GdiObject::kBrush);
  if (!region || !brush) return;
  const GdiBrush keep = g_.dc.brush;
  g_.dc.brush = brush->brush;
  // Regions are kept in logical units and mapped into display coordinates only when drawn.
  g_.DrawDisplayPath(g_.Full().map(region->region), true, false, g_.Full());
  g_.dc.brush = keep;
}

void WmfPlayer::PaintRegion(const MetaRecord&, ByteReader& r) {
  const GdiObject* region = Object(r.U16(), GdiObject::kRegion);
  if (region) g_.DrawDisplayPath(g_.Full().map(region->region), true, false, g_.Full());
}

void WmfPlayer::FrameRegion(const MetaRecord&, ByteReader& r) {
  const GdiObject* region = Object(r.U16(), GdiObject::kRegion);
  const GdiObject* brush = Object(r.U16(), GdiObject::kBrush);
  // WMF stores the height before the width.
  const double h = r.I16(), w = r.I16();
  if (!region || !brush) return;
  const QTransform t = g_.Full();
  const QPainterPath frame = Gdi::Frame(t.map(region->region), std::abs(w) * std::hypot(t.m11(), t.m12()),
                                        std::abs(h) * std::hypot(t.m21(), t.m22()));
  const GdiBrush keep = g_.dc.brush;
  g_.dc.brush = brush->brush;
  g_.DrawDisplayPath(frame, true, false, t);
  g_.dc.brush = keep;
}

void WmfPlayer::InvertRegion(const MetaRecord&, ByteReader& r) {
  const GdiObject* region = Object(r.U16(), GdiObject::kRegion);
  if (region) g_.Invert(g_.Full().map(region->region));
}

}  // namespace rv::meta
