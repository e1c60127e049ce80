// The main window as a screen reader sees it through QAccessible: every control named and
// described, the tool buttons after their tools, one child per colour cell, the lines the
// program writes to, the drawing surfaces, and the actions that let it be used without a mouse.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QToolButton>
#include <QtTest>

#include "app/aboutbox.h"
#include "app/accessibility.h"
#include "app/form_style.h"
#include "app/mainform.h"
#include "app/messages.h"
#include "app/widgets.h"
#include "documents/childwin.h"
#include "documents/surface_view.h"
#include "drawing/tools.h"

using namespace rv;

namespace {

QAccessibleInterface* Iface(QObject* o) { return QAccessible::queryAccessibleInterface(o); }
QString Name(QObject* o) { return Iface(o)->text(QAccessible::Name); }
QString Description(QObject* o) { return Iface(o)->text(QAccessible::Description); }

// Checks that the interface offers the action before invoking it, so a missing action fails with
// the control's name and the action's name instead of doing nothing.
void Act(QAccessibleInterface* iface, const QString& action) {
  QVERIFY2(iface->actionInterface(), qPrintable(iface->text(QAccessible::Name)));
  QVERIFY2(iface->actionInterface()->actionNames().contains(action),
           qPrintable(iface->text(QAccessible::Name) + " " + action));
  iface->actionInterface()->doAction(action);
}

}  // namespace

class AccessibilityTest : public QObject {
  Q_OBJECT

  TMainForm* form = nullptr;
  // Collects every message sent to the hook installed in init; it is cleared before each test.
  QStringList messages;

  // Returns the surface view of the i-th document window; at() assumes that many windows are open.
  TSurfaceView* View(int i) { return form->DocumentWindows().at(i)->View(); }

 private slots:
  // The hook is installed before the form is built, so messages written during construction are
  // recorded. Waiting for exposure gives the on-screen geometry that later rectangle checks rely
  // on.
  void init() {
    messages.clear();
    SetMessageHook([this](const QString& m) { messages << m; });
    form = new TMainForm;
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form));
  }
  // Each test gets a fresh form; the hook is reset to an empty function only after the form is
  // gone.
  void cleanup() {
    delete form;
    form = nullptr;
    SetMessageHook({});
  }

  // What a user operates or reads, on the window and in the version dialog.
  void everyControlHasANameAndADescription() {
    // Gathers widgets of the kinds a user operates or reads. Hidden ones are skipped unless they
    // belong to the version dialog, which is checked even while it is closed.
    QList<QWidget*> controls;
    for (QWidget* w : form->findChildren<QWidget*>()) {
      const bool control = qobject_cast<QAbstractButton*>(w) || qobject_cast<QComboBox*>(w) ||
                           qobject_cast<QLineEdit*>(w) || qobject_cast<QLabel*>(w) ||
                           qobject_cast<QGroupBox*>(w) || qobject_cast<TColorGrid*>(w) ||
                           qobject_cast<TClickPanel*>(w) || qobject_cast<TSurfaceView*>(w);
      // The combo boxes' lists exist only while they are open and are Qt's own.
      if (control && (w->isVisible() || w->window() == form->AboutBox())) controls << w;
    }
    // The MDI area's scroll bars are added by hand because the filter above does not match them.
    controls << form->MdiArea()->horizontalScrollBar() << form->MdiArea()->verticalScrollBar();
    // Guards against the filter matching too little: more than 40 controls must be found.
    QVERIFY(controls.size() > 40);
    for (QWidget* w : controls) {
      const QString what = w->objectName() + " " + w->metaObject()->className();
      // trimmed() makes a name or description of only whitespace count as empty.
      QVERIFY2(!Name(w).trimmed().isEmpty(), qPrintable(what));
      QVERIFY2(!Description(w).trimmed().isEmpty(), qPrintable(what));
    }
  }

  void toolButtonsAreNamedAfterTheirToolsAndPickThemWhenPressed() {
    // Expected names, in the order ToolButtons() lists its entries. The count is compared first,
    // so names[i++] stays in range.
    const QStringList names = {"間取枠", "矩形", "開き戸", "開口部", "便器 (左右方向)",
                               "便器 (上下方向)", "細い直線", "円・楕円", "角無し矩形", "植木",
                               "ドア (左吊り)", "ドア (右吊り)", "車 (上下方向)",
                               "車 (左右方向)", "消しゴム", "任意の太さの直線"};
    QCOMPARE(qsizetype(ToolButtons().size()), names.size());
    int i = 0;
    for (const ToolButtonInfo& info : ToolButtons()) {
      QToolButton* b = form->ToolButton(info.name);
      QCOMPARE(Name(b), names[i++]);
      // Each description must equal the hint text from the same table entry.
      QCOMPARE(Description(b), U(info.hint));
    }
    // Pressed or toggled by a screen reader, a button picks its tool as a click does.
    QAccessibleInterface* rect = Iface(form->ToolButton("ToolButton6"));
    // Toggling through accessibility must act like a click. It selects the tool, updates the
    // description label and checks this button while ToolButton1 is no longer checked.
    Act(rect, QAccessibleActionInterface::toggleAction());
    QCOMPARE(form->State().CurrentTool, toolRectangle);
    QCOMPARE(form->Label5->text(), U("矩形を描画します。"));
    QVERIFY(rect->state().checked);
    QVERIFY(!Iface(form->ToolButton("ToolButton1"))->state().checked);
    // The press action must do the same for another button.
    Act(Iface(form->ToolButton("ToolButton21")), QAccessibleActionInterface::pressAction());
    QCOMPARE(form->State().CurrentTool, toolCarSide);
    QVERIFY(form->ToolButton("ToolButton21")->isChecked());
  }

  void eachColourCellIsAChildThatPicksItsColour() {
    QAccessibleInterface* grid = Iface(form->ColorGrid1);
    QCOMPARE(grid->role(), QAccessible::ColorChooser);
    QCOMPARE(grid->childCount(), 16);
    const QStringList colours = {"黒", "暗い赤", "暗い緑", "オリーブ", "紺", "紫", "青緑", "銀色",
                                 "灰色", "赤", "黄緑", "黄色", "青", "赤紫", "水色", "白"};
    // The grid's area in global coordinates, because accessible rect() values are global.
    const QRect whole(form->ColorGrid1->mapToGlobal(QPoint(0, 0)), form->ColorGrid1->size());
    for (int i = 0; i < 16; ++i) {
      QAccessibleInterface* cell = grid->child(i);
      // Asking twice must return the same pointer, so cell interfaces are kept rather than made
      // anew.
      QCOMPARE(cell, grid->child(i));  // one interface per cell, kept
      QCOMPARE(cell->text(QAccessible::Name), colours[i]);
      QCOMPARE(cell->parent(), grid);
      QCOMPARE(grid->indexOfChild(cell), i);
      QVERIFY(whole.contains(cell->rect()));
      // Hit testing at a cell's centre must lead back to that very cell.
      QCOMPARE(grid->childAt(cell->rect().center().x(), cell->rect().center().y()), cell);
    }
    QVERIFY(grid->child(2)->text(QAccessible::Description).startsWith(U("いまの前景色")));
    QVERIFY(grid->child(1)->text(QAccessible::Description).startsWith(U("いまの背景色")));

    // The press action as a left click, the other as a right click.
    form->ToolButton1Click();
    // ToolButton1Click resets the tool first, so the switch to the fill tool can be seen. Pressing
    // cell 9 acts as a left click: it sets the foreground index, the Panel3 colour and its
    // description.
    Act(grid->child(9), QAccessibleActionInterface::pressAction());
    QCOMPARE(form->ColorGrid1->ForegroundIndex(), 9);
    QCOMPARE(form->Panel3->Color(), QColor(255, 0, 0));
    QCOMPARE(form->State().CurrentTool, toolFill);
    QCOMPARE(form->Label5->text(), U("図形の内部を指定された色で塗りつぶします。"));
    QVERIFY(Description(form->Panel3).contains(U("赤です")));
    form->ToolButton1Click();
    // The custom SetBackground action acts as a right click. It sets background index 12 and
    // leaves the tool alone, so Label5 keeps ToolButton1's text.
    Act(grid->child(12), U("SetBackground"));
    QCOMPARE(form->ColorGrid1->BackgroundIndex(), 12);
    QCOMPARE(form->State().BackColor, TColor{0xFF0000});
    QCOMPARE(form->Label5->text(), U("間取枠を描画します。"));  // as a right click leaves it
    QVERIFY(Description(form->Panel4).contains(U("青です")));
    QVERIFY(grid->child(12)->text(QAccessible::Description).startsWith(U("いまの背景色")));
    // The current-background mark moves from cell 1 to cell 12 rather than appearing on both.
    QVERIFY(!grid->child(1)->text(QAccessible::Description).startsWith(U("いま")));

    // With every document closed the grid is disabled, and so are its cells' actions.
    form->DocumentWindows().first()->close();
    // Polls, because the grid is disabled only after the close has gone through the event loop.
    QTRY_VERIFY(!form->ColorGrid1->isEnabled());
    QVERIFY(grid->child(3)->state().disabled);
    // A disabled cell lists no actions, so Act would fail on it.
    QVERIFY(grid->child(3)->actionInterface()->actionNames().isEmpty());
  }

  void theLinesTheProgramWritesToSayWhatTheyHold() {
    // Each name is a fixed prefix, followed by ": " and the current text once there is any.
    QCOMPARE(Name(form->Label5), U("ツールの説明"));
    form->ToolButton6Click();
    QCOMPARE(Name(form->Label5), U("ツールの説明: 矩形を描画します。"));
    // The pointer readout and the application hint are set through the form's setters, and the
    // names follow them.
    form->SetPointerReadout("X: 30  Y: 40");
    QCOMPARE(Name(form->Label4), U("ポインタ位置: X: 30  Y: 40"));
    form->SetApplicationHint(U("消しゴムです。"));
    QCOMPARE(Name(form->StatusLine), U("ステータス行: 消しゴムです。"));
    QCOMPARE(Iface(form->StatusLine)->role(), QAccessible::StaticText);
  }

  void surfacesAreNamedAfterTheirWindows() {
    // A new document's view is a canvas named after its window, described as blank until something
    // is drawn.
    QAccessibleInterface* first = Iface(View(0));
    QCOMPARE(first->role(), QAccessible::Canvas);
    QCOMPARE(first->text(QAccessible::Name), U("図 新規1"));
    QVERIFY(first->text(QAccessible::Description).startsWith(U("白紙")));
    form->ToolButton2Click();
    // After one click with ToolButton2's tool, the description starts with the picture's width and
    // height, read from the surface itself.
    QTest::mouseClick(View(0), Qt::LeftButton, {}, QPoint(5, 5));
    const auto surface = View(0)->SurfacePtr();
    QVERIFY(first->text(QAccessible::Description)
                .startsWith(U("幅 %1 × 高さ %2 ピクセル")
                                .arg(surface->Picture().Width())
                                .arg(surface->Picture().Height())));
    // A second document gets the next number in its name, and its subwindow also carries a
    // description.
    form->FileNewItemClick();
    QCOMPARE(Name(View(1)), U("図 新規2"));
    QVERIFY(!Description(form->DocumentWindows().at(1)).isEmpty());
  }

  // The undo box and the swatches are no buttons to Qt; a screen reader presses them all the same.
  void clickableBoxesHaveAPressAction() {
    // StaticText1 reports itself as a button. While nothing can be undone, it lists no actions.
    QAccessibleInterface* undo = Iface(form->StaticText1);
    QCOMPARE(undo->role(), QAccessible::Button);
    QCOMPARE(undo->text(QAccessible::Name), U("元に戻す"));
    QVERIFY(undo->actionInterface()->actionNames().isEmpty());  // disabled at start
    form->ToolButton2Click();
    // Drags from (10,10) to (60,50), which turns pixel (10,10) black. The press action must then
    // undo the stroke back to white.
    QTest::mousePress(View(0), Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseMove(View(0), QPoint(60, 50));
    QTest::mouseRelease(View(0), Qt::LeftButton, {}, QPoint(60, 50));
    const auto surface = View(0)->SurfacePtr();
    QCOMPARE(surface->Canvas().Pixel(10, 10), clBlack);
    Act(undo, QAccessibleActionInterface::pressAction());
    QCOMPARE(surface->Canvas().Pixel(10, 10), clWhite);

    // Pressing the Panel4 swatch switches to the fill tool and leaves SpeedButton1 disabled.
    Act(Iface(form->Panel4), QAccessibleActionInterface::pressAction());
    QCOMPARE(form->State().CurrentTool, toolFill);
    QVERIFY(!form->SpeedButton1->isEnabled());
  }

  void comboBoxesKeepTheirNamesAndShowTheirTextAsTheValue() {
    // The combo box keeps its own accessible name and reports its edit text as the value.
    QAccessibleInterface* size = Iface(form->ComboBox1);
    QCOMPARE(size->role(), QAccessible::ComboBox);
    QCOMPARE(size->text(QAccessible::Name), U("大きさ"));
    QCOMPARE(size->text(QAccessible::Value), U("7"));
    // It has two children: the popup list at index 0 and the line edit at index 1.
    QCOMPARE(size->childCount(), 2);
    QCOMPARE(size->child(1)->object(), form->ComboBox1->lineEdit());
    QCOMPARE(size->indexOfChild(size->child(1)), 1);
    QCOMPARE(size->child(0)->object(), form->ComboBox1->view());
    // The popup opens asynchronously, hence QTRY_VERIFY. It is closed again so it does not outlive
    // the check.
    Act(size, QAccessibleActionInterface::showMenuAction());
    QTRY_VERIFY(form->ComboBox1->view()->isVisible());
    QVERIFY(size->state().expanded);
    form->ComboBox1->hidePopup();
    QCOMPARE(Name(form->ComboBox2), U("描く文字"));
    QCOMPARE(Iface(form->ComboBox2)->text(QAccessible::Value), U("文字を入力してください。"));
  }
};

// Creates the application object and runs each private slot as a test, with init before it and
// cleanup after it.
QTEST_MAIN(AccessibilityTest)
#include "accessibility_test.moc"
