// The drawing surface of a document window: shows its Surface's picture unscaled at the
// top-left and hands every pointer event to its host, the window that owns the drawing state.
#pragma once

#include <QPainter>
#include <QWidget>
#include <memory>
#include <optional>

#include "documents/surface_overlay.h"
#include "drawing/surface.h"
#include "drawing/types.h"

namespace rv {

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

 protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  SurfaceViewHost& host_;
  std::shared_ptr<Surface> surface_;
  PixelMapping mapping_;
  SurfaceOverlay overlay_;
  // A click needs the left press on this surface too, not only the release.
  bool left_pressed_ = false;
};

// A small outline following the eraser: black border, white inside, never takes the mouse.
class TEraserOutline : public QWidget {
  Q_OBJECT
 public:
  explicit TEraserOutline(QWidget* parent);

 protected:
  void paintEvent(QPaintEvent*) override;
};

}  // namespace rv
