// The document windows: making them, listing them, the surface each shows, and the Window
// menu's arrangements and list.
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QScreen>

#include "app/form_style.h"
#include "app/mainform.h"
#include "documents/childwin.h"
#include "documents/open_sizing.h"
#include "documents/surface_view.h"
#include "drawing/rounding.h"

namespace rv {

// Walks the sub-windows in creation order and keeps only TMDIChild windows whose Closed() is
// false. Foreign sub-windows and closed windows still waiting to be destroyed are left out. The
// Window menu list, the arrangements and ViewOf all rely on this filter.
QList<TMDIChild*> TMainForm::DocumentWindows() const {
  QList<TMDIChild*> list;
  for (QMdiSubWindow* w : mdi_area_->subWindowList(QMdiArea::CreationOrder)) {
    auto* c = qobject_cast<TMDIChild*>(w);
    if (c && !c->Closed()) list.append(c);
  }
  return list;
}

// Returns the current sub-window only when it is a live TMDIChild. A closed one gives nullptr, so
// RebuildWindowList then checks no list item.
QMdiSubWindow* TMainForm::ActiveDocumentWindow() const {
  auto* c = qobject_cast<TMDIChild*>(mdi_area_->currentSubWindow());
  if (c && !c->Closed()) return c;
  return nullptr;
}

TMDIChild* TMainForm::CreateChildWindow(const QString& caption) {
  auto* child = new TMDIChild;
  child->setWindowTitle(caption);
  child->setWindowIcon(windowIcon());
  mdi_area_->addSubWindow(child);
  // The default place and size: cascading from the top-left, three fifths of the area.
  QSize area = mdi_area_->viewport()->size();
  if (isMaximized() && screen()) {
    // Before the window system has applied the maximised size the area is still the
    // restored one; size the window for the area it is about to get.
    const QSize avail = screen()->availableGeometry().size();
    // chrome is the form's height minus the viewport's: what the menus, panel, tool bar and status
    // bar take. For example, an available height of 1040, a form 600 high and a viewport 400 high
    // give chrome 200, so the area's height becomes at least 1040 - 200 - 30 = 810.
    const int chrome = height() - area.height();
    area = area.expandedTo(QSize(avail.width(), avail.height() - chrome - 30));
  }
  // The new child is already in the list, so the first window gets (24 * 0) % 240 = 0 and the
  // second 24. The tenth gets 216, and the eleventh wraps back to 0 at the corner.
  const int step = 24 * (mdi_area_->subWindowList().size() - 1) % 240;
  // Takes three fifths of the area, with a floor of 320 x 240. A 1000 x 700 viewport gives 600 x
  // 420.
  child->setGeometry(step, step, std::max(320, area.width() * 3 / 5),
                     std::max(240, area.height() * 3 / 5));
  // Both closing and destruction refresh the menu items, except while the form itself is being
  // torn down (destroying_).
  connect(child, &TMDIChild::closed, this, [this] {
    if (!destroying_) UpdateMenuItems();
  });
  connect(child, &QObject::destroyed, this, [this] {
    if (!destroying_) UpdateMenuItems();
  });
  return child;
}

void TMainForm::WindowCascadeItemClick() {
  mdi_area_->cascadeSubWindows();
  // Runs after the area has moved the windows, over every listed document window.
  KeepPicturesThroughArrangement(DocumentWindows());
}

void TMainForm::WindowTileItemClick() {
  // Horizontal tiling: full-width bands one above the other, minimised windows left alone.
  QList<TMDIChild*> windows;
  for (TMDIChild* w : DocumentWindows()) {
    if (!w->isMinimized()) windows.append(w);
  }
  if (windows.isEmpty()) return;
  const QSize area = mdi_area_->viewport()->size();
  // Integer division: 700 px over 3 windows gives bands of 233, and the last pixel row stays
  // unused. Twelve windows in 700 px give 58, under 60, so Qt's own tiling is used instead.
  const int bandHeight = area.height() / static_cast<int>(windows.size());
  if (bandHeight < 60) {
    mdi_area_->tileSubWindows();
  } else {
    for (int i = 0; i < windows.size(); ++i) {
      // Restores a maximised window first so that it accepts the band geometry.
      windows[i]->showNormal();
      windows[i]->setGeometry(0, i * bandHeight, area.width(), bandHeight);
    }
  }
  // Only the windows that were tiled are passed, not the minimised ones.
  KeepPicturesThroughArrangement(windows);
}

void TMainForm::WindowArrangeItemClick() {
  // Minimised windows in a row along the bottom, wrapping upwards.
  const QSize area = mdi_area_->viewport()->size();
  int x = 0;
  // y is the bottom edge of the current row, and each icon is placed with its bottom on it. The
  // row wraps only when x > 0, so an icon wider than the area still takes a row of its own instead
  // of wrapping forever. With 160-wide icons in a 300-wide area, the second icon would end at 320,
  // so it starts a new row one icon height higher.
  int y = area.height();
  for (TMDIChild* w : DocumentWindows()) {
    if (!w->isMinimized()) continue;
    const QSize s = w->size();
    if (x > 0 && x + s.width() > area.width()) {
      x = 0;
      y -= s.height();
    }
    w->move(x, y - s.height());
    x += s.width();
  }
}

void TMainForm::WindowMinimizeItemClick() {
  const QList<TMDIChild*> windows = DocumentWindows();
  // Minimises from the newest window back to the oldest.
  for (qsizetype i = windows.size() - 1; i >= 0; --i) windows[i]->showMinimized();
}

void TMainForm::RebuildWindowList() {
  // Removes last time's separator and items. This runs from the menu's aboutToShow, so deletion is
  // deferred to the event loop.
  for (QAction* a : window_list_actions_) {
    Window1->removeAction(a);
    a->deleteLater();
  }
  window_list_actions_.clear();
  const QList<TMDIChild*> windows = DocumentWindows();
  if (windows.isEmpty()) return;
  // The separator is kept in the list too, so the next rebuild removes it along with the items.
  window_list_actions_.append(Window1->addSeparator());
  QMdiSubWindow* active = ActiveDocumentWindow();
  for (int i = 0; i < windows.size(); ++i) {
    // A QPointer, so the item's action sees null if the window is destroyed before it is chosen.
    QPointer<TMDIChild> w = windows[i];
    // The first nine items get &1 to &9 as keyboard accelerators, so i = 0 gives "&1 title". The
    // tenth and later items have no accelerator.
    const QString label = i < 9 ? QStringLiteral("&%1 %2").arg(i + 1).arg(w->windowTitle())
                                : QStringLiteral("%1 %2").arg(i + 1).arg(w->windowTitle());
    QAction* a = Window1->addAction(label);
    a->setCheckable(true);
    a->setChecked(w == active);
    connect(a, &QAction::triggered, this, [this, w] {
      if (w && !w->Closed()) {
        // A minimised window is restored before it is activated.
        if (w->isMinimized()) w->showNormal();
        mdi_area_->setActiveSubWindow(w);
      }
    });
    window_list_actions_.append(a);
  }
}

// Finds the view by comparing each view's shared surface pointer with the address of the given
// surface. It returns nullptr when no open window shows that surface, and every caller here checks
// for that.
TSurfaceView* TMainForm::ViewOf(Surface& surface) const {
  for (TMDIChild* w : DocumentWindows()) {
    TSurfaceView* v = w->View();
    if (v && v->SurfacePtr().get() == &surface) return v;
  }
  return nullptr;
}

QWidget* TMainForm::SurfaceWidget(Surface& surface) { return ViewOf(surface); }

void TMainForm::RefreshSurface(Surface& surface) {
  if (TSurfaceView* v = ViewOf(surface)) v->update();
}

}  // namespace rv
