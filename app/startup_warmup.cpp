#include "app/startup_warmup.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <fontconfig/fontconfig.h>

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

// A failure here is Qt's to meet later, as it would be without this thread.
TFontConfigWarmup::TFontConfigWarmup() : thread_([] { (void)FcInit(); }) {}

TFontConfigWarmup::~TFontConfigWarmup() { Wait(); }

void TFontConfigWarmup::Wait() {
  if (thread_.joinable()) thread_.join();
}

TStartupWarmup::TStartupWarmup() : thread_(LoadImagePlugins) {}

TStartupWarmup::~TStartupWarmup() { thread_.join(); }

}  // namespace rv
