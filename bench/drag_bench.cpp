// One rubber-band move of the frame tool on a large picture, with the repaint a view does
// afterwards: only the rectangle the canvas reports changed, or the whole picture. Zoomed to
// 50 % and 200 %, the view paints the changed part through its zoom, against repainting the
// whole widget (as large as the picture at 1:1) at the same zoom.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

#include <memory>
#include <string>

#include "documents/surface_view.h"
#include "documents/zoom.h"
#include "documents/zoom_paint.h"
#include "drawing/engine.h"

namespace {

using namespace rv;

// Collects what the engine asks the view to show again; ignores everything else.
class RepaintCollector : public NullUiPort {
 public:
  TRect pending{};
  void RepaintSurface(Surface&, const TRect& r) override { pending = pending.United(r); }
};

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;

struct DragRig {
  DrawingState s;
  RepaintCollector ui;
  std::shared_ptr<Surface> surface = std::make_shared<Surface>("newimage1");
  QImage screen{kWidth, kHeight, QImage::Format_RGB32};

  DragRig() {
    surface->SetControlSize(kWidth, kHeight);
    s.CurrentTool = toolFrame;
    s.PenSize = 7;
    s.ActiveImage = surface;
    // A room of 600 x 400 pixels being dragged out.
    PressSurface(s, ui, surface, TMouseButton::mbLeft, 1000, 800);
    MoveOverSurface(s, ui, *surface, 1600, 1200);
    screen.fill(Qt::white);
    ui.pending = {};
  }

  QImage PictureImage() {
    const TBitmap& b = *surface->Picture().Bitmap();
    return QImage(reinterpret_cast<const uchar*>(b.Bits()), b.Width(), b.Height(),
                  b.BytesPerLine(), QImage::Format_RGB32);
  }

  // One move of the pointer by a pixel, back and forth.
  void Move(int i) {
    const int d = i & 1;
    MoveOverSurface(s, ui, *surface, 1600 + d, 1200 + d);
  }
};

void BM_DragMoveDirty(benchmark::State& state) {
  DragRig rig;
  int i = 0;
  for (auto _ : state) {
    rig.Move(++i);
    const TRect r = rig.ui.pending;
    rig.ui.pending = {};
    if (r.IsEmpty()) continue;  // a null source rectangle would mean the whole image
    QPainter p(&rig.screen);
    const QRect rect(r.Left, r.Top, r.Width(), r.Height());
    p.drawImage(rect.topLeft(), rig.PictureImage(), rect);
    benchmark::DoNotOptimize(rig.screen.constBits());
  }
}

void BM_DragMoveFull(benchmark::State& state) {
  DragRig rig;
  int i = 0;
  for (auto _ : state) {
    rig.Move(++i);
    rig.ui.pending = {};
    QPainter p(&rig.screen);
    p.drawImage(QPoint(0, 0), rig.PictureImage());
    benchmark::DoNotOptimize(rig.screen.constBits());
  }
}

// The view at a zoom of `percent` of 100, unscrolled.
PixelMapping ZoomedMapping(int percent) { return PixelMapping(Zoom::Ratio(percent, 100), {}); }

// As a zoomed view repaints: it keeps what it shows and paints again only the widget pixels
// whose value the move changed.
template <int kPercent>
void BM_DragMoveDirtyZoomed(benchmark::State& state) {
  DragRig rig;
  const PixelMapping map = ZoomedMapping(kPercent);
  ZoomedPicture shown;
  shown.Follow(map, rig.screen.size());
  {
    QPainter p(&rig.screen);
    shown.Paint(p, *rig.surface->Picture().Bitmap(), QRegion(rig.screen.rect()), Qt::white);
  }
  int i = 0;
  for (auto _ : state) {
    rig.Move(++i);
    const TRect r = rig.ui.pending;
    rig.ui.pending = {};
    const TBitmap& bmp = *rig.surface->Picture().Bitmap();
    const QRegion changed = shown.Update(bmp, r);
    if (changed.isEmpty()) continue;
    QPainter p(&rig.screen);
    shown.Paint(p, bmp, changed, Qt::white);
    benchmark::DoNotOptimize(rig.screen.constBits());
  }
}

template <int kPercent>
void BM_DragMoveFullZoomed(benchmark::State& state) {
  DragRig rig;
  const PixelMapping map = ZoomedMapping(kPercent);
  int i = 0;
  for (auto _ : state) {
    rig.Move(++i);
    rig.ui.pending = {};
    QPainter p(&rig.screen);
    PaintPicture(p, rig.surface->Picture(), rig.screen.rect(), Qt::white, map);
    benchmark::DoNotOptimize(rig.screen.constBits());
  }
}

}  // namespace

BENCHMARK(BM_DragMoveDirty)->Name("DragMove/dirty")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DragMoveFull)->Name("DragMove/full")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DragMoveDirtyZoomed<50>)->Name("DragMove/dirty-zoom50")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DragMoveDirtyZoomed<200>)->Name("DragMove/dirty-zoom200")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DragMoveFullZoomed<50>)->Name("DragMove/full-zoom50")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DragMoveFullZoomed<200>)->Name("DragMove/full-zoom200")->Unit(benchmark::kMicrosecond);
