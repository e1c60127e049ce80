// The raster canvas against QPainter (figures), OpenCV (flood fill) and memset (the memory
// bandwidth bound of a fill), each pair measured in the same run.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <string>

#include "bench/opencv_peer.h"
#include "drawing/canvas.h"

namespace rv {
namespace {

// 12,000,000 pixels, 48,000,000 bytes at four bytes each, for every figure benchmark.
constexpr int kW = 4000;
constexpr int kH = 3000;

// QPainter's peers start on white, so FigureBytes counts only what the figure changed.
QImage WhiteImage(int w, int h) {
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(Qt::white);
  return img;
}

// The bytes a figure writes: its pixels (those no longer white after it is drawn once) times 4.
std::int64_t FigureBytes(const std::uint32_t* px, std::size_t count) {
  std::int64_t n = 0;
  // The alpha byte is masked off, so QImage's opaque alpha makes no difference; each non-white
  // pixel adds one.
  for (std::size_t i = 0; i < count; ++i) n += (px[i] & 0xFFFFFFu) != 0xFFFFFFu;
  return n * 4;
}

// Reported as bytes_per_second, to set beside memset's below.
void CountBytes(benchmark::State& state, std::int64_t per_iteration) {
  // Called after the loop, when iterations() holds the final count.
  state.SetBytesProcessed(state.iterations() * per_iteration);
}

void SetUpPainter(QPainter& p, int width) {
  // Antialiasing off, so QPainter writes hard pixels with no blended edge pixels.
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setPen(QPen(Qt::black, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::white);
}

// One step of a floor-plan frame being dragged: erase the last band, draw the next one.
void RubberBandStep_canvas(benchmark::State& state) {
  TBitmap b(kW, kH);
  TCanvas& c = b.Canvas();
  c.Pen.SetWidth(7);
  c.Pen.Color = clBlack;
  c.Brush.Color = clWhite;
  c.Pen.Mode = TPenMode::pmNotXor;
  // One band is drawn before the loop so that every iteration finds one to erase.
  int last = 3500;
  c.Rectangle(500, 500, last, 2500);
  for (auto _ : state) {
    // The right edge alternates between 3500 and 3501, so each step moves the band by one pixel.
    const int next = last == 3500 ? 3501 : 3500;
    // Drawing a rectangle a second time in not-XOR mode restores its pixels; this passes the last
    // band's corners in the other order.
    c.Rectangle(last, 2500, 500, 500);
    c.Rectangle(500, 500, next, 2500);
    last = next;
    benchmark::DoNotOptimize(b.Bits());
  }
}
BENCHMARK(RubberBandStep_canvas)->Name("RubberBandStep/canvas")->Unit(benchmark::kMicrosecond);

void RubberBandStep_qpainter(benchmark::State& state) {
  QImage img = WhiteImage(kW, kH);
  QPainter p(&img);
  SetUpPainter(p, 7);
  // A white brush leaves pixels as they are in this mode, so the peer is spared it.
  p.setBrush(Qt::NoBrush);
  p.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
  // QPainter takes width and height: 500, 500, 3000, 2000 spans x 500..3500 and y 500..2500, the
  // canvas band's corners.
  int last = 3000;
  p.drawRect(500, 500, last, 2000);
  for (auto _ : state) {
    const int next = last == 3000 ? 3001 : 3000;
    // The second draw of the same rectangle in this raster op restores the pixels, erasing the
    // last band.
    p.drawRect(500, 500, last, 2000);
    p.drawRect(500, 500, next, 2000);
    last = next;
    benchmark::DoNotOptimize(img.bits());
  }
}
BENCHMARK(RubberBandStep_qpainter)
    ->Name("RubberBandStep/qpainter")
    ->Unit(benchmark::kMicrosecond);

void CommitLine30_canvas(benchmark::State& state) {
  TBitmap b(kW, kH);
  TCanvas& c = b.Canvas();
  c.Pen.SetWidth(30);
  for (auto _ : state) {
    // The start is set again every iteration, so every pass draws the same line.
    c.MoveTo(100, 200);
    c.LineTo(3900, 2800);
    benchmark::DoNotOptimize(b.Bits());
  }
  // Counted once after the loop; every iteration overwrites the same pixels.
  CountBytes(state, FigureBytes(b.Bits(), std::size_t{kW} * kH));
}
BENCHMARK(CommitLine30_canvas)->Name("CommitLine30/canvas")->Unit(benchmark::kMicrosecond);

void CommitLine30_qpainter(benchmark::State& state) {
  QImage img = WhiteImage(kW, kH);
  QPainter p(&img);
  SetUpPainter(p, 30);
  for (auto _ : state) {
    p.drawLine(100, 200, 3900, 2800);
    benchmark::DoNotOptimize(img.bits());
  }
  CountBytes(state, FigureBytes(reinterpret_cast<const std::uint32_t*>(img.constBits()),
                                std::size_t{kW} * kH));
}
BENCHMARK(CommitLine30_qpainter)->Name("CommitLine30/qpainter")->Unit(benchmark::kMicrosecond);

void CommitEllipse_canvas(benchmark::State& state) {
  TBitmap b(kW, kH);
  TCanvas& c = b.Canvas();
  c.Brush.Color = 0x00FF00;
  for (auto _ : state) {
    c.Ellipse(200, 200, 3800, 2800);
    benchmark::DoNotOptimize(b.Bits());
  }
  CountBytes(state, FigureBytes(b.Bits(), std::size_t{kW} * kH));
}
BENCHMARK(CommitEllipse_canvas)->Name("CommitEllipse/canvas")->Unit(benchmark::kMicrosecond);

void CommitEllipse_qpainter(benchmark::State& state) {
  QImage img = WhiteImage(kW, kH);
  QPainter p(&img);
  SetUpPainter(p, 1);
  p.setBrush(QColor(0, 255, 0));
  for (auto _ : state) {
    // The canvas's spans of 3600 x 2600 less one each, since an aliased Qt outline of a w-wide
    // rectangle covers w + 1 pixels.
    p.drawEllipse(200, 200, 3599, 2599);
    benchmark::DoNotOptimize(img.bits());
  }
  CountBytes(state, FigureBytes(reinterpret_cast<const std::uint32_t*>(img.constBits()),
                                std::size_t{kW} * kH));
}
BENCHMARK(CommitEllipse_qpainter)
    ->Name("CommitEllipse/qpainter")
    ->Unit(benchmark::kMicrosecond);

void CommitRoundRect_canvas(benchmark::State& state) {
  TBitmap b(kW, kH);
  TCanvas& c = b.Canvas();
  c.Brush.Color = 0x00FF00;
  for (auto _ : state) {
    c.RoundRect(200, 200, 3800, 2800, 10, 10);
    benchmark::DoNotOptimize(b.Bits());
  }
  CountBytes(state, FigureBytes(b.Bits(), std::size_t{kW} * kH));
}
BENCHMARK(CommitRoundRect_canvas)->Name("CommitRoundRect/canvas")->Unit(benchmark::kMicrosecond);

void CommitRoundRect_qpainter(benchmark::State& state) {
  QImage img = WhiteImage(kW, kH);
  QPainter p(&img);
  SetUpPainter(p, 1);
  p.setBrush(QColor(0, 255, 0));
  for (auto _ : state) {
    // Same extent as the canvas figure; QPainter takes corner radii, 5 being half the canvas's
    // corner values of 10.
    p.drawRoundedRect(200, 200, 3599, 2599, 5, 5);
    benchmark::DoNotOptimize(img.bits());
  }
  CountBytes(state, FigureBytes(reinterpret_cast<const std::uint32_t*>(img.constBits()),
                                std::size_t{kW} * kH));
}
BENCHMARK(CommitRoundRect_qpainter)
    ->Name("CommitRoundRect/qpainter")
    ->Unit(benchmark::kMicrosecond);

// The memory's own speed on the same bitmap, for the commits' bytes_per_second.
void CommitMemset(benchmark::State& state) {
  TBitmap b(kW, kH);
  // Toggles between 0x10 and 0x30, so every pass writes bytes that differ from the last.
  int v = 0x10;
  for (auto _ : state) {
    std::memset(b.Bits(), v, std::size_t{kW} * kH * 4);
    v ^= 0x20;
    benchmark::DoNotOptimize(b.Bits());
  }
  // 48,000,000 bytes per iteration, the whole bitmap.
  CountBytes(state, std::int64_t{kW} * kH * 4);
}
BENCHMARK(CommitMemset)->Name("CommitMemset/memset")->Unit(benchmark::kMicrosecond);

// ---------------------------------------------------------------------------------------------
// Flood fill on 4096 x 4096: an open white area, and a maze of 1-pixel corridors (a binary-tree
// maze: one region winding through about half of the pixels). Each iteration fills the region
// with the other of two colours, so every iteration does the same work.

constexpr int kSide = 4096;
// Raw pixel values with opaque alpha, as the OpenCV peer writes them straight into the bitmap.
constexpr std::uint32_t kWhitePx = 0xFFFFFFFFu;
constexpr std::uint32_t kBlackPx = 0xFF000000u;
constexpr std::uint32_t kGreenPx = 0xFF00FF00u;

void MakeMaze(std::uint32_t* px) {
  // A fixed seed gives the same maze on every run, so runs can be compared.
  std::mt19937 rng(7);
  for (int i = 0; i < kSide * kSide; ++i) px[i] = kBlackPx;
  // Cells at odd coordinates become corridor, and each opens to its upper or left neighbour
  // through the even pixel between; (1,1) opens nowhere, (3,1) opens left at (2,1), and (1,3)
  // opens up at (1,2), so all cells join one tree.
  for (int y = 1; y < kSide - 1; y += 2) {
    for (int x = 1; x < kSide - 1; x += 2) {
      px[y * kSide + x] = kWhitePx;
      const bool can_up = y > 1;
      const bool can_left = x > 1;
      // In the top row only left is possible and in the left column only up; elsewhere rng picks
      // either.
      if (can_up && (!can_left || rng() % 2)) {
        px[(y - 1) * kSide + x] = kWhitePx;
      } else if (can_left) {
        px[y * kSide + x - 1] = kWhitePx;
      }
    }
  }
}

std::unique_ptr<TBitmap> FillBitmap(bool maze) {
  auto b = std::make_unique<TBitmap>(kSide, kSide);
  if (maze) MakeMaze(b->Bits());
  return b;
}

void FloodSurface(benchmark::State& state, bool maze) {
  auto b = FillBitmap(maze);
  TCanvas& c = b->Canvas();
  // from and to swap each pass, so every fill replaces the colour the previous one laid and the
  // work stays the same.
  TColor from = clWhite, to = 0x00FF00;
  for (auto _ : state) {
    c.Brush.Color = to;
    benchmark::DoNotOptimize(c.FloodFill(1, 1, from, TFillStyle::fsSurface));
    std::swap(from, to);
  }
  // Counts the whole picture, 67,108,864 bytes, whatever the region's size, the same measure the
  // memset peer reports.
  state.SetBytesProcessed(state.iterations() * std::int64_t{kSide} * kSide * 4);
}

void FloodBorder(benchmark::State& state, bool maze) {
  auto b = FillBitmap(maze);
  TCanvas& c = b->Canvas();
  TColor to = 0x00FF00;
  for (auto _ : state) {
    c.Brush.Color = to;
    // Fills from (1,1) up to the black pixels, whatever colour the region has now.
    benchmark::DoNotOptimize(c.FloodFill(1, 1, clBlack, TFillStyle::fsBorder));
    // Alternates green and white so successive fills change every pixel they reach.
    to = to == clWhite ? 0x00FF00 : clWhite;
  }
  state.SetBytesProcessed(state.iterations() * std::int64_t{kSide} * kSide * 4);
}

// The bool is ignored: memset writes the same bytes for either picture.
void FloodMemset(benchmark::State& state, bool) {
  auto b = FillBitmap(false);
  int v = 0x10;
  for (auto _ : state) {
    std::memset(b->Bits(), v, std::size_t{kSide} * kSide * 4);
    v ^= 0x20;
    benchmark::DoNotOptimize(b->Bits());
  }
  state.SetBytesProcessed(state.iterations() * std::int64_t{kSide} * kSide * 4);
}

#ifdef RANOVEH_HAVE_OPENCV
void FloodOpenCv(benchmark::State& state, bool maze) {
  auto b = FillBitmap(maze);
  // The Mat wraps the bitmap's own pixels without copying, one 32-bit signed value per pixel.
  cv::Mat m(kSide, kSide, CV_32SC1, b->Bits());
  std::uint32_t to = kGreenPx;
  for (auto _ : state) {
    // Zero low and high differences with 4-connectivity fill only pixels equal to the seed's
    // value, a surface fill like ours; the colour is cast to match the signed 32-bit type.
    benchmark::DoNotOptimize(cv::floodFill(m, cv::Point(1, 1),
                                           cv::Scalar(static_cast<std::int32_t>(to)), nullptr,
                                           cv::Scalar(0), cv::Scalar(0), 4));
    to = to == kWhitePx ? kGreenPx : kWhitePx;
  }
  state.SetBytesProcessed(state.iterations() * std::int64_t{kSide} * kSide * 4);
}
#endif

// Every fill case has the three contenders; in both pictures the border region (all that is
// not black) is the same as the surface region, so OpenCV's surface fill is the peer for both.
[[maybe_unused]] const int kRegistered = [] {
  struct Case {
    const char* name;
    bool maze;
    void (*ours)(benchmark::State&, bool);
  };
  const Case cases[] = {{"FloodFillOpenSurface", false, FloodSurface},
                        {"FloodFillOpenBorder", false, FloodBorder},
                        {"FloodFillMazeSurface", true, FloodSurface},
                        {"FloodFillMazeBorder", true, FloodBorder}};
  for (const Case& c : cases) {
    const std::string base = c.name;
    const bool maze = c.maze;
    auto ours = c.ours;
    // The lambda captures by value, because it runs later, after the loop's locals are gone.
    benchmark::RegisterBenchmark((base + "/canvas").c_str(),
                                 [ours, maze](benchmark::State& s) { ours(s, maze); })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
#ifdef RANOVEH_HAVE_OPENCV
    benchmark::RegisterBenchmark((base + "/opencv").c_str(),
                                 [maze](benchmark::State& s) { FloodOpenCv(s, maze); })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
#endif
    benchmark::RegisterBenchmark((base + "/memset").c_str(),
                                 [maze](benchmark::State& s) { FloodMemset(s, maze); })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
  }
  // Returns a value only so that this registration runs when the variable is initialised.
  return 0;
}();

}  // namespace
}  // namespace rv
