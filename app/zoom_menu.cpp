/*
 * Connects the form's zoom actions to the view of the active document window and shows the current
 * zoom in the status readout. Each zoom command looks up the active window and does nothing when
 * it is not a TMDIChild. Views handed to Attach report every zoomChanged, which rewrites the
 * readout.
 */
#include "app/zoom_menu.h"

#include <QAction>
#include <QKeySequence>

#include "app/form_style.h"
#include "app/mainform.h"
#include "app/status_field.h"
#include "documents/childwin.h"
#include "documents/surface_view.h"
#include "documents/zoom.h"

namespace rv {

TZoomMenu::TZoomMenu(TMainForm& form) : QObject(&form), form_(form) {
  // Ctrl+= too: on many keyboards + needs Shift, and a zoom should not.
  form_.ViewZoomInItem->setShortcuts(
      {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)});
  form_.ViewZoomOutItem->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Minus));
  form_.ViewActualSizeItem->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_0));
  Enable(false);
}

void TZoomMenu::Attach(TSurfaceView& view) {
  // With this object as the connection's context, the connection ends when either the view or the
  // menu is destroyed.
  connect(&view, &TSurfaceView::zoomChanged, this, [this](TSurfaceView* v) { ShowZoom(*v); });
}

void TZoomMenu::Enable(bool anyDocument) {
  for (QAction* a : {form_.ViewZoomInItem, form_.ViewZoomOutItem, form_.ViewActualSizeItem,
                     form_.ViewFitItem}) {
    a->setEnabled(anyDocument);
  }
}

TSurfaceView* TZoomMenu::ActiveView() const {
  auto* window = qobject_cast<TMDIChild*>(form_.ActiveDocumentWindow());
  return window ? window->View() : nullptr;
}

void TZoomMenu::ZoomIn() {
  // The next step is derived from the view's current zoom; no zoom is stored here.
  if (TSurfaceView* v = ActiveView()) v->SetZoom(v->CurrentZoom().In());
}

void TZoomMenu::ZoomOut() {
  if (TSurfaceView* v = ActiveView()) v->SetZoom(v->CurrentZoom().Out());
}

void TZoomMenu::ActualSize() {
  // Applies a default-constructed Zoom.
  if (TSurfaceView* v = ActiveView()) v->SetZoom(Zoom());
}

void TZoomMenu::FitToWindow() {
  if (TSurfaceView* v = ActiveView()) v->ZoomToFit();
}

bool TZoomMenu::ClickResizes(const TSurfaceView* view) {
  // With no view, clicks are allowed to resize.
  return !view || view->CurrentZoom().ActualSize();
}

void TZoomMenu::ShowZoom(const TSurfaceView& view) {
  // The readout always shows the view's zoom text between a fixed prefix and a fixed suffix.
  form_.StatusReadout->SetText(U("表示倍率 ") + QString::fromStdString(view.CurrentZoom().PercentText()) +
                               U(" %"));
}

}  // namespace rv
