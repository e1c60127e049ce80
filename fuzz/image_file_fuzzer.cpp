// Pictures of today through Qt's image plugins (PNG, JPEG, GIF, WebP, TIFF), read as Open
// reads them: from a file, the format by content.
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "documents/image_files.h"
#include "fuzz_common.h"

namespace {

using rv::fuzz::kMaxFuzzPixels;
using rv::fuzz::Le16;

// Whether a GIF's picture reaches beyond the capped pixels: the decoder fills its screen
// grown to take in every frame.
bool LargeGif(const std::uint8_t* d, std::size_t n) {
  if (n < 13 || std::memcmp(d, "GIF", 3) != 0) return false;
  std::int64_t width = Le16(d, 6), height = Le16(d, 8);
  if (width * height > kMaxFuzzPixels) return true;
  std::size_t i = 13;
  if (d[10] & 0x80) i += 3u << ((d[10] & 7) + 1);
  const auto skip_blocks = [&] {
    while (i < n && d[i] != 0) i += std::size_t{d[i]} + 1;
    ++i;
  };
  while (i < n) {
    if (d[i] == 0x21) {  // extension: its label, then data blocks
      i += 2;
      skip_blocks();
    } else if (d[i] == 0x2C && i + 10 <= n) {  // a frame
      width = std::max(width, Le16(d, i + 1) + Le16(d, i + 5));
      height = std::max(height, Le16(d, i + 3) + Le16(d, i + 7));
      if (width * height > kMaxFuzzPixels) return true;
      const std::uint8_t flags = d[i + 9];
      i += 10;
      if (flags & 0x80) i += 3u << ((flags & 7) + 1);
      i += 1;  // code size
      skip_blocks();
    } else {
      break;
    }
  }
  return false;
}

// The file each input is written to, removed when the run ends.
const QString& InputPath() {
  static const QString path = [] {
    const QString shm = QStringLiteral("/dev/shm");
    return (QDir(shm).exists() ? shm : QDir::tempPath()) +
           QStringLiteral("/ranoveh-fuzz-%1.png").arg(QCoreApplication::applicationPid());
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QString& path = InputPath();
  QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  {
    // As for BMP files: a huge announced picture is passed over to keep each run short.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    const QSize announced = QImageReader(&buffer).size();
    if (announced.isValid() && static_cast<std::int64_t>(announced.width()) * announced.height() > kMaxFuzzPixels) {
      return 0;
    }
  }
  if (LargeGif(data, size)) return 0;
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) return 0;
  file.close();
  try {
    rv::ReadImageFile(path);
  } catch (const rv::EngineError&) {
  }
  return 0;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  rv::fuzz::StartQt();
  std::atexit([] { QFile::remove(InputPath()); });
  return 0;
}
