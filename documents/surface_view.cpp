#include "documents/surface_view.h"

#include <QMouseEvent>
#include <QPainter>
#include <cmath>
#include <optional>

#include "documents/graphics.h"

namespace rv {

namespace {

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
  setMouseTracking(true);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setBackgroundRole(QPalette::Base);
  setMinimumSize(0, 0);
}

TSurfaceView::~TSurfaceView() = default;

void TSurfaceView::Release() { surface_.reset(); }

void TSurfaceView::RepaintPixels(int left, int top, int right, int bottom) {
  const QRect shown = mapping_.ToWidget(TRect{left, top, right, bottom}).intersected(rect());
  if (!shown.isEmpty()) update(shown);
}

void TSurfaceView::SetRegionHighlight(std::shared_ptr<const RegionMask> region) {
  if (region == overlay_.region) return;
  const TRect before = overlay_.region ? overlay_.region->Bounds() : TRect{};
  overlay_.region = std::move(region);
  const TRect after = overlay_.region ? overlay_.region->Bounds() : TRect{};
  const TRect changed = before.United(after);
  RepaintPixels(changed.Left, changed.Top, changed.Right, changed.Bottom);
}

void TSurfaceView::SetGrid(std::optional<MeasureScale> scale) {
  if (scale == overlay_.grid) return;
  overlay_.grid = scale;
  update();
}

void PaintPicture(QPainter& p, const Picture& pic, const QRect& dirty, const QColor& window,
                  const PixelMapping& map) {
  if (const TBitmap* bmp = pic.Bitmap(); bmp && bmp->Width() > 0 && bmp->Height() > 0) {
    // The bitmap's own pixels, shown in place without a copy.
    const QImage img(reinterpret_cast<const uchar*>(bmp->Bits()), bmp->Width(), bmp->Height(),
                     bmp->BytesPerLine(), QImage::Format_RGB32);
    const TRect whole{0, 0, bmp->Width(), bmp->Height()};
    const TRect shown = map.ToPixels(dirty).Intersected(whole);
    if (!shown.IsEmpty()) {
      const QRect from(shown.Left, shown.Top, shown.Width(), shown.Height());
      const QRect to = map.ToWidget(shown);
      if (to.size() == from.size()) {
        p.drawImage(to.topLeft(), img, from);
      } else {
        p.drawImage(QRectF(to), img, QRectF(from));
      }
    }
    const QRegion rest = QRegion(dirty).subtracted(QRegion(map.ToWidget(whole)));
    for (const QRect& r : rest) p.fillRect(r, window);
    return;
  }
  p.fillRect(dirty, window);
  if (auto* g = dynamic_cast<const DisplayableGraphic*>(pic.Foreign())) {
    p.save();
    p.setClipRect(dirty);
    g->Paint(p, map.ToWidget(TRect{0, 0, 1, 1}).topLeft());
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
  PaintPicture(p, surface_->Picture(), e->rect(), window, mapping_);
  if (!overlay_.Empty()) PaintOverlay(p, overlay_, mapping_, e->rect());
}

void TSurfaceView::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  if (surface_) surface_->SetControlSize(width(), height());
}

void TSurfaceView::mousePressEvent(QMouseEvent* e) {
  const auto button = ToButton(e->button());
  if (!button) return;
  const TPoint at = mapping_.PixelAt(e->position());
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
  const bool inside = pos.x() >= 0 && pos.y() >= 0 && pos.x() < width() && pos.y() < height();
  const bool click = *button == TMouseButton::mbLeft && left_pressed_ && inside;
  if (*button == TMouseButton::mbLeft) left_pressed_ = false;
  if (click && !host_.SurfaceClicked(*this)) return;
  host_.SurfaceReleased(*this, *button, at.X, at.Y);
}

TEraserOutline::TEraserOutline(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TEraserOutline::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Qt::white);
  p.setPen(Qt::black);
  p.setBrush(Qt::NoBrush);
  if (width() > 0 && height() > 0) p.drawRect(0, 0, width() - 1, height() - 1);
}

}  // namespace rv
