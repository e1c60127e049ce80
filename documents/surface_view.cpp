/*
 * A widget that shows a Surface's picture at a zoom, with scroll bars when the zoomed picture is
 * larger than the window, and passes mouse events on to a SurfaceViewHost in bitmap pixels. The
 * shared state is mapping_, a zoom plus a scroll, which turns widget points into bitmap pixels and
 * back. LayOut rebuilds mapping_, the viewport and the bars whenever the widget's size, the zoom
 * or the picture's size changes; painting, outlines and events all read mapping_ afterwards.
 * Zoomed painting goes through zoomed_, which is told the current mapping before each Update or
 * Paint. Overlays are painted last, over the dirty part only.
 */
#include "documents/surface_view.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QWheelEvent>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "documents/graphics.h"
#include "documents/zoom_paint.h"

namespace rv {

namespace {

// Any button other than these three gives nullopt, and the press and release handlers then drop
// the event.
std::optional<TMouseButton> ToButton(Qt::MouseButton b) {
  switch (b) {
    case Qt::LeftButton: return TMouseButton::mbLeft;
    case Qt::RightButton: return TMouseButton::mbRight;
    case Qt::MiddleButton: return TMouseButton::mbMiddle;
    default: return std::nullopt;
  }
}

}  // namespace

TSurfaceView::TSurfaceView(SurfaceViewHost& host, std::shared_ptr<Surface> surface,
                           QWidget* parent)
    : QWidget(parent), host_(host), surface_(std::move(surface)) {
  // Tracking lets moves with no button held still reach SurfaceMoved. The paint event fills every
  // dirty pixel itself, with the window colour where there is no picture, so Qt need not erase
  // first.
  setMouseTracking(true);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setBackgroundRole(QPalette::Base);
  setMinimumSize(0, 0);
  // Stands until the first LayOut, which happens on the first resize.
  viewport_ = rect();
}

TSurfaceView::~TSurfaceView() = default;

// Afterwards paintEvent only fills with the window colour and PictureSize is empty.
void TSurfaceView::Release() { surface_.reset(); }

// Zoomed, zoomed_ reports just the widget pixels whose shown value changed; at actual size the
// bitmap rectangle is mapped to the widget and clipped to the viewport.
void TSurfaceView::RepaintPixels(int left, int top, int right, int bottom) {
  // A zoomed picture that changed its size (made, undone, opened) needs other scroll bars.
  if (!CurrentZoom().ActualSize() && PictureSize() != laid_out_for_) LayOut(mapping_.Scroll());
  const TBitmap* bmp = surface_ ? surface_->Picture().Bitmap() : nullptr;
  if (bmp && !CurrentZoom().ActualSize()) {
    // Only the widget pixels whose shown value changed.
    zoomed_.Follow(mapping_, viewport_.size());
    const QRegion changed = zoomed_.Update(*bmp, TRect{left, top, right, bottom});
    if (!changed.isEmpty()) update(changed);
    return;
  }
  const QRect shown = mapping_.ToWidget(TRect{left, top, right, bottom}).intersected(viewport_);
  if (!shown.isEmpty()) update(shown);
}

// Compared by pointer: handing in the same mask again repaints nothing, even if its bits changed.
void TSurfaceView::SetRegionHighlight(std::shared_ptr<const RegionMask> region) {
  if (region == overlay_.region) return;
  const TRect before = overlay_.region ? overlay_.region->Bounds() : TRect{};
  overlay_.region = std::move(region);
  const TRect after = overlay_.region ? overlay_.region->Bounds() : TRect{};
  // The bitmap is the same: the area is painted again as it is, zoomed or not.
  const QRect shown = mapping_.ToWidget(before.United(after)).intersected(viewport_);
  if (!shown.isEmpty()) update(shown);
}

void TSurfaceView::SetGrid(std::optional<MeasureScale> scale) {
  if (scale == overlay_.grid) return;
  overlay_.grid = scale;
  // The grid spans the whole picture, so the whole widget is repainted.
  update();
}

void PaintPicture(QPainter& p, const Picture& pic, const QRect& dirty, const QColor& window,
                  const PixelMapping& map) {
  if (const TBitmap* bmp = pic.Bitmap(); bmp && bmp->Width() > 0 && bmp->Height() > 0) {
    const TRect whole{0, 0, bmp->Width(), bmp->Height()};
    if (map.GetZoom().ActualSize()) {
      // The bitmap's own pixels, shown in place without a copy.
      const QImage img(reinterpret_cast<const uchar*>(bmp->Bits()), bmp->Width(), bmp->Height(),
                       bmp->BytesPerLine(), QImage::Format_RGB32);
      const TRect shown = map.ToPixels(dirty).Intersected(whole);
      if (!shown.IsEmpty()) {
        const QRect from(shown.Left, shown.Top, shown.Width(), shown.Height());
        p.drawImage(map.ToWidget(shown).topLeft(), img, from);
      }
    } else {
      PaintZoomed(p, *bmp, map, dirty);
    }
    // The dirty part outside the bitmap's widget rectangle, e.g. beyond a picture smaller than the
    // window.
    const QRegion rest = QRegion(dirty).subtracted(QRegion(map.ToWidget(whole)));
    for (const QRect& r : rest) p.fillRect(r, window);
    return;
  }
  p.fillRect(dirty, window);
  if (auto* g = dynamic_cast<const DisplayableGraphic*>(pic.Foreign())) {
    p.save();
    p.setClipRect(dirty);
    // The widget position of bitmap pixel (0,0), so the graphic follows the scroll.
    const QPoint origin = map.ToWidget(TRect{0, 0, 1, 1}).topLeft();
    if (map.GetZoom().ActualSize()) {
      g->Paint(p, origin);
    } else {
      // Icons and metafiles are drawn at the zoomed size, pixels as square as the bitmap's.
      p.translate(origin);
      p.scale(map.Magnification(), map.Magnification());
      g->Paint(p, QPoint(0, 0));
    }
    p.restore();
  }
}

void TSurfaceView::paintEvent(QPaintEvent* e) {
  QPainter p(this);
  const QColor window = palette().color(QPalette::Base);
  if (!surface_) {
    p.fillRect(e->rect(), window);
    return;
  }
  if (!CurrentZoom().ActualSize() && PictureSize() != laid_out_for_) {
    // Its size changed without a repaint through RepaintPixels: lay out again after this paint.
    QTimer::singleShot(0, this, [this] {
      if (surface_ && PictureSize() != laid_out_for_) LayOut(mapping_.Scroll());
    });
  }
  const QRect dirty = e->rect().intersected(viewport_);
  if (!dirty.isEmpty()) {
    const TBitmap* bmp = surface_->Picture().Bitmap();
    if (bmp && !CurrentZoom().ActualSize()) {
      zoomed_.Follow(mapping_, viewport_.size());
      // Takes the exact dirty region, not its bounding rectangle, so disjoint updates paint only
      // their own rectangles.
      zoomed_.Paint(p, *bmp, e->region() & viewport_, window);
    } else {
      PaintPicture(p, surface_->Picture(), dirty, window, mapping_);
    }
    if (!overlay_.Empty()) PaintOverlay(p, overlay_, mapping_, dirty);
  }
  // The corner between two scroll bars.
  if (hbar_ && vbar_ && hbar_->isVisible() && vbar_->isVisible()) {
    p.fillRect(QRect(vbar_->x(), hbar_->y(), vbar_->width(), hbar_->height()),
               palette().color(QPalette::Window));
  }
}

void TSurfaceView::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  // LayOut keeps the scroll and clamps it to the new size.
  if (surface_) surface_->SetControlSize(width(), height());
  LayOut(mapping_.Scroll());
}

QSize TSurfaceView::PictureSize() const {
  if (!surface_) return {};
  return QSize(surface_->Picture().Width(), surface_->Picture().Height());
}

QRect TSurfaceView::Viewport() const { return viewport_; }

void TSurfaceView::LayOut(QPoint scroll) {
  laid_out_for_ = PictureSize();
  const Zoom zoom = CurrentZoom();
  bool across = false;  // a horizontal bar
  bool down = false;    // a vertical bar
  int extent = 0;
  QSize content;
  if (!zoom.ActualSize()) {
    // At 1:1 the view is exactly as it always was: a picture larger than the window is cut
    // off at its edge, without scroll bars.
    content = PixelMapping::ContentSize(laid_out_for_, zoom);
    extent = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    // A bar takes room from the other side, which may call for the other bar. With a widget of
    // 500×400, extent 16 and content 495×420: first pass, no horizontal bar and a vertical one;
    // second pass, 495 > 484 brings the horizontal bar too.
    for (int i = 0; i < 2; ++i) {
      across = content.width() > width() - (down ? extent : 0);
      down = content.height() > height() - (across ? extent : 0);
    }
  }
  viewport_ = QRect(0, 0, std::max(0, width() - (down ? extent : 0)),
                    std::max(0, height() - (across ? extent : 0)));
  // At actual size zoomed_ is not used.
  if (zoom.ActualSize()) zoomed_.Clear();
  auto bar = [this](QScrollBar*& b, Qt::Orientation o) {
    if (!b) {
      b = new QScrollBar(o, this);
      b->setCursor(Qt::ArrowCursor);
      connect(b, &QScrollBar::valueChanged, this, [this] { Scrolled(); });
    }
  };
  // The largest scroll on each axis; zero without a bar, so the clamp below sets the scroll to 0
  // there.
  const QPoint most(across ? content.width() - viewport_.width() : 0,
                    down ? content.height() - viewport_.height() : 0);
  scroll = QPoint(std::clamp(scroll.x(), 0, most.x()), std::clamp(scroll.y(), 0, most.y()));
  mapping_ = PixelMapping(zoom, scroll);
  if (across) bar(hbar_, Qt::Horizontal);
  if (down) bar(vbar_, Qt::Vertical);
  for (auto [b, on, max, value, page] :
       {std::tuple{hbar_, across, most.x(), scroll.x(), viewport_.width()},
        std::tuple{vbar_, down, most.y(), scroll.y(), viewport_.height()}}) {
    if (!b) continue;
    // Without blocking, setValue would call Scrolled while the bars are half set; mapping_ already
    // holds the clamped scroll.
    const QSignalBlocker quiet(b);
    b->setRange(0, max);
    b->setPageStep(std::max(1, page));
    b->setSingleStep(std::max(1, page / 20));
    b->setValue(value);
    b->setVisible(on);
  }
  // At actual size extent is 0, so bars made earlier get zero thickness besides being hidden.
  if (hbar_) hbar_->setGeometry(0, viewport_.height(), viewport_.width(), extent);
  if (vbar_) vbar_->setGeometry(viewport_.width(), 0, extent, viewport_.height());
  PlaceOutlines();
}

void TSurfaceView::PlaceOutlines() {
  for (TEraserOutline* o : findChildren<TEraserOutline*>(Qt::FindDirectChildrenOnly)) {
    if (!o->isHidden()) PlaceOutline(*o);
  }
}

// A hidden bar's value counts as 0.
void TSurfaceView::Scrolled() {
  const QPoint scroll(hbar_ && hbar_->isVisible() ? hbar_->value() : 0,
                      vbar_ && vbar_->isVisible() ? vbar_->value() : 0);
  if (scroll == mapping_.Scroll()) return;
  mapping_ = PixelMapping(CurrentZoom(), scroll);
  PlaceOutlines();
  update(viewport_);
}

void TSurfaceView::SetZoom(Zoom zoom, std::optional<QPointF> anchor) {
  const Zoom old = CurrentZoom();
  if (zoom == old) return;
  // The bitmap point under the anchor, in bitmap pixels, lands under it again.
  const QPointF at = anchor.value_or(QRectF(viewport_).center());
  // Keeps the anchored point still. Anchor x 100, scroll 50, zoom from factor 1 to 2: new scroll
  // (100+50)·2−100 = 200, and content point 300 shows at 300−200 = 100 again.
  const double f = zoom.Factor() / old.Factor();
  const QPoint scroll(static_cast<int>(std::lround((at.x() + mapping_.Scroll().x()) * f - at.x())),
                      static_cast<int>(std::lround((at.y() + mapping_.Scroll().y()) * f - at.y())));
  // mapping_ carries the new zoom into LayOut, which clamps the scroll worked out above.
  mapping_ = PixelMapping(zoom, mapping_.Scroll());
  LayOut(scroll);
  update();
  emit zoomChanged(this);
}

void TSurfaceView::ZoomToFit() {
  const Zoom old = CurrentZoom();
  // A fitted picture starts from the top-left; zoomChanged only when the zoom really differs.
  mapping_ = PixelMapping(Zoom::Fit(PictureSize(), size()), QPoint());
  LayOut(QPoint());
  update();
  if (CurrentZoom() != old) emit zoomChanged(this);
}

void TSurfaceView::ShowOutline(TEraserOutline& outline, int left, int top, int width,
                               int height) {
  auto hold = [](std::int64_t v) {
    return static_cast<int>(std::clamp<std::int64_t>(v, INT_MIN, INT_MAX));
  };
  // A negative width or height counts as 0, and the sums are made in 64 bits and clamped so they
  // cannot wrap.
  outline.SetPixels(TRect{left, top, hold(std::int64_t{left} + std::max(0, width)),
                          hold(std::int64_t{top} + std::max(0, height))});
  PlaceOutline(outline);
  outline.show();
  outline.raise();
  // Over the picture, never over the scroll bars.
  if (hbar_) hbar_->raise();
  if (vbar_) vbar_->raise();
}

void TSurfaceView::PlaceOutline(TEraserOutline& outline) {
  // Kept far from the ends of the 32-bit range.
  auto coord = [](std::int64_t v) { return static_cast<int>(std::clamp<std::int64_t>(v, -1000000, 1000000)); };
  auto side = [](std::int64_t v) { return static_cast<int>(std::clamp<std::int64_t>(v, 0, 100000)); };
  const TRect px = outline.Pixels();
  const QRect shown = mapping_.ToWidget(px);
  // Nothing shows: a zero-size outline at the rectangle's corner keeps its place without drawing.
  if (shown.isEmpty()) {
    outline.setGeometry(coord(mapping_.WidgetX(px.Left)), coord(mapping_.WidgetY(px.Top)), 0, 0);
  } else {
    outline.setGeometry(coord(shown.left()), coord(shown.top()), side(shown.width()),
                        side(shown.height()));
  }
}

void TSurfaceView::mousePressEvent(QMouseEvent* e) {
  const auto button = ToButton(e->button());
  if (!button) return;
  const TPoint at = mapping_.PixelAt(e->position());
  // Remembers a left press on this view so that only a release after it can be a click.
  if (*button == TMouseButton::mbLeft) left_pressed_ = true;
  host_.SurfacePressed(*this, *button, at.X, at.Y);
}

void TSurfaceView::mouseMoveEvent(QMouseEvent* e) {
  const TPoint at = mapping_.PixelAt(e->position());
  host_.SurfaceMoved(*this, at.X, at.Y);
}

void TSurfaceView::mouseReleaseEvent(QMouseEvent* e) {
  const auto button = ToButton(e->button());
  if (!button) return;
  const QPointF pos = e->position();
  const TPoint at = mapping_.PixelAt(pos);
  // A left release inside is a click, which comes before the release; when the click fails
  // the gesture ends there.
  const bool inside = pos.x() >= 0 && pos.y() >= 0 && pos.x() < viewport_.width() &&
                      pos.y() < viewport_.height();
  const bool click = *button == TMouseButton::mbLeft && left_pressed_ && inside;
  if (*button == TMouseButton::mbLeft) left_pressed_ = false;
  // The host refused the click, so no release follows.
  if (click && !host_.SurfaceClicked(*this)) return;
  host_.SurfaceReleased(*this, *button, at.X, at.Y);
}

void TSurfaceView::wheelEvent(QWheelEvent* e) {
  if (e->modifiers() & Qt::ControlModifier) {
    // A notch is 120; finer wheels add up to one.
    wheel_rest_ += e->angleDelta().y();
    Zoom zoom = CurrentZoom();
    for (; wheel_rest_ >= 120; wheel_rest_ -= 120) zoom = zoom.In();
    for (; wheel_rest_ <= -120; wheel_rest_ += 120) zoom = zoom.Out();
    // With less than a notch gathered the zoom is unchanged and SetZoom does nothing.
    SetZoom(zoom, e->position());
    e->accept();
    return;
  }
  // A zoomed picture larger than the view scrolls; otherwise the document area does, as ever.
  const bool upright = std::abs(e->angleDelta().y()) >= std::abs(e->angleDelta().x());
  QScrollBar* first = upright ? vbar_ : hbar_;
  QScrollBar* second = upright ? hbar_ : vbar_;
  // The bar along the wheel's main direction first, else the other one.
  for (QScrollBar* b : {first, second}) {
    if (b && b->isVisible()) {
      QCoreApplication::sendEvent(b, e);
      return;
    }
  }
  // No visible bar: the event goes on to the parent.
  e->ignore();
}

TEraserOutline::TEraserOutline(QWidget* parent) : QWidget(parent) {
  // Presses pass through to the surface view beneath.
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TEraserOutline::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Qt::white);
  p.setPen(Qt::black);
  p.setBrush(Qt::NoBrush);
  // A one-pixel black border just inside the edge, over a white fill.
  if (width() > 0 && height() > 0) p.drawRect(0, 0, width() - 1, height() - 1);
}

}  // namespace rv
