// Showing a changed part of a drawing surface: our view paints straight from the bitmap's
// pixels; the peer is the obvious view that first copies the bitmap into a QImage. And what is
// painted over it, the grid with a measured region tinted: ours expands only the painted part
// of the region's bits, a word at a time, into a tint image; the peer fills the region run by
// run and draws the grid with a dotted pen.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <cstring>

#include "documents/surface_overlay.h"
#include "documents/surface_view.h"
#include "drawing/picture.h"

namespace {

using namespace rv;

constexpr int kWidth = 2000;
constexpr int kHeight = 1500;

struct PaintRig {
  Picture picture;
  QImage backing{kWidth, kHeight, QImage::Format_ARGB32_Premultiplied};
  PaintRig() {
    picture.SetBitmap(std::make_unique<TBitmap>(kWidth, kHeight, clWhite));
    backing.fill(Qt::gray);
  }
};

QRect Dirty(benchmark::State& state) {
  const int side = static_cast<int>(state.range(0));
  return QRect(kWidth / 3, kHeight / 3, side, side);
}

void BM_SurfacePaint_Ours(benchmark::State& state) {
  PaintRig rig;
  const QRect dirty = Dirty(state);
  for (auto _ : state) {
    QPainter p(&rig.backing);
    PaintPicture(p, rig.picture, dirty, Qt::white);
    p.end();
    benchmark::DoNotOptimize(rig.backing.constBits());
  }
}

void BM_SurfacePaint_Peer(benchmark::State& state) {
  PaintRig rig;
  const QRect dirty = Dirty(state);
  for (auto _ : state) {
    const TBitmap* bmp = rig.picture.Bitmap();
    QImage copy(bmp->Width(), bmp->Height(), QImage::Format_RGB32);
    for (int y = 0; y < bmp->Height(); ++y) {
      std::memcpy(copy.scanLine(y), bmp->ScanLine(y), static_cast<std::size_t>(bmp->BytesPerLine()));
    }
    QPainter p(&rig.backing);
    p.drawImage(dirty.topLeft(), copy, dirty);
    p.end();
    benchmark::DoNotOptimize(rig.backing.constBits());
  }
}

// The whole white picture measured (the largest region there is) and the grid at 10 mm.
struct OverlayRig : PaintRig {
  SurfaceOverlay overlay;
  OverlayRig() {
    overlay.region = std::make_shared<const RegionMask>(*MeasureRegion(*picture.Bitmap(), 5, 5));
    overlay.grid = MeasureScale();
  }
};

void BM_SurfaceOverlay_Ours(benchmark::State& state) {
  OverlayRig rig;
  const QRect dirty = Dirty(state);
  const PixelMapping map;
  for (auto _ : state) {
    QPainter p(&rig.backing);
    PaintOverlay(p, rig.overlay, map, dirty);
    p.end();
    benchmark::DoNotOptimize(rig.backing.constBits());
  }
}

void BM_SurfaceOverlay_Peer(benchmark::State& state) {
  OverlayRig rig;
  const QRect dirty = Dirty(state);
  for (auto _ : state) {
    QPainter p(&rig.backing);
    p.setClipRect(dirty);
    // The region's runs within the painted rows and columns, one rectangle each.
    const RegionMask& r = *rig.overlay.region;
    for (int y = dirty.top(); y <= dirty.bottom(); ++y) {
      for (int x = dirty.left(); x <= dirty.right();) {
        if (!r.Contains(x, y)) {
          ++x;
          continue;
        }
        const int start = x;
        while (x <= dirty.right() && r.Contains(x, y)) ++x;
        p.fillRect(start, y, x - start, 1, kRegionTint);
      }
    }
    p.setPen(QPen(kGridDots, 0, Qt::DotLine));
    for (int x : GridLines(dirty.left(), dirty.right() + 1, *rig.overlay.grid)) {
      p.drawLine(x, dirty.top(), x, dirty.bottom());
    }
    for (int y : GridLines(dirty.top(), dirty.bottom() + 1, *rig.overlay.grid)) {
      p.drawLine(dirty.left(), y, dirty.right(), y);
    }
    p.end();
    benchmark::DoNotOptimize(rig.backing.constBits());
  }
}

}  // namespace

BENCHMARK(BM_SurfaceOverlay_Ours)->Name("SurfaceOverlay/ours-bits-expanded")->Arg(64)->Arg(1000);
BENCHMARK(BM_SurfaceOverlay_Peer)->Name("SurfaceOverlay/peer-runs-filled")->Arg(64)->Arg(1000);
BENCHMARK(BM_SurfacePaint_Ours)->Name("SurfacePaint/ours-wrap-pixels")->Arg(64)->Arg(1000);
BENCHMARK(BM_SurfacePaint_Peer)->Name("SurfacePaint/peer-copy-to-qimage")->Arg(64)->Arg(1000);
