// The main window as a user meets it: start-up, enabling, documents, size box, colour grid,
// hint line, font and the commands once the surface they act on has gone.
#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusTipEvent>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "app/aboutbox.h"
#include "app/first_expose.h"
#include "app/mainform.h"
#include "app/messages.h"
#include "app/tool_images.h"
#include "app/widgets.h"
#include "documents/childwin.h"
#include "documents/graphics.h"
#include "documents/surface_view.h"
#include "drawing/tools.h"

using namespace rv;

namespace {

// An icon: it refuses any new size.
class FakeIcon : public ForeignGraphic {
 public:
  // Only the kind is reported here; what makes the icon an icon for these tests is the size that
  // never changes and the throwing SetSize below.
  GraphicKind Kind() const override { return GraphicKind::Icon; }
  int Width() const override { return 32; }
  int Height() const override { return 32; }
  // Any resize attempt throws EngineError carrying kMsgIconResize. The tests expect that text in
  // the message hook list, so the form has to catch the error and report it rather than let it
  // escape the mouse handler.
  void SetSize(int, int) override { throw EngineError(kMsgIconResize); }
  std::unique_ptr<ForeignGraphic> Clone() const override { return std::make_unique<FakeIcon>(); }
};

// A metafile that paints itself as a solid blue block of its size.
class FakeMetafile : public DisplayableGraphic {
 public:
  GraphicKind Kind() const override { return GraphicKind::Metafile; }
  int Width() const override { return w; }
  int Height() const override { return h; }
  // The comma operator sets both fields in one statement; no bounds are checked, so Paint uses
  // whatever size was last set.
  void SetSize(int nw, int nh) override { w = nw, h = nh; }
  std::unique_ptr<ForeignGraphic> Clone() const override {
    return std::make_unique<FakeMetafile>(*this);
  }
  // Fills exactly w by h pixels from the given origin. With the default 20x10, columns 0..19 are
  // blue and column 20 is not, which is what the unscaled-display test samples.
  void Paint(QPainter& p, QPoint at) const override { p.fillRect(QRect(at, QSize(w, h)), Qt::blue); }
  // A null image; only Paint is used by the display test, so nothing relies on the rendered form.
  QImage Render() const override { return QImage(); }
  const QByteArray& FileBytes() const override { return bytes; }
  int w = 20, h = 10;
  QByteArray bytes;
};

// Builds a QString from a UTF-8 literal. Every non-ASCII expected title, hint and message in this
// file goes through it.
QString U(const char* s) { return QString::fromUtf8(s); }

}  // namespace

// QtTest runs each private slot as a test function between init and cleanup, so every test starts
// from a freshly built, shown form with one document and default drawing state.
class MainFormTest : public QObject {
  Q_OBJECT

 private:
  // Created in init and deleted in cleanup; it is null between tests.
  TMainForm* form = nullptr;
  // Collects every text sent through the message hook, so tests can assert on reported errors
  // without a dialog blocking the run.
  QStringList messages;

  // Indexes follow DocumentWindows order, so closing a window shifts later indexes down by one.
  TMDIChild* Window(int i) { return form->DocumentWindows().at(i); }
  TSurfaceView* View(int i) { return Window(i)->View(); }
  std::shared_ptr<Surface> SurfaceOf(int i) { return View(i)->SurfacePtr(); }
  // Locks the form's weak pointer; the result is empty as soon as the form drops its reference,
  // even while the window object still exists.
  std::shared_ptr<Surface> Active() { return form->State().ActiveImage.lock(); }

  // Nine controls in a fixed order whose enabled state follows whether any document is open; tests
  // compare the result with QList<bool>(9, true) or (9, false).
  QList<bool> NineEnabled() {
    return {form->BitBtn2->isEnabled(),           form->BitBtn1->isEnabled(),
            form->ColorGrid1->isEnabled(),        form->SpeedButton1->isEnabled(),
            form->FileCloseItem->isEnabled(),     form->WindowCascadeItem->isEnabled(),
            form->WindowTileItem->isEnabled(),    form->WindowArrangeItem->isEnabled(),
            form->WindowMinimizeItem->isEnabled()};
  }

  // close() can leave the subwindow waiting for deferred deletion. Flushing DeferredDelete events
  // and then the rest makes DocumentWindows and the Window menu reflect the removal before the
  // next check.
  void CloseAndSettle(QMdiSubWindow* w) {
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
  }

  // selectAll makes the typed text replace what is there. Backspace on the selection is how the
  // box is emptied, because keyClicks with no characters would send nothing.
  void TypeIntoSizeBox(const QString& text) {
    QLineEdit* edit = form->ComboBox1->lineEdit();
    edit->selectAll();
    if (text.isEmpty()) {
      QTest::keyClick(edit, Qt::Key_Backspace);
    } else {
      // Sends one key per character, so the form reacts after every keystroke. Typing "abc" is
      // therefore seen as "a", "ab" and "abc" in turn.
      QTest::keyClicks(edit, text);
    }
  }

  // Centre of a cell in an 8-column, 2-row grid, counted row by row. For a 160x40 grid, cell 12 is
  // column 4, row 1, giving x = 4*160/8 + 10 = 90 and y = 1*40/2 + 10 = 30.
  QPoint GridCell(int cell) {
    const int w = form->ColorGrid1->width(), h = form->ColorGrid1->height();
    return QPoint((cell % 8) * w / 8 + w / 16, (cell / 8) * h / 2 + h / 4);
  }

 private slots:
  // The hook is installed before the form is built so messages raised during start-up are captured
  // too.
  void init() {
    messages.clear();
    SetMessageHook([this](const QString& m) { messages.append(m); });
    form = new TMainForm;
    form->show();
    // Waiting for exposure lets the maximised layout settle, so size checks see the final
    // geometry.
    QVERIFY(QTest::qWaitForWindowExposed(form));
  }

  // The hook is cleared after the form is deleted, so messages raised while the form is torn down
  // still land in this test's list.
  void cleanup() {
    delete form;
    form = nullptr;
    SetMessageHook({});
  }

  void startUp() {
    QCOMPARE(form->windowTitle(), QStringLiteral("Ranoveh"));
    QVERIFY(form->windowState() & Qt::WindowMaximized);
    QCOMPARE(form->DocumentWindows().size(), 1);
    QCOMPARE(Window(0)->windowTitle(), U("新規1"));
    QCOMPARE(View(0)->objectName(), QStringLiteral("newimage1"));
    QCOMPARE(SurfaceOf(0)->Name(), std::string("newimage1"));
    QCOMPARE(Active(), SurfaceOf(0));
    const DrawingState& s = form->State();
    QCOMPARE(s.CurrentTool, toolFrame);
    QCOMPARE(s.PenSize, 7);
    QCOMPARE(s.DocumentCount, 1);
    // TColor keeps red in the low byte and blue in the high byte: 0x000080 is shown by Panel4
    // below as QColor(128, 0, 0).
    QCOMPARE(s.ForeColor, TColor{0x008000});
    QCOMPARE(s.BackColor, TColor{0x000080});
    QCOMPARE(form->Panel3->Color(), QColor(0, 128, 0));
    QCOMPARE(form->Panel4->Color(), QColor(128, 0, 0));
    QVERIFY(form->Label5->text().isEmpty());
    QVERIFY(form->ToolButton("ToolButton1")->isChecked());
    // The sixteen classic tools and the two measure tools.
    QCOMPARE(form->ToolButtonGroup->buttons().size(), 18);
    // With one document open at start-up, all nine document-dependent controls are on.
    QCOMPARE(NineEnabled(), QList<bool>(9, true));
    // Nothing has been drawn yet, so the undo control starts disabled.
    QVERIFY(!form->StaticText1->isEnabled());
    QCOMPARE(form->ComboBox1->currentText(), QStringLiteral("7"));
    QCOMPARE(form->ComboBox1->count(), 11);
    QCOMPARE(form->ComboBox2->count(), 27);
    QCOMPARE(form->ComboBox2->currentText(), U("文字を入力してください。"));
    QCOMPARE(form->RadioGroup1ItemIndex(), 2);
    const QFontInfo font(form->Label5->font());
    QCOMPARE(font.pixelSize(), 12);
    // Either family is accepted; on failure the family actually picked is printed.
    QVERIFY2(font.family() == U("ＭＳ Ｐゴシック") || font.family() == QStringLiteral("IPAPGothic"),
             qPrintable(font.family()));
    QCOMPARE(QFontInfo(form->Label4->font()).pixelSize(), 16);
    QCOMPARE(form->SpeedPanel->height(), 57);
    QCOMPARE(form->ToolBar1->height(), 35);
    // Surface control size follows the client area.
    QCOMPARE(SurfaceOf(0)->ControlWidth(), View(0)->width());
    QCOMPARE(SurfaceOf(0)->ControlHeight(), View(0)->height());
    QVERIFY(messages.isEmpty());
  }

  void toolButtonsInOrderWithImages() {
    // Starting at -1 lets a first button at x = 0 pass the strictly-increasing left-edge check.
    int x = -1;
    for (const ToolButtonInfo& info : ToolButtons()) {
      QToolButton* b = form->ToolButton(info.name);
      QVERIFY2(b, info.name);
      QVERIFY(b->geometry().left() > x);
      x = b->geometry().left();
      QVERIFY(!b->icon().isNull());
    }
    for (int i = 0; i < kToolImageCount; ++i) {
      const QImage img = ToolImage(i);
      QCOMPARE(img.size(), QSize(16, 16));
      // Each picture has something drawn and a transparent background somewhere.
      bool ink = false, clear = false;
      for (int y = 0; y < 16; ++y)
        for (int xx = 0; xx < 16; ++xx) (qAlpha(img.pixel(xx, y)) ? ink : clear) = true;
      QVERIFY2(ink && clear, qPrintable(QString::number(i)));
    }
  }

  void toolButtonsSelectTheirTools() {
    // Choosing this tool also switches the view's cursor and turns the tatami button off; choosing
    // ToolButton1 turns it back on.
    QTest::mouseClick(form->ToolButton("ToolButton21"), Qt::LeftButton);
    QCOMPARE(form->State().CurrentTool, toolCarSide);
    QCOMPARE(form->Label5->text(), U("車を左右方向に描きます。"));
    QCOMPARE(View(0)->cursor().shape(), Qt::CrossCursor);
    QVERIFY(!form->SpeedButton1->isEnabled());
    QVERIFY(form->ToolButton("ToolButton21")->isChecked());
    QVERIFY(!form->ToolButton("ToolButton1")->isChecked());
    QTest::mouseClick(form->ToolButton("ToolButton1"), Qt::LeftButton);
    QCOMPARE(form->State().CurrentTool, toolFrame);
    QVERIFY(form->SpeedButton1->isEnabled());
    // Text from the other controls keeps the pressed tool button.
    QTest::mouseClick(form->BitBtn1, Qt::LeftButton);
    QCOMPARE(form->State().CurrentTool, toolText);
    QCOMPARE(form->Label5->text(), U("文字を描画します。"));
    QVERIFY(form->ToolButton("ToolButton1")->isChecked());
  }

  void enablingFollowsDocuments() {
    // Closing the only document must disable all nine controls, while the file, copy and help
    // actions below stay usable.
    CloseAndSettle(Window(0));
    QVERIFY(form->DocumentWindows().isEmpty());
    QCOMPARE(NineEnabled(), QList<bool>(9, false));
    for (QAction* a : {form->FileNewItem, form->FileOpenItem, form->FileSaveItem,
                       form->FileSaveAsItem, form->Print1, form->FileExitItem, form->CopyItem,
                       form->HelpAboutItem}) {
      QVERIFY(a->isEnabled());
    }
    form->FileNewItemClick();
    QCOMPARE(NineEnabled(), QList<bool>(9, true));
    // A later focus change enables the tatami button whatever the tool.
    form->FileNewItemClick();
    // ToolButton6 turns tatami off. Switching the active subwindow afterwards turns it back on
    // regardless of that tool.
    form->ToolButton6Click();
    QVERIFY(!form->SpeedButton1->isEnabled());
    form->MdiArea()->setActiveSubWindow(Window(0));
    QVERIFY(form->SpeedButton1->isEnabled());
  }

  // Menus, the size box's list and dialogs are no forms: opening and closing them leaves the
  // tatami button as the tool left it. The version dialog is one, and enables it again.
  void onlyFormsCountAsAFocusChange() {
    form->ToolButton6Click();
    QVERIFY(!form->SpeedButton1->isEnabled());
    form->ComboBox1->showPopup();
    // Each short wait lets the popup actually open or close and its focus events arrive before the
    // next step.
    QTest::qWait(50);
    form->ComboBox1->hidePopup();
    QTest::qWait(50);
    form->File1->popup(form->mapToGlobal(QPoint(10, 10)));
    QTest::qWait(50);
    form->File1->hide();
    QTest::qWait(50);
    QMessageBox box(QMessageBox::Information, "x", "y", QMessageBox::Ok, form);
    // The timer is armed before exec so the modal loop ends by itself. Using the box as context
    // stops the timer firing once the box is gone.
    QTimer::singleShot(50, &box, &QDialog::accept);
    box.exec();
    QTest::qWait(50);
    QVERIFY(!form->SpeedButton1->isEnabled());
    // Armed before the call, so the about box is accepted even if HelpAboutItemClick returns only
    // after the dialog is dismissed.
    QTimer::singleShot(50, form->AboutBox(), &QDialog::accept);
    form->HelpAboutItemClick();
    QTest::qWait(50);
    QVERIFY(form->SpeedButton1->isEnabled());
  }

  // Documents 1 and 2 are closed, yet the next one is numbered 3: DocumentCount counts every
  // document ever created, not the ones open now.
  void numbersAreNeverReused() {
    form->FileNewItemClick();
    CloseAndSettle(Window(1));
    CloseAndSettle(Window(0));
    form->FileNewItemClick();
    QCOMPARE(form->DocumentWindows().size(), 1);
    QCOMPARE(Window(0)->windowTitle(), U("新規3"));
    QCOMPARE(View(0)->objectName(), QStringLiteral("newimage3"));
    QCOMPARE(form->State().DocumentCount, 3);
  }

  void firstClickGrowsToOuterSizeWithWhiteStrips() {
    auto surface = SurfaceOf(0);
    TCanvas& canvas = surface->Canvas();  // what the first press does
    (void)canvas;
    // Before any press the bitmap matches the view's client size.
    TBitmap* bmp = surface->Picture().Bitmap();
    QCOMPARE(bmp->Width(), View(0)->width());
    QCOMPARE(bmp->Height(), View(0)->height());
    const int clientW = bmp->Width(), clientH = bmp->Height();
    // Marks the top-left pixel so the test can show that growing keeps existing content.
    bmp->ScanLine(0)[0] = ColorToPixel(clBlack);
    QTest::mouseClick(View(0), Qt::LeftButton, {}, QPoint(10, 10));
    const QSize outer = Window(0)->frameGeometry().size();
    // The subwindow's frame includes its title bar and borders, so it is strictly larger than the
    // client area on both axes.
    QVERIFY(outer.width() > clientW && outer.height() > clientH);
    QCOMPARE(bmp->Width(), outer.width());
    QCOMPARE(bmp->Height(), outer.height());
    QCOMPARE(PixelToColor(bmp->ScanLine(0)[0]), clBlack);
    // The three corners outside the old area are white, while the old top-left stays black: the
    // added right and bottom strips are filled with white.
    QCOMPARE(PixelToColor(bmp->ScanLine(outer.height() - 1)[outer.width() - 1]), clWhite);
    QCOMPARE(PixelToColor(bmp->ScanLine(0)[outer.width() - 1]), clWhite);
    QCOMPARE(PixelToColor(bmp->ScanLine(outer.height() - 1)[0]), clWhite);
  }

  void shrinkThenClickCuts() {
    auto surface = SurfaceOf(0);
    surface->Canvas();
    QTest::mouseClick(View(0), Qt::LeftButton, {}, QPoint(10, 10));
    const QSize grown(surface->Picture().Width(), surface->Picture().Height());
    // Resizing the subwindow sets its frame to 200x150, and the next click cuts the picture to
    // exactly that.
    Window(0)->resize(200, 150);
    QTest::mouseClick(View(0), Qt::LeftButton, {}, QPoint(10, 10));
    QCOMPARE(surface->Picture().Width(), 200);
    QCOMPARE(surface->Picture().Height(), 150);
    // The press before the cut took the whole picture for undo.
    QVERIFY(form->State().UndoBitmap);
    // The undo copy still has the grown size, so the undo snapshot is taken before the cut is
    // applied.
    QCOMPARE(QSize(form->State().UndoBitmap->Width(), form->State().UndoBitmap->Height()), grown);
  }

  void clickOnAnInactiveWindowUsesThatWindowsSize() {
    form->FileNewItemClick();
    Window(0)->resize(300, 200);
    Window(1)->resize(420, 330);
    // The most recently created window is the active one.
    QCOMPARE(form->ActiveDocumentWindow(), static_cast<QMdiSubWindow*>(Window(1)));
    QTest::mouseClick(View(0), Qt::LeftButton, {}, QPoint(10, 10));
    QCOMPARE(form->ActiveDocumentWindow(), static_cast<QMdiSubWindow*>(Window(0)));
    QCOMPARE(Active(), SurfaceOf(0));
    // The press activates Window(0), and the picture takes that window's 300x200 rather than the
    // 420x330 of the window that was active before.
    QCOMPARE(SurfaceOf(0)->Picture().Width(), 300);
    QCOMPARE(SurfaceOf(0)->Picture().Height(), 200);
  }

  void onlyALeftClickInsideResizes() {
    auto surface = SurfaceOf(0);
    surface->Canvas();
    const QSize before(surface->Picture().Width(), surface->Picture().Height());
    // Right and middle clicks, a left release outside the view, and a left release with no
    // matching press must all leave the size alone.
    QTest::mouseClick(View(0), Qt::RightButton, {}, QPoint(10, 10));
    QTest::mouseClick(View(0), Qt::MiddleButton, {}, QPoint(10, 10));
    // A left drag released outside the surface: no click.
    QTest::mousePress(View(0), Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseRelease(View(0), Qt::LeftButton, {}, QPoint(-20, -20));
    // A left release inside without a left press there (the press closed a dialog).
    QTest::mouseRelease(View(0), Qt::LeftButton, {}, QPoint(10, 10));
    QCOMPARE(QSize(surface->Picture().Width(), surface->Picture().Height()), before);
  }

  void clickOnIconShowsMessageAndKeepsSize() {
    auto surface = SurfaceOf(0);
    surface->Picture().SetForeign(std::make_unique<FakeIcon>());
    QTest::mouseClick(View(0), Qt::LeftButton, {}, QPoint(10, 10));
    QVERIFY(messages.contains(U(kMsgIconResize)));
    // The message is shown and the width stays at the icon's fixed 32.
    QCOMPARE(surface->Picture().Width(), 32);
  }

  void activeImageStaysOnLastCreated() {
    auto first = SurfaceOf(0);
    form->FileNewItemClick();
    auto second = SurfaceOf(1);
    QCOMPARE(Active(), second);
    // Activating another window by the window system does not move it.
    form->MdiArea()->setActiveSubWindow(Window(0));
    QCOMPARE(Active(), second);
    QVERIFY(first != second);
  }

  void pressMakesSurfaceActiveAndEnablesUndo() {
    auto first = SurfaceOf(0);
    form->FileNewItemClick();
    QCOMPARE(Active(), SurfaceOf(1));
    // A right press on the older surface makes it the active one.
    QTest::mouseClick(View(0), Qt::RightButton, {}, QPoint(5, 5));
    QCOMPARE(Active(), first);
    QVERIFY(form->StaticText1->isEnabled());
    // Undo through the button disables it again.
    QTest::mouseClick(form->StaticText1, Qt::LeftButton);
    QVERIFY(!form->StaticText1->isEnabled());
  }

  void leftDragKeepsReportingOutsideTheSurface() {
    // ToolButton6 selects a tool that records the release point in FrameRight and FrameBottom.
    form->ToolButton6Click();
    TSurfaceView* v = View(0);
    QTest::mousePress(v, Qt::LeftButton, {}, QPoint(20, 20));
    QVERIFY(form->State().PenDown);
    QTest::mouseMove(v, QPoint(-15, -25));
    // Coordinates keep being reported while the drag is outside the view, negative values
    // included.
    QCOMPARE(form->Label4->text(), QStringLiteral("X:-15  Y:-25"));
    QTest::mouseRelease(v, Qt::LeftButton, {}, QPoint(-15, -25));
    QVERIFY(!form->State().PenDown);
    QCOMPARE(form->State().FrameRight, -15);
    QCOMPARE(form->State().FrameBottom, -25);
  }

  void failedClickSkipsTheRelease() {
    auto surface = SurfaceOf(0);
    surface->Canvas();
    form->ToolButton6Click();
    QTest::mousePress(View(0), Qt::LeftButton, {}, QPoint(20, 20));
    QVERIFY(form->State().PenDown);
    // The picture turns into an icon mid-gesture: the click fails, the release never runs.
    surface->Picture().SetForeign(std::make_unique<FakeIcon>());
    QTest::mouseRelease(View(0), Qt::LeftButton, {}, QPoint(30, 30));
    QCOMPARE(messages, QStringList{U(kMsgIconResize)});
    QVERIFY(form->State().PenDown);
    QCOMPARE(form->State().FrameRight, 0);
  }

  void sizeBox_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("penSize");
    QTest::addColumn<QString>("shown");
    QTest::newRow("five") << "5" << 5 << "5";
    // Zero and negative sizes are accepted and shown unchanged; there is no range check.
    QTest::newRow("zero") << "0" << 0 << "0";
    QTest::newRow("negative") << "-3" << -3 << "-3";
  }
  void sizeBox() {
    QFETCH(QString, typed);
    QFETCH(int, penSize);
    QFETCH(QString, shown);
    form->ToolButton10Click();
    TypeIntoSizeBox(typed);
    QCOMPARE(form->State().PenSize, penSize);
    QCOMPARE(form->ComboBox1->currentText(), shown);
    // Typing without a list pick restores the tool saved by no pick: none.
    QCOMPARE(form->State().CurrentTool, toolNone);
    QCOMPARE(form->Label5->text(), U("任意の太さの直線を描画します。"));
  }

  void sizeBoxListPickKeepsTool() {
    form->ToolButton11Click();
    // Index 9 of the 11-item list is size 20. Setting the index alone emits no activated signal,
    // so it is emitted by hand as a user pick would.
    form->ComboBox1->setCurrentIndex(9);
    emit form->ComboBox1->activated(9);
    QCOMPARE(form->State().PenSize, 20);
    QCOMPARE(form->State().CurrentTool, toolEraser);
    // A list pick leaves the current tool unchanged and saves it as the tool to restore later.
    QCOMPARE(form->State().SavedTool, toolEraser);
  }

  void sizeBoxEmptiedGoesBackToSeven() {
    TypeIntoSizeBox("20");
    form->ToolButton1Click();
    // ToolButton1 turned tatami on; emptying the box below turns it off again even though the tool
    // stays toolFrame.
    QVERIFY(form->SpeedButton1->isEnabled());
    TypeIntoSizeBox("");
    // An empty box falls back to the start-up size 7, both in the text and in PenSize.
    QCOMPARE(form->ComboBox1->currentText(), QStringLiteral("7"));
    QCOMPARE(form->State().PenSize, 7);
    QVERIFY(!form->SpeedButton1->isEnabled());
    QCOMPARE(form->State().CurrentTool, toolFrame);
  }

  void sizeBoxRejectsText() {
    TypeIntoSizeBox("12");
    form->ToolButton1Click();
    messages.clear();
    TypeIntoSizeBox("abc");
    // One message per keystroke, because "a", "ab" and "abc" are each rejected; the last one
    // quotes the full text. PenSize keeps the last valid value, 12.
    QCOMPARE(messages.size(), 3);
    QCOMPARE(messages.last(), U("'abc' は整数ではありません"));
    QCOMPARE(form->State().PenSize, 12);
    QCOMPARE(form->State().CurrentTool, toolFrame);
  }

  void colorGridButtons() {
    form->ToolButton1Click();
    // Right button: background, no prompt.
    QTest::mouseClick(form->ColorGrid1, Qt::RightButton, {}, GridCell(12));
    QCOMPARE(form->State().BackColor, TColor{0xFF0000});
    QCOMPARE(form->Panel4->Color(), QColor(0, 0, 255));
    QCOMPARE(form->State().CurrentTool, toolFill);
    QVERIFY(!form->SpeedButton1->isEnabled());
    // A right click switches to fill without changing the hint, which stays on the previous tool's
    // text.
    QCOMPARE(form->Label5->text(), U("間取枠を描画します。"));
    QCOMPARE(form->State().ForeColor, TColor{0x008000});
    // Left button: foreground and the fill prompt.
    form->ToolButton1Click();
    QTest::mouseClick(form->ColorGrid1, Qt::LeftButton, {}, GridCell(9));
    QCOMPARE(form->State().ForeColor, TColor{0x0000FF});
    QCOMPARE(form->Panel3->Color(), QColor(255, 0, 0));
    QCOMPARE(form->Label5->text(), U("図形の内部を指定された色で塗りつぶします。"));
    QCOMPARE(form->State().CurrentTool, toolFill);
    QVERIFY(!form->SpeedButton1->isEnabled());
    // The same cell again: no change event (tatami stays on), the click still selects fill.
    form->ToolButton1Click();
    // Cell 9 is already the foreground colour, so no change is reported and tatami stays on, yet
    // the click alone still selects fill and shows its hint.
    QTest::mouseClick(form->ColorGrid1, Qt::LeftButton, {}, GridCell(9));
    QCOMPARE(form->State().CurrentTool, toolFill);
    QVERIFY(form->SpeedButton1->isEnabled());
    QCOMPARE(form->Label5->text(), U("図形の内部を指定された色で塗りつぶします。"));
    // The swatch selects fill and turns tatami off without a prompt.
    form->ToolButton6Click();
    form->ToolButton1Click();
    // The swatch changes only the tool and tatami, not the hint.
    QTest::mouseClick(form->Panel4, Qt::LeftButton);
    QCOMPARE(form->State().CurrentTool, toolFill);
    QVERIFY(!form->SpeedButton1->isEnabled());
    QCOMPARE(form->Label5->text(), U("間取枠を描画します。"));
  }

  void textList() {
    form->ToolButton1Click();
    form->ComboBox2->setCurrentIndex(2);
    // The text list is picked the same way as the size list: index set, then activated emitted by
    // hand. Index 2's entry becomes the text source.
    emit form->ComboBox2->activated(2);
    QCOMPARE(form->State().CurrentTool, toolText);
    QVERIFY(!form->SpeedButton1->isEnabled());
    QCOMPARE(form->TextSource(), std::string("仏間"));
    form->ToolButton1Click();
    // Typing into the text box also selects the text tool.
    QTest::keyClicks(form->ComboBox2->lineEdit(), "x");
    QCOMPARE(form->State().CurrentTool, toolText);
    QCOMPARE(form->Label5->text(), U("文字を描画します。"));
  }

  void hintLine() {
    QEvent enter(QEvent::Enter);
    // A plain Enter event is enough to put a control's hint on the status line; no real mouse
    // movement is needed.
    QCoreApplication::sendEvent(form->ToolButton("ToolButton15"), &enter);
    QCOMPARE(form->StatusText(), U("車を描きます。"));
    // A read-out written later stays while the hint does not change.
    form->SetStatusText("readout");
    QCoreApplication::sendEvent(form->ToolButton("ToolButton21"), &enter);
    QCOMPARE(form->StatusText(), QStringLiteral("readout"));
    // The line edit inside the size box has no hint of its own: the box's counts.
    QCoreApplication::sendEvent(form->ComboBox1->lineEdit(), &enter);
    QCOMPARE(form->StatusText(), U("消しゴムと任意サイズの直線の大きさを決めます。"));
    // A control without a hint in the panel clears the line.
    QCoreApplication::sendEvent(form->Label4, &enter);
    QCOMPARE(form->StatusText(), QString());
    // Leaving a control for its bare parent clears the line too.
    QCoreApplication::sendEvent(form->BitBtn1, &enter);
    QCOMPARE(form->StatusText(), U("任意の位置に下の文字を描画します。"));
    QEvent leave(QEvent::Leave);
    // The Leave is handled only after processEvents, so the line is checked after the event loop
    // has turned.
    QCoreApplication::sendEvent(form->BitBtn1, &leave);
    QCoreApplication::processEvents();
    QCOMPARE(form->StatusText(), QString());
    // A highlighted menu item shows its hint.
    form->FileSaveItem->showStatusText(form->menuBar());
    QCOMPARE(form->StatusText(), U("直前に描画した図を上書き保存します。"));
    // Tool tips only on the panel's controls.
    QCOMPARE(form->BitBtn2->toolTip(), U("文字フォントを変更します。"));
    QVERIFY(form->ToolButton("ToolButton1")->toolTip().isEmpty());
  }

  void fontDialog() {
    TFont chosen;
    chosen.Name = "IPAPGothic";
    chosen.Height = 20;
    QList<TFont> offered;
    bool confirm = true;
    // Replaces the system font dialog with a callback that records the font offered and returns
    // the chosen one or nothing. confirm is captured by reference, so the second call sees the new
    // value.
    form->SetFontDialog([&](const TFont& initial) -> std::optional<TFont> {
      offered.append(initial);
      if (!confirm) return std::nullopt;
      return chosen;
    });
    form->ToolButton1Click();
    form->BitBtn2Click();
    QCOMPARE(form->State().CurrentTool, toolText);
    QVERIFY(!form->SpeedButton1->isEnabled());
    // The chosen font is applied to the active surface's canvas, and the first offer was the
    // default 12-pixel font.
    QVERIFY(SurfaceOf(0)->Canvas().Font == chosen);
    QCOMPARE(offered.at(0).Name, std::string("ＭＳ Ｐゴシック"));
    QCOMPARE(offered.at(0).Height, 12);
    // Cancelled: the text tool all the same, the last choice offered again.
    confirm = false;
    form->ToolButton1Click();
    form->BitBtn2Click();
    // After a cancel, the font offered is the one chosen last time, and the tool still switches to
    // text.
    QVERIFY(offered.at(1) == chosen);
    QCOMPARE(form->State().CurrentTool, toolText);
    QVERIFY(!form->SpeedButton1->isEnabled());
  }

  void commandsAfterActiveImageWindowClosed() {
    // A dialog that would set height 30. The first surface keeping height 12 proves the font
    // command never reached it.
    form->SetFontDialog([](const TFont&) {
      TFont f;
      f.Height = 30;
      return std::optional<TFont>(f);
    });
    auto first = SurfaceOf(0);
    first->Canvas();
    form->FileNewItemClick();
    QCOMPARE(Active(), SurfaceOf(1));
    Window(1)->close();
    // Gone at once, before the window is actually deleted.
    QVERIFY(!Active());
    QCoreApplication::processEvents();
    form->StaticText1Click();
    form->SpeedButton1Click();
    form->BitBtn2Click();
    form->ToolButton2Click();
    // Every command here must do nothing at all with no active image: no message, no font change
    // on the remaining surface, no cursor switch on its view.
    form->Image1Click(View(0));
    form->FileSaveItemClick();
    form->CopyItemClick();
    QCOMPARE(first->Canvas().Font.Height, 12);
    QVERIFY(View(0)->cursor().shape() != Qt::CrossCursor);
    QVERIFY(messages.isEmpty());
  }

  void eraserOutlines() {
    // A positive handle means success. The outline is created as a hidden child of the active
    // view, found by the name passed in.
    const int h = form->CreateEraserOutline("newsahpe1");
    QVERIFY(h > 0);
    auto* outline = View(0)->findChild<QWidget*>("newsahpe1");
    QVERIFY(outline);
    QVERIFY(!outline->isVisible());
    form->ShowEraserOutline(h, 105, 55, 7, 7);
    QVERIFY(outline->isVisible());
    QCOMPARE(outline->geometry(), QRect(105, 55, 7, 7));
    QVERIFY(form->EraserOutlineExists(h));
    // Extreme values are kept away from overflow.
    form->ShowEraserOutline(h, INT_MAX, INT_MIN, -5, INT_MAX);
    Window(0)->close();
    // Closing the view destroys the outline with it, so the handle is no longer valid; showing or
    // destroying a dead handle is then harmless.
    QVERIFY(!form->EraserOutlineExists(h));
    form->ShowEraserOutline(h, 1, 1, 1, 1);
    form->DestroyEraserOutline(h);
    QCoreApplication::processEvents();
    // With no document open, creation fails and returns 0.
    QCOMPARE(form->CreateEraserOutline("newsahpe2"), 0);
  }

  // A press on a window that is not the active one yet: the outline follows the pointer on
  // the pressed surface, not on the active window.
  void eraserOutlineGoesOnThePressedSurface() {
    form->FileNewItemClick();
    form->ToolButton11Click();
    QCOMPARE(form->ActiveDocumentWindow(), static_cast<QMdiSubWindow*>(Window(1)));
    // The press goes to View(0) while Window(1) is still active. A press and move at (40, 30) give
    // a 7x7 outline at (45, 35) on that view only.
    form->Image1MouseDown(View(0), TMouseButton::mbLeft, 40, 30);
    form->Image1MouseMove(View(0), 40, 30);
    auto* outline = View(0)->findChild<QWidget*>("newsahpe1");
    QVERIFY(outline);
    QVERIFY(outline->isVisible());
    QCOMPARE(outline->geometry(), QRect(45, 35, 7, 7));
    QVERIFY(!View(1)->findChild<QWidget*>("newsahpe1"));
    form->Image1MouseUp(View(0), TMouseButton::mbLeft, 40, 30);
    // Releasing the button removes the outline again.
    QVERIFY(!View(0)->findChild<QWidget*>("newsahpe1"));
  }

  void repaintRectanglesAreClipped() {
    // A rectangle spanning the whole int range and one whose right and bottom are smaller than its
    // left and top must both be clipped without failing.
    form->RepaintSurface(*SurfaceOf(0), TRect{INT_MIN, INT_MIN, INT_MAX, INT_MAX});
    form->RepaintSurface(*SurfaceOf(0), TRect{5, 5, 2, 2});
    Surface stranger;
    // A surface with no view is ignored, and SurfaceWidget returns null for it.
    form->RepaintSurface(stranger, TRect{0, 0, 10, 10});
    QVERIFY(!form->SurfaceWidget(stranger));
    QCOMPARE(form->SurfaceWidget(*SurfaceOf(0)), static_cast<QWidget*>(View(0)));
  }

  void windowCommands() {
    form->FileNewItemClick();
    form->FileNewItemClick();
    form->WindowMinimizeItemClick();
    // Minimising affects every document window, not just the active one.
    for (TMDIChild* w : form->DocumentWindows()) QVERIFY(w->isMinimized());
    form->WindowArrangeItemClick();
    const int bottom = form->MdiArea()->viewport()->height();
    // Arranging lines the minimised windows up along the bottom of the viewport.
    for (TMDIChild* w : form->DocumentWindows()) QCOMPARE(w->geometry().bottom() + 1, bottom);
    for (TMDIChild* w : form->DocumentWindows()) w->showNormal();
    form->WindowTileItemClick();
    const QList<TMDIChild*> ws = form->DocumentWindows();
    for (int i = 1; i < ws.size(); ++i) {
      // After tiling, each window is checked against the one before it in list order for overlap.
      QVERIFY(!ws[i]->geometry().intersects(ws[i - 1]->geometry()));
    }
    form->WindowCascadeItemClick();
    // Close removes only the active document, leaving two of the three.
    form->FileCloseItemClick();
    QCOMPARE(form->DocumentWindows().size(), 2);
  }

  void workForAfterTheFirstExposeRunsThenInOrder() {
    // Files of the command line, then the offer of leftovers: neither before the window is up.
    QWidget window;
    window.resize(200, 100);
    // winId forces a native window without showing it, so no expose has happened yet.
    window.winId();  // the window exists but is not shown
    QStringList ran;
    AfterFirstExpose(window, &window, [&] { ran << "files"; });
    AfterFirstExpose(window, &window, [&] { ran << "offer"; });
    QTest::qWait(50);
    // Callbacks queued before the first expose wait for it, however long the event loop runs.
    QVERIFY(ran.isEmpty());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_COMPARE(ran, QStringList({"files", "offer"}));
    // Once exposed: at the next turn of the event loop.
    AfterFirstExpose(window, &window, [&] { ran << "drop"; });
    // Once the window has been exposed, a new callback does not run synchronously but at the next
    // turn of the event loop.
    QCOMPARE(ran.size(), 2);
    QTRY_COMPARE(ran.size(), 3);
  }

  void documentAreaScrollBarsFollowAResizeAtOnce() {
    // The first document window is sized for the maximised area while the area still has its
    // restored size; its scroll bar must be gone by the paint that follows the resize.
    TMdiArea area;
    area.setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area.setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area.resize(300, 200);
    QMdiSubWindow* w = area.addSubWindow(new QWidget);
    // 350 pixels of height in a 200-pixel area forces a vertical scroll bar.
    w->setGeometry(0, 0, 250, 350);
    area.show();
    QVERIFY(QTest::qWaitForWindowExposed(&area));
    QTRY_VERIFY(area.verticalScrollBar()->isVisible());
    area.resize(600, 500);
    // Checked right after resize, with no event processing, so the scroll bars must update during
    // the resize itself.
    QVERIFY(!area.verticalScrollBar()->isVisible());
    QVERIFY(!area.horizontalScrollBar()->isVisible());
  }

  void formCloseClosesActiveDocument() {
    form->FileNewItemClick();
    form->FileNewItemClick();
    auto* active = qobject_cast<TMDIChild*>(form->ActiveDocumentWindow());
    QVERIFY(active);
    // FormClose closes only the active document; the other two stay in the list.
    form->FormClose();
    QVERIFY(active->Closed());
    QCOMPARE(form->DocumentWindows().size(), 2);
    // Another window becomes active, so Close keeps working down to the last one.
    QCoreApplication::processEvents();
    // Each Close picks up whichever window became active, so two calls empty the area and a
    // further Close with nothing open is harmless.
    form->FileCloseItemClick();
    form->FileCloseItemClick();
    QVERIFY(form->DocumentWindows().isEmpty());
    QVERIFY(!form->ActiveDocumentWindow());
    form->FileCloseItemClick();
  }

  void surfaceShowsPictureUnscaledAtTopLeft() {
    TSurfaceView* v = View(0);
    auto surface = SurfaceOf(0);
    // No picture yet: the window colour only.
    QImage shot = v->grab().toImage();
    // Before any picture is set, the view shows only the palette's Base colour.
    QCOMPARE(shot.pixelColor(3, 3), v->palette().color(QPalette::Base));
    auto bmp = std::make_unique<TBitmap>(30, 20, clBlack);
    // TColor 0x0000FF is stored in the low byte and comes out as red on screen.
    bmp->ScanLine(19)[29] = ColorToPixel(0x0000FF);
    surface->Picture().SetBitmap(std::move(bmp));
    form->RefreshSurface(*surface);
    shot = v->grab().toImage();
    QCOMPARE(shot.pixelColor(0, 0), QColor(Qt::black));
    QCOMPARE(shot.pixelColor(29, 19), QColor(Qt::red));
    // The 30x20 bitmap is drawn 1:1 at the origin: column 30 and row 20 already show the
    // background.
    QCOMPARE(shot.pixelColor(30, 5), v->palette().color(QPalette::Base));
    QCOMPARE(shot.pixelColor(5, 20), v->palette().color(QPalette::Base));
    // A metafile paints itself at its display size.
    surface->Picture().SetForeign(std::make_unique<FakeMetafile>());
    shot = v->grab().toImage();
    QCOMPARE(shot.pixelColor(19, 9), QColor(Qt::blue));
    QCOMPARE(shot.pixelColor(20, 9), v->palette().color(QPalette::Base));
  }

  void windowMenuListsDocuments() {
    form->FileNewItemClick();
    emit form->Window1->aboutToShow();
    QStringList titles;
    for (QAction* a : form->Window1->actions()) titles << a->text();
    // Entries are numbered by current position, so after the first window closes, document 2 moves
    // to "&1".
    QVERIFY(titles.contains(U("&1 新規1")));
    QVERIFY(titles.contains(U("&2 新規2")));
    CloseAndSettle(Window(0));
    emit form->Window1->aboutToShow();
    titles.clear();
    for (QAction* a : form->Window1->actions()) titles << a->text();
    QVERIFY(!titles.contains(U("&1 新規1")));
    QVERIFY(titles.contains(U("&1 新規2")));
  }

  void exitClosesTheActiveDocumentAndTheWindow() {
    form->FileNewItemClick();
    form->FileNewItemClick();
    auto* active = qobject_cast<TMDIChild*>(form->ActiveDocumentWindow());
    // Exit hides the main window and closes the active document only; the other two remain and no
    // message is raised.
    form->FileExitItemClick();
    QVERIFY(!form->isVisible());
    QVERIFY(active->Closed());
    QCOMPARE(form->DocumentWindows().size(), 2);
    QVERIFY(messages.isEmpty());
  }

  void aboutBox() {
    TAboutBox* box = form->AboutBox();
    QVERIFY(!box->isVisible());
    QCOMPARE(box->windowTitle(), U("ﾊﾞｰｼﾞｮﾝ情報"));
    // Apart from the widgets, the dialog has a fixed 406x282 size and OK as its default button.
    QCOMPARE(box->size(), QSize(406, 282));
    QCOMPARE(box->Version->text(), U("Version　98"));
    QVERIFY(box->OKButton->isDefault());
    const QImage plan = TAboutBox::SamplePicture();
    QCOMPARE(plan.size(), QSize(334, 216));
    // Drawn with the tools: a wall of the house and some colour inside it.
    QCOMPARE(plan.pixelColor(9, 100), QColor(Qt::black));
    QVERIFY(plan.pixelColor(40, 40) != QColor(Qt::white));
    // It is drawn when the dialog is first shown, not at start-up, and shown from then on.
    box->show();
    const QImage shown = box->ProgramIcon->pixmap().toImage();
    box->hide();
    // The shown icon matches SamplePicture pixel for pixel once both are converted to the same
    // format.
    QCOMPARE(shown.convertToFormat(QImage::Format_RGB32),
             plan.convertToFormat(QImage::Format_RGB32));
  }
};

QTEST_MAIN(MainFormTest)
#include "mainform_test.moc"
