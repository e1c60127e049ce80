// Pictures of today through Qt's image plugins (PNG, JPEG, GIF, WebP, TIFF), read as Open
// reads them: from a file, the format by content.
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageReader>

#include "documents/image_files.h"
#include "fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const QString path = [] {
    const QString shm = QStringLiteral("/dev/shm");
    return (QDir(shm).exists() ? shm : QDir::tempPath()) +
           QStringLiteral("/ranoveh-fuzz-%1.png").arg(QCoreApplication::applicationPid());
  }();
  QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  {
    // As for BMP files: a huge announced picture is passed over to keep each run short.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    const QSize announced = QImageReader(&buffer).size();
    if (announced.isValid() && static_cast<std::int64_t>(announced.width()) * announced.height() > (1 << 20)) {
      return 0;
    }
  }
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
  return 0;
}
