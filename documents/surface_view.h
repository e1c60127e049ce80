// The drawing surface of a document window: shows its Surface's picture at the top-left, at
// the window's zoom (1:1 unless the user zooms), and hands every pointer event to its host,
// the window that owns the drawing state, in bitmap pixels.
#pragma once

#include <QPainter>
#include <QWidget>
#include <memory>
#include <optional>

#include "documents/surface_overlay.h"
#include "documents/zoom.h"
#include "documents/zoom_paint.h"
#include "drawing/surface.h"
#include "drawing/types.h"

class QScrollBar;

namespace rv {

class TEraserOutline;
class TSurfaceView;

// What a surface reports to the window that owns the drawing state. Each returns false when
// the handler failed; its error has been shown by then.
class SurfaceViewHost {
 public:
  virtual bool SurfacePressed(TSurfaceView& view, TMouseButton button, int x, int y) = 0;
  virtual bool SurfaceMoved(TSurfaceView& view, int x, int y) = 0;
  // A left release over the surface whose left press was on it too; comes before the release.
  virtual bool SurfaceClicked(TSurfaceView& view) = 0;
  virtual bool SurfaceReleased(TSurfaceView& view, TMouseButton button, int x, int y) = 0;

 protected:
  ~SurfaceViewHost() = default;
};

// Paints the dirty part (widget pixels) of a picture as a surface shows it: a bitmap where the
// mapping puts it, straight from its pixels; an icon or metafile at its display size from the
// mapping's origin; the window colour wherever the picture does not reach.
void PaintPicture(QPainter& painter, const Picture& picture, const QRect& dirty,
                  const QColor& window, const PixelMapping& map = {});

class TSurfaceView : public QWidget {
  Q_OBJECT
 public:
  TSurfaceView(SurfaceViewHost& host, std::shared_ptr<Surface> surface, QWidget* parent = nullptr);
  ~TSurfaceView() override;

  // Null once the window holding it has closed.
  const std::shared_ptr<Surface>& SurfacePtr() const { return surface_; }
  // Lets the surface go, so that every weak reference to it reads as gone from now on.
  void Release();

  // Repaints the part of the widget showing these bitmap pixels.
  void RepaintPixels(int left, int top, int right, int bottom);

  // Shown over the picture, never drawn into it. Each repaints only what it changes.
  // The tint of a measured region; null takes it away.
  void SetRegionHighlight(std::shared_ptr<const RegionMask> region);
  // The 910 mm grid at that scale; nothing takes it away.
  void SetGrid(std::optional<MeasureScale> scale);
  const SurfaceOverlay& Overlay() const { return overlay_; }
  const PixelMapping& Mapping() const { return mapping_; }

  // ---- Zoom, which belongs to this view alone ----
  Zoom CurrentZoom() const { return mapping_.GetZoom(); }
  // Shows the picture at `zoom`. The bitmap point under `anchor` (widget pixels) stays where
  // it is; without one the middle of the view does. Ctrl + wheel zooms through here too.
  void SetZoom(Zoom zoom, std::optional<QPointF> anchor = std::nullopt);
  // The zoom at which the whole picture shows in the view, scrolled to its top-left.
  void ZoomToFit();
  // The part of the widget showing the picture: all of it, unless a zoomed picture larger than
  // the view has scroll bars along the right and bottom.
  QRect Viewport() const;
  // Puts an eraser outline over these bitmap pixels (left, top, width, height); it stays over
  // them whatever the zoom and the scrolling.
  void ShowOutline(TEraserOutline& outline, int left, int top, int width, int height);

 signals:
  // The zoom changed, by the wheel or by SetZoom.
  void zoomChanged(TSurfaceView* view);

 protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;

 private:
  QSize PictureSize() const;
  // Scroll bars for the picture's size at this zoom, shown only when it does not fit; the
  // scrolling kept within them.
  void LayOut(QPoint scroll);
  void Scrolled();
  void PlaceOutline(TEraserOutline& outline);
  void PlaceOutlines();

  SurfaceViewHost& host_;
  std::shared_ptr<Surface> surface_;
  PixelMapping mapping_;
  SurfaceOverlay overlay_;
  // A click needs the left press on this surface too, not only the release.
  bool left_pressed_ = false;
  // Made the first time a zoomed picture does not fit.
  QScrollBar* hbar_ = nullptr;
  QScrollBar* vbar_ = nullptr;
  QRect viewport_;
  // What a zoomed picture shows, so that a change repaints only what it changes.
  ZoomedPicture zoomed_;
  // The picture size the scroll bars were laid out for.
  QSize laid_out_for_;
  int wheel_rest_ = 0;
};

// A small outline following the eraser: black border, white inside, never takes the mouse.
class TEraserOutline : public QWidget {
  Q_OBJECT
 public:
  explicit TEraserOutline(QWidget* parent);

  // The bitmap pixels it stands over, kept through zooming.
  TRect Pixels() const { return pixels_; }
  void SetPixels(const TRect& pixels) { pixels_ = pixels; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  TRect pixels_;
};

}  // namespace rv
