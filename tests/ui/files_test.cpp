// The File and Edit menu commands on the real main window, dialogs answered by the test.
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>
#include <QGuiApplication>
#include <QMdiSubWindow>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>

#include "app/mainform.h"
#include "app/messages.h"
#include "documents/bmp_codec.h"
#include "documents/childwin.h"
#include "documents/dialog_hooks.h"
#include "documents/picture_io.h"
#include "documents/picture_preview.h"
#include "documents/surface_view.h"

using namespace rv;

// Fixture whose init builds a fresh shown main window for each test and whose cleanup deletes it;
// file, print and message dialogs are all answered by hooks set in init.
class FilesTest : public QObject {
  Q_OBJECT

 private:
  // Owned by the fixture between init and cleanup; null outside a test.
  TMainForm* form = nullptr;
  QStringList messages;
  // Consumed from the front, one per dialog shown.
  QStringList answers;  // file dialog answers; an empty string cancels
  QTemporaryDir dir;
  // Number of pages sent through the printer hook; also names the PDFs print1.pdf, print2.pdf and
  // so on.
  int printed = 0;

  // Fills w by h pixels with c and makes the bottom-right pixel green, so the picture is not one
  // colour; a failed QVERIFY here ends only this helper, though the test still fails.
  void WriteBmp(const QString& name, int w, int h, TColor c) {
    TBitmap bmp(w, h, c);
    bmp.ScanLine(h - 1)[w - 1] = ColorToPixel(0x00FF00);
    QFile f(dir.filePath(name));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(EncodeBmp(bmp));
  }

 private slots:
  void init() {
    messages.clear();
    answers.clear();
    printed = 0;
    SetMessageHook([this](const QString& m) { messages.append(m); });
    // With no answers left, or an empty one, the dialog is cancelled and the empty entry consumed;
    // for example answers {"a.bmp", ""} open a.bmp at the first dialog and cancel the second.
    SetFileDialogHook([this](QWidget*, const FileDialogRequest&) -> std::optional<QString> {
      if (answers.isEmpty() || answers.first().isEmpty()) {
        if (!answers.isEmpty()) answers.removeFirst();
        return std::nullopt;
      }
      return answers.takeFirst();
    });
    // The print dialog is always confirmed.
    SetPrintDialogHook([](QWidget*, QPrinter&) { return true; });
    // Sends each print to its own PDF in the temporary directory instead of a printer.
    SetPrinterHook([this](QPrinter& p) {
      p.setOutputFormat(QPrinter::PdfFormat);
      p.setOutputFileName(dir.filePath(QString("print%1.pdf").arg(++printed)));
      return true;
    });
    // The form starts with one document, which is why one Open leads to a count of 2.
    form = new TMainForm;
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form));
  }

  // The form goes before the hooks are cleared, so anything it shows while closing still reaches
  // the hooks.
  void cleanup() {
    delete form;
    form = nullptr;
    SetMessageHook({});
    SetFileDialogHook({});
    SetPrintDialogHook({});
    SetPrinterHook({});
  }

  void openSizesTheNewDocumentToThePicture() {
    WriteBmp("room.bmp", 300, 200, 0x0000FF);
    // The single answer serves the single Open; the new window gets the second caption, the
    // picture's size and the opened path as save name.
    answers << dir.filePath("room.bmp");
    form->FileOpenItem->trigger();
    QVERIFY(messages.isEmpty());
    QCOMPARE(form->DocumentWindows().size(), 2);
    QMdiSubWindow* w = form->ActiveDocumentWindow();
    QCOMPARE(w->windowTitle(), QString::fromUtf8("新規2"));
    QCOMPARE(w->frameGeometry().size(), QSize(300, 200));
    auto s = form->State().ActiveImage.lock();
    QVERIFY(s);
    QCOMPARE(s->Picture().Width(), 300);
    QCOMPARE(form->State().SaveFileName, dir.filePath("room.bmp").toStdString());
  }

  // A picture whose every pixel tells where it is, written as a BMP file; returned as read back.
  std::unique_ptr<TBitmap> WritePattern(const QString& name, QSize size) {
    auto bmp = std::make_unique<TBitmap>(size.width(), size.height());
    for (int y = 0; y < size.height(); ++y)
      for (int x = 0; x < size.width(); ++x)
        bmp->ScanLine(y)[x] = ColorToPixel(static_cast<TColor>((x * 2654435761u) ^ (y * 40503u)) & 0xFFFFFF);
    QFile f(dir.filePath(name));
    if (!f.open(QIODevice::WriteOnly) || f.write(EncodeBmp(*bmp)) <= 0) return nullptr;
    return bmp;
  }

  // Null when no window is active or it is not a TMDIChild.
  TSurfaceView* ActiveView() {
    auto* w = qobject_cast<TMDIChild*>(form->ActiveDocumentWindow());
    return w ? w->View() : nullptr;
  }

  // Open, one click with the frame tool, Save: the file keeps every pixel, whatever the
  // picture's size and whether the document windows are maximised.
  void openClickSaveKeepsEveryPixel() {
    // From a single pixel to 4000 by 3000, each once with normal and once with maximised windows.
    const QSize sizes[] = {{1, 1}, {8, 8}, {300, 200}, {1900, 1400}, {4000, 3000}};
    for (bool maximised : {false, true}) {
      // Maximising once is enough; later documents open maximised, which the check below confirms.
      if (maximised) form->ActiveDocumentWindow()->showMaximized();
      for (QSize size : sizes) {
        const QString name = QString("pattern%1x%2.bmp").arg(size.width()).arg(size.height());
        const std::unique_ptr<TBitmap> original = WritePattern(name, size);
        QVERIFY(original);
        answers << dir.filePath(name);
        form->FileOpenItem->trigger();
        QVERIFY(messages.isEmpty());
        QCOMPARE(form->ActiveDocumentWindow()->isMaximized(), maximised);
        // A short wait lets the new window settle its layout before the click.
        QTest::qWait(10);
        // The click at (2, 2) changes the document before Save; afterwards every pixel must still
        // equal the written pattern.
        QTest::mouseClick(ActiveView(), Qt::LeftButton, {}, QPoint(2, 2));
        form->FileSaveItem->trigger();
        QVERIFY(messages.isEmpty());
        Picture saved;
        LoadPictureFile(saved, dir.filePath(name));
        // Names the size and mode in a failure message.
        const QString where = QString("%1x%2%3").arg(size.width()).arg(size.height())
                                  .arg(maximised ? " maximised" : "");
        QVERIFY2(saved.Width() == size.width() && saved.Height() == size.height(), qPrintable(where));
        // Compares width times height pixels, for 300 by 200 that is 60000 values.
        QVERIFY2(std::equal(original->Bits(), original->Bits() + size.width() * size.height(),
                            saved.Bitmap()->Bits()),
                 qPrintable(where));
      }
    }
  }

  // The window keeps to the picture's size: maximising and restoring it brings back that size,
  // the Window menu's arrangements change nothing about the picture, and only a window made
  // smaller by hand cuts the picture at the next click.
  void anOpenedPictureFollowsTheWindowOnlyOnceResizedByHand() {
    // Maximised first, so the opened document opens maximised.
    form->ActiveDocumentWindow()->showMaximized();
    WritePattern("room.bmp", QSize(300, 200));
    answers << dir.filePath("room.bmp");
    form->FileOpenItem->trigger();
    QMdiSubWindow* w = form->ActiveDocumentWindow();
    QVERIFY(w->isMaximized());
    // Restoring gives back the picture's size, 300 by 200, not the size before maximising.
    w->showNormal();
    QCOMPARE(w->size(), QSize(300, 200));
    auto s = form->State().ActiveImage.lock();
    // Tile and cascade move and resize the window, yet clicks after them leave the picture at 300
    // by 200.
    form->WindowTileItemClick();
    QTest::mouseClick(ActiveView(), Qt::LeftButton, {}, QPoint(2, 2));
    form->WindowCascadeItemClick();
    QTest::mouseClick(ActiveView(), Qt::LeftButton, {}, QPoint(2, 2));
    QCOMPARE(QSize(s->Picture().Width(), s->Picture().Height()), QSize(300, 200));
    // Only a resize by hand counts: the next click cuts the picture to 200 by 150.
    w->resize(200, 150);
    QTest::mouseClick(ActiveView(), Qt::LeftButton, {}, QPoint(2, 2));
    QCOMPARE(QSize(s->Picture().Width(), s->Picture().Height()), QSize(200, 150));
    // From then on the picture follows the window, as any picture does.
    w->resize(260, 180);
    QTest::mouseClick(ActiveView(), Qt::LeftButton, {}, QPoint(2, 2));
    QCOMPARE(QSize(s->Picture().Width(), s->Picture().Height()), QSize(260, 180));
  }

  // A picture smaller than a window's frame gets a window with a client area to see it in
  // and press on; the picture sits at its top-left.
  void aTinyPictureGetsAUsableWindow() {
    // An icon from the test data and an 8 by 8 pattern written here.
    for (const char* name : {"bmp_entry.ico", "tiny.bmp"}) {
      QString path = QString(RANOVEH_TEST_DATA) + "/" + name;
      if (QString(name) == "tiny.bmp") {
        WritePattern(name, QSize(8, 8));
        path = dir.filePath(name);
      }
      answers << path;
      form->FileOpenItem->trigger();
      QVERIFY(messages.isEmpty());
      TSurfaceView* view = ActiveView();
      // The view is at least 64 by 48 while the picture stays at most 32 wide, so it is not
      // stretched to fill the window.
      QVERIFY2(view->width() >= 64 && view->height() >= 48, name);
      auto s = form->State().ActiveImage.lock();
      QVERIFY(s->Picture().Width() <= 32);
    }
  }

  void failedOpenShowsTheErrorAndKeepsTheSaveName() {
    form->State().SaveFileName = dir.filePath("mine.BMP").toStdString();
    // The file does not exist; its extension alone brings the message, the empty document still
    // opens, and the save name is untouched.
    answers << dir.filePath("plan.pcx");
    form->FileOpenItem->trigger();
    QCOMPARE(messages, QStringList{QString::fromUtf8("拡張子 .pcx の画像形式は処理できません")});
    QCOMPARE(form->DocumentWindows().size(), 2);
    QCOMPARE(form->State().SaveFileName, dir.filePath("mine.BMP").toStdString());
    // Cancelled: one more empty document.
    answers << QString();
    form->FileOpenItem->trigger();
    QCOMPARE(form->DocumentWindows().size(), 3);
    QVERIFY(form->State().ActiveImage.lock()->Picture().Empty());
  }

  void saveAsWritesWhatWasOpenedPixelForPixel() {
    WriteBmp("a.bmp", 40, 30, 0x123456);
    // The second answer has no extension, so Save As writes copy.BMP.
    answers << dir.filePath("a.bmp") << dir.filePath("copy");
    form->FileOpenItem->trigger();
    form->FileSaveAsItem->trigger();
    QVERIFY(messages.isEmpty());
    QCOMPARE(form->State().SaveFileName, dir.filePath("copy.BMP").toStdString());
    Picture a, b;
    LoadPictureFile(a, dir.filePath("a.bmp"));
    LoadPictureFile(b, dir.filePath("copy.BMP"));
    // 40 times 30 pixels, compared one for one.
    QVERIFY(std::equal(a.Bitmap()->Bits(), a.Bitmap()->Bits() + 40 * 30, b.Bitmap()->Bits()));
  }

  void saveToAnUnwritablePlaceShowsTheError() {
    WriteBmp("b.bmp", 10, 10, 0);
    answers << dir.filePath("b.bmp");
    form->FileOpenItem->trigger();
    // A path inside a folder that does not exist makes the write fail with one message.
    form->State().SaveFileName = dir.filePath("no/such/dir/x.BMP").toStdString();
    form->FileSaveItem->trigger();
    QCOMPARE(messages.size(), 1);
    QVERIFY(messages[0].contains(QString::fromUtf8("書き込めません")));
  }

  void copyAndPrintTheLastOpenedPicture() {
    WriteBmp("c.bmp", 50, 20, 0xFF0000);
    answers << dir.filePath("c.bmp");
    form->FileOpenItem->trigger();
    form->CopyItem->trigger();
    const QImage got = QGuiApplication::clipboard()->image();
    QCOMPARE(got.size(), QSize(50, 20));
    // TColor 0xFF0000 arrives on the clipboard as RGB 0x0000FF, the reversed byte order seen in
    // the paste test.
    QCOMPARE(got.pixel(0, 0) & 0xFFFFFF, 0x0000FFu);
    form->Print1->trigger();
    QVERIFY(messages.isEmpty());
    QCOMPARE(printed, 1);
    QVERIFY(QFileInfo(dir.filePath("print1.pdf")).size() > 0);
  }

  // A print that cannot produce its page says so, like every other failure, and the
  // document stays as it was.
  void failedPrintShowsWhyAndKeepsTheDocument() {
    WriteBmp("p.bmp", 30, 20, 0x00FF00);
    answers << dir.filePath("p.bmp");
    form->FileOpenItem->trigger();
    auto surface = form->State().ActiveImage.lock();
    QVERIFY(surface && surface->Picture().Bitmap());
    const TBitmap& bmp = *surface->Picture().Bitmap();
    const std::vector<std::uint32_t> before(bmp.Bits(), bmp.Bits() + 30 * 20);
    // First the printer hook fails, then it points at a folder that does not exist; each failure
    // must add one message.
    SetPrinterHook([](QPrinter&) { return false; });
    form->Print1->trigger();
    SetPrinterHook([this](QPrinter& p) {
      p.setOutputFormat(QPrinter::PdfFormat);
      p.setOutputFileName(dir.filePath("no/such/dir/page.pdf"));
      return true;
    });
    form->Print1->trigger();
    QCOMPARE(messages, (QStringList{QString::fromUtf8("印刷できません (既定のﾌﾟﾘﾝﾀがありません)"),
                                    QString::fromUtf8("印刷できません (ﾌｧｲﾙ \"page.pdf\" にﾍﾟｰｼﾞを送れません)")}));
    // The same bitmap object with the same size and pixels: a failed print replaces nothing.
    QCOMPARE(surface->Picture().Bitmap(), &bmp);
    QCOMPARE(QSize(bmp.Width(), bmp.Height()), QSize(30, 20));
    QVERIFY(std::equal(before.begin(), before.end(), bmp.Bits()));
    QCOMPARE(form->DocumentWindows().size(), 2);
    QCOMPARE(form->State().SaveFileName, dir.filePath("p.bmp").toStdString());
  }

  // The real Open dialog shows the selected picture and its size in pixels beside the file
  // list, for every kind the program opens, and nothing for a file it cannot open.
  void openDialogPreviewsEveryKind() {
    // No hook, so the real file dialog opens and is driven from the timer below.
    SetFileDialogHook({});
    WritePattern("plan.bmp", QSize(300, 200));
    QVERIFY(QFile::copy(QString(RANOVEH_TEST_DATA) + "/png_entry.ico", dir.filePath("icon.ico")));
    QVERIFY(QFile::copy(QString(RANOVEH_SOURCE_DIR) + "/fuzz/corpus/emf/shapes", dir.filePath("shapes.emf")));
    QVERIFY(QFile::copy(QString(RANOVEH_TEST_DATA) + "/damaged.bmp", dir.filePath("damaged.bmp")));
    QStringList names{"plan.bmp", "icon.ico", "shapes.emf", "damaged.bmp"};
    const QString wmf = QString(RANOVEH_SOURCE_DIR) + "/../shared/corpora/metafile/drawing.wmf";
    // The WMF is checked only when it can be copied from the shared corpus.
    if (QFile::copy(wmf, dir.filePath("drawing.wmf"))) names << "drawing.wmf";

    struct Seen {
      QString size;
      QSize shown;
      bool beside = false;
    };
    QMap<QString, Seen> seen;
    // A zero-delay timer fires inside the dialog's own event loop, once the dialog is modal.
    QTimer::singleShot(0, [&] {
      auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      if (!d) return;
      auto* preview = d->findChild<TPicturePreview*>();
      // The places and file list sit in a widget named "splitter"; the preview must lie to its
      // right.
      auto* list = d->findChild<QWidget*>("splitter");  // the places and the file list
      auto* edit = d->findChild<QLineEdit*>("fileNameEdit");
      d->setDirectory(dir.path());
      for (const QString& name : names) {
        if (!preview || !list || !edit) break;
        // Clearing the name between files makes the preview reset, so each reading belongs to one
        // file.
        edit->clear();  // nothing chosen between two files
        QTest::qWait(200);
        QTest::keyClicks(edit, name);  // typed, as a user picks a file by its name
        // Long enough for a preview that was not going to come, too.
        if (!QTest::qWaitFor([&] { return !preview->SizeText().isEmpty(); }, 1000)) QTest::qWait(200);
        seen[name] = {preview->SizeText(), preview->Shown().size(),
                      preview->isVisible() &&
                          preview->mapTo(d, QPoint(0, 0)).x() >= list->mapTo(d, QPoint(list->width(), 0)).x()};
      }
      // Rejecting ends the dialog, so RunFileDialog below returns.
      d->reject();
    });
    RunFileDialog(form, {false, OpenPictureFilters(), {}});
    for (const QString& name : names) {
      Picture p;
      Seen want;
      // The expected text comes from loading the file itself; the damaged BMP expects no size text
      // and an empty picture.
      if (name != "damaged.bmp") {
        LoadPictureFile(p, dir.filePath(name));
        want.size = QString::fromUtf8("%1 × %2 ﾋﾟｸｾﾙ").arg(p.Width()).arg(p.Height());
      }
      QVERIFY2(seen.contains(name), qPrintable(name));
      QCOMPARE(seen[name].size, want.size);
      QVERIFY2(seen[name].beside, qPrintable(name));
      if (name == "damaged.bmp") {
        QVERIFY(seen[name].shown.isEmpty());
      } else {
        QVERIFY2(!seen[name].shown.isEmpty(), qPrintable(name));
      }
    }
    // 300 by 200 scaled to 200 wide keeps the ratio: 200 × 200 / 300 = 133.3, so 133.
    QCOMPARE(seen["plan.bmp"].shown, QSize(200, 133));  // made smaller to fit, not stretched
    QCOMPARE(seen["icon.ico"].shown, QSize(16, 16));    // small ones keep their pixels
  }

  void realDialogsShowTheJapaneseFilters() {
    SetFileDialogHook({});
    // Opens a real dialog with the given filters, lists its type entries from a zero-delay timer
    // and rejects it; "(accepted)" marks a dialog that returned a choice anyway.
    const auto labels = [&](const QStringList& filters) {
      QStringList seen;
      QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
          auto* d = qobject_cast<QFileDialog*>(w);
          if (!d || !d->isVisible()) continue;
          if (auto* combo = d->findChild<QComboBox*>("fileTypeCombo")) {
            for (int i = 0; i < combo->count(); ++i) seen << combo->itemText(i);
          }
          d->reject();
        }
      });
      const std::optional<QString> chosen = RunFileDialog(form, {false, filters, {}});
      if (chosen) seen << "(accepted)";
      return seen;
    };
    QCOMPARE(labels(OpenPictureFilters()),
             (QStringList{QString::fromUtf8("すべてのﾌｧｲﾙ (*.bmp;*.ico;*.emf;*.wmf)"),
                          QString::fromUtf8("ﾋﾞｯﾄﾏｯﾌﾟ (*.bmp)"), QString::fromUtf8("ｱｲｺﾝ (*.ico)"),
                          QString::fromUtf8("ｴﾝﾊﾝｽ ﾒﾀﾌｧｲﾙ (*.emf)"),
                          QString::fromUtf8("ﾒﾀﾌｧｲﾙ (*.wmf)"),
                          QString::fromUtf8("PNG・JPEG などの画像 (*.png;*.jpg;*.jpeg;*.gif;*.webp;*.tif;*.tiff)")}));
    QCOMPARE(labels(SavePictureFilters()), (QStringList{"*.bmp", "*.BMP", "*.png"}));
    // The first entry filters by its own four kinds only; the pictures of today have the sixth.
    QVERIFY(OpenPictureFilters().first().endsWith("(*.bmp *.ico *.emf *.wmf)"));
  }
};

QTEST_MAIN(FilesTest)
#include "files_test.moc"
