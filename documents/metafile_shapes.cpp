// Shapes and paths: lines, polygons, rectangles, ellipses and arcs, drawn with the
// selected pen and brush or gathered into the open path.
#include "documents/metafile_records.h"

namespace rv::meta {

// ---- the drawing side ----

void Gdi::Emit(const QPainterPath& logical, bool fill, bool stroke) {
  const QTransform t = Full();
  // While a path bracket is open, the mapped shape only joins the gathered path; fill and stroke
  // are ignored here and are chosen later by FillPath.
  if (path_open) {
    path.addPath(t.map(logical));
    return;
  }
  QPainterPath shape = t.map(logical);
  // The fill rule is taken from the state at drawing time, so a later SetPolyFillMode does not
  // change shapes already drawn.
  shape.setFillRule(dc.fill_rule);
  DrawDisplayPath(shape, fill, stroke, t);
}

void Gdi::DrawDisplayPath(const QPainterPath& shape, bool fill, bool stroke, const QTransform& t) {
  // Any mix mode other than plain copy goes to RopPath; the rest of this method serves only the
  // copy case.
  if (dc.rop2 != kR2CopyPen) {
    RopPath(shape, fill, stroke, t);
    return;
  }
  ApplyClip();
  // The shape is already in display coordinates, so the painter goes back to the transform it had
  // when this object was built; keeping the mapping would apply it twice.
  p_.setTransform(base_transform_);
  if (fill) {
    // A hatch leaves the background colour between its lines unless the mode is TRANSPARENT.
    if (dc.brush.style == kBsHatched && dc.bk_mode != kTransparent) p_.fillPath(shape, dc.bk_color);
    // The brush is painted after the background so hatch lines lie on top of it.
    p_.fillPath(shape, MakeBrush());
  }
  // The pen gets the mapping so that a width in logical units can be scaled to display units.
  if (stroke) p_.strokePath(shape, MakePen(t));
}

void Gdi::MoveTo(QPointF pt) {
  dc.pos = pt;
  // Inside a path this starts a new figure at the mapped point.
  if (path_open) path.moveTo(Full().map(pt));
}

void Gdi::LineTo(QPointF pt) {
  if (path_open) {
    // An empty path has no current point, so it is started at the current position; a non-empty
    // path continues from its own last point.
    if (path.elementCount() == 0) path.moveTo(Full().map(dc.pos));
    path.lineTo(Full().map(pt));
  } else {
    QPainterPath l;
    // Outside a path, the segment is built in logical units and mapped by Emit.
    l.moveTo(dc.pos);
    l.lineTo(pt);
    Emit(l, false, true);
  }
  dc.pos = pt;
}

void Gdi::PolyTo(const std::vector<QPointF>& pts, bool bezier) {
  QPainterPath l;
  l.moveTo(dc.pos);
  if (bezier) {
    // Points come in groups of three: two control points and an end point. Any trailing one or two
    // points are dropped; for example, 7 points give curves from indices 0 and 3, and the seventh
    // is ignored.
    for (std::size_t i = 0; i + 2 < pts.size(); i += 3) l.cubicTo(pts[i], pts[i + 1], pts[i + 2]);
  } else {
    for (const QPointF& q : pts) l.lineTo(q);
  }
  if (!bezier && !pts.empty()) dc.pos = pts.back();
  // The new position is the end of the last whole curve. With 7 points, 7/3*3-1 = 5, the sixth
  // point. With fewer than three points no curve is drawn and the position stays where it was.
  if (bezier && pts.size() >= 3) dc.pos = pts[pts.size() / 3 * 3 - 1];
  if (path_open) {
    if (path.elementCount() == 0) path.moveTo(Full().map(l.elementAt(0)));
    const QPainterPath m = Full().map(l);
    // Index 0 is the moveTo to the current position. The rest are copied one by one because
    // addPath would open a new figure. A curve is one CurveToElement followed by two data
    // elements, which is why i advances by two more.
    for (int i = 1; i < m.elementCount(); ++i) {
      const QPainterPath::Element e = m.elementAt(i);
      if (e.isLineTo()) {
        path.lineTo(e);
      } else if (e.type == QPainterPath::CurveToElement && i + 2 < m.elementCount()) {
        path.cubicTo(e, m.elementAt(i + 1), m.elementAt(i + 2));
        i += 2;
      }
    }
  } else {
    // Outside a path the run is only stroked, never filled.
    Emit(l, false, true);
  }
}

void Gdi::Poly(const std::vector<QPointF>& pts, bool closed, bool bezier) {
  // An empty list draws nothing. Poly never moves the current position.
  if (pts.empty()) return;
  QPainterPath l;
  l.moveTo(pts[0]);
  if (bezier) {
    // pts[0] is the start, so the curve groups begin at index 1. For example, 4 points give one
    // curve, and 6 points also give one curve with the last two dropped.
    for (std::size_t i = 1; i + 2 < pts.size(); i += 3) l.cubicTo(pts[i], pts[i + 1], pts[i + 2]);
  } else {
    for (std::size_t i = 1; i < pts.size(); ++i) l.lineTo(pts[i]);
  }
  if (closed) l.closeSubpath();
  // Closed figures are filled and stroked; open ones are only stroked.
  Emit(l, closed, true);
}

void Gdi::PolyPoly(const std::vector<std::vector<QPointF>>& polys, bool closed) {
  QPainterPath l;
  for (const auto& pts : polys) {
    // Empty lists are skipped. Each other list becomes its own figure in one path, so the fill
    // rule acts across all of them and can leave holes where they overlap.
    if (pts.empty()) continue;
    l.moveTo(pts[0]);
    for (std::size_t i = 1; i < pts.size(); ++i) l.lineTo(pts[i]);
    if (closed) l.closeSubpath();
  }
  Emit(l, closed, true);
}

void Gdi::Rectangle(QRectF r) {
  QPainterPath l;
  l.addRect(r);
  Emit(l, true, true);
}

void Gdi::RoundRect(QRectF r, double w, double h) {
  QPainterPath l;
  // GDI gives the width and height of the corner ellipse, while Qt takes radii, hence the halves.
  // For example, w = 20 gives a radius of 10.
  l.addRoundedRect(r, std::abs(w) / 2, std::abs(h) / 2);
  Emit(l, true, true);
}

void Gdi::Ellipse(QRectF r) {
  QPainterPath l;
  l.addEllipse(r);
  Emit(l, true, true);
}

void Gdi::ArcFamily(QRectF r, QPointF start, QPointF end, int kind) {
  const QPointF c = r.center();
  const double rx = r.width() / 2, ry = r.height() / 2;
  // Zero, negative or NaN radii draw nothing (the negated form also catches NaN), and this keeps
  // the divisions below away from zero.
  if (!(rx > 0) || !(ry > 0)) return;
  // Parametric angles of the rays through the two points, counter-clockwise on screen.
  const auto angle = [&](QPointF q) {
    // Dividing by the radii gives the parametric angle, not the geometric one. For example, on a
    // 200 by 100 box the point (100, -50) from the centre gives atan2(1, 1) = 45°, though its
    // geometric angle is about 26.6°.
    return std::atan2(-(q.y() - c.y()) / ry, (q.x() - c.x()) / rx) * 180 / kPi;
  };
  const double a1 = angle(start), a2 = angle(end);
  // The angle difference lies in (-360, 360), and +720 keeps fmod's argument positive. For
  // example, a1 = 350 and a2 = 10 give 380 mod 360 = 20. Equal points give a full ellipse.
  // Clockwise turns 20 into -340.
  double sweep = std::fmod(a2 - a1 + 720, 360);
  if (sweep == 0) sweep = 360;
  if (dc.arc_direction == kAdClockwise) sweep -= 360;
  // Drawn on the unit circle, then stretched to the box: angles stay parametric.
  QPainterPath unit;
  const QPointF unit_start(std::cos(a1 * kPi / 180), -std::sin(a1 * kPi / 180));
  // Kind 2 is a pie, drawn from the centre out to the arc start. Any other kind moves to the start
  // first, so arcTo adds no line from the origin.
  if (kind == 2) {
    unit.moveTo(0, 0);
    unit.lineTo(unit_start);
  } else {
    unit.moveTo(unit_start);
  }
  unit.arcTo(QRectF(-1, -1, 2, 2), a1, sweep);
  // Closing joins the arc's end to its start for kind 1, and to the centre for kind 2.
  if (kind == 1 || kind == 2) unit.closeSubpath();
  // The unit point (1, 0) lands at (c.x + rx, c.y), the right edge of the box.
  const QTransform stretch = QTransform::fromScale(rx, ry) * QTransform::fromTranslate(c.x(), c.y());
  QPainterPath l = stretch.map(unit);
  if (kind == 3) {
    QPainterPath with_line;
    with_line.moveTo(dc.pos);
    // Kind 3 draws a line from the current position to the arc start, and connectPath joins the
    // arc without a new figure. The current position becomes the arc's end.
    with_line.lineTo(l.elementAt(0));
    with_line.connectPath(l);
    dc.pos = l.currentPosition();
    if (path_open) {
      // In a path, the arc and its line join the path's last figure instead of starting a new one.
      path.connectPath(Full().map(with_line));
      return;
    }
    Emit(with_line, false, true);
    return;
  }
  // Kind 0 is only stroked; the closed kinds are also filled.
  Emit(l, kind != 0, true);
}

void Gdi::SetPixel(QPointF pt, QColor color) {
  if (path_open) return;
  ApplyClip();
  const QPointF d = Full().map(pt);
  // The mapped point is floored to its pixel cell, and one pixel is filled directly with the
  // colour, with no pen, brush or mix mode involved.
  p_.fillRect(QRectF(std::floor(d.x()), std::floor(d.y()), 1, 1), color);
}

void Gdi::FillPath(bool fill, bool stroke) {
  path.setFillRule(dc.fill_rule);
  // The path is already in display coordinates, but the full mapping is still passed so the pen
  // width scales. Afterwards the path is emptied, so a second draw finds nothing.
  DrawDisplayPath(path, fill, stroke, Full());
  path = QPainterPath();
  path_open = false;
}

// ---- EMF ----

std::vector<QPointF> EmfPlayer::Points(ByteReader& r, std::uint32_t count, bool small, const MetaRecord& rec) {
  // The count is checked against kMaxPoints and against the bytes left before any point is read: 4
  // bytes per 16-bit point and 8 per 32-bit point. The size_t product cannot wrap around.
  if (count > kMaxPoints || !r.Has(std::size_t{count} * (small ? 4 : 8))) Bad(rec);
  std::vector<QPointF> pts;
  pts.reserve(count);
  for (std::uint32_t i = 0; i < count; ++i) pts.push_back(small ? Pt16(r) : Pt32(r));
  return pts;
}

// PolyBezier, Polygon, Polyline, PolyBezierTo, PolylineTo and their 16-bit forms.
void EmfPlayer::Polys(const MetaRecord& rec, ByteReader& r) {
  // Types from 85 up are the 16-bit forms. Subtracting 83 maps them onto the 32-bit numbers: 85
  // becomes 2 and 89 becomes 6.
  const bool small = rec.type >= 85;
  const int kind = small ? static_cast<int>(rec.type) - 83 : static_cast<int>(rec.type);
  // These 16 bytes are the bounds rectangle, which is not used.
  r.Skip(16);
  const std::uint32_t count = r.U32();
  const auto pts = Points(r, count, small, rec);
  switch (kind) {
    case 2: g_.Poly(pts, false, true); break;
    case 3: g_.Poly(pts, true, false); break;
    case 4: g_.Poly(pts, false, false); break;
    case 5: g_.PolyTo(pts, true); break;
    case 6: g_.PolyTo(pts, false); break;
  }
}

// PolyPolyline and PolyPolygon, 32- and 16-bit.
void EmfPlayer::PolyPolys(const MetaRecord& rec, ByteReader& r) {
  const bool small = rec.type >= 90;
  // Types 8 and 91 are the polygon forms, which close and fill; the others are polylines.
  const bool closed = rec.type == 8 || rec.type == 91;
  r.Skip(16);
  const std::uint32_t polys = r.U32();
  const std::uint32_t total = r.U32();
  if (!r.Has(std::size_t{polys} * 4)) Bad(rec);
  std::vector<std::uint32_t> counts(polys);
  std::uint64_t sum = 0;
  for (auto& c : counts) sum += (c = r.U32());
  // The counts are summed in 64 bits, so many large counts cannot wrap around to match the total.
  // Once they match, every slice below stays inside pts.
  if (sum != total) Bad(rec);
  const auto pts = Points(r, total, small, rec);
  std::vector<std::vector<QPointF>> list;
  std::size_t at = 0;
  for (std::uint32_t c : counts) {
    // Each figure takes the next count of consecutive points. A zero count gives an empty list,
    // which PolyPoly skips.
    list.emplace_back(pts.begin() + static_cast<std::ptrdiff_t>(at),
                      pts.begin() + static_cast<std::ptrdiff_t>(at + c));
    at += c;
  }
  g_.PolyPoly(list, closed);
}

void EmfPlayer::SetPixel(const MetaRecord&, ByteReader& r) {
  const QPointF pt = Pt32(r);
  g_.SetPixel(pt, ColorRef(r.U32()));
}

void EmfPlayer::MoveTo(const MetaRecord&, ByteReader& r) { g_.MoveTo(Pt32(r)); }
void EmfPlayer::LineTo(const MetaRecord&, ByteReader& r) { g_.LineTo(Pt32(r)); }

void EmfPlayer::AngleArc(const MetaRecord&, ByteReader& r) {
  const QPointF c = Pt32(r);
  const double radius = r.U32();
  // The radius is unsigned, and the angles are degrees stored as floats. A non-finite angle drops
  // the whole record.
  const double start = r.F32(), sweep = r.F32();
  if (!Finite(start) || !Finite(sweep)) return;
  const double a1 = start * kPi / 180, a2 = (start + sweep) * kPi / 180;
  // The y term is subtracted because screen y grows downwards. For example, centre (0, 0), radius
  // 10, start 0 and sweep 90 give p1 = (10, 0) and p2 = (0, -10).
  const QPointF p1(c.x() + radius * std::cos(a1), c.y() - radius * std::sin(a1));
  const QPointF p2(c.x() + radius * std::cos(a2), c.y() - radius * std::sin(a2));
  // This draws the line from the current position to the arc start and leaves the position at p1.
  g_.LineTo(p1);
  QPainterPath l;
  l.moveTo(p1);
  // Qt's arcTo also counts degrees counter-clockwise, so start and sweep pass through unchanged; a
  // negative sweep runs clockwise.
  l.arcTo(QRectF(c.x() - radius, c.y() - radius, 2 * radius, 2 * radius), start, sweep);
  g_.Emit(l, false, true);
  // The position ends at the arc's end, computed from start plus sweep.
  g_.dc.pos = p2;
}

void EmfPlayer::Ellipse(const MetaRecord&, ByteReader& r) { g_.Ellipse(Rect32(r)); }
void EmfPlayer::Rectangle(const MetaRecord&, ByteReader& r) { g_.Rectangle(Rect32(r)); }

void EmfPlayer::RoundRect(const MetaRecord&, ByteReader& r) {
  const QRectF b = Rect32(r);
  // The record gives the width of the corner ellipse first, then its height.
  const double w = r.I32(), h = r.I32();
  g_.RoundRect(b, w, h);
}

// Arc, Chord, Pie and ArcTo.
void EmfPlayer::ArcFamily(const MetaRecord& rec, ByteReader& r) {
  const QRectF b = Rect32(r);
  const QPointF s = Pt32(r), e = Pt32(r);
  // Type 45 is Arc, 46 is Chord, 47 is Pie, and any other type is treated as ArcTo.
  const int kind = rec.type == 45 ? 0 : rec.type == 46 ? 1 : rec.type == 47 ? 2 : 3;
  g_.ArcFamily(b, s, e, kind);
}

void EmfPlayer::PolyDraw(const MetaRecord& rec, ByteReader& r) {
  const bool small = rec.type == 92;
  r.Skip(16);
  const std::uint32_t count = r.U32();
  const auto pts = Points(r, count, small, rec);
  // One type byte per point follows the points.
  if (!r.Has(count)) Bad(rec);
  const Bytes types = r.Take(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    // The low bit is the close-figure flag, masked off here. 6 moves, 4 starts a curve, and
    // anything else draws a line.
    const int t = types[i] & ~1;
    if (t == 6) {
      g_.MoveTo(pts[i]);
    } else if (t == 4 && i + 2 < count) {
      g_.PolyTo({pts[i], pts[i + 1], pts[i + 2]}, true);
      i += 2;
    } else {
      g_.LineTo(pts[i]);
    }
    // After a curve, i points at its third point, so that point's close flag is the one tested.
    // Closing only has effect inside a path.
    if ((types[i] & 1) && g_.path_open) g_.path.closeSubpath();
  }
}

void EmfPlayer::BeginPath(const MetaRecord&, ByteReader&) {
  // Starting a path throws away any path gathered before.
  g_.path = QPainterPath();
  g_.path_open = true;
}

// Gathering stops, but the path is kept for a later fill or stroke record.
void EmfPlayer::EndPath(const MetaRecord&, ByteReader&) { g_.path_open = false; }

void EmfPlayer::CloseFigure(const MetaRecord&, ByteReader&) {
  if (g_.path_open) g_.path.closeSubpath();
}

// FillPath, StrokeAndFillPath, StrokePath.
void EmfPlayer::DrawPath(const MetaRecord& rec, ByteReader&) {
  g_.path_open = false;
  // Type 62 fills only, 64 strokes only, and any other type does both.
  g_.FillPath(rec.type != 64, rec.type != 62);
}

void EmfPlayer::AbortPath(const MetaRecord&, ByteReader&) {
  g_.path = QPainterPath();
  g_.path_open = false;
}

// ---- WMF ----

std::vector<QPointF> WmfPlayer::Points(ByteReader& r, std::size_t count, const MetaRecord& rec) {
  if (!r.Has(count * 4)) Bad(rec);
  std::vector<QPointF> pts;
  pts.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    // x is read in its own statement because the order in which function arguments are evaluated
    // is unspecified, and x must come before y.
    const double x = r.I16();
    pts.emplace_back(x, static_cast<double>(r.I16()));
  }
  return pts;
}

void WmfPlayer::LineTo(const MetaRecord&, ByteReader& r) { g_.LineTo(PtYX(r)); }
void WmfPlayer::MoveTo(const MetaRecord&, ByteReader& r) { g_.MoveTo(PtYX(r)); }

// Arc, Chord and Pie.
void WmfPlayer::ArcFamily(const MetaRecord& rec, ByteReader& r) {
  // WMF stores these in reverse, as the helper names show: end before start, y before x, and the
  // box from the bottom right.
  const QPointF end = PtYX(r), start = PtYX(r);
  const QRectF box = RectBRTL(r);
  // 0x0817 is Arc, 0x0830 is Chord, and anything else is Pie; kind 3 is never chosen from WMF.
  g_.ArcFamily(box, start, end, rec.type == 0x0817 ? 0 : rec.type == 0x0830 ? 1 : 2);
}

void WmfPlayer::Ellipse(const MetaRecord&, ByteReader& r) { g_.Ellipse(RectBRTL(r)); }
void WmfPlayer::Rectangle(const MetaRecord&, ByteReader& r) { g_.Rectangle(RectBRTL(r)); }

void WmfPlayer::RoundRect(const MetaRecord&, ByteReader& r) {
  // Height comes before width here.
  const double h = r.I16(), w = r.I16();
  g_.RoundRect(RectBRTL(r), w, h);
}

void WmfPlayer::SetPixel(const MetaRecord&, ByteReader& r) {
  // In this record the colour comes before the point.
  const std::uint32_t c = r.U32();
  g_.SetPixel(PtYX(r), ColorRef(c));
}

// Polygon and Polyline.
void WmfPlayer::Poly(const MetaRecord& rec, ByteReader& r) {
  const std::uint16_t n = r.U16();
  // 0x0324 is the closed, filled polygon; other types give an open polyline.
  g_.Poly(Points(r, n, rec), rec.type == 0x0324, false);
}

void WmfPlayer::PolyPolygon(const MetaRecord& rec, ByteReader& r) {
  const std::uint16_t polys = r.U16();
  // All counts are checked as present before they are read. Each figure's points are then checked
  // by Points in turn.
  if (!r.Has(std::size_t{polys} * 2)) Bad(rec);
  std::vector<std::uint16_t> counts(polys);
  for (auto& c : counts) c = r.U16();
  std::vector<std::vector<QPointF>> list;
  for (std::uint16_t c : counts) list.push_back(Points(r, c, rec));
  g_.PolyPoly(list, true);
}

}  // namespace rv::meta
