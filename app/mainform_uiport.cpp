// The main window as the drawing engine's UiPort: read-outs, prompts, the status line,
// enabling, cursors, repaints and the eraser outline.
#include <QLabel>
#include <QComboBox>
#include <QStatusBar>
#include <QToolButton>

#include "app/mainform.h"
#include "app/measure_menu.h"
#include "app/widgets.h"
#include "documents/childwin.h"
#include "documents/surface_view.h"

namespace rv {

namespace {

// Cross and hand map to their Qt shapes; crArrow, crDefault and any other value fall through to
// the arrow.
Qt::CursorShape ToQtCursor(TCursor c) {
  switch (c) {
    case TCursor::crCross: return Qt::CrossCursor;
    case TCursor::crHandPoint: return Qt::PointingHandCursor;
    case TCursor::crArrow:
    case TCursor::crDefault: break;
  }
  return Qt::ArrowCursor;
}

}  // namespace

// adjustSize fits the label to its new text, since it starts at 0 x 0.
void TMainForm::SetPointerReadout(const std::string& text) {
  Label4->setText(QString::fromStdString(text));
  Label4->adjustSize();
}

void TMainForm::SetToolPrompt(const std::string& text) {
  Label5->setText(QString::fromStdString(text));
  Label5->adjustSize();
}

// Writes the line directly without touching hint_. The next SetApplicationHint replaces this text
// only when its hint differs from the last one.
void TMainForm::SetStatusText(const std::string& text) {
  StatusLine->setText(QString::fromStdString(text));
}

void TMainForm::SetUndoEnabled(bool enabled) { StaticText1->setEnabled(enabled); }
void TMainForm::SetTatamiEnabled(bool enabled) { SpeedButton1->setEnabled(enabled); }

void TMainForm::SetSurfaceCursor(Surface& surface, TCursor cursor) {
  if (TSurfaceView* v = ViewOf(surface)) v->setCursor(ToQtCursor(cursor));
}

void TMainForm::RepaintSurface(Surface& surface, const TRect& rect) {
  if (TSurfaceView* v = ViewOf(surface)) v->RepaintPixels(rect.Left, rect.Top, rect.Right, rect.Bottom);
}

std::string TMainForm::TextSource() { return ComboBox2->currentText().toStdString(); }

// Walks up to the nearest TMDIChild and reports its Closed(). A widget under no document window
// counts as not closed.
bool TMainForm::OwnedByClosedWindow(QWidget* w) {
  for (QWidget* p = w; p; p = p->parentWidget()) {
    if (auto* c = qobject_cast<TMDIChild*>(p)) return c->Closed();
  }
  return false;
}

// Returns 0 when the active image has expired or has no open view; otherwise returns a new handle
// from next_outline_.
int TMainForm::CreateEraserOutline(const std::string& name) {
  // On the surface just pressed, which need not be in the active window yet.
  auto surface = state_.ActiveImage.lock();
  TSurfaceView* view = surface ? ViewOf(*surface) : nullptr;
  if (!view) return 0;
  // The outline is a child of the view and starts hidden until ShowEraserOutline places it.
  auto* outline = new TEraserOutline(view);
  outline->setObjectName(QString::fromStdString(name));
  outline->hide();
  const int handle = next_outline_++;
  outlines_[handle] = outline;
  return handle;
}

// Drops an entry lazily here when its widget is gone (the QPointer is null) or sits inside a
// closed window.
bool TMainForm::EraserOutlineExists(int handle) {
  auto it = outlines_.find(handle);
  if (it == outlines_.end()) return false;
  if (!it->second || OwnedByClosedWindow(it->second)) {
    outlines_.erase(it);
    return false;
  }
  return true;
}

void TMainForm::ShowEraserOutline(int handle, int left, int top, int width, int height) {
  if (!EraserOutlineExists(handle)) return;
  // Placed and sized on the widget from bitmap pixels, at the view's zoom.
  auto* outline = qobject_cast<TEraserOutline*>(outlines_[handle].data());
  auto* view = outline ? qobject_cast<TSurfaceView*>(outline->parentWidget()) : nullptr;
  if (view) view->ShowOutline(*outline, left, top, width, height);
}

void TMainForm::DestroyEraserOutline(int handle) {
  auto it = outlines_.find(handle);
  if (it == outlines_.end()) return;
  // The widget is deleted directly; when the pointer is already null, delete does nothing.
  delete it->second.data();
  outlines_.erase(it);
}

void TMainForm::SetMeasureText(const std::string& text) { measure_->SetMeasureText(text); }

void TMainForm::ShowRegionHighlight(Surface& surface, std::shared_ptr<const RegionMask> region) {
  // A surface with no view gives ShowRegion a null view, which only clears the current highlight.
  measure_->ShowRegion(ViewOf(surface), std::move(region));
}

void TMainForm::ClearRegionHighlight() { measure_->ClearRegion(); }

}  // namespace rv
