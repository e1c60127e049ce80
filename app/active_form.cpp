#include "app/active_form.h"

#include <QGuiApplication>
#include <QWindow>

namespace rv {

TActiveFormWatcher::TActiveFormWatcher(const QList<QWidget*>& forms, QObject* parent)
    : QObject(parent) {
  for (QWidget* f : forms) forms_.append(f);
  connect(qApp, &QGuiApplication::focusWindowChanged, this,
          &TActiveFormWatcher::FocusWindowChanged);
}

void TActiveFormWatcher::FocusWindowChanged(QWindow* window) {
  // No focus at all (another program has it) changes no form either.
  if (!window) return;
  for (const QPointer<QWidget>& f : forms_) {
    if (!f || f->windowHandle() != window) continue;
    if (f != active_) {
      active_ = f;
      emit changed();
    }
    return;
  }
}

}  // namespace rv
