// The hint line: what the pointer rests on, or the highlighted menu item, shows its hint in
// the status line.
#include <QEvent>
#include <QLabel>
#include <QStatusTipEvent>
#include <QTimer>

#include "app/form_style.h"
#include "app/mainform.h"

namespace rv {

void TMainForm::ShowStatusHint() { StatusLine->setText(hint_); }

void TMainForm::SetApplicationHint(const QString& hint) {
  if (hint == hint_) return;
  hint_ = hint;
  ShowStatusHint();
}

QString TMainForm::StatusText() const { return StatusLine->text(); }

void TMainForm::PointerRestsOn(QWidget* w) {
  // The control's own hint, else the nearest enclosing control's, else nothing.
  QString hint;
  for (QWidget* p = w; p; p = p->parentWidget()) {
    hint = HintOf(p);
    if (!hint.isEmpty() || p->isWindow()) break;
  }
  SetApplicationHint(hint);
}

bool TMainForm::eventFilter(QObject* watched, QEvent* e) {
  if (destroying_ || !watched->isWidgetType()) return false;
  auto* w = static_cast<QWidget*>(watched);
  if (e->type() == QEvent::Enter) {
    pending_leave_ = nullptr;
    PointerRestsOn(w);
  } else if (e->type() == QEvent::Leave && !w->isWindow()) {
    // Leaving a control for its parent brings no enter event for the parent; settle on the
    // parent unless an enter for another control follows at once.
    pending_leave_ = w->parentWidget();
    QTimer::singleShot(0, this, [this] {
      if (pending_leave_) PointerRestsOn(pending_leave_);
      pending_leave_ = nullptr;
    });
  }
  return false;
}

bool TMainForm::event(QEvent* e) {
  if (e->type() == QEvent::StatusTip) {
    // Menu items announce their hints this way; they take the hint line like controls do.
    SetApplicationHint(static_cast<QStatusTipEvent*>(e)->tip());
    return true;
  }
  return QMainWindow::event(e);
}

}  // namespace rv
