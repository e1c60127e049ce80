// Raster operations on the painter's own pixels: a figure or a picture is first painted
// onto a transparent layer, then each covered pixel is combined with what is already on
// the surface, bit by bit, as the operation's truth table says.
#include <QPaintDevice>

#include "documents/metafile_records.h"

namespace rv::meta {

namespace {

// Layers above this many pixels are not combined: the figure is drawn plainly instead.
constexpr std::int64_t kMaxLayerPixels = std::int64_t{1} << 24;

}  // namespace

// Maps a binary raster code (1 to 16) to the ternary code that ApplyRop3 reads, with the pen as
// the pattern. Bit i of the result is the table bit for p = bit 2 of i and d = bit 0 of i. Bit 1
// (the source) is ignored, so the result never depends on the source. Example: rop2 11 gives table
// 0b1010, so every i with d set is on, which is 0xAA (destination unchanged). Rop2 13 gives table
// 0b1100, which is 0xF0 (pattern copy).
std::uint8_t Rop2AsRop3(int rop2) {
  // Codes outside 1..16 fall back to kR2CopyPen instead of shifting by a negative or too-large
  // amount.
  if (rop2 < 1 || rop2 > 16) rop2 = kR2CopyPen;
  // Bit (2p + d) of rop2 - 1 is the result for pen p over destination d.
  const unsigned table = static_cast<unsigned>(rop2 - 1);
  std::uint8_t code = 0;
  for (unsigned i = 0; i < 8; ++i) {
    const unsigned p = (i >> 2) & 1, d = i & 1;
    if ((table >> (2 * p + d)) & 1) code = static_cast<std::uint8_t>(code | (1u << i));
  }
  return code;
}

// Bit i of `code` is the result for one combination of pattern, source and destination bits. The
// loop ORs together the matching terms and works on all 24 colour bits at once. Example: 0xC0 sets
// bits 6 and 7, giving (p & s & ~d) | (p & s & d), which is p & s. Alpha is always dropped.
std::uint32_t ApplyRop3(std::uint8_t code, std::uint32_t p, std::uint32_t s, std::uint32_t d) {
  // Each shortcut returns the same value the loop would for that code.
  switch (code) {  // the common ones without the loop
    case 0x00: return 0;
    case 0xFF: return 0xFFFFFF;
    case 0xCC: return s & 0xFFFFFF;
    case 0xF0: return p & 0xFFFFFF;
    case 0xAA: return d & 0xFFFFFF;
    case 0x55: return ~d & 0xFFFFFF;
    case 0x88: return (s & d) & 0xFFFFFF;
    case 0xEE: return (s | d) & 0xFFFFFF;
    case 0x66: return (s ^ d) & 0xFFFFFF;
    case 0x5A: return (p ^ d) & 0xFFFFFF;
    default: break;
  }
  std::uint32_t out = 0;
  for (unsigned i = 0; i < 8; ++i) {
    if (!((code >> i) & 1)) continue;
    // Bit 2 of i selects p or ~p, bit 1 selects s or ~s, and bit 0 selects d or ~d.
    out |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
  }
  return out & 0xFFFFFF;
}

// Only 32-bit image targets are returned, because Pixel reads each surface pixel as one QRgb word.
// Any other device yields null, and callers then draw plainly or not at all.
const QImage* Gdi::Surface() const {
  QPaintDevice* dev = p_.device();
  if (!dev || dev->devType() != QInternal::Image) return nullptr;
  const auto* img = static_cast<const QImage*>(dev);
  switch (img->format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
      return img;
    default:
      return nullptr;
  }
}

// Returns the device-pixel rectangle a raster operation must read and write, padded by a pixel on
// each side. It is empty when there is no surface, the input is invalid, the mapping is not
// finite, nothing is visible through the clips, or the area exceeds 2^24 pixels. For example, 4097
// x 4096 = 16,781,312 is over the limit.
QRect Gdi::DeviceArea(const QRectF& display) const {
  const QImage* surface = Surface();
  if (!surface || !display.isValid()) return {};
  // Worked out in floating point: a figure far off the picture stays off it.
  const QRectF device = base_transform_.mapRect(display);
  if (!Finite(device.left()) || !Finite(device.top()) || !Finite(device.right()) || !Finite(device.bottom())) {
    return {};
  }
  QRectF limit = QRectF(surface->rect()).adjusted(-1, -1, 1, 1);
  if (dc.clip) limit &= base_transform_.mapRect(dc.clip->boundingRect()).adjusted(-1, -1, 1, 1);
  if (base_has_clip_) limit &= base_transform_.mapRect(base_clip_.boundingRect()).adjusted(-1, -1, 1, 1);
  const QRectF shown = device.adjusted(-1, -1, 1, 1) & limit;
  if (shown.isEmpty()) return {};
  // toAlignedRect rounds outward. Intersecting with the image rectangle keeps every later Pixel
  // read inside the surface.
  const QRect area = shown.toAlignedRect() & surface->rect();
  if (static_cast<std::int64_t>(area.width()) * area.height() > kMaxLayerPixels) return {};
  return area;
}

// Paints `paint` onto a transparent layer the size of `area`. It uses the same base transform and
// clip that ApplyClip gives the painter, shifted so that area's top-left is the layer's pixel
// (0,0). Antialiasing is off, so each pixel is either covered or not. Returns a null image if the
// layer could not be allocated.
QImage Gdi::Layer(const QRect& area, const std::function<void(QPainter&)>& paint) {
  QImage layer(area.size(), QImage::Format_ARGB32_Premultiplied);
  if (layer.isNull()) return layer;
  layer.fill(Qt::transparent);
  QPainter lp(&layer);
  lp.setRenderHint(QPainter::Antialiasing, false);
  // The shift comes after the base transform, so display points go to device pixels first and are
  // then moved into the layer.
  const QTransform to_layer = base_transform_ * QTransform::fromTranslate(-area.left(), -area.top());
  lp.setTransform(to_layer);
  QPainterPath clip;
  bool clipped = false;
  if (dc.clip) {
    clip = *dc.clip;
    clipped = true;
    if (base_has_clip_) clip = clip.intersected(base_clip_);
  } else if (base_has_clip_) {
    clip = base_clip_;
    clipped = true;
  }
  if (clipped) lp.setClipPath(clip);
  // Source mode makes later fills replace earlier layer pixels instead of blending with them.
  lp.setCompositionMode(QPainter::CompositionMode_Source);
  paint(lp);
  return layer;
}

// The result is already clipped and in device pixels, so the transform and clipping are turned
// off. SourceOver leaves the surface untouched wherever the result is transparent. save/restore
// returns the painter to its previous state.
void Gdi::Put(const QRect& area, const QImage& layer) {
  p_.save();
  p_.resetTransform();
  p_.setClipping(false);
  p_.setCompositionMode(QPainter::CompositionMode_SourceOver);
  p_.drawImage(area.topLeft(), layer);
  p_.restore();
}

namespace {

// 0xRRGGBB of a surface pixel.
inline std::uint32_t Pixel(const QImage& img, int x, int y) {
  return reinterpret_cast<const QRgb*>(img.constScanLine(y))[x] & 0xFFFFFF;
}

// A layer pixel counts when it is (nearly) opaque: nothing is drawn antialiased.
inline bool Covered(const QImage& layer, int x, int y) {
  // 128 splits covered from uncovered pixels.
  return qAlpha(reinterpret_cast<const QRgb*>(layer.constScanLine(y))[x]) >= 128;
}

}  // namespace

// Draws a figure using dc.rop2 by reading back the surface. Fill and stroke are separate passes,
// so the stroke combines with pixels the fill has already changed.
void Gdi::RopPath(const QPainterPath& shape, bool fill, bool stroke, const QTransform& t) {
  const std::uint8_t code = Rop2AsRop3(dc.rop2);
  const QImage* surface = Surface();
  // Draws straight onto the painter with the current clip and base transform, without reading back
  // any pixels.
  const auto plain = [&](const QBrush& brush, const QPen& pen) {
    ApplyClip();
    p_.setTransform(base_transform_);
    if (brush.style() != Qt::NoBrush) p_.fillPath(shape, brush);
    if (pen.style() != Qt::NoPen) p_.strokePath(shape, pen);
  };
  const auto pass = [&](const QBrush& brush, const QPen& pen) {
    if (code == 0xAA) return;  // R2_NOP
    // Padding by the pen width plus 2 keeps the whole stroke inside the layer. The padding is in
    // the shape's own units.
    const QRectF bounds = shape.controlPointRect().adjusted(-pen.widthF() - 2, -pen.widthF() - 2,
                                                             pen.widthF() + 2, pen.widthF() + 2);
    const QRect area = surface ? DeviceArea(bounds) : QRect();
    if (area.isEmpty()) {
      // Nothing to read back: only the operations that need no destination are drawn.
      if (!surface && !Rop3UsesDest(code)) {
        QBrush b = brush;
        b.setColor(QColor::fromRgb(ApplyRop3(code, brush.color().rgb(), 0, 0)));
        QPen q = pen;
        q.setColor(QColor::fromRgb(ApplyRop3(code, pen.color().rgb(), 0, 0)));
        plain(b, q);
      }
      return;
    }
    const QImage layer = Layer(area, [&](QPainter& lp) {
      if (brush.style() != Qt::NoBrush) lp.fillPath(shape, brush);
      if (pen.style() != Qt::NoPen) lp.strokePath(shape, pen);
    });
    if (layer.isNull()) return;
    QImage out(area.size(), QImage::Format_ARGB32);
    out.fill(Qt::transparent);
    for (int y = 0; y < area.height(); ++y) {
      const QRgb* l = reinterpret_cast<const QRgb*>(layer.constScanLine(y));
      QRgb* o = reinterpret_cast<QRgb*>(out.scanLine(y));
      for (int x = 0; x < area.width(); ++x) {
        // Uncovered pixels stay transparent, so Put leaves the surface there as it was.
        if (qAlpha(l[x]) < 128) continue;
        // The layer pixel is passed as the pattern. The source is passed as 0, which Rop2AsRop3
        // codes never read.
        o[x] = 0xFF000000u | ApplyRop3(code, l[x], 0, Pixel(*surface, area.left() + x, area.top() + y));
      }
    }
    Put(area, out);
  };
  if (fill) pass(MakeBrush(), Qt::NoPen);
  if (stroke) pass(Qt::NoBrush, MakePen(t));
}

// When t only scales and moves, and one axis is flipped, the pixels are mirrored in memory. A
// mirror transform is applied before t so that the combined scale is positive. Example: image
// width 100 and source x 10..30 with flip_x gives a source of 70..90 in the mirrored image, and
// the mirror maps that back to 10..30.
void DrawImageUpright(QPainter& painter, const QTransform& t, const QImage& image, QRectF source) {
  // Qt's scaled image drawing can crash when a scale is negative and the picture lands
  // thinner than a pixel, so mirrored pictures are mirrored in memory first.
  QImage shown = image;
  QTransform mirror;
  if (t.m12() == 0 && t.m21() == 0 && (t.m11() < 0 || t.m22() < 0)) {
    const bool flip_x = t.m11() < 0, flip_y = t.m22() < 0;
    shown = image.mirrored(flip_x, flip_y);
    if (flip_x) {
      mirror *= QTransform(-1, 0, 0, 1, image.width(), 0);
      source.moveLeft(image.width() - source.right());
    }
    if (flip_y) {
      mirror *= QTransform(1, 0, 0, -1, 0, image.height());
      source.moveTop(image.height() - source.bottom());
    }
  }
  painter.setTransform(mirror * t);
  painter.drawImage(source, shown, source);
}

// Inverts the colour of every surface pixel covered by `display`. Nothing happens while path_open
// is set, without a surface, or when the area is empty.
void Gdi::Invert(const QPainterPath& display) {
  if (path_open) return;
  const QImage* surface = Surface();
  const QRect area = DeviceArea(display.boundingRect());
  if (!surface || area.isEmpty()) return;
  const QImage layer = Layer(area, [&](QPainter& lp) { lp.fillPath(display, Qt::black); });
  QImage out(area.size(), QImage::Format_ARGB32);
  out.fill(Qt::transparent);
  for (int y = 0; y < area.height(); ++y) {
    QRgb* o = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < area.width(); ++x) {
      if (Covered(layer, x, y)) o[x] = 0xFF000000u | (~Pixel(*surface, area.left() + x, area.top() + y) & 0xFFFFFF);
    }
  }
  Put(area, out);
}

void Gdi::Draw(const Transfer& b) {
  if (path_open) return;
  const QTransform t = Full();
  const bool has_source = !b.image.isNull();
  const bool uses_source = Rop3UsesSource(b.fore) || Rop3UsesSource(b.back) || b.alpha >= 0;
  // A code that reads the source draws nothing when no image came with the record.
  if (uses_source && !has_source) return;
  // What the source covers: its rectangle within the picture, on the display.
  QPolygonF covered = t.map(b.dest);
  QRectF source = b.source;
  if (has_source) {
    // The source is trimmed to the image. When the source is used, the covered area becomes the
    // trimmed source mapped through to_logical and then t.
    source = source.intersected(QRectF(b.image.rect()));
    if (source.isEmpty()) return;
    if (uses_source) covered = t.map(b.to_logical.map(QPolygonF(source)));
  }
  // Copies and fills need nothing read back: they are drawn as any figure is.
  const bool simple = b.mask.isNull() && !b.transparent && b.alpha < 0 && b.fore == b.back &&
                      (b.fore == kRop3SrcCopy || b.fore == kRop3PatCopy || b.fore == kRop3Black ||
                       b.fore == kRop3White);
  const QImage* surface = Surface();
  const QRect area = surface && !simple ? DeviceArea(covered.boundingRect()) : QRect();
  if (area.isEmpty()) {
    if (!simple && surface) return;  // off the surface or the clip
    // Drawn plainly: the copies, or an approximation where nothing can be read back.
    ApplyClip();
    QPainterPath shape;
    shape.addPolygon(covered);
    shape.closeSubpath();
    // Black, white and pattern fills paint the covered polygon. Everything else draws the image,
    // which is the exact result for copies and an approximation for the other codes.
    switch (b.fore) {
      case kRop3Black: p_.setTransform(base_transform_); p_.fillPath(shape, Qt::black); return;
      case kRop3White: p_.setTransform(base_transform_); p_.fillPath(shape, Qt::white); return;
      case kRop3PatCopy: p_.setTransform(base_transform_); p_.fillPath(shape, MakeBrush()); return;
      default: break;
    }
    if (!has_source) return;
    // Composed left to right: image to logical, logical to display, display to device.
    DrawImageUpright(p_, b.to_logical * t * base_transform_, b.image, source);
    p_.setTransform(base_transform_);
    return;
  }
  // The cover, source, mask and pattern layers all share `area`, so pixel (x, y) lines up across
  // all of them.
  const QImage cover = Layer(area, [&](QPainter& lp) {
    QPainterPath shape;
    shape.addPolygon(covered);
    shape.closeSubpath();
    lp.fillPath(shape, Qt::black);
  });
  QImage src, mask, pattern;
  if (uses_source) {
    src = Layer(area, [&](QPainter& lp) { DrawImageUpright(lp, b.to_logical * t * lp.transform(), b.image, source); });
  }
  if (!b.mask.isNull()) {
    mask = Layer(area, [&](QPainter& lp) {
      DrawImageUpright(lp, b.mask_to_logical * t * lp.transform(), b.mask, QRectF(b.mask.rect()));
    });
  }
  if (Rop3UsesPattern(b.fore) || Rop3UsesPattern(b.back)) {
    pattern = Layer(area, [&](QPainter& lp) {
      QPainterPath shape;
      shape.addPolygon(covered);
      shape.closeSubpath();
      lp.fillPath(shape, MakeBrush());
    });
  }
  // Without a cover nothing can be marked as covered, so the transfer is dropped.
  if (cover.isNull()) return;
  QImage out(area.size(), QImage::Format_ARGB32);
  out.fill(Qt::transparent);
  for (int y = 0; y < area.height(); ++y) {
    QRgb* o = reinterpret_cast<QRgb*>(out.scanLine(y));
    const QRgb* s = src.isNull() ? nullptr : reinterpret_cast<const QRgb*>(src.constScanLine(y));
    const QRgb* m = mask.isNull() ? nullptr : reinterpret_cast<const QRgb*>(mask.constScanLine(y));
    const QRgb* pt = pattern.isNull() ? nullptr : reinterpret_cast<const QRgb*>(pattern.constScanLine(y));
    for (int x = 0; x < area.width(); ++x) {
      if (!Covered(cover, x, y)) continue;
      const std::uint32_t d = Pixel(*surface, area.left() + x, area.top() + y);
      const QRgb sv = s ? s[x] : 0;
      // Example: ca 128, no per-pixel alpha, source 200 over destination 100 gives 200*128/255 =
      // 100 plus 100*127/255 = 49, which is 149. The result is capped at 255.
      if (b.alpha >= 0) {
        // Source over destination; the source's colours carry its alpha already.
        const unsigned ca = static_cast<unsigned>(b.alpha);
        const unsigned sa = b.source_alpha ? qAlpha(sv) * ca / 255 : ca;
        const auto blend = [&](unsigned sc, unsigned dc) {
          const unsigned v = sc * ca / 255 + dc * (255 - sa) / 255;
          return std::min(v, 255u);
        };
        o[x] = qRgb(static_cast<int>(blend(qRed(sv), (d >> 16) & 0xFF)),
                    static_cast<int>(blend(qGreen(sv), (d >> 8) & 0xFF)),
                    static_cast<int>(blend(qBlue(sv), d & 0xFF)));
        continue;
      }
      // A clear source layer pixel lies outside the drawn image.
      if (s && qAlpha(sv) < 128 && uses_source) continue;  // outside the picture
      if (b.transparent && (sv & 0xFFFFFF) == (*b.transparent & 0xFFFFFF)) continue;
      // Without a mask every pixel uses b.fore. Otherwise a mask grey of 128 or more picks fore
      // and a darker one picks back.
      const bool set = !m || qGray(m[x]) >= 128;
      o[x] = 0xFF000000u | ApplyRop3(set ? b.fore : b.back, pt ? pt[x] : 0, sv, d);
    }
  }
  Put(area, out);
}

}  // namespace rv::meta
