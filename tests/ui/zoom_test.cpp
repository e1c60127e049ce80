// Zoom on the real main window: the 表示 menu's items, shortcuts and hints; the zoom in the
// second status field; every tool on the same bitmap pixels at 50 % and 200 % as at 100 %;
// no click resizing a zoomed picture; thin lines, the grid, the tint and the eraser outline on
// the screen at their zoom; Ctrl + wheel around the pointer; scroll bars only for a zoomed
// picture larger than its window; fitting a large opened picture. The settings live in a
// folder of the test's own.
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QSettings>
#include <QToolButton>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <QtTest>

#include "app/file_commands.h"
#include "app/mainform.h"
#include "app/messages.h"
#include "app/status_field.h"
#include "documents/childwin.h"
#include "documents/surface_view.h"
#include "documents/zoom.h"
#include "drawing/tools.h"

using namespace rv;

namespace {

QString U8(const char* s) { return QString::fromUtf8(s); }

QRgb Rgb(TColor c) { return ColorToPixel(c) | 0xFF000000u; }

struct Window {
  TMainForm form;
  TMDIChild* child = nullptr;
  TSurfaceView* view = nullptr;

  explicit Window(QSize doc = {420, 320}) {
    form.resize(900, 700);
    form.show();
    if (!QTest::qWaitForWindowExposed(&form)) return;
    child = form.DocumentWindows().value(0);
    if (!child) return;
    child->resize(doc);
    view = child->View();
  }

  TBitmap& Bmp() const { return *view->SurfacePtr()->Picture().Bitmap(); }
  QSize PictureSize() const {
    const Picture& p = view->SurfacePtr()->Picture();
    return QSize(p.Width(), p.Height());
  }
  QString Field() const { return form.StatusReadout->text(); }
  QImage Shown() const { return view->grab().toImage().convertToFormat(QImage::Format_RGB32); }
  // Where bitmap pixel (x, y) starts on the widget at the present zoom and scrolling.
  QPoint At(int x, int y) const {
    return QPoint(static_cast<int>(view->Mapping().WidgetX(x)),
                  static_cast<int>(view->Mapping().WidgetY(y)));
  }
  // Zoomed about the top-left corner, so an unscrolled view stays unscrolled.
  void Zoom(rv::Zoom z) { view->SetZoom(z, QPointF(0, 0)); }

  void Tool(const char* button) { form.ToolButton(button)->click(); }
  // A drag between bitmap pixels, through the widget as the user's pointer goes.
  void Drag(QPoint from, std::initializer_list<QPoint> path) {
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, At(from.x(), from.y()));
    QPoint last = from;
    for (QPoint p : path) QTest::mouseMove(view, At((last = p).x(), p.y()));
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, At(last.x(), last.y()));
  }
  void Click(QPoint at) { QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, At(at.x(), at.y())); }
  void Wheel(QPoint at, int delta, Qt::KeyboardModifiers mods) {
    QWheelEvent e(QPointF(at), QPointF(view->mapToGlobal(at)), QPoint(), QPoint(0, delta),
                  Qt::NoButton, mods, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view, &e);
  }
  QList<QScrollBar*> ShownBars() const {
    QList<QScrollBar*> bars;
    for (QScrollBar* b : view->findChildren<QScrollBar*>()) {
      if (b->isVisible()) bars << b;
    }
    return bars;
  }
};

// What the view paints on its own (grab() paints everything, so it cannot tell).
class PaintSpy : public QObject {
 public:
  explicit PaintSpy(QWidget* w) { w->installEventFilter(this); }
  QRegion painted;

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) painted += static_cast<QPaintEvent*>(e)->region();
    return false;
  }
};

// The region the view paints by itself while events are processed.
template <class F>
QRegion PaintedBy(QWidget* w, F&& f) {
  QTest::qWait(40);  // repaints still asked for go first (a window's updates come in frames)
  PaintSpy spy(w);
  f();
  QTest::qWait(40);
  return spy.painted;
}

bool SamePixels(const TBitmap& a, const TBitmap& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      if ((a.ScanLine(y)[x] ^ b.ScanLine(y)[x]) & 0xFFFFFF) return false;
  return true;
}

bool Dark(QRgb p) { return qGray(p) < 60; }

}  // namespace

class ZoomTest : public QObject {
  Q_OBJECT

  QTemporaryDir config_;
  QTemporaryDir files_;
  QStringList messages_;

 private slots:
  void initTestCase() {
    QVERIFY(config_.isValid() && files_.isValid());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, config_.path());
  }

  void init() {
    QFile::remove(config_.filePath("Ranoveh/Ranoveh.ini"));
    messages_.clear();
    SetMessageHook([this](const QString& m) { messages_.append(m); });
  }

  void cleanup() {
    SetMessageHook({});
    QVERIFY2(messages_.isEmpty(), qPrintable(messages_.join("|")));
  }

  // The four items after the measuring ones, with their shortcuts and hints; off without a
  // document window. The shortcuts act on the active window's zoom.
  void menuShortcutsAndHints() {
    Window w;
    QVERIFY(w.view);
    QStringList items;
    for (QAction* a : w.form.View1->actions()) items << (a->isSeparator() ? "-" : a->text());
    QCOMPARE(items.mid(4), QStringList({"-", U8("拡大(&I)"), U8("縮小(&O)"), U8("100%(&0)"),
                                        U8("ウィンドウに合わせる(&F)")}));
    QAction* zoom[] = {w.form.ViewZoomInItem, w.form.ViewZoomOutItem, w.form.ViewActualSizeItem,
                       w.form.ViewFitItem};
    QCOMPARE(zoom[0]->shortcuts().value(0), QKeySequence(Qt::CTRL | Qt::Key_Plus));
    QCOMPARE(zoom[1]->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Minus));
    QCOMPARE(zoom[2]->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_0));
    for (QAction* a : zoom) {
      QVERIFY(a->isEnabled());
      a->showStatusText(w.form.menuBar());
      QVERIFY2(!w.form.StatusText().isEmpty(), qPrintable(a->text()));
      QCOMPARE(w.form.StatusText(), a->statusTip());
    }
    QCOMPARE(w.form.StatusText(), U8("図の全体がウィンドウに収まる大きさで表示します。"));

    w.form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w.form));
    QTest::keyClick(&w.form, Qt::Key_Plus, Qt::ControlModifier);
    QCOMPARE(w.view->CurrentZoom(), Zoom::Ratio(2, 1));
    QCOMPARE(w.Field(), U8("表示倍率 200 %"));
    QTest::keyClick(&w.form, Qt::Key_Minus, Qt::ControlModifier);
    QTest::keyClick(&w.form, Qt::Key_Minus, Qt::ControlModifier);
    QCOMPARE(w.Field(), U8("表示倍率 67 %"));
    QTest::keyClick(&w.form, Qt::Key_Minus, Qt::ControlModifier);
    QCOMPARE(w.Field(), U8("表示倍率 50 %"));
    QTest::keyClick(&w.form, Qt::Key_0, Qt::ControlModifier);
    QCOMPARE(w.view->CurrentZoom(), Zoom());
    QCOMPARE(w.Field(), U8("表示倍率 100 %"));
    // Read as a screen reader reads the field.
    QCOMPARE(QAccessible::queryAccessibleInterface(w.form.StatusReadout)->text(QAccessible::Name),
             U8("表示倍率 100 %"));

    // Zoom is the window's own: a second window starts at 100 % and leaves the first alone.
    w.form.ViewZoomInItem->trigger();
    w.form.FileNewItemClick();
    TSurfaceView* second = w.form.DocumentWindows().value(1)->View();
    QCOMPARE(second->CurrentZoom(), Zoom());
    w.form.ViewZoomOutItem->trigger();
    QCOMPARE(second->CurrentZoom(), Zoom::Ratio(2, 3));
    QCOMPARE(w.view->CurrentZoom(), Zoom::Ratio(2, 1));
    // The caption stays what it was.
    QCOMPARE(w.child->windowTitle(), U8("新規1"));

    for (TMDIChild* c : w.form.DocumentWindows()) c->close();
    QTRY_VERIFY(w.form.DocumentWindows().isEmpty());
    for (QAction* a : zoom) {
      QVERIFY(!a->isEnabled());
      a->trigger();  // nothing to act on, nothing happens
    }
  }

  // A frame, a fill and text put at the same bitmap pixels at 50 % and 200 % give the bitmap
  // and the read-outs they give at 100 %.
  void everyToolActsOnTheSamePixels() {
    struct Result {
      std::unique_ptr<TBitmap> bmp;
      QString label, status;
    };
    auto draw = [](rv::Zoom z) {
      Window w;
      Result r;
      if (!w.view) return r;
      // A first click at 100 % gives the picture its size at every zoom alike.
      w.Click({5, 5});
      w.Zoom(z);
      w.Drag({10, 20}, {{60, 40}, {110, 70}});
      r.label = w.form.Label4->text();
      r.status = w.form.StatusText();
      w.Tool("ToolButton4");  // a rectangle across the frame's wall
      w.Drag({100, 50}, {{150, 90}});
      w.form.ColorGrid1Click();  // the fill with the grid's colour
      w.Click({40, 40});
      w.form.BitBtn1Click();
      w.Click({30, 100});
      r.bmp = w.Bmp().Clone();
      return r;
    };
    const Result actual = draw(Zoom());
    QVERIFY(actual.bmp);
    QCOMPARE(actual.label, U8("X:110  Y:70"));
    QCOMPARE(actual.status, U8("間取りサイズ　縦・横　50 : 100　　比率 33 : 67    面積 5000"));
    for (rv::Zoom z : {Zoom::Ratio(1, 2), Zoom::Ratio(2, 1)}) {
      const Result r = draw(z);
      QVERIFY(r.bmp);
      QCOMPARE(r.label, actual.label);
      QCOMPARE(r.status, actual.status);
      QVERIFY2(SamePixels(*r.bmp, *actual.bmp), qPrintable(QString::fromStdString(z.PercentText())));
    }
  }

  // At any zoom but 100 % no click grows or cuts the picture; back at 100 % it does again.
  void noClickResizesWhenZoomed() {
    Window w;
    QVERIFY(w.view);
    const QSize client = w.view->size();
    w.Zoom(Zoom::Ratio(1, 2));
    w.Click({20, 20});
    QCOMPARE(w.PictureSize(), client);  // made at the client's size, not grown
    w.Zoom(Zoom::Ratio(2, 1));
    w.child->resize(300, 200);  // smaller: a click at 100 % would cut
    w.Click({20, 20});
    w.Drag({30, 30}, {{40, 40}});
    QCOMPARE(w.PictureSize(), client);
    w.form.ViewFitItem->trigger();
    w.Click({20, 20});
    QCOMPARE(w.PictureSize(), client);
    w.form.ViewActualSizeItem->trigger();
    w.Click({20, 20});
    QCOMPARE(w.PictureSize(), w.child->frameGeometry().size());
  }

  // One-pixel lines at odd places show black on the screen at 25 %, each on its own row or
  // column of widget pixels (4 bitmap pixels to one).
  void thinLinesShowAt25Percent() {
    Window w({520, 420});
    QVERIFY(w.view);
    w.Tool("ToolButton2");
    w.Drag({11, 101}, {{301, 101}});
    w.Drag({203, 7}, {{203, 251}});
    w.Drag({13, 300}, {{113, 399}});
    for (int i = 0; i < 4; ++i) w.form.ViewZoomOutItem->trigger();
    QCOMPARE(w.Field(), U8("表示倍率 25 %"));
    const QImage shown = w.Shown();
    for (int x = 11 / 4; x <= 300 / 4; ++x) QVERIFY2(Dark(shown.pixel(x, 101 / 4)), qPrintable(QString::number(x)));
    for (int y = 7 / 4; y <= 250 / 4; ++y) QVERIFY(Dark(shown.pixel(203 / 4, y)));
    for (int y = 300 / 4; y <= 398 / 4; ++y) {
      bool any = false;
      for (int x = 0; x < 40; ++x) any = any || Dark(shown.pixel(x, y));
      QVERIFY2(any, qPrintable(QString("slanting line, row %1").arg(y)));
    }
    // Between the lines the picture stays white.
    QCOMPARE(shown.pixel(100 / 4, 60 / 4), Rgb(clWhite));
  }

  // The grid's dotted line at 910 mm (91 pixels at 10 mm) and a measured room's tint land
  // where their pixels are shown, at 200 % and at 50 %.
  void gridAndTintFollowTheZoom() {
    Window w({520, 420});
    QVERIFY(w.view);
    w.Drag({50, 40}, {{150, 100}, {250, 190}});
    w.form.ViewGridItem->trigger();
    w.Tool("ToolButton23");
    w.Click({150, 100});
    QVERIFY(w.view->Overlay().region);
    w.Zoom(Zoom::Ratio(2, 1));
    QImage shown = w.Shown();
    // Pixel 91 is widget columns 182 and 183; the dots go down the first, every third row.
    int dots = 0;
    for (int y = 0; y < 30; ++y) dots += shown.pixel(182, y) != Rgb(clWhite);
    QCOMPARE(dots, 10);
    for (int y = 0; y < 30; ++y) QCOMPARE(shown.pixel(184, y), Rgb(clWhite));
    QVERIFY(shown.pixel(300, 210) != Rgb(clWhite));  // inside the room: tinted
    QCOMPARE(shown.pixel(101, 210), Rgb(clBlack));     // the wall at 50..53, not tinted
    QCOMPARE(shown.pixel(60, 60), Rgb(clWhite));       // outside the room
    // Taken away and measured again at this zoom: the room is painted again each time.
    QVERIFY(PaintedBy(w.view, [&] { w.Tool("ToolButton1"); }).contains(QPoint(300, 210)));
    QCOMPARE(w.Shown().pixel(300, 210), Rgb(clWhite));
    w.Tool("ToolButton23");
    QVERIFY(PaintedBy(w.view, [&] { w.Click({150, 100}); }).contains(QPoint(300, 210)));
    QVERIFY(w.Shown().pixel(300, 210) != Rgb(clWhite));
    w.Zoom(Zoom::Ratio(1, 2));
    shown = w.Shown();
    dots = 0;
    for (int y = 0; y < 18; ++y) dots += shown.pixel(45, y) != Rgb(clWhite);
    QCOMPARE(dots, 6);
    QVERIFY(shown.pixel(75, 50) != Rgb(clWhite));
    QCOMPARE(shown.pixel(10, 10), Rgb(clWhite));
    w.form.ViewGridItem->trigger();
  }

  // Ctrl + wheel zooms one level a notch, the bitmap pixel under the pointer staying under it;
  // without Ctrl at 100 % the wheel is left to the document area as before.
  void ctrlWheelZoomsAroundThePointer() {
    Window w;
    QVERIFY(w.view);
    w.Click({5, 5});
    const QPoint at(301, 157);
    const TPoint under = w.view->Mapping().PixelAt(at);
    w.Wheel(at, 120, Qt::ControlModifier);
    QCOMPARE(w.view->CurrentZoom(), Zoom::Ratio(2, 1));
    QCOMPARE(w.Field(), U8("表示倍率 200 %"));
    QCOMPARE(w.view->Mapping().PixelAt(at), under);
    w.Wheel(at, 120, Qt::ControlModifier);
    QCOMPARE(w.view->Mapping().PixelAt(at), under);
    // A fine wheel adds its steps up to a notch.
    w.Wheel(at, -60, Qt::ControlModifier);
    QCOMPARE(w.view->CurrentZoom(), Zoom::Ratio(3, 1));
    w.Wheel(at, -60, Qt::ControlModifier);
    QCOMPARE(w.view->CurrentZoom(), Zoom::Ratio(2, 1));
    QCOMPARE(w.view->Mapping().PixelAt(at), under);
    w.Wheel(at, -240, Qt::ControlModifier);
    QCOMPARE(w.view->CurrentZoom(), Zoom::Ratio(2, 3));
    w.Wheel(at, 120, Qt::ControlModifier);
    QCOMPARE(w.view->CurrentZoom(), Zoom());
    QCOMPARE(w.view->Mapping().Scroll(), QPoint());  // 100 % is never scrolled
    w.Wheel(at, 120, Qt::NoModifier);
    QCOMPARE(w.view->CurrentZoom(), Zoom());
  }

  // No scroll bars at 100 %, whatever the picture's size; a zoomed picture larger than the
  // window gets them, and drawing through a scrolled view hits the pixels under the pointer.
  void scrollBarsOnlyWhenZoomedLarger() {
    Window w;
    QVERIFY(w.view);
    const QSize client = w.view->size();
    w.Click({5, 5});  // grown to the window's outer size: larger than the client area
    QVERIFY(w.PictureSize().width() > client.width());
    QVERIFY(w.ShownBars().isEmpty());
    w.Zoom(Zoom::Ratio(1, 2));
    QVERIFY(w.ShownBars().isEmpty());
    w.Zoom(Zoom::Ratio(2, 1));
    QCOMPARE(w.ShownBars().size(), 2);
    QCOMPARE(w.view->size(), client);  // the surface itself keeps the client's size
    QVERIFY(w.view->Viewport().width() < client.width());
    for (QScrollBar* b : w.ShownBars()) b->setValue(b->maximum());
    // The bottom-right of the picture is in view now.
    const QSize picture = w.PictureSize();
    const QPoint corner = w.At(picture.width() - 1, picture.height() - 1);
    QVERIFY2(w.view->Viewport().contains(corner), qPrintable(QString("%1,%2").arg(corner.x()).arg(corner.y())));
    w.Tool("ToolButton2");
    // Only what the line changed is painted again, and all of it.
    const QRegion painted = PaintedBy(w.view, [&] {
      w.Drag({picture.width() - 40, picture.height() - 10},
             {{picture.width() - 10, picture.height() - 10}});
    });
    QVERIFY(painted.contains(QRect(w.At(picture.width() - 40, picture.height() - 10), QSize(60, 2))));
    QVERIFY(!painted.contains(w.At(picture.width() - 40, picture.height() - 30)));
    QCOMPARE(w.Bmp().Canvas().Pixel(picture.width() - 30, picture.height() - 10), clBlack);
    QCOMPARE(w.form.Label4->text(), QString("X:%1  Y:%2").arg(picture.width() - 10).arg(picture.height() - 10));
    w.form.ViewActualSizeItem->trigger();
    QVERIFY(w.ShownBars().isEmpty());
    QCOMPARE(w.view->Viewport(), w.view->rect());
    QCOMPARE(w.view->Mapping().Scroll(), QPoint());
  }

  // A 4000 x 3000 picture opened into a window: fitted, the whole of it shows without scroll
  // bars; drawn on and copied at that zoom, the clipboard gets the bitmap itself.
  void fitShowsALargePictureWhole() {
    const QString path = files_.filePath("large.png");
    QImage big(4000, 3000, QImage::Format_RGB32);
    big.fill(Qt::white);
    QVERIFY(big.save(path));
    Window w;
    QVERIFY(w.view);
    OpenPictureFileCommand(w.form, path);
    TMDIChild* opened = w.form.DocumentWindows().value(1);
    QVERIFY(opened);
    opened->resize(640, 500);
    TSurfaceView* view = opened->View();
    w.form.ViewFitItem->trigger();
    const rv::Zoom z = view->CurrentZoom();
    QCOMPARE(z, Zoom::Fit(QSize(4000, 3000), view->size()));
    QVERIFY(z < Zoom::Ratio(1, 4));
    QCOMPARE(w.Field(), U8("表示倍率 ") + QString::fromStdString(z.PercentText()) + U8(" %"));
    const QSize content = PixelMapping::ContentSize(QSize(4000, 3000), z);
    QVERIFY(content.width() <= view->width() && content.height() <= view->height());
    for (QScrollBar* b : view->findChildren<QScrollBar*>()) QVERIFY(!b->isVisible());
    // A line across the far corner, drawn at the fitted zoom, lands in the bitmap there.
    w.Tool("ToolButton2");
    const QPoint from(view->Mapping().ToWidget(TRect{3800, 2900, 3801, 2901}).topLeft());
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(view, from + QPoint(20, 0));
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, from + QPoint(20, 0));
    const TBitmap& bmp = *view->SurfacePtr()->Picture().Bitmap();
    QCOMPARE(QSize(bmp.Width(), bmp.Height()), QSize(4000, 3000));
    QCOMPARE(bmp.Canvas().Pixel(view->Mapping().PixelAt(from).X + 1, view->Mapping().PixelAt(from).Y), clBlack);
    w.form.CopyItemClick();
    const QImage copied = QApplication::clipboard()->image();
    QCOMPARE(copied.size(), QSize(4000, 3000));
    QCOMPARE(copied.pixel(view->Mapping().PixelAt(from).X + 1, view->Mapping().PixelAt(from).Y),
             Rgb(clBlack));
  }

  // The eraser's outline stands over the erased pixels at the view's zoom, through a zoom
  // change in the middle of the gesture.
  void eraserOutlineAtTheZoom() {
    Window w;
    QVERIFY(w.view);
    w.Click({5, 5});
    w.Zoom(Zoom::Ratio(2, 1));
    w.Tool("ToolButton11");
    QTest::mousePress(w.view, Qt::LeftButton, Qt::NoModifier, w.At(50, 50));
    QTest::mouseMove(w.view, w.At(60, 50) + QPoint(1, 1));
    auto* outline = w.view->findChild<QWidget*>("newsahpe1");
    QVERIFY(outline && outline->isVisible());
    QCOMPARE(outline->geometry(), QRect(w.At(65, 55), QSize(14, 14)));  // pixels 65..71, 55..61
    w.form.ViewActualSizeItem->trigger();
    QCOMPARE(outline->geometry(), QRect(65, 55, 7, 7));
    QTest::mouseRelease(w.view, Qt::LeftButton, Qt::NoModifier, QPoint(60, 50));
    QTRY_VERIFY(!w.view->findChild<QWidget*>("newsahpe1"));
  }
};

QTEST_MAIN(ZoomTest)
#include "zoom_test.moc"
