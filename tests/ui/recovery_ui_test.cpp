// Autosave on the real main window: pictures left by a program that ended without saving are
// offered at start, closed windows are reopened from ﾌｧｲﾙ > 閉じた図を開く, a picture opened
// from a file is not kept until drawn on, and a failing autosave only says so in the status
// line. Each case has a recovery folder of its own.
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <memory>

#include "app/mainform.h"
#include "app/messages.h"
#include "app/recovery_dialogs.h"
#include "app/recovery_ui.h"
#include "documents/bmp_codec.h"
#include "documents/childwin.h"
#include "documents/dialog_hooks.h"
#include "documents/surface_view.h"

using namespace rv;

namespace {

QString U(const char* s) { return QString::fromUtf8(s); }

QImage ImageOf(const TBitmap& b) {
  // The QImage is built over the bitmap's own bits with the bitmap's stride, so copy() is needed:
  // without it the image would still point into the TBitmap's memory and break once that bitmap is
  // freed or drawn on. Comparisons then go pixel by pixel through QImage equality.
  return QImage(reinterpret_cast<const uchar*>(b.Bits()), b.Width(), b.Height(), b.BytesPerLine(),
                QImage::Format_RGB32)
      .copy();
}

// A picture that differs with its seed.
std::unique_ptr<TBitmap> Pattern(unsigned seed, int w, int h) {
  // Five rectangles with seed-mixed colours masked to 24 bits and pen widths 1 to 5. Each top-left
  // is taken modulo the size so it lies inside the picture, though the rectangle may run past the
  // edge. For seed 1 at 300 x 200, i = 0 gives x = 7, y = 13 and a rectangle from (7, 13) to (107,
  // 79).
  auto b = std::make_unique<TBitmap>(w, h);
  TCanvas& c = b->Canvas();
  for (unsigned i = 0; i < 5; ++i) {
    c.Pen.Color = (seed * 2654435761u + i * 40503u) & 0xFFFFFF;
    c.Brush.Color = (seed * 40503u + i * 2654435761u) & 0xFFFFFF;
    c.Pen.SetWidth(1 + static_cast<int>(i));
    const int x = static_cast<int>((seed * 7 + i * 31) % static_cast<unsigned>(w));
    const int y = static_cast<int>((seed * 13 + i * 17) % static_cast<unsigned>(h));
    c.Rectangle(x, y, x + w / 3, y + h / 3);
  }
  return b;
}

}  // namespace

// Each case runs against a fresh state folder and replaces the form's dialogs with hooks that
// record what they were given and answer from the fields below.
class RecoveryUiTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<QTemporaryDir> state;
  std::unique_ptr<TMainForm> form;
  QStringList messages;
  // One entry per call of the restore-offer hook, holding the pictures it offered.
  QList<QList<RecoveryEntry>> offers;
  // One entry per call of the closed-picture hook, holding the list it would have shown.
  QList<QList<RecoveryEntry>> lists;
  // What the restore-offer hook answers: true restores the offered pictures.
  bool restore = true;
  // The index the closed-picture hook picks; empty means nothing is reopened.
  std::optional<int> reopen;

  // LeaveBehind and the checks on the form's store must use this same folder, or the form would
  // see nothing left behind.
  QString Root() const { return state->path() + "/ranoveh/recovery"; }

  // Start must come after init has set the environment and hooks, since the form reads the
  // recovery folder and makes its offer while starting.
  void Start() {
    form = std::make_unique<TMainForm>();
    form->resize(900, 700);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    QTest::qWait(50);  // the offer comes once the window shows
  }

  // value() gives null past the end, but Bitmap dereferences it, so callers must ask only for
  // windows that exist.
  TMDIChild* Window(int i) { return form->DocumentWindows().value(i); }
  const TBitmap* Bitmap(int i) { return Window(i)->View()->SurfacePtr()->Picture().Bitmap(); }

  // The move through the midpoint gives the tool a motion event between press and release, as a
  // real drag would.
  void Drag(int i, QPoint from, QPoint to) {
    TSurfaceView* view = Window(i)->View();
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(view, (from + to) / 2);
    QTest::mouseMove(view, to);
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, to);
  }

  // Ticking by hand makes autosave timing independent of the saver's own timer; WaitForIdle makes
  // sure the files are written before the case looks at them.
  void Autosave() {
    form->Recovery().Saver().Tick();
    QVERIFY(form->Recovery().Saver().WaitForIdle());
  }

  // Posted deferred deletions are flushed so a closed window is gone from DocumentWindows before
  // the next check.
  void CloseWindow(int i) {
    Window(i)->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // Answers the next modal dialog, whenever it comes up.
  void WhenModal(std::function<void(QWidget*)> act) {
    // A modal dialog blocks inside the call that opens it, so a 10 ms timer parented to the test
    // looks for it. The timer is stopped and released before act runs, so a second modal opened by
    // act is not answered by this same handler.
    auto* poll = new QTimer(this);
    connect(poll, &QTimer::timeout, this, [poll, act] {
      if (QWidget* w = QApplication::activeModalWidget()) {
        poll->stop();
        poll->deleteLater();
        act(w);
      }
    });
    poll->start(10);
  }

  // Pictures kept by a program that then died: its store and autosaver end without Shutdown.
  void LeaveBehind(const QList<TBitmap*>& pictures) {
    RecoveryStore store(Root());
    Autosaver saver(store, {.poll_ms = 0});
    int doc = 0;
    // Documents are numbered from 1, and each getter hands back its picture on every tick.
    for (TBitmap* b : pictures) saver.Track(++doc, [b] { return b; });
    saver.Tick();
    QVERIFY(saver.WaitForIdle());
  }

 private slots:
  // The environment variable is set before any form exists, so the form's recovery folder lands
  // inside this case's temporary directory.
  void init() {
    state = std::make_unique<QTemporaryDir>();
    QVERIFY(state->isValid());
    qputenv("XDG_STATE_HOME", state->path().toLocal8Bit());
    messages.clear();
    offers.clear();
    lists.clear();
    restore = true;
    reopen.reset();
    SetMessageHook([this](const QString& m) { messages.append(m); });
    SetRestoreOfferHook([this](QWidget*, const QList<RecoveryEntry>& left) {
      offers.append(left);
      return restore;
    });
    SetClosedPictureHook([this](QWidget*, const QList<RecoveryEntry>& closed) {
      lists.append(closed);
      return reopen;
    });
  }

  // The form goes first, while the hooks still record and the folder still exists, so anything it
  // does on shutdown lands in this case's directory.
  void cleanup() {
    form.reset();
    SetMessageHook({});
    SetRestoreOfferHook({});
    SetClosedPictureHook({});
    state.reset();
  }

  void startsAsBeforeWithNothingLeftAndTheMenuHasTheNewItem() {
    Start();
    QVERIFY(offers.isEmpty());
    QCOMPARE(form->DocumentWindows().size(), 1);
    QCOMPARE(Window(0)->windowTitle(), U("新規1"));
    QStringList names;
    for (QAction* a : form->File1->actions()) names << a->objectName();
    QCOMPARE(names, QStringList({"FileNewItem", "FileOpenItem", "FileCloseItem", "FileSaveItem",
                                 "FileSaveAsItem", "Print1", "ReopenClosedItem", "N1", "FileExitItem"}));
    QCOMPARE(form->ReopenClosedItem->text(), U("閉じた図を開く(&R)..."));
    // The sessions folder exists right after start even though nothing was drawn yet.
    QVERIFY(QDir(Root() + "/sessions").exists());
    QVERIFY(messages.isEmpty());
  }

  // Two pictures left behind give one offer of two entries and, accepted, two new windows after
  // the first empty one.
  void leftPicturesAreRestoredPixelForPixelInNewWindows() {
    auto a = Pattern(1, 300, 200), b = Pattern(2, 120, 90);
    LeaveBehind({a.get(), b.get()});
    Start();
    QCOMPARE(offers.size(), 1);
    QCOMPARE(offers[0].size(), 2);
    QCOMPARE(RestoreOfferText(2), U("前回、保存されないまま終了した図が 2 枚あります。復元しますか？"));
    QCOMPARE(form->DocumentWindows().size(), 3);
    QCOMPARE(Window(1)->windowTitle(), U("新規2"));
    QCOMPARE(Window(2)->windowTitle(), U("新規3"));
    // Kept one after the other, they may be listed in either order.
    const int first = Bitmap(1)->Width() == 300 ? 1 : 2;
    QCOMPARE(ImageOf(*Bitmap(first)), ImageOf(*a));
    QCOMPARE(ImageOf(*Bitmap(3 - first)), ImageOf(*b));
    // A click keeps the restored picture whole, as after Open.
    QTest::mouseClick(Window(first)->View(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QCOMPARE(Bitmap(first)->Width(), 300);
    // They are this program's pictures now: no other start offers them again.
    QVERIFY(QFileInfo::exists(form->Recovery().Store().PicturePath(2)));
    // A new store on the same folder finds no leftovers, because the running form now owns the
    // restored pictures.
    QVERIFY(RecoveryStore(Root()).ClaimLeftovers().isEmpty());
    QVERIFY(messages.isEmpty());
  }

  void declinedPicturesWaitAmongTheClosedOnes() {
    auto a = Pattern(3, 200, 150);
    LeaveBehind({a.get()});
    restore = false;
    Start();
    QCOMPARE(offers.size(), 1);
    QCOMPARE(form->DocumentWindows().size(), 1);
    // Index 0 picks the only declined picture from the closed list.
    reopen = 0;
    form->ReopenClosedItem->trigger();
    QCOMPARE(lists.size(), 1);
    QCOMPARE(lists[0].size(), 1);
    QCOMPARE(form->DocumentWindows().size(), 2);
    QCOMPARE(Window(1)->windowTitle(), U("新規2"));
    QCOMPARE(ImageOf(*Bitmap(1)), ImageOf(*a));
    // Reopened, it has left the list.
    reopen.reset();
    form->ReopenClosedItem->trigger();
    QVERIFY(lists[1].isEmpty());
  }

  void aClosedWindowComesBackWithItsLastStroke() {
    Start();
    Drag(0, {20, 20}, {200, 150});
    Autosave();
    // The second stroke is drawn with another tool after the autosave, so the reopened picture
    // shows that closing keeps the latest pixels and not only the last autosave.
    form->ToolButton("ToolButton2")->click();
    Drag(0, {10, 100}, {250, 30});  // after the last autosave
    const QImage last = ImageOf(*Bitmap(0));
    CloseWindow(0);
    QVERIFY(form->DocumentWindows().isEmpty());
    QVERIFY(messages.isEmpty());  // closing asks nothing
    reopen = 0;
    form->ReopenClosedItem->trigger();
    QCOMPARE(lists[0].size(), 1);
    QCOMPARE(lists[0][0].size, last.size());
    QVERIFY(lists[0][0].time.secsTo(QDateTime::currentDateTime()) < 60);
    QCOMPARE(Window(0)->windowTitle(), U("新規2"));
    QCOMPARE(ImageOf(*Bitmap(0)), last);
  }

  // Each of the 22 pictures is 40 + i pixels wide. The list keeps the newest 20, from width 61 at
  // index 0 down to 42 at index 19, dropping widths 40 and 41.
  void theListHoldsTheTwentyLastClosedNewestFirst() {
    Start();
    CloseWindow(0);  // never drawn on: not kept
    for (int i = 0; i < 22; ++i) {
      form->FileNewItemClick();
      Surface& s = *form->State().ActiveImage.lock();
      s.SetControlSize(40 + i, 30);
      s.Canvas().Rectangle(2, 2, 20, 20);
      CloseWindow(0);
    }
    form->ReopenClosedItem->trigger();
    QCOMPARE(lists[0].size(), 20);
    for (int i = 0; i < 20; ++i) QCOMPARE(lists[0][i].size, QSize(40 + 21 - i, 30));
  }

  void aPictureOpenedFromAFileIsKeptOnlyOnceDrawnOn() {
    Start();
    QTemporaryDir files;
    const QString path = files.filePath("plan.bmp");
    {
      QFile f(path);
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write(EncodeBmp(*Pattern(4, 320, 240)));
    }
    SetFileDialogHook([&](QWidget*, const FileDialogRequest&) { return std::optional<QString>(path); });
    form->FileOpenItem->trigger();
    SetFileDialogHook({});
    QCOMPARE(form->DocumentWindows().size(), 2);
    Autosave();
    // Number 2 because the opened file is the form's second document.
    const QString kept = form->Recovery().Store().PicturePath(2);
    QVERIFY(!QFileInfo::exists(kept));
    Drag(1, {10, 10}, {100, 80});
    Autosave();
    QVERIFY(QFileInfo::exists(kept));
    QCOMPARE(ImageOf(*LoadKeptPicture(kept)), ImageOf(*Bitmap(1)));
  }

  // With a plain file at the recovery path the folder cannot be made, so every autosave fails. The
  // failed signal must fire only once, even when the picture is due again later, and neither a
  // message nor a modal dialog may appear.
  void aFailingAutosaveSaysSoOnceInTheStatusLineAndDrawingGoesOn() {
    // A file where the folder should be: nothing can be kept.
    QVERIFY(QDir().mkpath(state->path() + "/ranoveh"));
    QFile blocker(Root());
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    Start();
    int failures = 0;
    connect(&form->Recovery().Saver(), &Autosaver::failed, [&] { ++failures; });
    Drag(0, {20, 20}, {200, 150});
    Autosave();
    QCOMPARE(failures, 1);
    QVERIFY2(form->StatusText().startsWith(U("自動保存できませんでした: ")), qPrintable(form->StatusText()));
    form->ToolButton("ToolButton2")->click();
    const QImage before = ImageOf(*Bitmap(0));
    Drag(0, {10, 100}, {250, 30});
    QVERIFY(ImageOf(*Bitmap(0)) != before);
    QTest::qWait(1100);  // past the spacing: the picture is due again, but still failing
    Autosave();
    CloseWindow(0);
    QVERIFY(form->Recovery().Saver().WaitForIdle());
    QCOMPARE(failures, 1);
    QVERIFY(messages.isEmpty());
    QVERIFY(!QApplication::activeModalWidget());
  }

  // Both forms run in this process and share the same recovery folder, yet the second must not
  // treat the first one's kept picture as left behind.
  void twoProgramsAtOnceNeverOfferEachOthersPictures() {
    Start();
    Drag(0, {20, 20}, {200, 150});
    Autosave();
    QVERIFY(QFileInfo::exists(form->Recovery().Store().PicturePath(1)));
    TMainForm second;
    second.show();
    QVERIFY(QTest::qWaitForWindowExposed(&second));
    QTest::qWait(50);
    QVERIFY(offers.isEmpty());
    QCOMPARE(second.DocumentWindows().size(), 1);
  }

  // The dialogs themselves, answered as a user would.
  void theDialogsShowWhatIsKept() {
    auto a = Pattern(5, 200, 150);
    LeaveBehind({a.get()});
    // With the hooks cleared, the real dialogs come up and WhenModal answers them by key.
    SetRestoreOfferHook({});
    SetClosedPictureHook({});
    QString offerText;
    int offerRows = -1;
    QString name, caption;
    bool icon = false;
    WhenModal([&](QWidget* dialog) {
      name = dialog->objectName();
      if (auto* text = dialog->findChild<QLabel*>("Text")) offerText = text->text();
      if (auto* list = dialog->findChild<QListWidget*>("PictureList")) {
        offerRows = list->count();
        caption = list->item(0)->text();
        icon = !list->item(0)->icon().isNull();
      }
      // Escape declines the offer, which is why only the first window remains.
      QTest::keyClick(dialog, Qt::Key_Escape);
    });
    Start();
    // The offer comes only after the window shows, so the value is polled until the handler has
    // run.
    QTRY_COMPARE(offerRows, 1);
    QCOMPARE(name, QString("RestoreOfferDialog"));
    QCOMPARE(offerText, RestoreOfferText(1));
    QVERIFY2(caption.startsWith(U("200 × 150 ﾋﾟｸｾﾙ")), qPrintable(caption));
    QVERIFY(icon);
    QCOMPARE(form->DocumentWindows().size(), 1);

    // The declined picture is listed among the closed ones; Return reopens it.
    int rows = -1;
    WhenModal([&](QWidget* dialog) {
      name = dialog->objectName();
      if (auto* list = dialog->findChild<QListWidget*>("PictureList")) rows = list->count();
      QTest::keyClick(dialog, Qt::Key_Return);
    });
    form->ReopenClosedItem->trigger();
    QCOMPARE(name, QString("ClosedPicturesDialog"));
    QCOMPARE(rows, 1);
    QCOMPARE(form->DocumentWindows().size(), 2);
    QCOMPARE(ImageOf(*Bitmap(1)), ImageOf(*a));

    // Nothing left: a short message instead of an empty list.
    QString said;
    WhenModal([&](QWidget* w) {
      if (auto* box = qobject_cast<QMessageBox*>(w)) said = box->text();
      QTest::keyClick(w, Qt::Key_Return);
    });
    form->ReopenClosedItem->trigger();
    QCOMPARE(said, U("閉じた図はありません。"));
  }
};

QTEST_MAIN(RecoveryUiTest)
#include "recovery_ui_test.moc"
