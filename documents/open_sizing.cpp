#include "documents/open_sizing.h"

#include "documents/childwin.h"

namespace rv {

namespace {

// Room for the picture's top-left corner to be seen and pressed.
constexpr QSize kUsableClient(64, 48);

// Whether the window shows its normal size: neither minimised nor maximised.
bool InNormalState(const TMDIChild& window) {
  return !window.isMaximized() && !window.isMinimized();
}

}  // namespace

QSize SmallestOuterSize(const TMDIChild& window) {
  QSize frame(0, 0);
  if (const QWidget* client = window.widget()) frame = window.size() - client->size();
  return (frame + kUsableClient).expandedTo(window.minimumSizeHint());
}

void SizeWindowForPicture(TMDIChild& window, QSize picture) {
  const QSize outer = picture.expandedTo(SmallestOuterSize(window));
  const bool maximised = window.isMaximized();
  // A maximised window takes the size for when it is restored; it stays maximised.
  if (maximised) {
    window.setUpdatesEnabled(false);
    window.showNormal();
  }
  // The height first, then the width, each as the outer size of the window.
  window.resize(window.width(), outer.height());
  window.resize(outer.width(), window.height());
  window.SetPictureKeptAt(window.size());
  if (maximised) {
    window.showMaximized();
    window.setUpdatesEnabled(true);
  }
}

QSize PictureSizeAtClick(TMDIChild& window, QSize picture) {
  if (const std::optional<QSize>& kept = window.PictureKeptAt()) {
    if (!InNormalState(window) || window.size() == *kept) return picture;
    // Resized by hand: from now on the picture follows the window.
    window.SetPictureKeptAt(std::nullopt);
  }
  return window.frameGeometry().size();
}

void KeepPicturesThroughArrangement(const QList<TMDIChild*>& windows) {
  for (TMDIChild* w : windows) {
    if (w->PictureKeptAt() && InNormalState(*w)) w->SetPictureKeptAt(w->size());
  }
}

}  // namespace rv
