// Pictures of today, read and written through Qt's image plugins: PNG, JPEG, GIF, WebP and
// TIFF. Each becomes a plain bitmap, the kind every drawing is made on.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <memory>

#include "drawing/canvas.h"

namespace rv {

// png jpg jpeg gif webp tif tiff, any case, without the dot.
bool IsImageFileExtension(const QString& ext);
// A bitmap saved under this name is written as PNG: the name ends in ".png", any case.
bool IsPngFileName(const QString& path);

// The file's first picture as a bitmap, upright as the camera meant it; transparent parts
// become white. Throws EngineError with a Japanese message for a damaged or oversized file.
std::unique_ptr<TBitmap> ReadImageFile(const QString& path);

// The same for an image already in memory (the clipboard's).
std::unique_ptr<TBitmap> BitmapFromImage(const QImage& image);

// The bitmap as the bytes of a PNG file.
QByteArray EncodePng(const TBitmap& bmp);

}  // namespace rv
