#include "app/recovery_ui.h"

#include <QApplication>
#include <QTimer>

#include "app/first_expose.h"
#include "app/mainform.h"
#include "app/messages.h"
#include "app/recovery_dialogs.h"
#include "documents/childwin.h"
#include "documents/open_sizing.h"
#include "drawing/surface.h"

namespace rv {

TRecoveryUi::TRecoveryUi(TMainForm& form, const QString& root, AutosaveTiming timing)
    : form_(form), store_(root, RecoveryStore::Session::kLater), autosaver_(store_, timing) {
  // A rubber band is in the bitmap only while the button is down: never keep one.
  autosaver_.SetHold([this] { return form_.State().PenDown; });
  // Through the status line: a failing autosave never stops the drawing.
  connect(&autosaver_, &Autosaver::failed, this,
          [this](const QString& text) { form_.SetStatusText(text.toStdString()); });
}

TRecoveryUi::~TRecoveryUi() = default;

void TRecoveryUi::Track(TMDIChild& window, int doc, std::shared_ptr<Surface> surface) {
  if (!surface) return;
  const Surface* key = surface.get();
  docs_[key] = doc;
  // The autosaver holds the surface until the close has copied it: the window lets go of its
  // surface before it says it closed.
  autosaver_.Track(doc, [surface] { return surface->Picture().Bitmap(); });
  connect(&window, &TMDIChild::closed, this, [this, doc, key] {
    docs_.erase(key);
    autosaver_.Close(doc);
  });
}

void TRecoveryUi::Settle(const Surface& surface) {
  auto it = docs_.find(&surface);
  if (it != docs_.end()) autosaver_.Settle(it->second);
}

void TRecoveryUi::OfferLeftoversLater() {
  AfterFirstExpose(form_, this, [this] { OfferLeftovers(); });
}

void TRecoveryUi::OfferLeftovers() {
  if (!form_.isVisible()) return;
  // A message box of the start (a file on the command line that cannot be read) comes first.
  if (QApplication::activeModalWidget()) {
    QTimer::singleShot(200, this, [this] { OfferLeftovers(); });
    return;
  }
  RunGuarded([&] {
    const QList<RecoveryEntry> left = store_.ClaimLeftovers();
    if (left.isEmpty()) return;
    if (RunRestoreOffer(&form_, left)) {
      for (const RecoveryEntry& e : left) RunGuarded([&] { OpenKept(e); });
    }
    // Whatever was not restored stays reachable among the closed pictures.
    store_.DeclineLeftovers();
  });
}

void TRecoveryUi::ReopenClosed() {
  // A window closed a moment ago is listed once the writer has put its picture there.
  autosaver_.FinishWrites();
  store_.PruneClosed(QDateTime::currentDateTime());
  const QList<RecoveryEntry> closed = store_.ClosedPictures().mid(0, RecoveryStore::kMaxClosed);
  const std::optional<int> chosen = RunClosedPictureDialog(&form_, closed);
  if (chosen && *chosen >= 0 && *chosen < closed.size()) OpenKept(closed[*chosen]);
}

void TRecoveryUi::OpenKept(const RecoveryEntry& entry) {
  // Read before the window is made: a picture that cannot be read leaves no empty window.
  std::unique_ptr<TBitmap> bmp = LoadKeptPicture(entry.path);
  const QSize size(bmp->Width(), bmp->Height());
  form_.FileNewItemClick();
  const std::shared_ptr<Surface> surface = form_.State().ActiveImage.lock();
  const auto it = surface ? docs_.find(surface.get()) : docs_.end();
  if (it == docs_.end()) return;
  surface->Picture().SetBitmap(std::move(bmp));
  form_.RefreshSurface(*surface);
  // As an opened picture: the window takes its size, and a click leaves the picture whole.
  if (auto* w = qobject_cast<TMDIChild*>(form_.ActiveDocumentWindow())) SizeWindowForPicture(*w, size);
  try {
    autosaver_.Adopt(it->second, entry);
  } catch (const EngineError&) {
    // The picture is shown all the same and is kept anew from this document.
  }
}

void TRecoveryUi::Shutdown() {
  autosaver_.Shutdown();
  docs_.clear();
}

}  // namespace rv
