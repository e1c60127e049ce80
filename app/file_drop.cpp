#include "app/file_drop.h"

#include <QDropEvent>
#include <QFileInfo>
#include <QLineEdit>
#include <QMimeData>
#include <QUrl>

#include "app/command_line.h"
#include "app/mainform.h"

namespace rv {

namespace {

// Sits on the main window, which takes every drag that no control inside wants, and on the
// text boxes, which take dragged text themselves but would paste a file's name as text.
class FileDropFilter : public QObject {
 public:
  FileDropFilter(TMainForm& form, QObject* parent) : QObject(parent), form_(form) {}

  bool eventFilter(QObject* watched, QEvent* e) override {
    switch (e->type()) {
      case QEvent::DragEnter:
      case QEvent::DragMove: {
        auto* drag = static_cast<QDropEvent*>(e);
        const QStringList files = DroppedFiles(drag->mimeData());
        if (files.isEmpty()) {
          seen_.clear();
          // Text over a text box is the box's own business.
          if (watched != &form_) return false;
          drag->ignore();
          return true;
        }
        seen_ = files;
        drag->setDropAction(Qt::CopyAction);
        drag->accept();
        return true;
      }
      case QEvent::DragLeave:
        seen_.clear();
        return false;
      case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(e);
        QStringList files = DroppedFiles(drop->mimeData());
        // A source that has quit by the drop can no longer hand its data over; the files it
        // offered while the pointer moved are the same.
        if (files.isEmpty()) files = seen_;
        seen_.clear();
        if (files.isEmpty()) return watched == &form_;
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
        // Opened once the drop is over: a message box must not hold the file manager's drag.
        OpenFilesLater(form_, files);
        return true;
      }
      default:
        return false;
    }
  }

 private:
  TMainForm& form_;
  QStringList seen_;
};

}  // namespace

QStringList DroppedFiles(const QMimeData* data) {
  QStringList files;
  if (!data || !data->hasUrls()) return files;
  for (const QUrl& url : data->urls()) {
    if (url.isLocalFile() && !url.toLocalFile().isEmpty()) {
      files << QFileInfo(url.toLocalFile()).absoluteFilePath();
    }
  }
  return files;
}

void AcceptFileDrops(TMainForm& form) {
  auto* filter = new FileDropFilter(form, &form);
  form.setAcceptDrops(true);
  form.installEventFilter(filter);
  for (QLineEdit* edit : form.findChildren<QLineEdit*>()) {
    if (edit->acceptDrops()) edit->installEventFilter(filter);
  }
}

}  // namespace rv
