// Nothing lost: the main window's side of autosave. Every document is kept in the recovery
// folder from its creation, a closed document window leaves its picture among the closed
// pictures, the pictures of a program that ended without saving are offered at the next
// start, and File > 閉じた図を開く reopens a closed one. The folder and the writing itself
// are documents/recovery.h and documents/autosave.h.
#pragma once

#include <QObject>
#include <map>
#include <memory>

#include "documents/autosave.h"
#include "documents/recovery.h"

namespace rv {

class Surface;
class TMainForm;
class TMDIChild;

class TRecoveryUi : public QObject {
  Q_OBJECT
 public:
  TRecoveryUi(TMainForm& form, const QString& root, AutosaveTiming timing = {});
  ~TRecoveryUi() override;

  // A new document: its picture is kept from now on, and closing its window sends the picture
  // to the closed pictures.
  void Track(TMDIChild& window, int doc, std::shared_ptr<Surface> surface);
  // The surface's picture was just read from a file: nothing to keep until it changes.
  void Settle(const Surface& surface);

  // Once the main window shows and has been painted: offers what programs that ended without
  // saving left behind, after any message box of the start has been answered.
  void OfferLeftoversLater();
  // File > 閉じた図を開く.
  void ReopenClosed();
  // Program end: every open picture goes to the closed pictures. Returns when all is written.
  void Shutdown();

  RecoveryStore& Store() { return store_; }
  Autosaver& Saver() { return autosaver_; }

 private:
  void OfferLeftovers();
  // A new document window holding the kept picture, which becomes that document's.
  void OpenKept(const RecoveryEntry& entry);

  TMainForm& form_;
  RecoveryStore store_;
  Autosaver autosaver_;
  std::map<const Surface*, int> docs_;  // tracked surfaces and their document numbers
};

}  // namespace rv
