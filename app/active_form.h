// Which of the program's own forms holds the focus. Menus, drop-down lists and the standard
// dialogs (font, files, print, messages) take the focus for a while without being forms:
// when it comes back to the form they were opened from, the active form has not changed.
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

class QWindow;

namespace rv {

class TActiveFormWatcher : public QObject {
  Q_OBJECT
 public:
  // `forms`: the top-level windows that count as forms.
  TActiveFormWatcher(const QList<QWidget*>& forms, QObject* parent);
  // A form made later.
  void Add(QWidget* form) { forms_.append(form); }

 signals:
  // Another form took the focus.
  void changed();

 private:
  void FocusWindowChanged(QWindow* window);

  QList<QPointer<QWidget>> forms_;
  QPointer<QWidget> active_;
};

}  // namespace rv
