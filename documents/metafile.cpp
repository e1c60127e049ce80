/*
 * Decodes an EMF or WMF file into a MetafileGraphic. It picks the format from the content, parses
 * the records and works out a display size in 96-dpi pixels from the header. It also scans once
 * for raster operations that read back what is already drawn. Painting replays the parsed records
 * through PlayEmf or PlayWmf, clipped to the display rectangle. When the records read back and the
 * painter is not drawing onto a QImage, the visible part is first played onto a white image and
 * then copied across. Render gives a standalone image of the display size.
 */
#include "documents/metafile.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "documents/metafile_gdi.h"
#include "documents/metafile_player.h"
#include "drawing/canvas.h"

namespace rv {

namespace {

constexpr std::uint16_t kWmfSetWindowExt = 0x020C;

// Whether a record's raster operation reads what is drawn already.
bool ReadsBack(const MetaRecord& rec, MetafileFormat format) {
  // Yields nullopt when the parameters end before the 4 bytes at `at`.
  const auto u32_at = [&](std::size_t at) -> std::optional<std::uint32_t> {
    if (rec.params.size() < at + 4) return std::nullopt;
    return LoadU32(rec.params.data() + at);
  };
  const auto rop3_reads = [&](std::size_t at) {
    const auto rop = u32_at(at);
    return rop && meta::Rop3UsesDest(meta::Rop3Index(*rop));
  };
  // Only the low 16 bits of the stored value are taken as the binary operation.
  const auto rop2_reads = [&](std::optional<std::uint32_t> rop2) {
    return rop2 && meta::Rop3UsesDest(meta::Rop2AsRop3(static_cast<int>(*rop2 & 0xFFFF)));
  };
  if (format == MetafileFormat::Emf) {
    switch (rec.type) {
      case 20: return rop2_reads(u32_at(0));  // SetROP2
      case 76: case 77: return rop3_reads(32);  // BitBlt, StretchBlt
      case 81: return rop3_reads(60);  // StretchDIBits
      case 73: case 78: case 79: case 114: case 116: return true;  // InvertRgn, masks, blends
      default: return false;
    }
  }
  switch (rec.type) {
    // This record stores its operation in 16 bits, so it needs only 2 bytes of parameters.
    case 0x0104: return rec.params.size() >= 2 && rop2_reads(LoadU16(rec.params.data()));
    case 0x061D: case 0x0940: case 0x0B41: case 0x0F43: return rop3_reads(0);
    case 0x012A: return true;
    default: return false;
  }
}

// A single reading record is enough to send the whole file through the image layer in Paint.
bool ReadsBack(const std::vector<MetaRecord>& records, MetafileFormat format) {
  for (const MetaRecord& rec : records) {
    if (ReadsBack(rec, format)) return true;
  }
  return false;
}

// Rounds a side to whole pixels in [0, TBitmap::kMaxSide]. Zero, negative and NaN give 0, because
// !(v > 0) is true for NaN. Values are capped at 1e9 before lround, so the conversion cannot
// overflow a long.
int ClampSide(double v) {
  if (!(v > 0)) return 0;
  return static_cast<int>(std::min<double>(std::lround(std::min(v, 1e9)), TBitmap::kMaxSide));
}

}  // namespace

// The file's bytes are copied into the graphic before parsing, because the parsed records view
// into bytes_. Anything not recognised as EMF is parsed as WMF.
std::unique_ptr<MetafileGraphic> MetafileGraphic::Decode(const QByteArray& file) {
  std::unique_ptr<MetafileGraphic> g(new MetafileGraphic());
  g->bytes_ = file;
  const Bytes data = AsBytes(g->bytes_.constData(), static_cast<std::size_t>(g->bytes_.size()));
  if (LooksLikeEmf(data)) {
    g->format_ = MetafileFormat::Emf;
    auto emf = std::make_shared<EmfFile>(ParseEmf(data));
    // The frame is in 0.01 mm; the screen has 96 pixels per inch.
    const double fw = static_cast<double>(emf->frame[2]) - emf->frame[0];
    const double fh = static_cast<double>(emf->frame[3]) - emf->frame[1];
    if (fw > 0 && fh > 0) {
      // Example: a frame of 21000 × 29700 hundredths of a millimetre gives 21000 × 96 / 2540 ≈
      // 793.7 → 794 by 1122.5 → 1123 pixels.
      g->width_ = ClampSide(fw * 96.0 / 2540.0);
      g->height_ = ClampSide(fh * 96.0 / 2540.0);
    } else {
      // Without a usable frame, the bounds are taken as inclusive pixel edges: bounds 0..99 give a
      // side of 100.
      g->width_ = ClampSide(static_cast<double>(emf->bounds[2]) - emf->bounds[0] + 1);
      g->height_ = ClampSide(static_cast<double>(emf->bounds[3]) - emf->bounds[1] + 1);
    }
    g->emf_ = std::move(emf);
  } else {
    g->format_ = MetafileFormat::Wmf;
    auto wmf = std::make_shared<WmfFile>(ParseWmf(data));
    if (wmf->placeable) {
      // A zero units-per-inch counts as 1440. A box 2880 units wide at 1440 per inch gives 2880 ×
      // 96 / 1440 = 192 pixels; abs makes a reversed box count the same.
      const double inch = wmf->units_per_inch ? wmf->units_per_inch : 1440;
      g->width_ = ClampSide(std::abs(static_cast<double>(wmf->bbox[2]) - wmf->bbox[0]) * 96.0 / inch);
      g->height_ = ClampSide(std::abs(static_cast<double>(wmf->bbox[3]) - wmf->bbox[1]) * 96.0 / inch);
    } else {
      // Without the placeable header the size is the window extent the file sets first.
      g->width_ = g->height_ = 256;
      for (const MetaRecord& rec : wmf->records) {
        if (rec.type == kWmfSetWindowExt && rec.params.size() >= 4) {
          // The record's first 16-bit value is taken as the height and the second as the width,
          // both read as signed and made positive. The first such record wins, and a file without
          // one stays 256 × 256.
          g->height_ = ClampSide(std::abs(static_cast<std::int16_t>(LoadU16(rec.params.data()))));
          g->width_ = ClampSide(std::abs(static_cast<std::int16_t>(LoadU16(rec.params.data() + 2))));
          break;
        }
      }
    }
    g->wmf_ = std::move(wmf);
  }
  // Only the record list of the parsed format exists, so the check reads that one.
  g->reads_back_ = ReadsBack(g->emf_ ? g->emf_->records : g->wmf_->records, g->format_);
  return g;
}

void MetafileGraphic::SetSize(int width, int height) {
  width_ = std::max(width, 0);
  height_ = std::max(height, 0);
}

// The copy shares the parsed records and the file bytes with this graphic through the shared
// pointers and QByteArray's sharing.
std::unique_ptr<ForeignGraphic> MetafileGraphic::Clone() const {
  return std::unique_ptr<MetafileGraphic>(new MetafileGraphic(*this));
}

void MetafileGraphic::Play(QPainter& painter, const QRectF& target) const {
  if (emf_) {
    PlayEmf(*emf_, painter, target);
  } else if (wmf_) {
    PlayWmf(*wmf_, painter, target);
  }
}

void MetafileGraphic::Paint(QPainter& painter, QPoint topLeft) const {
  // A zero side draws nothing.
  if (width_ <= 0 || height_ <= 0) return;
  const QRectF target(topLeft, QSizeF(width_, height_));
  const QPaintDevice* device = painter.device();
  if (reads_back_ && device && device->devType() != QInternal::Image) {
    // Raster operations read pixels back, which only an image can give: the visible part
    // is played onto a white one first.
    QRectF shown = target;
    // Only the clip's bounding part is rendered, so a small repaint of a large metafile needs only
    // a small layer.
    if (painter.hasClipping()) shown &= painter.clipBoundingRect();
    const QRect area = shown.toAlignedRect();
    // An empty visible area, or one over kMaxPixels, draws nothing at all.
    if (area.isEmpty() || static_cast<std::int64_t>(area.width()) * area.height() > TBitmap::kMaxPixels) return;
    QImage layer(area.size(), QImage::Format_RGB32);
    if (layer.isNull()) return;
    layer.fill(Qt::white);
    {
      QPainter lp(&layer);
      lp.translate(-area.topLeft());
      Paint(lp, topLeft);
    }
    painter.drawImage(area.topLeft(), layer);
    return;
  }
  // save and restore keep the caller's clip and state, and restore runs after the catch, so an
  // EngineError still leaves the painter as it was.
  painter.save();
  painter.setClipRect(target, Qt::IntersectClip);
  try {
    Play(painter, target);
  } catch (const EngineError&) {
    // Damaged records are passed over while playing; nothing more to show.
  }
  painter.restore();
}

QImage MetafileGraphic::Render() const {
  // The 64-bit product is checked before anything is allocated, and an oversized picture throws.
  if (static_cast<std::int64_t>(width_) * height_ > TBitmap::kMaxPixels) {
    throw EngineError("ﾒﾀﾌｧｲﾙの表示の大きさ (" + std::to_string(width_) + " × " +
                      std::to_string(height_) + ") が大きすぎます");
  }
  // A zero side still gives a 1-pixel white image; Paint draws nothing into it.
  QImage out(std::max(width_, 1), std::max(height_, 1), QImage::Format_RGB32);
  out.fill(Qt::white);
  QPainter p(&out);
  Paint(p, QPoint(0, 0));
  return out;
}

}  // namespace rv
