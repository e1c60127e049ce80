#include "documents/image_files.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>

#include "documents/picture_io.h"

namespace rv {

namespace {

struct ImageKind {
  const char* ext;
  const char* label;  // as the user knows the format
};

constexpr ImageKind kKinds[] = {{"png", "PNG"},   {"jpg", "JPEG"}, {"jpeg", "JPEG"}, {"gif", "GIF"},
                                {"webp", "WebP"}, {"tif", "TIFF"}, {"tiff", "TIFF"}};

const ImageKind* KindOf(const QString& ext) {
  for (const ImageKind& k : kKinds) {
    if (ext.compare(QLatin1String(k.ext), Qt::CaseInsensitive) == 0) return &k;
  }
  return nullptr;
}

// The decoders a file may reach, whatever its name says: a photo saved as .png by a phone
// app can be a JPEG, and Save writes a drawing as BMP under any name but ".png". Qt's other
// readers (TGA, XPM, ...) are never asked.
bool Accepted(const QByteArray& format) {
  for (const char* f : {"png", "jpeg", "gif", "webp", "tiff", "bmp"}) {
    if (format == f) return true;
  }
  return false;
}

// A compressed file can be far larger than its picture only for TIFF without compression.
constexpr qint64 kMaxImageFile = TBitmap::kMaxPixels * 8 + (qint64{1} << 20);
// What the decoder may allocate, in MiB: the largest bitmap at 16 bits per channel.
constexpr int kDecoderLimitMiB = static_cast<int>(TBitmap::kMaxPixels * 8 >> 20);

// Paints the image onto a white bitmap: opaque pixels are copied as they are, transparent
// ones blend into the white a drawing starts from.
void PaintOnto(TBitmap& bmp, QImage image) {
  image.setDevicePixelRatio(1);
  QImage target(reinterpret_cast<uchar*>(bmp.Bits()), bmp.Width(), bmp.Height(), bmp.BytesPerLine(),
                QImage::Format_RGB32);
  QPainter painter(&target);
  painter.drawImage(0, 0, image);
}

}  // namespace

bool IsImageFileExtension(const QString& ext) { return KindOf(ext) != nullptr; }

bool IsPngFileName(const QString& path) {
  return path.endsWith(QLatin1String(".png"), Qt::CaseInsensitive);
}

std::unique_ptr<TBitmap> ReadImageFile(const QString& path) {
  const QString name = QFileInfo(path).fileName();
  const ImageKind* kind = KindOf(QFileInfo(path).suffix());
  const std::string damaged = "ﾌｧｲﾙ \"" + name.toStdString() + "\" を " +
                              (kind ? kind->label : "画像") +
                              " 画像として読めません (壊れているか、途中で切れています)";
  QByteArray bytes = ReadFileBytes(path, kMaxImageFile);
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  const QByteArray format = QImageReader::imageFormat(&buffer);
  if (!Accepted(format)) throw EngineError(damaged);
  QImageReader reader(&buffer, format);
  reader.setAutoTransform(true);
  reader.setAllocationLimit(kDecoderLimitMiB);
  // The bitmap first: its own size check refuses a huge picture before the decoder
  // allocates anything for it.
  std::unique_ptr<TBitmap> bmp;
  if (QSize size = reader.size(); size.isValid()) {
    if (reader.transformation() & QImageIOHandler::TransformationRotate90) size.transpose();
    bmp = std::make_unique<TBitmap>(size.width(), size.height());
  }
  const QImage image = reader.read();
  if (image.isNull() || image.width() <= 0 || image.height() <= 0) throw EngineError(damaged);
  if (!bmp) {
    bmp = std::make_unique<TBitmap>(image.width(), image.height());
  } else if (bmp->Width() != image.width() || bmp->Height() != image.height()) {
    bmp->SetSize(image.width(), image.height());
  }
  PaintOnto(*bmp, image);
  return bmp;
}

std::unique_ptr<TBitmap> BitmapFromImage(const QImage& image) {
  auto bmp = std::make_unique<TBitmap>(image.width(), image.height());
  PaintOnto(*bmp, image);
  return bmp;
}

QByteArray EncodePng(const TBitmap& bmp) {
  const QImage image(reinterpret_cast<const uchar*>(bmp.Bits()), bmp.Width(), bmp.Height(),
                     bmp.BytesPerLine(), QImage::Format_RGB32);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "png");
  if (!writer.write(image)) {
    throw EngineError("PNG 画像を作れません (" + writer.errorString().toStdString() + ")");
  }
  return bytes;
}

}  // namespace rv
