// Opening and saving a 2048 x 2048 PNG: our reader (Qt's decoder, then painted onto a bitmap)
// and writer (encoded in memory, then replaced atomically) against QImage's own load and save
// of the same file. The picture is a drawing's: white, with walls and filled rooms.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QTemporaryDir>

#include "documents/picture_io.h"
#include "drawing/picture.h"

namespace {

constexpr int kSide = 2048;

struct PngFixture {
  QTemporaryDir dir;
  QString path;
  rv::Picture picture;
  QImage image;

  PngFixture() {
    auto bmp = std::make_unique<rv::TBitmap>(kSide, kSide);
    for (int y = 0; y < kSide; ++y) {
      std::uint32_t* row = bmp->ScanLine(y);
      for (int x = 0; x < kSide; ++x) {
        const bool wall = x % 256 < 7 || y % 256 < 7;
        const bool mat = (x / 256 + y / 256) % 3 == 0;
        row[x] = wall ? 0xFF000000u : mat ? 0xFFB4C86Eu : 0xFFFFFFFFu;
      }
    }
    picture.SetBitmap(std::move(bmp));
    path = dir.filePath("plan.png");
    rv::SavePictureFile(picture, path);
    image.load(path, "PNG");
  }
};

PngFixture& Fixture() {
  static PngFixture f;
  return f;
}

void PngOpenOurs(benchmark::State& state) {
  PngFixture& f = Fixture();
  for (auto _ : state) {
    rv::Picture p;
    rv::LoadPictureFile(p, f.path);
    benchmark::DoNotOptimize(p.Bitmap()->Bits());
  }
}

void PngOpenQImage(benchmark::State& state) {
  PngFixture& f = Fixture();
  for (auto _ : state) {
    QImage img;
    img.load(f.path, "PNG");
    benchmark::DoNotOptimize(img.constBits());
  }
}

void PngSaveOurs(benchmark::State& state) {
  PngFixture& f = Fixture();
  const QString out = f.dir.filePath("ours.png");
  for (auto _ : state) rv::SavePictureFile(f.picture, out);
}

void PngSaveQImage(benchmark::State& state) {
  PngFixture& f = Fixture();
  const QString out = f.dir.filePath("qimage.png");
  for (auto _ : state) f.image.save(out, "PNG");
}

}  // namespace

BENCHMARK(PngOpenOurs)->Name("PngOpen/ranoveh")->Unit(benchmark::kMillisecond);
BENCHMARK(PngOpenQImage)->Name("PngOpen/qimage")->Unit(benchmark::kMillisecond);
BENCHMARK(PngSaveOurs)->Name("PngSave/ranoveh")->Unit(benchmark::kMillisecond);
BENCHMARK(PngSaveQImage)->Name("PngSave/qimage")->Unit(benchmark::kMillisecond);
