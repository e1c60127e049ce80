// The drawing side of the metafile player, shared by EMF and WMF: the device context's
// state, the objects a file creates and selects, and the calls that draw through them.
// Its members are defined by concern: metafile_state.cpp, metafile_shapes.cpp,
// metafile_text.cpp, metafile_bitmaps.cpp and metafile_regions.cpp.
#pragma once

#include <QBrush>
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPolygonF>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "documents/byte_reader.h"

namespace rv::meta {

// ---- GDI values ----

constexpr int kMmText = 1, kMmLoMetric = 2, kMmHiMetric = 3, kMmLoEnglish = 4,
              kMmHiEnglish = 5, kMmTwips = 6, kMmIsotropic = 7, kMmAnisotropic = 8;
constexpr int kTransparent = 1;
constexpr int kPsNull = 5;
constexpr int kBsSolid = 0, kBsNull = 1, kBsHatched = 2, kBsPattern = 3, kBsDibPattern = 5,
              kBsDibPatternPt = 6;
constexpr int kTaUpdateCp = 1, kTaRight = 2, kTaCenter = 6, kTaBottom = 8, kTaBaseline = 24;
constexpr int kEtoOpaque = 2, kEtoClipped = 4, kEtoGlyphIndex = 0x10, kEtoNoRect = 0x100,
              kEtoSmallChars = 0x200, kEtoPdy = 0x2000;
constexpr int kPsUserStyle = 7;
constexpr int kR2CopyPen = 13;
constexpr int kRgnAnd = 1, kRgnOr = 2, kRgnXor = 3, kRgnDiff = 4, kRgnCopy = 5;
constexpr int kAdClockwise = 2;
// Ternary raster operations by their index, the high byte of the 32-bit code: the result
// bit for pattern p, source s and destination d is bit (4p + 2s + d) of the index.
constexpr std::uint8_t kRop3Black = 0x00, kRop3White = 0xFF, kRop3SrcCopy = 0xCC, kRop3PatCopy = 0xF0;
inline std::uint8_t Rop3Index(std::uint32_t rop) { return static_cast<std::uint8_t>(rop >> 16); }
inline bool Rop3UsesSource(std::uint8_t code) { return ((code >> 2) & 0x33) != (code & 0x33); }
inline bool Rop3UsesPattern(std::uint8_t code) { return ((code >> 4) & 0x0F) != (code & 0x0F); }
inline bool Rop3UsesDest(std::uint8_t code) { return ((code >> 1) & 0x55) != (code & 0x55); }
// A binary raster operation (R2_BLACK 1 … R2_WHITE 16) as the ternary one that ignores
// the source; out of range is R2_COPYPEN.
std::uint8_t Rop2AsRop3(int rop2);
// The operation on 24-bit colours, bit by bit.
std::uint32_t ApplyRop3(std::uint8_t code, std::uint32_t p, std::uint32_t s, std::uint32_t d);
// Pictures inside a metafile above this are not drawn.
constexpr std::int64_t kMaxDibPixels = std::int64_t{1} << 24;
// More points than this in one record is no real drawing.
constexpr std::uint64_t kMaxPoints = std::uint64_t{1} << 22;
// Longer strings are cut: no picture shows more characters in one record.
constexpr qsizetype kMaxTextChars = 1 << 16;
// Clip outlines beyond this many elements are replaced by their bounding box.
constexpr int kMaxClipElements = 20000;
// Text taller than this on the display is not drawn: no real picture needs it.
constexpr double kMaxTextPixels = 4096;

constexpr double kPi = 3.14159265358979323846;

inline QColor ColorRef(std::uint32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

inline bool Finite(double v) { return std::isfinite(v) && std::abs(v) < 1e12; }

struct GdiPen {
  int style = 0;  // PS_SOLID
  double width = 0;
  QColor color = Qt::black;
  int cap = 0, join = 0;
  // PS_USERSTYLE: dash and gap lengths, in logical units for a geometric pen and in
  // pixels for a cosmetic one.
  std::vector<double> dashes;
  bool geometric = false;
};

struct GdiBrush {
  int style = kBsSolid;
  QColor color = Qt::white;
  int hatch = 0;
  QImage pattern;
};

struct GdiFont {
  double height = 0;
  double escapement = 0;
  int weight = 400;
  bool italic = false, underline = false, strikeout = false;
  int charset = 0;
  QString face;
};

struct GdiObject {
  enum Kind { kPen, kBrush, kFont, kRegion, kOther } kind = kOther;
  GdiPen pen;
  GdiBrush brush;
  GdiFont font;
  QPainterPath region;  // logical units (WMF)
};

struct DcState {
  int map_mode = kMmText;
  QPointF win_org{0, 0}, win_ext{1, 1}, vp_org{0, 0}, vp_ext{1, 1};
  QTransform world;
  GdiPen pen;
  GdiBrush brush;
  GdiFont font;
  QColor text_color = Qt::black, bk_color = Qt::white;
  int bk_mode = 2;  // OPAQUE
  int text_align = 0;
  int rop2 = kR2CopyPen;
  Qt::FillRule fill_rule = Qt::OddEvenFill;
  int arc_direction = 1;
  QPointF pos;  // current position, logical
  std::optional<QPainterPath> clip;  // display coordinates
};

// Draws `source` of `image` through `t`, mirrored pictures included.
void DrawImageUpright(QPainter& painter, const QTransform& t, const QImage& image, QRectF source);

// CreatePen's rule: dash styles hold only for pens one logical unit wide or less.
void NarrowDashesOnly(GdiPen& pen);

// ANSI text in the font's character set.
QString DecodeAnsi(Bytes s, int charset);
// The same, with per-byte advances summed into per-character ones.
QString DecodeAnsi(Bytes s, int charset, std::vector<double>* advances);

// A block transfer: a picture (or none) through raster operations onto a logical area.
struct Transfer {
  QImage image;             // the source; null for operations without one
  QTransform to_logical;    // source pixels to logical units
  QRectF source;            // the part of `image` used, in its pixels
  QPolygonF dest;           // the logical area written
  std::uint8_t fore = kRop3SrcCopy;  // where the mask is set, or everywhere without one
  std::uint8_t back = kRop3SrcCopy;  // where the mask is clear
  QImage mask;              // monochrome, light for set; null when none
  QTransform mask_to_logical;
  std::optional<QRgb> transparent;  // a source colour left out
  int alpha = -1;           // constant alpha of a blend, 0 to 255; -1 for none
  bool source_alpha = false;  // the source carries premultiplied alpha
};

// The drawing side shared by both formats. Logical coordinates go through the world
// transform (EMF only), the window-to-viewport mapping and then the device-to-display map.
class Gdi {
 public:
  Gdi(QPainter& painter, const QRectF& target);
  ~Gdi();
  Gdi(const Gdi&) = delete;
  Gdi& operator=(const Gdi&) = delete;

  DcState dc;
  QTransform device_to_display;
  // Pixels of the reference device per millimetre, for the fixed mapping modes.
  double dev_px_per_mm_x = 96 / 25.4, dev_px_per_mm_y = 96 / 25.4;
  bool path_open = false;
  QPainterPath path;  // display coordinates
  std::vector<DcState> saved;

  // ---- state: mapping, objects, save and restore (metafile_state.cpp) ----
  QTransform Page() const;
  QTransform Full() const { return dc.world * Page() * device_to_display; }
  // Display units per logical unit, roughly, for pen widths and text.
  static double ScaleOf(const QTransform& t) { return std::sqrt(std::abs(t.determinant())); }
  QPen MakePen(const QTransform& t) const;
  QBrush MakeBrush() const;
  void SaveDc();
  void RestoreDc(int n);
  void SelectStock(std::uint32_t index);
  void Select(const GdiObject& o);
  const QRectF& Target() const { return target_; }

  // ---- shapes and paths (metafile_shapes.cpp) ----
  // A figure in logical coordinates: added to the open path, or drawn.
  void Emit(const QPainterPath& logical, bool fill, bool stroke);
  void DrawDisplayPath(const QPainterPath& shape, bool fill, bool stroke, const QTransform& t);
  // The current position and lines through it.
  void MoveTo(QPointF pt);
  void LineTo(QPointF pt);
  void PolyTo(const std::vector<QPointF>& pts, bool bezier);
  void Poly(const std::vector<QPointF>& pts, bool closed, bool bezier);
  void PolyPoly(const std::vector<std::vector<QPointF>>& polys, bool closed);
  static QRectF Box(double l, double t, double r, double b) {
    return QRectF(QPointF(std::min(l, r), std::min(t, b)), QPointF(std::max(l, r), std::max(t, b)));
  }
  void Rectangle(QRectF r);
  void RoundRect(QRectF r, double w, double h);
  void Ellipse(QRectF r);
  // kind 0 arc, 1 chord, 2 pie, 3 arc-to (from and to the current position).
  void ArcFamily(QRectF r, QPointF start, QPointF end, int kind);
  void SetPixel(QPointF pt, QColor color);
  void FillPath(bool fill, bool stroke);

  // ---- text (metafile_text.cpp) ----
  // Text at a logical point; `advances` are logical widths per character, or empty.
  // With ETO_GLYPH_INDEX in `options` the text's code units are glyph indices.
  // `advanced`: written in GM_ADVANCED, where a turning world transform turns the text.
  void Text(QPointF at, QString text, const std::vector<double>& advances, int options,
            std::optional<QRectF> rect, bool advanced = false);

  // ---- bitmaps and blits (metafile_bitmaps.cpp) ----
  // Draws a picture into a logical rectangle, from `src` of the image; negative extents
  // on either side mirror it. `rop` is the ternary operation's index.
  void Blit(const QImage& img, QRectF dest, QRectF src, std::uint8_t rop = kRop3SrcCopy);
  // A raster operation without a source over a logical rectangle.
  void PatBlt(QRectF dest, std::uint8_t rop);
  void FillLogicalRect(QRectF r, const QBrush& brush);
  // A DIB from a metafile, or null when it would pass the budget or cannot be read.
  // A palette or pixel data shorter than the header says is made up with black.
  QImage BudgetedDib(Bytes bmi, Bytes bits, bool keep_alpha = false);
  void Draw(const Transfer& t);
  // Gradient fills: rectangles from one colour to the other, left to right or top to
  // bottom, and triangles shaded between their corners. Colours are 0xAARRGGBB.
  void GradientRect(QPointF a, QPointF b, QRgb ca, QRgb cb, bool vertical);
  void GradientTriangle(const QPointF (&p)[3], const QRgb (&c)[3]);

  // ---- raster operations on the painter's own pixels (metafile_raster.cpp) ----
  // The image the painter draws on, when raster operations can read it back.
  const QImage* Surface() const;
  // Device pixels under a display-coordinate area, within the surface and the clip.
  QRect DeviceArea(const QRectF& display) const;
  // A transparent layer over `area` painted by `paint` in display coordinates, clipped
  // as the figure would be.
  QImage Layer(const QRect& area, const std::function<void(QPainter&)>& paint);
  // Writes the layer's opaque pixels onto the surface.
  void Put(const QRect& area, const QImage& layer);
  // A path filled and stroked through the binary raster operation in force.
  void RopPath(const QPainterPath& shape, bool fill, bool stroke, const QTransform& t);
  // The region's pixels inverted.
  void Invert(const QPainterPath& display);

  // ---- regions and clipping (metafile_regions.cpp) ----
  void ApplyClip();
  // Combines the clip with a display-coordinate area.
  void Clip(const QPainterPath& area, int mode);
  void ClipLogicalRect(QRectF r, bool exclude);
  // The border of a display-coordinate region, `w` by `h` display units wide, inside it.
  static QPainterPath Frame(const QPainterPath& area, double w, double h);

  // Work one playback may do on pictures and text, so a hostile file cannot make every
  // repaint take minutes: past the budget, further pictures and strings are left out.
  std::int64_t dib_pixels_left = std::int64_t{1} << 27;
  std::int64_t text_chars_left = std::int64_t{1} << 20;

 private:
  QPainter& p_;
  QRectF target_;
  QPainterPath base_clip_;
  QTransform base_transform_;
  bool base_has_clip_ = false;
};

}  // namespace rv::meta
