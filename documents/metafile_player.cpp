// The two record players: set-up from the file's header, and the dispatch tables from
// record type to handler. Records missing from a table do not change the picture.
#include "documents/metafile_player.h"

#include <array>
#include <map>
#include <string>

#include "documents/metafile_records.h"

namespace rv {

namespace meta {

// ---- EMF ----

namespace {

// Handler slots for EMF record types 0 to 122; Record ignores any type at or above this count, and
// every type passed to `set` below must stay under it.
constexpr std::size_t kEmfTypes = 123;

const std::array<EmfPlayer::Handler, kEmfTypes>& EmfHandlers() {
  // Built once on first use, since a function-local static is initialised a single time, so every
  // later lookup reuses it. `t{}` leaves every slot null, and a null slot means the record is
  // skipped.
  static const std::array<EmfPlayer::Handler, kEmfTypes> table = [] {
    using P = EmfPlayer;
    std::array<EmfPlayer::Handler, kEmfTypes> t{};
    // Writes the same handler into each listed slot. A type listed twice keeps whichever `set` ran
    // last.
    const auto set = [&](std::initializer_list<std::uint32_t> types, EmfPlayer::Handler h) {
      for (std::uint32_t type : types) t[type] = h;
    };
    // state
    set({9, 10, 11, 12}, &P::SetWindowOrViewport);
    set({17}, &P::SetMapMode);
    set({18}, &P::SetBkMode);
    set({19}, &P::SetPolyFillMode);
    set({22}, &P::SetTextAlign);
    set({24}, &P::SetTextColor);
    set({25}, &P::SetBkColor);
    set({31, 32}, &P::ScaleExt);
    set({33}, &P::SaveDc);
    set({34}, &P::RestoreDc);
    set({35, 36}, &P::WorldTransform);
    set({37}, &P::SelectObject);
    set({38}, &P::CreatePen);
    set({95}, &P::ExtCreatePen);
    set({39}, &P::CreateBrush);
    set({93, 94}, &P::CreatePatternBrush);
    set({40}, &P::DeleteObject);
    set({57}, &P::SetArcDirection);
    set({20}, &P::SetRop2);
    // shapes and paths
    set({2, 3, 4, 5, 6, 85, 86, 87, 88, 89}, &P::Polys);
    set({7, 8, 90, 91}, &P::PolyPolys);
    set({15}, &P::SetPixel);
    set({27}, &P::MoveTo);
    set({54}, &P::LineTo);
    set({41}, &P::AngleArc);
    set({42}, &P::Ellipse);
    set({43}, &P::Rectangle);
    set({44}, &P::RoundRect);
    set({45, 46, 47, 55}, &P::ArcFamily);
    set({56, 92}, &P::PolyDraw);
    set({59}, &P::BeginPath);
    set({60}, &P::EndPath);
    set({61}, &P::CloseFigure);
    set({62, 63, 64}, &P::DrawPath);
    set({68}, &P::AbortPath);
    // text
    set({82}, &P::CreateFont);
    set({83, 84}, &P::ExtTextOut);
    set({108}, &P::SmallTextOut);
    // bitmaps and blits
    set({76, 77}, &P::BitBlt);
    set({80}, &P::SetDiBitsToDevice);
    set({81}, &P::StretchDiBits);
    set({78}, &P::MaskBlt);
    set({79}, &P::PlgBlt);
    set({114}, &P::AlphaBlend);
    set({116}, &P::TransparentBlt);
    set({118}, &P::GradientFill);
    // regions and clipping
    set({26}, &P::OffsetClip);
    set({29, 30}, &P::ClipRect);
    set({67}, &P::SelectClipPath);
    set({71, 74}, &P::PaintRegion);
    set({72}, &P::FrameRegion);
    set({73}, &P::InvertRegion);
    set({75}, &P::SelectClipRegion);
    return t;
  }();
  return table;
}

}  // namespace

// The header gives the reference device's size in both pixels and millimetres. For example, 1920
// px over 508 mm is about 3.78 px/mm. If any of the four values is not positive, the ratio falls
// back to 96 dpi.
EmfPlayer::EmfPlayer(const EmfFile& f, QPainter& painter, const QRectF& target) : f_(f), g_(painter, target) {
  // Reference-device pixels to 0.01 mm, then the frame onto the target.
  double mm_x = 96 / 25.4, mm_y = 96 / 25.4;
  if (f.device_px[0] > 0 && f.device_mm[0] > 0 && f.device_px[1] > 0 && f.device_mm[1] > 0) {
    mm_x = static_cast<double>(f.device_px[0]) / f.device_mm[0];
    mm_y = static_cast<double>(f.device_px[1]) / f.device_mm[1];
  }
  g_.dev_px_per_mm_x = mm_x;
  g_.dev_px_per_mm_y = mm_y;
  double fl = f.frame[0], ft = f.frame[1];
  // The cast happens before the subtraction, so wide 32-bit bounds cannot overflow.
  double fw = static_cast<double>(f.frame[2]) - f.frame[0];
  double fh = static_cast<double>(f.frame[3]) - f.frame[1];
  // The frame is in 0.01 mm. A device pixel is therefore 100 / mm_x of those units, about 26.5 at
  // 3.78 px/mm.
  QTransform to_frame = QTransform::fromScale(100 / mm_x, 100 / mm_y);
  if (!(fw > 0 && fh > 0)) {
    // No frame: the bounds in device pixels stand in.
    to_frame = QTransform();
    fl = f.bounds[0];
    ft = f.bounds[1];
    // Bounds include their end pixel. So left 0 and right 99 give a width of 100.
    fw = static_cast<double>(f.bounds[2]) - f.bounds[0] + 1;
    fh = static_cast<double>(f.bounds[3]) - f.bounds[1] + 1;
  }
  // This keeps the divisions below finite when neither the frame nor the bounds has an area.
  if (!(fw > 0 && fh > 0)) fw = fh = 1;
  // QTransform products apply left to right. A point becomes 0.01 mm, is shifted so the frame's
  // corner sits at the origin, is scaled to the target, and is then moved onto it. For example, a
  // frame 2000 units wide on a 200-pixel target scales by 0.1.
  g_.device_to_display = to_frame * QTransform::fromTranslate(-fl, -ft) *
                         QTransform::fromScale(target.width() / fw, target.height() / fh) *
                         QTransform::fromTranslate(target.left(), target.top());
}

// Records play in file order. State that a handler changed before it threw is kept for the records
// after it.
void EmfPlayer::Play() {
  for (const MetaRecord& rec : f_.records) {
    try {
      Record(rec);
    } catch (const EngineError&) {
      // A damaged record draws what it could; the rest of the picture still plays.
    }
  }
}

// The handler reads the record's parameters through `r`. A short read throws an EngineError naming
// the record type, and Play catches it.
void EmfPlayer::Record(const MetaRecord& rec) {
  const auto& table = EmfHandlers();
  if (rec.type >= table.size() || !table[rec.type]) return;
  ByteReader r = Reader(rec);
  (this->*table[rec.type])(rec, r);
}

// Handlers call this for parameters they reject. It uses the same message the reader gives.
void EmfPlayer::Bad(const MetaRecord& rec) const {
  throw EngineError("ｴﾝﾊﾝｽ ﾒﾀﾌｧｲﾙのﾚｺｰﾄﾞ (種類 " + std::to_string(rec.type) + ") が壊れています");
}

ByteReader EmfPlayer::Reader(const MetaRecord& rec) const {
  return ByteReader(rec.params, "ｴﾝﾊﾝｽ ﾒﾀﾌｧｲﾙのﾚｺｰﾄﾞ (種類 " + std::to_string(rec.type) + ") が壊れています");
}

// ---- WMF ----

namespace {

// Keyed by the 16-bit WMF function code and built once, like the EMF table. Several codes share a
// handler, which tells them apart by `rec.type`.
const std::map<std::uint16_t, WmfPlayer::Handler>& WmfHandlers() {
  using P = WmfPlayer;
  static const std::map<std::uint16_t, WmfPlayer::Handler> table = {
      // state
      {0x0201, &P::SetBkColor},
      {0x0102, &P::SetBkMode},
      {0x0106, &P::SetPolyFillMode},
      {0x0209, &P::SetTextColor},
      {0x012E, &P::SetTextAlign},
      {0x0104, &P::SetRop2},
      {0x020B, &P::SetWindowOrg},
      {0x020C, &P::SetWindowExt},
      {0x020F, &P::OffsetWindowOrg},
      {0x0410, &P::ScaleWindowExt},
      {0x001E, &P::SaveDc},
      {0x0127, &P::RestoreDc},
      {0x012D, &P::SelectObject},
      {0x01F0, &P::DeleteObject},
      {0x02FA, &P::CreatePen},
      {0x02FC, &P::CreateBrush},
      {0x0142, &P::CreatePatternBrush},
      {0x00F7, &P::CreatePlaceholder},  // palette
      {0x01F9, &P::CreatePlaceholder},  // pattern brush
      {0x06FF, &P::CreateRegion},
      // shapes
      {0x0213, &P::LineTo},
      {0x0214, &P::MoveTo},
      {0x0817, &P::ArcFamily},
      {0x0830, &P::ArcFamily},
      {0x081A, &P::ArcFamily},
      {0x0418, &P::Ellipse},
      {0x041B, &P::Rectangle},
      {0x061C, &P::RoundRect},
      {0x041F, &P::SetPixel},
      {0x0324, &P::Poly},
      {0x0325, &P::Poly},
      {0x0538, &P::PolyPolygon},
      // text
      {0x0521, &P::TextOut},
      {0x0A32, &P::ExtTextOut},
      {0x02FB, &P::CreateFont},
      // bitmaps and blits
      {0x061D, &P::PatBlt},
      {0x0B41, &P::DibStretchBlt},
      {0x0940, &P::DibBitBlt},
      {0x0F43, &P::StretchDib},
      // regions and clipping
      {0x0415, &P::ExcludeClipRect},
      {0x0416, &P::IntersectClipRect},
      {0x0220, &P::OffsetClipRgn},
      {0x012C, &P::SelectClipRegion},
      {0x0228, &P::FillRegion},
      {0x012B, &P::PaintRegion},
      {0x0429, &P::FrameRegion},
      {0x012A, &P::InvertRegion},
  };
  // Not in the table: SetMapMode (the window always maps onto the target) and the
  // viewport records (the viewport is the target).
  return table;
}

}  // namespace

WmfPlayer::WmfPlayer(const WmfFile& f, QPainter& painter, const QRectF& target) : f_(f), g_(painter, target) {
  // One object slot per header object. The free list starts with every index from 0 to objects -
  // 1, in ascending order.
  objects_.resize(f.objects);
  for (std::uint16_t i = 0; i < f.objects; ++i) free_.insert(free_.end(), i);
  // The window is the placeable header's box until the file sets its own; it is mapped
  // onto the target.
  g_.dc.map_mode = kMmAnisotropic;
  // With a placeable header, the window is its bounding box. For example, a box of 0,0 to 1000,500
  // gives origin 0,0 and extent 1000 by 500, and that box is stretched over the whole target.
  if (f.placeable) {
    g_.dc.win_org = QPointF(f.bbox[0], f.bbox[1]);
    g_.dc.win_ext = QPointF(static_cast<double>(f.bbox[2]) - f.bbox[0], static_cast<double>(f.bbox[3]) - f.bbox[1]);
  } else {
    // Without one, the window starts at the target's size, so one logical unit is one display unit
    // until the file sets its own window.
    g_.dc.win_ext = QPointF(std::max(1.0, target.width()), std::max(1.0, target.height()));
  }
  // A zero extent would collapse the picture, so it becomes 1. A negative extent, which mirrors
  // the window, is left as it is.
  if (g_.dc.win_ext.x() == 0) g_.dc.win_ext.setX(1);
  if (g_.dc.win_ext.y() == 0) g_.dc.win_ext.setY(1);
  UpdateViewport();
}

void WmfPlayer::Play() {
  for (const MetaRecord& rec : f_.records) {
    try {
      Record(rec);
    } catch (const EngineError&) {
      // As above.
    }
  }
}

void WmfPlayer::Record(const MetaRecord& rec) {
  const auto& table = WmfHandlers();
  const auto it = table.find(static_cast<std::uint16_t>(rec.type));
  // The cast to 16 bits for the lookup could match a wider type. For example, 0x10201 would find
  // 0x0201, so any type above 0xFFFF is rejected here.
  if (rec.type > 0xFFFF || it == table.end()) return;
  ByteReader r = Reader(rec);
  (this->*(it->second))(rec, r);
}

// The viewport is always the target's size with origin 0,0, and the device-to-display step is only
// a move to the target's corner. For example, a 1000 by 500 window on a 300 by 200 target at (10,
// 20) scales by 0.3 and 0.4, then shifts.
void WmfPlayer::UpdateViewport() {
  g_.dc.vp_org = QPointF(0, 0);
  g_.dc.vp_ext = QPointF(g_.Target().width(), g_.Target().height());
  g_.device_to_display = QTransform::fromTranslate(g_.Target().left(), g_.Target().top());
}

void WmfPlayer::Bad(const MetaRecord& rec) const {
  // Four hex digits and the terminator fit in 8 bytes; longer output is cut by snprintf.
  char buf[8];
  std::snprintf(buf, sizeof buf, "%04X", rec.type);
  throw EngineError(std::string("ﾒﾀﾌｧｲﾙのﾚｺｰﾄﾞ (関数 0x") + buf + ") が壊れています");
}

ByteReader WmfPlayer::Reader(const MetaRecord& rec) const {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%04X", rec.type);
  return ByteReader(rec.params, std::string("ﾒﾀﾌｧｲﾙのﾚｺｰﾄﾞ (関数 0x") + buf + ") が壊れています");
}

}  // namespace meta

// Each call builds a fresh player, so no device context, saved states or object slots carry over
// from one playback to the next.
void PlayEmf(const EmfFile& file, QPainter& painter, const QRectF& target) {
  meta::EmfPlayer player(file, painter, target);
  player.Play();
}

void PlayWmf(const WmfFile& file, QPainter& painter, const QRectF& target) {
  meta::WmfPlayer player(file, painter, target);
  player.Play();
}

}  // namespace rv
