// How long the window's thread is held up while a 4000 x 3000 floor plan is kept: our
// autosave (copied a slice per turn of the event loop, written by the writer thread) against
// saving the same picture as PNG on the window's thread. The time of an iteration is the
// longest single stretch the window's thread spent in autosave's hands, first copy included.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <ctime>

#include "documents/autosave.h"

namespace {

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// The window thread's own processor time: on a busy machine a stretch of wall time may be
// mostly other programs running.
double ThreadCpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// Rooms with 7-pixel walls, doors and a filled area, as the tools draw them.
std::unique_ptr<rv::TBitmap> FloorPlan() {
  auto b = std::make_unique<rv::TBitmap>(kWidth, kHeight);
  rv::TCanvas& c = b->Canvas();
  c.Pen.SetWidth(7);
  for (int y = 100; y + 600 < kHeight; y += 700) {
    for (int x = 100; x + 800 < kWidth; x += 900) {
      c.Brush.Color = rv::clWhite;
      c.Rectangle(x, y, x + 800, y + 600);
      c.Pen.SetWidth(1);
      c.Arc(x + 50, y + 500, x + 250, y + 700, x + 250, y + 600, x + 150, y + 500);
      c.Pen.SetWidth(7);
    }
  }
  c.Brush.Color = 0x5AB4C8;
  c.FloodFill(500, 500, rv::clWhite, rv::TFillStyle::fsSurface);
  return b;
}

struct AutosaveRig {
  QTemporaryDir dir;
  std::unique_ptr<rv::TBitmap> bitmap = FloorPlan();
};

AutosaveRig& Rig() {
  static AutosaveRig rig;
  return rig;
}

void AutosaveStallRanoveh(benchmark::State& state) {
  AutosaveRig& rig = Rig();
  rv::RecoveryStore store(rig.dir.filePath("ours"));
  rv::Autosaver autosaver(store, {.poll_ms = 0});
  int written = 0;
  QObject::connect(&autosaver, &rv::Autosaver::kept, [&](int) { ++written; });
  double longest = 0;
  double longest_cpu = 0;
  int doc = 0;
  for (auto _ : state) {
    // A document seen for the first time: the whole picture is copied.
    autosaver.Track(++doc, [&] { return rig.bitmap.get(); });
    Clock::duration worst{};
    const auto stretch = [&](auto&& work) {
      const auto start = Clock::now();
      const double cpu = ThreadCpuSeconds();
      work();
      worst = std::max(worst, Clock::now() - start);
      longest_cpu = std::max(longest_cpu, ThreadCpuSeconds() - cpu);
    };
    stretch([&] { autosaver.Tick(); });
    while (written < doc) {
      stretch([] { QCoreApplication::processEvents(); });
      QThread::usleep(200);  // the window waiting for the user
    }
    state.SetIterationTime(Seconds(worst));
    longest = std::max(longest, Seconds(worst));
    state.PauseTiming();
    autosaver.Close(doc);  // lets the copy go
    autosaver.WaitForIdle();
    state.ResumeTiming();
  }
  state.counters["longest_ms"] = longest * 1000;
  state.counters["longest_cpu_ms"] = longest_cpu * 1000;
}

void AutosaveStallInlinePng(benchmark::State& state) {
  AutosaveRig& rig = Rig();
  const rv::TBitmap& b = *rig.bitmap;
  const QString path = rig.dir.filePath("inline.png");
  double longest = 0;
  double longest_cpu = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    const double cpu = ThreadCpuSeconds();
    const QImage image(reinterpret_cast<const uchar*>(b.Bits()), b.Width(), b.Height(), b.BytesPerLine(),
                       QImage::Format_RGB32);
    if (!image.save(path, "PNG")) state.SkipWithError("PNG not written");
    const double s = Seconds(Clock::now() - start);
    state.SetIterationTime(s);
    longest = std::max(longest, s);
    longest_cpu = std::max(longest_cpu, ThreadCpuSeconds() - cpu);
  }
  state.counters["longest_ms"] = longest * 1000;
  state.counters["longest_cpu_ms"] = longest_cpu * 1000;
}

}  // namespace

// A few iterations: each writes a 12-megapixel picture.
BENCHMARK(AutosaveStallRanoveh)->Name("AutosaveStall/ranoveh")->UseManualTime()->Iterations(8)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(AutosaveStallInlinePng)->Name("AutosaveStall/inline-png")->UseManualTime()->Iterations(4)
    ->Unit(benchmark::kMillisecond);
