// The File and Edit menu commands of the main window, run over the window's document area.
#include "app/file_commands.h"

#include <QMdiSubWindow>

#include "app/mainform.h"
#include "app/recovery_ui.h"
#include "documents/childwin.h"
#include "documents/open_sizing.h"
#include "documents/picture_commands.h"

namespace rv {

namespace {

// Adapts the main window to the picture commands; each command below builds one on the stack, so
// it never outlives the call that holds its form reference.
class MainFormHost : public PictureCommandHost {
 public:
  explicit MainFormHost(TMainForm& form) : form_(form) {}
  DrawingState& State() override { return form_.State(); }
  void NewDocument() override { form_.FileNewItemClick(); }
  void ResizeActiveDocument(int width, int height) override {
    // Null when no document window is active or it is not a TMDIChild; then nothing is resized.
    if (auto* w = qobject_cast<TMDIChild*>(form_.ActiveDocumentWindow())) {
      SizeWindowForPicture(*w, QSize(width, height));
    }
  }
  void RefreshSurface(Surface& surface) override { form_.RefreshSurface(surface); }
  QWidget* DialogParent() override { return &form_; }

 private:
  TMainForm& form_;
};

// A picture just read from its file needs no keeping until it is drawn on.
void SettleOpened(TMainForm& form) {
  // lock() gives null when there is no active image or it has already been freed, and nothing is
  // settled.
  if (const std::shared_ptr<Surface> surface = form.State().ActiveImage.lock()) {
    form.Recovery().Settle(*surface);
  }
}

}  // namespace

void OpenPictureCommand(TMainForm& form) {
  MainFormHost host(form);
  OpenPicture(host);
  // Runs after the open so that the active image is the one the command just made.
  SettleOpened(form);
}

void OpenPictureFileCommand(TMainForm& form, const QString& path) {
  MainFormHost host(form);
  OpenPictureFile(host, path);
  SettleOpened(form);
}

void SavePictureCommand(TMainForm& form) {
  MainFormHost host(form);
  SavePicture(host);
}

void SavePictureAsCommand(TMainForm& form) {
  MainFormHost host(form);
  SavePictureAs(host);
}

void CopyPictureCommand(TMainForm& form) {
  MainFormHost host(form);
  CopyPicture(host);
}

void PastePictureCommand(TMainForm& form) {
  MainFormHost host(form);
  PastePicture(host);
}

void PrintPictureCommand(TMainForm& form) {
  MainFormHost host(form);
  PrintPicture(host);
}

}  // namespace rv
