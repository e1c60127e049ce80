#include "app/startup_warmup.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <fontconfig/fontconfig.h>

namespace rv {

void SetUpFontConfig() { (void)FcInit(); }

void LoadImagePlugins() {
  // Asking what a few bytes are makes the reader try every plugin it has.
  QByteArray bytes("\x89PNG\r\n\x1a\n", 8);
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  (void)QImageReader::imageFormat(&buffer);
}

TStartupWarmup::TStartupWarmup(void (*work)()) : thread_(work) {}

TStartupWarmup::~TStartupWarmup() { Wait(); }

void TStartupWarmup::Wait() {
  if (thread_.joinable()) thread_.join();
}

}  // namespace rv
