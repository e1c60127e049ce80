// The EMF and WMF record players: each record type has one handler, found through the
// format's dispatch table (metafile_player.cpp). Handlers are defined by concern beside
// the drawing calls they use: metafile_state.cpp, metafile_shapes.cpp, metafile_text.cpp,
// metafile_bitmaps.cpp and metafile_regions.cpp.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "documents/metafile_gdi.h"
#include "documents/metafile_reader.h"

namespace rv::meta {

// ---- EMF ----

class EmfPlayer {
 public:
  EmfPlayer(const EmfFile& f, QPainter& painter, const QRectF& target);
  void Play();

  using Handler = void (EmfPlayer::*)(const MetaRecord&, ByteReader&);

  // state
  void SetWindowOrViewport(const MetaRecord& rec, ByteReader& r);
  void SetMapMode(const MetaRecord& rec, ByteReader& r);
  void SetBkMode(const MetaRecord& rec, ByteReader& r);
  void SetPolyFillMode(const MetaRecord& rec, ByteReader& r);
  void SetTextAlign(const MetaRecord& rec, ByteReader& r);
  void SetTextColor(const MetaRecord& rec, ByteReader& r);
  void SetBkColor(const MetaRecord& rec, ByteReader& r);
  void ScaleExt(const MetaRecord& rec, ByteReader& r);
  void SaveDc(const MetaRecord& rec, ByteReader& r);
  void RestoreDc(const MetaRecord& rec, ByteReader& r);
  void WorldTransform(const MetaRecord& rec, ByteReader& r);
  void SelectObject(const MetaRecord& rec, ByteReader& r);
  void CreatePen(const MetaRecord& rec, ByteReader& r);
  void ExtCreatePen(const MetaRecord& rec, ByteReader& r);
  void CreateBrush(const MetaRecord& rec, ByteReader& r);
  void CreatePatternBrush(const MetaRecord& rec, ByteReader& r);
  void DeleteObject(const MetaRecord& rec, ByteReader& r);
  void SetArcDirection(const MetaRecord& rec, ByteReader& r);
  void SetRop2(const MetaRecord& rec, ByteReader& r);
  // shapes and paths
  void Polys(const MetaRecord& rec, ByteReader& r);
  void PolyPolys(const MetaRecord& rec, ByteReader& r);
  void SetPixel(const MetaRecord& rec, ByteReader& r);
  void MoveTo(const MetaRecord& rec, ByteReader& r);
  void LineTo(const MetaRecord& rec, ByteReader& r);
  void AngleArc(const MetaRecord& rec, ByteReader& r);
  void Ellipse(const MetaRecord& rec, ByteReader& r);
  void Rectangle(const MetaRecord& rec, ByteReader& r);
  void RoundRect(const MetaRecord& rec, ByteReader& r);
  void ArcFamily(const MetaRecord& rec, ByteReader& r);
  void PolyDraw(const MetaRecord& rec, ByteReader& r);
  void BeginPath(const MetaRecord& rec, ByteReader& r);
  void EndPath(const MetaRecord& rec, ByteReader& r);
  void CloseFigure(const MetaRecord& rec, ByteReader& r);
  void DrawPath(const MetaRecord& rec, ByteReader& r);
  void AbortPath(const MetaRecord& rec, ByteReader& r);
  // text
  void CreateFont(const MetaRecord& rec, ByteReader& r);
  void ExtTextOut(const MetaRecord& rec, ByteReader& r);
  void SmallTextOut(const MetaRecord& rec, ByteReader& r);
  // bitmaps and blits
  void BitBlt(const MetaRecord& rec, ByteReader& r);
  void SetDiBitsToDevice(const MetaRecord& rec, ByteReader& r);
  void StretchDiBits(const MetaRecord& rec, ByteReader& r);
  void MaskBlt(const MetaRecord& rec, ByteReader& r);
  void PlgBlt(const MetaRecord& rec, ByteReader& r);
  void AlphaBlend(const MetaRecord& rec, ByteReader& r);
  void TransparentBlt(const MetaRecord& rec, ByteReader& r);
  void GradientFill(const MetaRecord& rec, ByteReader& r);
  // regions and clipping
  void OffsetClip(const MetaRecord& rec, ByteReader& r);
  void ClipRect(const MetaRecord& rec, ByteReader& r);
  void SelectClipPath(const MetaRecord& rec, ByteReader& r);
  void PaintRegion(const MetaRecord& rec, ByteReader& r);
  void FrameRegion(const MetaRecord& rec, ByteReader& r);
  void InvertRegion(const MetaRecord& rec, ByteReader& r);
  void SelectClipRegion(const MetaRecord& rec, ByteReader& r);

 private:
  [[noreturn]] void Bad(const MetaRecord& rec) const;
  ByteReader Reader(const MetaRecord& rec) const;
  void Record(const MetaRecord& rec);
  static QPointF Pt32(ByteReader& r) {
    const double x = r.I32();
    return {x, static_cast<double>(r.I32())};
  }
  static QPointF Pt16(ByteReader& r) {
    const double x = r.I16();
    return {x, static_cast<double>(r.I16())};
  }
  static QRectF Rect32(ByteReader& r) {
    const double l = r.I32(), t = r.I32(), rr = r.I32(), b = r.I32();
    return Gdi::Box(l, t, rr, b);
  }
  std::vector<QPointF> Points(ByteReader& r, std::uint32_t count, bool small, const MetaRecord& rec);
  // A sub-range of the record given as offsets from the record's start (type and size
  // included, which the params do not hold).
  Bytes Sub(const MetaRecord& rec, std::uint32_t off, std::uint32_t size) const;
  QImage Dib(const MetaRecord& rec, std::uint32_t off_bmi, std::uint32_t cb_bmi, std::uint32_t off_bits,
             std::uint32_t cb_bits, bool keep_alpha = false);
  // Whether the DIB's rows are stored from the top.
  bool TopDown(const MetaRecord& rec, std::uint32_t off_bmi, std::uint32_t cb_bmi) const;
  GdiObject& NewObject(std::uint32_t index);
  // The brush of a handle, stock or created; none for anything else.
  std::optional<GdiBrush> BrushOf(std::uint32_t handle);
  // RGNDATA in device units, as a display-coordinate area.
  void Region(ByteReader& r, std::uint32_t size, const MetaRecord& rec, QPainterPath* out);

  const EmfFile& f_;
  Gdi g_;
  std::map<std::uint32_t, GdiObject> objects_;
};

// ---- WMF ----

class WmfPlayer {
 public:
  WmfPlayer(const WmfFile& f, QPainter& painter, const QRectF& target);
  void Play();

  using Handler = void (WmfPlayer::*)(const MetaRecord&, ByteReader&);

  // state
  void SetBkColor(const MetaRecord& rec, ByteReader& r);
  void SetBkMode(const MetaRecord& rec, ByteReader& r);
  void SetPolyFillMode(const MetaRecord& rec, ByteReader& r);
  void SetTextColor(const MetaRecord& rec, ByteReader& r);
  void SetTextAlign(const MetaRecord& rec, ByteReader& r);
  void SetRop2(const MetaRecord& rec, ByteReader& r);
  void SetWindowOrg(const MetaRecord& rec, ByteReader& r);
  void SetWindowExt(const MetaRecord& rec, ByteReader& r);
  void OffsetWindowOrg(const MetaRecord& rec, ByteReader& r);
  void ScaleWindowExt(const MetaRecord& rec, ByteReader& r);
  void SaveDc(const MetaRecord& rec, ByteReader& r);
  void RestoreDc(const MetaRecord& rec, ByteReader& r);
  void SelectObject(const MetaRecord& rec, ByteReader& r);
  void DeleteObject(const MetaRecord& rec, ByteReader& r);
  void CreatePen(const MetaRecord& rec, ByteReader& r);
  void CreateBrush(const MetaRecord& rec, ByteReader& r);
  void CreatePatternBrush(const MetaRecord& rec, ByteReader& r);
  void CreatePlaceholder(const MetaRecord& rec, ByteReader& r);
  // shapes
  void LineTo(const MetaRecord& rec, ByteReader& r);
  void MoveTo(const MetaRecord& rec, ByteReader& r);
  void ArcFamily(const MetaRecord& rec, ByteReader& r);
  void Ellipse(const MetaRecord& rec, ByteReader& r);
  void Rectangle(const MetaRecord& rec, ByteReader& r);
  void RoundRect(const MetaRecord& rec, ByteReader& r);
  void SetPixel(const MetaRecord& rec, ByteReader& r);
  void Poly(const MetaRecord& rec, ByteReader& r);
  void PolyPolygon(const MetaRecord& rec, ByteReader& r);
  // text
  void TextOut(const MetaRecord& rec, ByteReader& r);
  void ExtTextOut(const MetaRecord& rec, ByteReader& r);
  void CreateFont(const MetaRecord& rec, ByteReader& r);
  // bitmaps and blits
  void PatBlt(const MetaRecord& rec, ByteReader& r);
  void DibStretchBlt(const MetaRecord& rec, ByteReader& r);
  void DibBitBlt(const MetaRecord& rec, ByteReader& r);
  void StretchDib(const MetaRecord& rec, ByteReader& r);
  // regions and clipping
  void ExcludeClipRect(const MetaRecord& rec, ByteReader& r);
  void IntersectClipRect(const MetaRecord& rec, ByteReader& r);
  void OffsetClipRgn(const MetaRecord& rec, ByteReader& r);
  void SelectClipRegion(const MetaRecord& rec, ByteReader& r);
  void CreateRegion(const MetaRecord& rec, ByteReader& r);
  void FillRegion(const MetaRecord& rec, ByteReader& r);
  void PaintRegion(const MetaRecord& rec, ByteReader& r);
  void FrameRegion(const MetaRecord& rec, ByteReader& r);
  void InvertRegion(const MetaRecord& rec, ByteReader& r);

 private:
  void UpdateViewport();
  // The object in a slot when it is of `kind`.
  const GdiObject* Object(std::uint16_t index, GdiObject::Kind kind) const;
  [[noreturn]] void Bad(const MetaRecord& rec) const;
  ByteReader Reader(const MetaRecord& rec) const;
  void Record(const MetaRecord& rec);
  // Parameters are stored last first: y before x, bottom-right before top-left.
  static QPointF PtYX(ByteReader& r) {
    const double y = r.I16();
    return {static_cast<double>(r.I16()), y};
  }
  static QRectF RectBRTL(ByteReader& r) {
    const double b = r.I16(), rr = r.I16(), t = r.I16(), l = r.I16();
    return Gdi::Box(l, t, rr, b);
  }
  std::vector<QPointF> Points(ByteReader& r, std::size_t count, const MetaRecord& rec);
  // A new object takes the lowest free slot; with the table full it is lost, as the
  // system would fail to create it.
  void Add(GdiObject o);
  // `from_bottom`: the source rectangle counts rows from the bottom of the DIB.
  void Blit(ByteReader& r, double dx, double dy, double dw, double dh, double sx, double sy, double sw,
            double sh, bool from_bottom, std::uint8_t rop);

  const WmfFile& f_;
  Gdi g_;
  std::vector<std::optional<GdiObject>> objects_;
  std::set<std::uint16_t> free_;
};

}  // namespace rv::meta
