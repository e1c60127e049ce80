#include "app/startup_warmup.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>

namespace rv {

namespace {

void LoadImagePlugins() {
  // Asking what a few bytes are makes the reader try every plugin it has.
  QByteArray bytes("\x89PNG\r\n\x1a\n", 8);
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  (void)QImageReader::imageFormat(&buffer);
}

}  // namespace

TStartupWarmup::TStartupWarmup() : thread_(LoadImagePlugins) {}

TStartupWarmup::~TStartupWarmup() { thread_.join(); }

}  // namespace rv
