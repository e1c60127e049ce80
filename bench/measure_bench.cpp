// Room measurement on a 4000 x 3000 plan against OpenCV, in the same run: the area of the room
// under a click (against cv::floodFill with a mask, which also returns the area), and finding,
// measuring and placing the label of every closed room (against
// cv::connectedComponentsWithStats).
//
// OpenCV is given its pictures ready in its own form and its mask cleared outside the timing;
// our side works on the 32-bit picture as the program holds it. The fill's peer reads the
// picture as three bytes a pixel (its fill takes one or three channels: the colours of a
// picture need three); "opencv-binary" reads one byte a pixel, white or not, which is enough
// only for a plan in black and white. Labelling's peer labels the white pixels of such a plan.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <string>

#include "bench/opencv_peer.h"
#include "drawing/commits.h"
#include "drawing/regions.h"
#include "drawing/room_labels.h"

namespace rv {
namespace {

constexpr int kW = 4000;
constexpr int kH = 3000;

// Draws with the tools' figures straight onto a bitmap (no undo snapshots to take).
class PlanDrawer {
 public:
  void Draw(void (*commit)(DrawingState&, TCanvas&, int, int), int x0, int y0, int x1, int y1) {
    s_.StartX = x0;
    s_.StartY = y0;
    s_.LastX = x1;  // where the preview last was: the hinged door's middle line ends there
    s_.LastY = y1;
    TCanvas& c = bmp_->Canvas();
    c.Pen.Color = clBlack;
    c.Pen.Mode = TPenMode::pmCopy;
    commit(s_, c, x1, y1);
  }
  void Text(int x, int y, const char* text) {
    bmp_->Canvas().Brush.Color = clNone;
    bmp_->Canvas().TextOut(x, y, text);
  }
  std::unique_ptr<TBitmap> Take() { return std::move(bmp_); }

 private:
  DrawingState s_;
  std::unique_ptr<TBitmap> bmp_ = std::make_unique<TBitmap>(kW, kH);
};

// One room filling nearly the whole picture.
std::unique_ptr<TBitmap> OpenRoom() {
  PlanDrawer d;
  d.Draw(CommitFrame, 50, 50, kW - 50, kH - 50);
  return d.Take();
}

// A maze of 1-pixel corridors and walls inside a wall (a binary-tree maze: every corridor
// joins up, so the region winds through half of the picture), the worst case for a fill.
std::unique_ptr<TBitmap> Maze() {
  auto b = std::make_unique<TBitmap>(kW, kH, clBlack);
  const std::uint32_t white = ColorToPixel(clWhite);
  std::mt19937 rng(7);
  for (int y = 1; y < kH - 1; y += 2) {
    std::uint32_t* row = b->ScanLine(y);
    for (int x = 1; x < kW - 1; x += 2) {
      row[x] = white;
      const bool up = y > 1, left = x > 1;
      if (up && (!left || rng() % 2)) {
        b->ScanLine(y - 1)[x] = white;
      } else if (left) {
        row[x - 1] = white;
      }
    }
  }
  return b;
}

// 8 x 5 rooms with doors, openings and room names, inside a margin open to the picture's edge.
std::unique_ptr<TBitmap> FortyRooms() {
  PlanDrawer d;
  constexpr int kCols = 8, kRows = 5, kLeft = 100, kTop = 100;
  constexpr int kCellW = (kW - 2 * kLeft) / kCols, kCellH = (kH - 2 * kTop) / kRows;
  const char* names[] = {"和室", "洋室", "LDK", "納戸", "浴室"};
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kCols; ++c) {
      const int x = kLeft + c * kCellW, y = kTop + r * kCellH;
      d.Draw(CommitFrame, x, y, x + kCellW, y + kCellH);
    }
  }
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kCols; ++c) {
      const int x = kLeft + c * kCellW, y = kTop + r * kCellH;
      d.Draw(CommitHingedDoor, x + 100, y + kCellH, x + 180, y + kCellH);
      d.Draw(CommitOpening, x + kCellW, y + 150, x + kCellW, y + 250);
      d.Text(x + 40, y + 40, names[(r + c) % 5]);
    }
  }
  return d.Take();
}

// Made at first use, once for the whole run.
const TBitmap& Picture(int which) {
  static std::unique_ptr<TBitmap> made[3];
  if (!made[which]) made[which] = which == 0 ? OpenRoom() : which == 1 ? Maze() : FortyRooms();
  return *made[which];
}

void RoomArea_ranoveh(benchmark::State& state, int which) {
  const TBitmap& b = Picture(which);
  std::int64_t pixels = 0;
  for (auto _ : state) {
    const auto region = MeasureRegion(b, 1001, 1001);
    pixels = region->PixelCount();
    benchmark::DoNotOptimize(pixels);
  }
  state.counters["pixels"] = static_cast<double>(pixels);
}

void RoomLabels_ranoveh(benchmark::State& state) {
  const TBitmap& b = Picture(2);
  std::size_t rooms = 0;
  for (auto _ : state) {
    const auto labels = PlanRoomLabels(b, TFont{}, MeasureScale{});
    rooms = labels.size();
    benchmark::DoNotOptimize(rooms);
  }
  state.counters["rooms"] = static_cast<double>(rooms);
}

#ifdef RANOVEH_HAVE_OPENCV
// The picture as OpenCV's fill takes it: three bytes per pixel, blue, green, red.
cv::Mat AsBgr(const TBitmap& b) {
  cv::Mat m(b.Height(), b.Width(), CV_8UC3);
  for (int y = 0; y < b.Height(); ++y) {
    const std::uint32_t* src = b.ScanLine(y);
    std::uint8_t* dst = m.ptr<std::uint8_t>(y);
    for (int x = 0; x < b.Width(); ++x) {
      dst[3 * x] = static_cast<std::uint8_t>(src[x]);
      dst[3 * x + 1] = static_cast<std::uint8_t>(src[x] >> 8);
      dst[3 * x + 2] = static_cast<std::uint8_t>(src[x] >> 16);
    }
  }
  return m;
}

// One byte per pixel: white 255, everything else 0. Enough for a black and white plan only,
// and a quarter of the bytes of the picture the program holds.
cv::Mat WhiteAsBytes(const TBitmap& b) {
  cv::Mat m(b.Height(), b.Width(), CV_8UC1);
  for (int y = 0; y < b.Height(); ++y) {
    const std::uint32_t* src = b.ScanLine(y);
    std::uint8_t* dst = m.ptr<std::uint8_t>(y);
    for (int x = 0; x < b.Width(); ++x) dst[x] = (src[x] & 0xFFFFFFu) == 0xFFFFFFu ? 255 : 0;
  }
  return m;
}

void RoomArea_opencv(benchmark::State& state, int which, bool binary) {
  const cv::Mat img = binary ? WhiteAsBytes(Picture(which)) : AsBgr(Picture(which));
  cv::Mat mask(img.rows + 2, img.cols + 2, CV_8UC1);
  int pixels = 0;
  for (auto _ : state) {
    state.PauseTiming();
    mask.setTo(0);
    state.ResumeTiming();
    pixels = cv::floodFill(img, mask, cv::Point(1001, 1001), cv::Scalar(), nullptr, cv::Scalar(),
                           cv::Scalar(), 4 | cv::FLOODFILL_MASK_ONLY | (1 << 8));
    benchmark::DoNotOptimize(pixels);
  }
  state.counters["pixels"] = pixels;
}

void RoomLabels_opencv(benchmark::State& state) {
  const cv::Mat img = WhiteAsBytes(Picture(2));
  cv::Mat labels, stats, centroids;
  int count = 0;
  for (auto _ : state) {
    count = cv::connectedComponentsWithStats(img, labels, stats, centroids, 4, CV_32S);
    benchmark::DoNotOptimize(count);
  }
  state.counters["regions"] = count;
}
#endif

[[maybe_unused]] const int kRegistered = [] {
  const std::pair<const char*, int> rooms[] = {{"open-room", 0}, {"maze", 1}};
  for (auto [name, which] : rooms) {
    const std::string suffix = std::string("/") + name;
    benchmark::RegisterBenchmark(("RoomArea/ranoveh" + suffix).c_str(),
                                 [which](benchmark::State& s) { RoomArea_ranoveh(s, which); })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
#ifdef RANOVEH_HAVE_OPENCV
    for (bool binary : {false, true}) {
      const std::string peer = binary ? "RoomArea/opencv-binary" : "RoomArea/opencv";
      benchmark::RegisterBenchmark(
          (peer + suffix).c_str(),
          [which, binary](benchmark::State& s) { RoomArea_opencv(s, which, binary); })
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime();
    }
#endif
  }
  benchmark::RegisterBenchmark("RoomLabels/ranoveh", RoomLabels_ranoveh)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
#ifdef RANOVEH_HAVE_OPENCV
  benchmark::RegisterBenchmark("RoomLabels/opencv", RoomLabels_opencv)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
#endif
  return 0;
}();

}  // namespace
}  // namespace rv
