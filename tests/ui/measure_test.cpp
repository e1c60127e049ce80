// Measuring on the real main window: the read-out field while dragging and after a 面積 click,
// read as a screen reader reads it; the scale dialog; the grid and snapping kept between runs;
// room labels taken back by one undo; a dimension line saved, copied and printed without the
// grid. The settings live in a folder of the test's own, never the user's.
#include <QAccessible>
#include <QApplication>
#include <QButtonGroup>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include "app/mainform.h"
#include "app/measure_menu.h"
#include "app/messages.h"
#include "app/scale_dialog.h"
#include "app/status_field.h"
#include "app/widgets.h"
#include "documents/childwin.h"
#include "documents/dialog_hooks.h"
#include "documents/picture_io.h"
#include "documents/surface_view.h"
#include "drawing/engine.h"
#include "drawing/room_labels.h"
#include "drawing/tools.h"

using namespace rv;

namespace {

QString U8(const char* s) { return QString::fromUtf8(s); }

// The frame of "done when": 364 x 273 pixels at 10 mm.
const char* const kDoneWhenReadout = "実寸 2,730 × 3,640 mm　9.94 ㎡　6.1 帖　3.01 坪";
// The inside of a frame from (50, 40) to (250, 190): 192 x 142 pixels.
const char* const kRoomArea = "面積 2.73 ㎡　1.7 帖　0.82 坪　(27,264 ピクセル)";

struct Window {
  TMainForm form;
  TSurfaceView* view = nullptr;

  explicit Window(QSize doc = {420, 320}) {
    form.resize(900, 700);
    form.show();
    if (!QTest::qWaitForWindowExposed(&form)) return;
    TMDIChild* w = form.DocumentWindows().value(0);
    if (!w) return;
    w->resize(doc);
    view = w->View();
  }

  const TBitmap& Bmp() const { return *view->SurfacePtr()->Picture().Bitmap(); }
  // The second status field as a screen reader has it.
  QString Field() const {
    QAccessibleInterface* i = QAccessible::queryAccessibleInterface(form.StatusReadout);
    return i ? i->text(QAccessible::Name) : QString();
  }
  QImage Shown() const { return view->grab().toImage().convertToFormat(QImage::Format_RGB32); }

  void Tool(const char* button) { form.ToolButton(button)->click(); }
  void Drag(QPoint from, std::initializer_list<QPoint> path) {
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, from);
    QPoint last = from;
    for (QPoint p : path) QTest::mouseMove(view, last = p);
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, last);
  }
  void Click(QPoint at) { QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, at); }
};

bool SamePixels(const TBitmap& a, const TBitmap& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      if ((a.ScanLine(y)[x] ^ b.ScanLine(y)[x]) & 0xFFFFFF) return false;
  return true;
}

QRgb Rgb(TColor c) { return ColorToPixel(c) | 0xFF000000u; }

// A picture read back from outside (a file, the clipboard) against the bitmap.
bool SameAs(const QImage& img, const TBitmap& b) {
  if (img.size() != QSize(b.Width(), b.Height())) return false;
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x)
      if ((img.pixel(x, y) ^ b.ScanLine(y)[x]) & 0xFFFFFF) return false;
  return true;
}

}  // namespace

class MeasureTest : public QObject {
  Q_OBJECT

  QTemporaryDir config_;
  QTemporaryDir files_;
  QStringList messages_;

  QString SettingsFile() const { return config_.filePath("Ranoveh/Ranoveh.ini"); }

  // Answers the next scale dialog from inside it: each entry put in place of the old one and OK
  // pressed, then Cancel if it is still open. Returns what the dialog showed at first.
  QString AnswerScaleDialog(TMainForm& form, QStringList entries) {
    QString shown;
    QTimer::singleShot(0, this, [&] {
      auto* d = qobject_cast<TScaleDialog*>(QApplication::activeModalWidget());
      if (!d) return;
      shown = d->windowTitle() + "|" + d->Entry()->text();
      for (const QString& e : entries) {
        d->Entry()->setText(e);
        d->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        if (!d->isVisible()) return;
      }
      d->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
    });
    form.ViewScaleItem->trigger();
    return shown;
  }

 private slots:
  void initTestCase() {
    QVERIFY(config_.isValid() && files_.isValid());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, config_.path());
  }

  void init() {
    QFile::remove(SettingsFile());
    messages_.clear();
    SetMessageHook([this](const QString& m) { messages_.append(m); });
  }

  void cleanup() {
    SetMessageHook({});
    SetFileDialogHook({});
    SetPrintDialogHook({});
    SetPrinterHook({});
  }

  // Without a settings file the program is the classic one: 10 mm, no grid, no snapping,
  // the hint line as it always was; only the new field is added.
  void defaultsAndTheMenu() {
    Window w;
    QVERIFY(w.view);
    QCOMPARE(w.form.State().Measure.Scale, MeasureScale());
    QVERIFY(!w.form.State().Measure.SnapToGrid);
    QVERIFY(w.form.ViewGridItem->isCheckable() && !w.form.ViewGridItem->isChecked());
    QVERIFY(w.form.ViewSnapItem->isCheckable() && !w.form.ViewSnapItem->isChecked());
    QVERIFY(w.view->Overlay().Empty());

    // 表示 between 編集 and ｳｨﾝﾄﾞｳ, its items as the user reads them.
    QStringList titles;
    for (QAction* a : w.form.menuBar()->actions()) titles << a->text();
    QCOMPARE(titles, QStringList({U8("ﾌｧｲﾙ(&F)"), U8("編集(&E)"), U8("表示(&V)"),
                                  U8("ｳｨﾝﾄﾞｳ(&W)"), U8("ﾍﾙﾌﾟ(&H)")}));
    QStringList items;
    for (QAction* a : w.form.View1->actions()) {
      if (a->isSeparator()) continue;
      items << a->text();
      QVERIFY2(!a->statusTip().isEmpty(), qPrintable(a->text()));
    }
    // The zoom items follow (tests/ui/zoom_test.cpp).
    QCOMPARE(items.mid(0, 4), QStringList({U8("縮尺(&S)..."), U8("グリッド(&G)"),
                                           U8("グリッドに合わせる(&A)"),
                                           U8("部屋の帖数を書き込む(&J)")}));
    w.form.ViewGridItem->showStatusText(w.form.menuBar());
    QCOMPARE(w.form.StatusText(), w.form.ViewGridItem->statusTip());

    // The field sits right of the hint line; empty, it still tells what it is for.
    QVERIFY(w.form.StatusReadout->x() > w.form.StatusLine->x());
    QVERIFY(w.form.StatusReadout->text().isEmpty());
    QCOMPARE(w.Field(), U8("計測"));
    QCOMPARE(QAccessible::queryAccessibleInterface(w.form.StatusReadout)
                 ->text(QAccessible::Description),
             U8("図形の実寸や部屋の面積を表示します。"));

    // Drawing reads and writes no settings until one is changed.
    w.Drag({10, 20}, {{374, 293}});
    QVERIFY(!QFile::exists(SettingsFile()));
  }

  // The read-out while dragging, beside the classic one; it stays until the next measurement.
  void dragShowsRealSizes() {
    Window w;
    QVERIFY(w.view);
    QTest::mousePress(w.view, Qt::LeftButton, Qt::NoModifier, {10, 20});
    QTest::mouseMove(w.view, {200, 100});
    QTest::mouseMove(w.view, {374, 293});
    QCOMPARE(w.Field(), U8(kDoneWhenReadout));
    QCOMPARE(w.form.StatusReadout->text(), U8(kDoneWhenReadout));
    QCOMPARE(w.form.StatusText(),
             U8("間取りサイズ　縦・横　273 : 364　　比率 43 : 57    面積 99372"));
    QTest::mouseRelease(w.view, Qt::LeftButton, Qt::NoModifier, {374, 293});
    QCOMPARE(w.Field(), U8(kDoneWhenReadout));

    // A resting pointer's hint changes the first field only.
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(w.form.ToolButton("ToolButton2"), &enter);
    QCOMPARE(w.form.StatusText(), U8("細い直線を描画します。"));
    QCOMPARE(w.Field(), U8(kDoneWhenReadout));

    w.Tool("ToolButton2");
    w.Drag({10, 10}, {{100, 50}, {374, 10}});
    QCOMPARE(w.Field(), U8("長さ 3,640 mm"));
    w.Tool("ToolButton5");  // the ellipse measures nothing
    w.Drag({10, 10}, {{60, 60}});
    QCOMPARE(w.Field(), U8("長さ 3,640 mm"));
  }

  // 面積: the inner area of a room, tinted over the picture; no pixel, size or snapshot changes.
  void areaClickShowsTheRoom() {
    Window w;
    QVERIFY(w.view);
    w.Drag({50, 40}, {{150, 100}, {250, 190}});
    // A smaller window: a click of another tool would cut the picture now.
    w.form.DocumentWindows().value(0)->resize(300, 240);
    const auto before = w.Bmp().Clone();
    const TBitmap* snapshot = w.form.State().UndoBitmap.get();

    w.Tool("ToolButton23");
    QCOMPARE(w.form.State().CurrentTool, toolArea);
    QCOMPARE(w.form.Label5->text(), U8(kAreaHint));
    QVERIFY(!w.form.SpeedButton1->isEnabled());
    w.Click({150, 100});
    QCOMPARE(w.Field(), U8(kRoomArea));
    QVERIFY(SamePixels(w.Bmp(), *before));
    QCOMPARE(w.form.State().UndoBitmap.get(), snapshot);
    QVERIFY(w.view->Overlay().region);
    // The inside shows tinted, the wall and the picture beneath do not change.
    QImage shown = w.Shown();
    QVERIFY(shown.pixel(150, 100) != Rgb(clWhite));
    QCOMPARE(shown.pixel(50, 100), Rgb(clBlack));
    QCOMPARE(shown.pixel(20, 20), Rgb(clWhite));

    // The next press takes the tint away; a click on the wall measures the wall.
    w.Click({50, 100});
    QCOMPARE(w.Field(), U8("面積 0.49 ㎡　0.3 帖　0.15 坪　(4,860 ピクセル)"));
    QCOMPARE(w.Shown().pixel(150, 100), Rgb(clWhite));
    // Outside the room: open to the picture's edge.
    w.Click({20, 20});
    QVERIFY2(w.Field().startsWith(U8("部屋が閉じていません (")), qPrintable(w.Field()));
    QVERIFY(SamePixels(w.Bmp(), *before));
    // A tool change takes it away as well.
    w.Click({150, 100});
    QVERIFY(w.view->Overlay().region);
    w.Tool("ToolButton1");
    QVERIFY(!w.view->Overlay().region);
    QCOMPARE(w.Shown().pixel(150, 100), Rgb(clWhite));
  }

  void scaleDialogTakesGoodEntriesOnly() {
    {
      Window w;
      QVERIFY(w.view);
      // Refused entries leave the dialog open with the engine's message; cancel keeps 10.
      QCOMPARE(AnswerScaleDialog(w.form, {"0", "abc", "1000.5"}), U8("縮尺|10"));
      QCOMPARE(messages_, QStringList(3, U8(kMsgBadScale)));
      QCOMPARE(w.form.State().Measure.Scale, MeasureScale());
      QVERIFY(!QFile::exists(SettingsFile()));

      // Full-width digits as a Japanese keyboard types them.
      messages_.clear();
      QCOMPARE(AnswerScaleDialog(w.form, {"-1", U8("１２．５")}), U8("縮尺|10"));
      QCOMPARE(messages_.size(), 1);
      QCOMPARE(w.form.State().Measure.Scale.Milli(), 12500);
      w.Drag({10, 20}, {{374, 293}});
      QCOMPARE(w.Field(), U8("実寸 3,413 × 4,550 mm　15.53 ㎡　9.6 帖　4.70 坪"));
    }
    // Kept for the next run, and offered by the dialog again.
    QCOMPARE(QSettings(SettingsFile(), QSettings::IniFormat).value("measure/scale").toString(),
             QString("12.5"));
    Window again;
    QVERIFY(again.view);
    QCOMPARE(again.form.State().Measure.Scale.Milli(), 12500);
    QCOMPARE(AnswerScaleDialog(again.form, {}), U8("縮尺|12.5"));
    QCOMPARE(again.form.State().Measure.Scale.Milli(), 12500);
  }

  // The grid over every surface and snapping, both kept between runs; the bitmap never
  // holds the grid.
  void gridAndSnappingKeptBetweenRuns() {
    {
      Window w;
      QVERIFY(w.view);
      const QImage plain = w.Shown();
      w.form.ViewGridItem->trigger();
      QVERIFY(w.form.ViewGridItem->isChecked());
      QCOMPARE(w.view->Overlay().grid, std::optional(MeasureScale()));
      // 91 pixels at 10 mm: dots every third pixel along column 91 and row 182.
      const QImage grid = w.Shown();
      QVERIFY(grid.pixel(91, 30) != plain.pixel(91, 30));
      QCOMPARE(grid.pixel(91, 31), plain.pixel(91, 31));
      QVERIFY(grid.pixel(60, 182) != plain.pixel(60, 182));
      QCOMPARE(grid.pixel(60, 100), plain.pixel(60, 100));

      w.form.ViewSnapItem->trigger();
      QVERIFY(w.form.State().Measure.SnapToGrid);
      w.Drag({95, 88}, {{200, 150}, {281, 179}});
      const DrawingState& s = w.form.State();
      QCOMPARE(QList<int>({s.FrameLeft, s.FrameTop, s.FrameRight, s.FrameBottom}),
               QList<int>({91, 91, 273, 182}));
      QCOMPARE(w.Field(), U8("実寸 910 × 1,820 mm　1.66 ㎡　1.0 帖　0.50 坪"));
      QCOMPARE(w.Bmp().Canvas().Pixel(91, 30), clWhite);  // the bitmap has no grid

      // A new document shows the grid too.
      w.form.FileNewItem->trigger();
      auto* second = qobject_cast<TMDIChild*>(w.form.ActiveDocumentWindow());
      QVERIFY(second && second->View()->Overlay().grid);
    }
    QSettings kept(SettingsFile(), QSettings::IniFormat);
    QCOMPARE(kept.value("measure/grid").toString(), QString("true"));
    QCOMPARE(kept.value("measure/snap").toString(), QString("true"));
    {
      Window w;
      QVERIFY(w.view);
      QVERIFY(w.form.ViewGridItem->isChecked() && w.form.ViewSnapItem->isChecked());
      QVERIFY(w.form.State().Measure.SnapToGrid);
      QVERIFY(w.view->Overlay().grid);
      w.form.ViewGridItem->trigger();
      w.form.ViewSnapItem->trigger();
      QVERIFY(w.view->Overlay().Empty());
      // Snapping off: the pointer's own points again.
      w.Drag({95, 88}, {{281, 179}});
      QCOMPARE(w.form.State().FrameLeft, 95);
    }
    Window off;
    QVERIFY(off.view);
    QVERIFY(!off.form.ViewGridItem->isChecked() && !off.form.State().Measure.SnapToGrid);
  }

  // A settings file that cannot be written: the status line says so, the setting holds for
  // this run.
  void unwritableSettingsAreReported() {
    QTemporaryDir blocked;
    QFile plain(blocked.filePath("file"));
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.close();
    // A folder inside a plain file cannot be made, not even by root.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, blocked.filePath("file/config"));
    {
      Window w;
      QVERIFY(w.view);
      w.form.ViewGridItem->trigger();
      QVERIFY(w.view->Overlay().grid);
      QVERIFY2(w.form.StatusLine->text().startsWith(U8("設定を保存できませんでした: ")),
               qPrintable(w.form.StatusLine->text()));
      QVERIFY(w.form.StatusLine->text().contains(blocked.filePath("file/config")));
    }
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, config_.path());
    Window w;
    QVERIFY(w.view);
    w.form.ViewGridItem->trigger();
    QVERIFY(!w.form.StatusLine->text().startsWith(U8("設定を保存できませんでした")));
  }

  // 部屋の帖数を書き込む: every closed room gets its 帖, one undo takes them all back.
  void roomLabelsGoWithOneUndo() {
    Window w;
    QVERIFY(w.view);
    w.form.ViewLabelRoomsItem->trigger();  // a white picture has no closed room
    QCOMPARE(messages_, QStringList({U8(kMsgNoClosedRoom)}));
    w.Drag({20, 20}, {{200, 150}});
    w.Drag({220, 20}, {{380, 280}});
    const auto before = w.Bmp().Clone();
    w.form.StaticText1->setEnabled(false);
    w.form.ViewLabelRoomsItem->trigger();
    QCOMPARE(messages_.size(), 1);
    QVERIFY(w.form.StaticText1->isEnabled());
    const auto plan = PlanRoomLabels(*before, w.Bmp().Canvas().Font, MeasureScale());
    QCOMPARE(plan.size(), std::size_t{2});
    QCOMPARE(plan[0].text, std::string("1.3帖"));
    QCOMPARE(plan[1].text, std::string("2.4帖"));
    int ink = 0;
    for (const RoomLabel& l : plan)
      for (int y = l.at.Y; y < l.at.Y + l.size.height; ++y)
        for (int x = l.at.X; x < l.at.X + l.size.width; ++x)
          ink += w.Bmp().Canvas().Pixel(x, y) == clBlack;
    QVERIFY(ink > 20);
    // What the surface shows follows the bitmap.
    const RoomLabel& first = plan[0];
    bool shownInk = false;
    const QImage shown = w.Shown();
    for (int y = first.at.Y; y < first.at.Y + first.size.height; ++y)
      for (int x = first.at.X; x < first.at.X + first.size.width; ++x)
        shownInk |= shown.pixel(x, y) == Rgb(clBlack);
    QVERIFY(shownInk);

    QTest::mouseClick(w.form.StaticText1, Qt::LeftButton);
    QVERIFY(SamePixels(w.Bmp(), *before));
  }

  // A dimension line is an ordinary figure: saved, copied and printed as drawn, without the
  // grid or a highlight that show over it.
  void dimensionLineSavedCopiedAndPrinted() {
    int printed = 0;
    SetFileDialogHook([this](QWidget*, const FileDialogRequest&) -> std::optional<QString> {
      return files_.filePath("dim.bmp");
    });
    SetPrintDialogHook([](QWidget*, QPrinter&) { return true; });
    SetPrinterHook([&](QPrinter& p) {
      p.setOutputFormat(QPrinter::PdfFormat);
      p.setOutputFileName(files_.filePath(QString("dim%1.pdf").arg(++printed)));
      return true;
    });
    Window w;
    QVERIFY(w.view);
    w.Tool("ToolButton24");
    QCOMPARE(w.form.State().CurrentTool, toolDimension);
    QCOMPARE(w.form.Label5->text(), U8(kDimensionHint));
    w.Drag({100, 60}, {{150, 60}, {200, 60}});
    QCOMPARE(w.Field(), U8("長さ 1,000 mm"));
    QCOMPARE(w.Bmp().Canvas().Pixel(150, 60), clBlack);
    QCOMPARE(w.Bmp().Canvas().Pixel(100, 56), clBlack);  // the tick
    int text = 0;  // "1,000" above the middle
    for (int y = 30; y < 57; ++y)
      for (int x = 120; x < 180; ++x) text += w.Bmp().Canvas().Pixel(x, y) == clBlack;
    QVERIFY(text > 10);
    const auto drawn = w.Bmp().Clone();

    w.form.ViewGridItem->trigger();
    w.Tool("ToolButton23");
    w.Click({30, 150});  // the whole white outside, tinted
    QVERIFY(w.view->Overlay().region && w.view->Overlay().grid);

    w.form.FileSaveAsItem->trigger();
    QVERIFY2(messages_.isEmpty(), qPrintable(messages_.join("; ")));
    const QImage saved = QImage(files_.filePath("dim.bmp")).convertToFormat(QImage::Format_RGB32);
    QVERIFY(SameAs(saved, *drawn));

    w.form.CopyItem->trigger();
    QVERIFY(SameAs(QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32),
                   *drawn));

    w.form.Print1->trigger();
    QCOMPARE(printed, 1);
    if (QStandardPaths::findExecutable("pdftoppm").isEmpty()) QSKIP("no pdftoppm");
    QProcess p;
    // Three page pixels to a picture pixel, so each picture pixel has one wholly its own.
    p.start("pdftoppm", {"-r", "288", "-png", "-singlefile", files_.filePath("dim1.pdf"),
                         files_.filePath("page")});
    QVERIFY(p.waitForFinished(30000) && p.exitCode() == 0);
    const QImage page(files_.filePath("page.png"));
    QVERIFY(!page.isNull());
    // The picture's top-left lies 7.0556 mm in from the paper's corner.
    const double origin = 7.0556 / 25.4 * 288;
    auto gray = [&](int x, int y) {
      return qGray(page.pixel(int(origin + (x + 0.5) * 3), int(origin + (y + 0.5) * 3)));
    };
    auto dark = [&](int x, int y) { return gray(x, y) < 100; };
    auto light = [&](int x, int y) { return gray(x, y) > 200; };
    QVERIFY(dark(150, 60));
    QVERIFY(dark(110, 60));
    QVERIFY(light(150, 80));
    for (int y = 90; y < 120; ++y) QVERIFY2(light(91, y), qPrintable(QString::number(y)));
    QVERIFY(light(30, 150));
  }

  // The two buttons after the colour grid, in the tools' group, told apart by a screen reader.
  void measureToolButtons() {
    Window w;
    QVERIFY(w.view);
    const int gridEnd = w.form.ColorGrid1->geometry().right();
    struct Case {
      const char* name;
      const char* accessible;
      const char* hint;
      int tool;
    };
    for (const Case& c : {Case{"ToolButton23", "面積", kAreaHint, toolArea},
                          Case{"ToolButton24", "寸法線", kDimensionHint, toolDimension}}) {
      QToolButton* b = w.form.ToolButton(c.name);
      QVERIFY2(b, c.name);
      QVERIFY(b->geometry().left() > gridEnd);
      QCOMPARE(b->group(), w.form.ToolButtonGroup);
      QVERIFY(!b->icon().isNull());
      QAccessibleInterface* i = QAccessible::queryAccessibleInterface(b);
      QCOMPARE(i->text(QAccessible::Name), U8(c.accessible));
      QCOMPARE(i->text(QAccessible::Description), U8(c.hint));
      QEvent enter(QEvent::Enter);
      QCoreApplication::sendEvent(b, &enter);
      QCOMPARE(w.form.StatusText(), U8(c.hint));
      QTest::mouseClick(b, Qt::LeftButton);
      QCOMPARE(w.form.State().CurrentTool, c.tool);
      QVERIFY(b->isChecked() && !w.form.ToolButton("ToolButton1")->isChecked());
    }
    // The classic buttons keep their places.
    QCOMPARE(w.form.ToolButton("ToolButton10")->geometry().left(), 369);
    QCOMPARE(w.form.ColorGrid1->geometry().left(), 488);
  }

  // The whole of "done when" in one go on a plan drawn to the grid. With RANOVEH_README_SHOT
  // set to a file name, the window is saved there as the README's picture.
  void measuredPlanEndToEnd() {
    Window w({740, 470});
    QVERIFY(w.view);
    QCOMPARE(AnswerScaleDialog(w.form, {"10"}), U8("縮尺|10"));
    w.form.ViewGridItem->trigger();
    w.form.ViewSnapItem->trigger();
    // Two rooms on the 910 mm grid: 3,640 x 2,730 and 1,820 x 2,730.
    QTest::mousePress(w.view, Qt::LeftButton, Qt::NoModifier, {93, 88});
    QTest::mouseMove(w.view, {300, 300});
    QTest::mouseMove(w.view, {452, 366});
    QCOMPARE(w.Field(), U8(kDoneWhenReadout));
    QTest::mouseRelease(w.view, Qt::LeftButton, Qt::NoModifier, {452, 366});
    w.Drag({458, 95}, {{640, 360}});
    w.form.ViewSnapItem->trigger();
    // Dimension lines above and left of the first room.
    w.Tool("ToolButton24");
    w.Drag({91, 60}, {{455, 60}});
    QCOMPARE(w.Field(), U8("長さ 3,640 mm"));
    w.Drag({50, 91}, {{50, 364}});
    QCOMPARE(w.Field(), U8("長さ 2,730 mm"));

    w.form.ViewLabelRoomsItem->trigger();
    QVERIFY2(messages_.isEmpty(), qPrintable(messages_.join("; ")));
    const auto labelled = w.Bmp().Clone();
    w.Tool("ToolButton23");
    w.Click({540, 300});
    QVERIFY2(w.Field().startsWith(U8("面積 4.")), qPrintable(w.Field()));
    QVERIFY(w.Field().endsWith(U8(" ピクセル)")));

    // The field is wide enough for its text beside the hint line.
    QCoreApplication::processEvents();
    QVERIFY(w.form.StatusReadout->width() >= w.form.StatusReadout->sizeHint().width());
    const QString shot = qEnvironmentVariable("RANOVEH_README_SHOT");
    if (!shot.isEmpty()) {
      w.form.setWindowState(Qt::WindowNoState);
      w.form.resize(800, 620);
      QTest::qWait(50);
      QVERIFY(w.form.grab().save(shot));
    }

    // One undo takes every label back; the rooms stay.
    w.form.StaticText1Click();
    QVERIFY(!SamePixels(w.Bmp(), *labelled));
    QCOMPARE(w.Bmp().Canvas().Pixel(91, 200), clBlack);
    w.form.ViewLabelRoomsItem->trigger();
    QVERIFY(SamePixels(w.Bmp(), *labelled));
  }
};

QTEST_MAIN(MeasureTest)
#include "measure_test.moc"
