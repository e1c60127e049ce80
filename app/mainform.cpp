/*
 * Start, shutdown and every handler of the main window. The constructor builds the menus, client
 * area and status bar, then the measure and zoom menus and the recovery UI, and ties
 * document-window activation and active-form changes to UpdateMenuItems, which enables the
 * document controls only while a document window exists. The first show runs FormShow once: it
 * opens the start files or a new document, offers leftover pictures and sets the pen size and
 * tool. Surface events arrive through the SurfaceViewHost overrides, each run under RunGuarded,
 * and reach the drawing engine with state_ and this window as UiPort; menu and button handlers
 * mostly forward to helpers. On destruction FormDestroy sets destroying_ and cuts the signals, so
 * UpdateMenuItems stays quiet while the document windows are deleted.
 */
#include "app/mainform.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QFontDialog>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/aboutbox.h"
#include "app/accessibility.h"
#include "app/active_form.h"
#include "app/command_line.h"
#include "app/file_drop.h"
#include "app/file_commands.h"
#include "app/fonts.h"
#include "app/form_style.h"
#include "app/measure_menu.h"
#include "app/messages.h"
#include "app/recovery_ui.h"
#include "app/tool_images.h"
#include "app/widgets.h"
#include "app/zoom_menu.h"
#include "documents/childwin.h"
#include "documents/open_sizing.h"
#include "documents/surface_view.h"
#include "drawing/engine.h"
#include "drawing/measure_gestures.h"
#include "drawing/room_labels.h"
#include "drawing/rounding.h"
#include "drawing/tools.h"
#include "tatami/tatami.h"

namespace rv {

TMainForm::TMainForm(QWidget* parent) : QMainWindow(parent) {
  setObjectName("MainForm");
  // The application font is set before any control is built, so the controls the builders below
  // create take it from the start.
  QApplication::setFont(ProgramFont());
  setFont(ProgramFont());
  setWindowTitle(QStringLiteral("Ranoveh"));
  resize(807, 456);
  setWindowState(Qt::WindowMaximized);
  setWindowIcon(ToolIcon(1));

  // The default font dialog, which SetFontDialog may replace; it yields nothing on cancel, and
  // FromQFont keeps the TFont's name when the user confirms the family that name resolves to.
  font_dialog_ = [this](const TFont& initial) -> std::optional<TFont> {
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, DialogFont(initial), this);
    if (!ok) return std::nullopt;
    return FromQFont(chosen, initial);
  };

  BuildMenus();
  BuildClientArea();
  BuildStatusBar();
  measure_ = new TMeasureMenu(*this);
  zoom_ = new TZoomMenu(*this);
  // Owned here, and shut down in the destructor before the document windows are deleted.
  recovery_ = std::make_unique<TRecoveryUi>(*this, RecoveryStore::DefaultRoot());

  // FormCreate: the hint handler and the focus-change handler.
  qApp->installEventFilter(this);
  connect(mdi_area_, &QMdiArea::subWindowActivated, this, [this] { UpdateMenuItems(); });
  // Watches this window; the version dialog is added when AboutBox first creates it.
  forms_ = new TActiveFormWatcher({this}, this);
  connect(forms_, &TActiveFormWatcher::changed, this, [this] { UpdateMenuItems(); });

  // After the builders: the drop filter goes only on text boxes that exist at this call, so one
  // made later would paste a dropped file's name.
  AcceptFileDrops(*this);
  SetUpAccessibility(*this);
}

TMainForm::~TMainForm() {
  // First, so that the windows deleted below no longer reach UpdateMenuItems through the
  // activation or form-change signals.
  FormDestroy();
  qApp->removeEventFilter(this);
  recovery_->Shutdown();
  // Document windows go first, while every member they might reach is still alive.
  // Closed ones awaiting their deferred delete are no longer listed by the area: find them all.
  for (TMDIChild* w : mdi_area_->findChildren<TMDIChild*>()) {
    // Cut before the delete, so nothing the dying window emits calls back into this half-destroyed
    // form.
    disconnect(w, nullptr, this, nullptr);
    delete w;
  }
}

// ---- Start, end, hints and enabling ----

void TMainForm::showEvent(QShowEvent* e) {
  QMainWindow::showEvent(e);
  // Later show events, such as a restore from minimized, must not open another document or offer
  // the leftovers again.
  if (!shown_once_) {
    shown_once_ = true;
    RunGuarded([&] { FormShow(); });
  }
}

void TMainForm::FormShow() {
  ColorGrid1Change();
  // When OpenFilesLater returns false, a new empty document is made at once instead.
  if (!OpenFilesLater(*this, start_files_)) FileNewItemClick();
  recovery_->OfferLeftoversLater();
  // The pen size starts at whatever the size box shows.
  state_.PenSize = ParseInteger(ComboBox1->currentText().toStdString());
  state_.CurrentTool = toolFrame;
}

void TMainForm::closeEvent(QCloseEvent* e) {
  RunGuarded([&] { FormClose(); });
  QMainWindow::closeEvent(e);
}

void TMainForm::FormClose() {
  // Only the active document window is closed; any others are deleted in the destructor.
  if (QMdiSubWindow* w = ActiveDocumentWindow()) w->close();
}

void TMainForm::FormDestroy() {
  // Makes a second call a no-op, since the destructor calls it as well.
  if (destroying_) return;
  destroying_ = true;
  disconnect(mdi_area_, &QMdiArea::subWindowActivated, this, nullptr);
  disconnect(forms_, nullptr, this, nullptr);
}

void TMainForm::FileExitItemClick() { close(); }

void TMainForm::HelpAboutItemClick() { AboutBox()->exec(); }

TAboutBox* TMainForm::AboutBox() {
  // A dialog hardly ever opened need not slow the start.
  if (!about_box_) {
    about_box_ = new TAboutBox(this);
    NameAboutBox(about_box_);
    forms_->Add(about_box_);
  }
  return about_box_;
}

void TMainForm::UpdateMenuItems() {
  // Set by FormDestroy; the controls may already be gone while the document windows are deleted.
  if (destroying_) return;
  // Every control below follows the same test: at least one document window still open.
  auto any = [this] { return !DocumentWindows().isEmpty(); };
  BitBtn2->setEnabled(any());
  BitBtn1->setEnabled(any());
  ColorGrid1->setEnabled(any());
  SpeedButton1->setEnabled(any());
  FileCloseItem->setEnabled(any());
  WindowCascadeItem->setEnabled(any());
  WindowTileItem->setEnabled(any());
  WindowArrangeItem->setEnabled(any());
  WindowMinimizeItem->setEnabled(any());
  zoom_->Enable(any());
}

// ---- Document windows ----

void TMainForm::FileNewItemClick() {
  // The new document's number names its caption, its surface and its view; DocumentCount takes it
  // only once the window is fully set up.
  const int n = WrapAdd(state_.DocumentCount, 1);
  const QString number = QString::number(n);
  TMDIChild* child = CreateChildWindow(U("新規") + number);
  auto surface = std::make_shared<Surface>("newimage" + number.toStdString());
  auto* view = new TSurfaceView(*this, surface, child);
  view->setObjectName(QStringLiteral("newimage") + number);
  child->setWidget(view);
  measure_->Attach(*view);
  zoom_->Attach(*view);
  child->show();
  mdi_area_->setActiveSubWindow(child);
  // Read after the window is shown and activated, so the surface gets the view's size as laid out
  // in the area.
  surface->SetControlSize(view->width(), view->height());
  recovery_->Track(*child, n, surface);
  // ActiveImage holds only a weak reference and is read with lock(), so the surface's lifetime
  // does not depend on the drawing state.
  state_.ActiveImage = surface;
  setWindowTitle(QStringLiteral("Ranoveh"));
  state_.DocumentCount = n;
  UpdateMenuItems();
}

void TMainForm::FileCloseItemClick() {
  if (QMdiSubWindow* w = ActiveDocumentWindow()) w->close();
}

// ---- Surface events ----

// What the surfaces report, each handler guarded like a menu command's.
bool TMainForm::SurfacePressed(TSurfaceView& view, TMouseButton button, int x, int y) {
  // The return value is RunGuarded's report, so an error in a handler reaches the view rather than
  // escaping.
  return RunGuarded([&] { Image1MouseDown(&view, button, x, y); });
}

bool TMainForm::SurfaceMoved(TSurfaceView& view, int x, int y) {
  return RunGuarded([&] { Image1MouseMove(&view, x, y); });
}

bool TMainForm::SurfaceClicked(TSurfaceView& view) {
  return RunGuarded([&] { Image1Click(&view); });
}

bool TMainForm::SurfaceReleased(TSurfaceView& view, TMouseButton button, int x, int y) {
  return RunGuarded([&] { Image1MouseUp(&view, button, x, y); });
}

void TMainForm::Image1MouseDown(TSurfaceView* Sender, TMouseButton Button, int X, int Y) {
  // With no view or surface, the press is dropped.
  if (!Sender || !Sender->SurfacePtr()) return;
  PressSurface(state_, *this, Sender->SurfacePtr(), Button, X, Y);
}

void TMainForm::Image1MouseMove(TSurfaceView* Sender, int X, int Y) {
  if (!Sender || !Sender->SurfacePtr()) return;
  MoveOverSurface(state_, *this, *Sender->SurfacePtr(), X, Y);
}

void TMainForm::Image1MouseUp(TSurfaceView* Sender, TMouseButton Button, int X, int Y) {
  if (!Sender || !Sender->SurfacePtr()) return;
  ReleaseSurface(state_, *this, *Sender->SurfacePtr(), Button, X, Y);
}

void TMainForm::Image1Click(TSurfaceView*) {
  // The picture of ActiveImage takes the active document window's outer size, unless it was
  // opened into that window and the window was not resized by hand since.
  auto surface = state_.ActiveImage.lock();
  auto* window = qobject_cast<TMDIChild*>(ActiveDocumentWindow());
  // Nothing happens without a live surface and a document window, or when the drawing state rules
  // out a resize at this click.
  if (!surface || !window || !ResizesAtClick(state_)) return;
  if (!TZoomMenu::ClickResizes(ViewOf(*surface))) return;  // only at 100 %
  const QSize size = PictureSizeAtClick(
      *window, QSize(surface->Picture().Width(), surface->Picture().Height()));
  surface->Picture().SetHeight(size.height());
  surface->Picture().SetWidth(size.width());
  // The whole surface is redrawn, because the picture's size changed.
  RefreshSurface(*surface);
}

// ---- File and Edit commands ----

void TMainForm::FileOpenItemClick() { OpenPictureCommand(*this); }
void TMainForm::FileSaveItemClick() { SavePictureCommand(*this); }
void TMainForm::FileSaveAsItemClick() { SavePictureAsCommand(*this); }
void TMainForm::Print1Click() { PrintPictureCommand(*this); }
void TMainForm::ReopenClosedItemClick() { recovery_->ReopenClosed(); }
void TMainForm::CopyItemClick() { CopyPictureCommand(*this); }
void TMainForm::PasteItemClick() { PastePictureCommand(*this); }

// ---- View menu: scale, grid and room labels ----

void TMainForm::ViewScaleItemClick() { measure_->AskScale(); }
void TMainForm::ViewGridItemClick() { measure_->ShowGrid(ViewGridItem->isChecked()); }
void TMainForm::ViewSnapItemClick() { measure_->SnapToGrid(ViewSnapItem->isChecked()); }
void TMainForm::ViewLabelRoomsItemClick() { LabelRooms(state_, *this); }

// ---- View menu: zoom ----

void TMainForm::ViewZoomInItemClick() { zoom_->ZoomIn(); }
void TMainForm::ViewZoomOutItemClick() { zoom_->ZoomOut(); }
void TMainForm::ViewActualSizeItemClick() { zoom_->ActualSize(); }
void TMainForm::ViewFitItemClick() { zoom_->FitToWindow(); }

// ---- Tools, size, colours, text and font ----

void TMainForm::SelectToolButton(const char* name) {
  // A name missing from the tool table selects nothing.
  if (const ToolButtonInfo* info = FindToolButton(name)) ApplySelection(state_, *this, info->select);
}

void TMainForm::ToolButton1Click() { SelectToolButton("ToolButton1"); }
void TMainForm::ToolButton2Click() { SelectToolButton("ToolButton2"); }
void TMainForm::ToolButton3Click() { SelectToolButton("ToolButton3"); }
void TMainForm::ToolButton4Click() { SelectToolButton("ToolButton4"); }
void TMainForm::ToolButton5Click() { SelectToolButton("ToolButton5"); }
void TMainForm::ToolButton6Click() { SelectToolButton("ToolButton6"); }
void TMainForm::ToolButton7Click() { SelectToolButton("ToolButton7"); }
void TMainForm::ToolButton8Click() { SelectToolButton("ToolButton8"); }
void TMainForm::ToolButton10Click() { SelectToolButton("ToolButton10"); }
void TMainForm::ToolButton11Click() { SelectToolButton("ToolButton11"); }
void TMainForm::ToolButton14Click() { SelectToolButton("ToolButton14"); }
void TMainForm::ToolButton15Click() { SelectToolButton("ToolButton15"); }
void TMainForm::ToolButton16Click() { SelectToolButton("ToolButton16"); }
void TMainForm::ToolButton19Click() { SelectToolButton("ToolButton19"); }
void TMainForm::ToolButton20Click() { SelectToolButton("ToolButton20"); }
void TMainForm::ToolButton21Click() { SelectToolButton("ToolButton21"); }
// These two buttons take fixed selections rather than looking themselves up in the tool table.
void TMainForm::ToolButton23Click() { ApplySelection(state_, *this, kSelectArea); }
void TMainForm::ToolButton24Click() { ApplySelection(state_, *this, kSelectDimension); }

void TMainForm::ComboBox1Click() { SizeBoxClick(state_); }

void TMainForm::ComboBox1Change() {
  const std::string text = ComboBox1->currentText().toStdString();
  const std::string shown = SizeBoxChange(state_, *this, text);
  // The box's text is rewritten only when the engine shows something other than what was typed.
  if (shown != text) ComboBox1->setEditText(QString::fromStdString(shown));
}

void TMainForm::ComboBox2Click() { ApplySelection(state_, *this, kSelectTextFromList); }
void TMainForm::ComboBox2Change() { ApplySelection(state_, *this, kSelectText); }

// Also called from FormShow, so the drawing state starts with the grid's initial colours.
void TMainForm::ColorGrid1Change() {
  ColorGridChange(state_, *this, ColorGrid1->ForegroundIndex(), ColorGrid1->BackgroundIndex());
  Panel3->SetColor(ToQColor(ColorGrid1->ForegroundColor()));
  Panel4->SetColor(ToQColor(ColorGrid1->BackgroundColor()));
}

void TMainForm::ColorGrid1Click() { ApplySelection(state_, *this, kSelectFillFromGrid); }
void TMainForm::Panel3Click() { ApplySelection(state_, *this, kSelectFillFromPanel); }
void TMainForm::Panel4Click() { ApplySelection(state_, *this, kSelectFillFromPanel); }
void TMainForm::BitBtn1Click() { ApplySelection(state_, *this, kSelectText); }

void TMainForm::BitBtn2Click() {
  SetToolPrompt(kTextPrompt);
  state_.CurrentTool = toolText;
  HideRegion(state_, *this);
  // The dialog starts on the last font chosen; on cancel both dialog_font_ and the canvas font
  // stay as they were, while the text tool stays selected and tatami is disabled in either case.
  if (std::optional<TFont> chosen = font_dialog_(dialog_font_)) {
    dialog_font_ = *chosen;
    ApplyCanvasFont(state_, *chosen);
  }
  SetTatamiEnabled(false);
}

void TMainForm::SpeedButton1Click() {
  auto surface = state_.ActiveImage.lock();
  if (!surface) return;
  // Taken before LayTatami, since the command may create the bitmap itself.
  const bool was_empty = surface->Picture().Empty();
  HideRegion(state_, *this);  // the mats change what it showed
  LayTatami(state_, *surface, RadioGroup1ItemIndex());
  TBitmap* bitmap = surface->Picture().Bitmap();
  if (!bitmap) return;
  // Only the mats and joints are shown again, unless the command made the bitmap itself.
  const TRect changed = bitmap->Canvas().TakeDirty();
  if (was_empty) {
    // A bitmap made by the command is shown whole, not just its dirty rectangle.
    RefreshSurface(*surface);
  } else if (!changed.IsEmpty()) {
    RepaintSurface(*surface, changed);
  }
}

// Undo reports what it changed itself.
void TMainForm::StaticText1Click() { UndoLastPress(state_, *this); }

// QButtonGroup::checkedId gives -1 when no radio button is checked.
int TMainForm::RadioGroup1ItemIndex() const { return RadioGroup1Items->checkedId(); }

// ---- UiPort ----
}  // namespace rv
