// The program on a desktop of today, on the real main window: files handed over on the
// command line and dropped on the window, --help and --version from the real program, the
// version dialog, Paste, and a PNG opened, drawn on and saved.
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenuBar>
#include <QMimeData>
#include <QMdiSubWindow>
#include <QProcess>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include "app/aboutbox.h"
#include "app/command_line.h"
#include "app/file_drop.h"
#include "app/mainform.h"
#include "app/widgets.h"
#include "app/messages.h"
#include "documents/bmp_codec.h"
#include "documents/childwin.h"
#include "documents/dialog_hooks.h"
#include "app/file_commands.h"
#include "documents/picture_io.h"
#include "documents/surface_view.h"

using namespace rv;

// Qt Test fixture whose private slots run as test functions, with init and cleanup around each
// one; most tests build their own TMainForm, and every message the program would show lands in
// `messages` through the hook set in init.
class DesktopTest : public QObject {
  Q_OBJECT

  QTemporaryDir dir;
  // Texts the program would have shown to the user, in the order they came; init empties the list
  // before each test and some loops empty it again per round, so counts like size() == 1 refer to
  // one action.
  QStringList messages;

  // Saves a picture of w by h pixels filled with one colour into the temporary directory and
  // returns its path, or an empty string when the save fails; for example WritePng("a.png", 120,
  // 90, red) gives a 120 by 90 red PNG at dir/a.png.
  QString WritePng(const QString& name, int w, int h, QRgb colour) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    const QString path = dir.filePath(name);
    return image.save(path, "PNG") ? path : QString();
  }

  // Window titles of the open documents, in the order DocumentWindows() returns them, so tests can
  // compare the whole sequence at once.
  static QStringList Captions(const TMainForm& form) {
    QStringList captions;
    for (TMDIChild* w : form.DocumentWindows()) captions << w->windowTitle();
    return captions;
  }

  // A drag from a file manager released at `pos` of the window, handed over as the window
  // system does: to the control there if it takes drops, else to its nearest ancestor that
  // does. What the window did with it: the drop action, or IgnoreAction when it refused.
  static Qt::DropAction Drop(TMainForm& form, QPoint pos, const QMimeData& mime,
                             const QMimeData* atDrop = nullptr) {
    const QMimeData* data = &mime;
    // childAt gives the deepest visible child under the point, or null where the form has none,
    // and then the form itself is the candidate before the climb to an ancestor that takes drops.
    QWidget* target = form.childAt(pos);
    if (!target) target = &form;
    while (!target->acceptDrops() && !target->isWindow()) target = target->parentWidget();
    // Drag events carry positions local to the widget they are sent to, so the form's point is
    // mapped into the target first.
    const QPoint local = target->mapFrom(&form, pos);
    const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
    QDragEnterEvent enter(local, offered, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    // A refused enter ends the drag there, as a window system would, so move and drop are never
    // sent.
    if (!enter.isAccepted()) return Qt::IgnoreAction;
    QDragMoveEvent move(local, offered, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    if (!move.isAccepted()) return Qt::IgnoreAction;
    // The drop may carry other data than enter and move offered (`atDrop`), which models a source
    // whose data is gone by release; the button is NoButton because it has just been released.
    QDropEvent drop(QPointF(local), offered, atDrop ? atDrop : data, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
  }

  // A drop of nothing but a URL list, as a file manager hands over files.
  static Qt::DropAction DropUrls(TMainForm& form, QPoint pos, const QList<QUrl>& urls) {
    QMimeData data;
    data.setUrls(urls);
    return Drop(form, pos, data);
  }

  // A drop of plain text only, which a window that opens files should refuse.
  static Qt::DropAction DropText(TMainForm& form, QPoint pos, const QString& text) {
    QMimeData data;
    data.setText(text);
    return Drop(form, pos, data);
  }

  // The program itself, without a window system unless `platform` names one.
  static QProcess* Run(const QStringList& arguments, const QString& platform = {}) {
    // The caller owns the returned process; the tests hold it in a unique_ptr.
    auto* p = new QProcess;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Removing every display variable leaves the program no window system to reach, so only
    // options that print and end can succeed.
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    env.remove("QT_QPA_PLATFORM");
    // A named platform such as "offscreen" lets the program start its GUI layer without a display.
    if (!platform.isEmpty()) env.insert("QT_QPA_PLATFORM", platform);
    p->setProcessEnvironment(env);
    p->start(RANOVEH_PROGRAM_PATH, arguments);
    // Waits up to 20 seconds without checking the result, so a program that hangs shows up as
    // failing exit checks in the caller.
    p->waitForFinished(20000);
    return p;
  }

 private slots:
  // Runs before each test; the hook collects messages here instead of showing them.
  void init() {
    messages.clear();
    SetMessageHook([this](const QString& m) { messages << m; });
  }
  // Runs after each test; empty hooks stop later code from writing into this fixture, and the file
  // dialog hook is reset because one test sets it.
  void cleanup() {
    SetMessageHook({});
    SetFileDialogHook({});
  }

  void filesOnTheCommandLineOpenEachInItsOwnWindow() {
    // One PNG, one BMP with an upper-case extension, a path that does not exist and a file named
    // .jpg that holds text, so both the success and failure paths of opening are met.
    const QString a = WritePng("a.png", 120, 90, qRgb(255, 0, 0));
    const QString b = dir.filePath("b.BMP");
    QVERIFY(WriteAll(b, EncodeBmp(TBitmap(170, 110, 0x00FF00))));
    QFile damaged(dir.filePath("c.jpg"));
    QVERIFY(damaged.open(QIODevice::WriteOnly) && damaged.write("not a photo") > 0);
    damaged.close();
    // The BMP is passed as a file URL string, so the reader must accept URLs as well as paths; an
    // unset exit_code means the program would go on to start.
    const CommandLine line = ReadCommandLine(
        {"ranoveh", a, dir.filePath("missing.png"), QUrl::fromLocalFile(b).toString(), damaged.fileName()});
    QVERIFY(!line.exit_code);

    TMainForm form;
    // Start files are only stored here; they open after the window is shown, which is why the
    // count below is polled with QTRY.
    form.SetStartFiles(line.files);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Each file as Open does: a failing one leaves its message and an empty document.
    QTRY_COMPARE(form.DocumentWindows().size(), 4);
    // Every window gets a running caption, not its file name, including the ones whose file
    // failed.
    QCOMPARE(Captions(form), (QStringList{"新規1", "新規2", "新規3", "新規4"}));
    // Two failures, in argument order: the missing file first, then the damaged one.
    QCOMPARE(messages.size(), 2);
    QVERIFY(messages[0].contains("missing.png"));
    QVERIFY(messages[1].contains("c.jpg"));
    const QList<TMDIChild*> docs = form.DocumentWindows();
    // The frame of a document opened from a file takes the picture's size, here 120 by 90 and 170
    // by 110.
    QCOMPARE(docs[0]->frameGeometry().size(), QSize(120, 90));
    QCOMPARE(docs[2]->frameGeometry().size(), QSize(170, 110));
    QCOMPARE(docs[0]->View()->SurfacePtr()->Picture().Width(), 120);
    QVERIFY(docs[1]->View()->SurfacePtr()->Picture().Empty());
    // The save name is the last file that opened; c.jpg came after b.BMP but failed, so b's path
    // stays.
    QCOMPARE(form.State().SaveFileName, b.toStdString());
    // Start-up otherwise as always.
    QCOMPARE(form.State().PenSize, 7);
    QCOMPARE(form.State().CurrentTool, toolFrame);
    QVERIFY(form.FileCloseItem->isEnabled());
  }

  void commandLineArguments() {
    const QString cwd = QDir::currentPath();
    // Relative names are made absolute against the current directory, absolute ones are kept, and
    // after "--" even "-v.png" is a file, not the version option.
    CommandLine line = ReadCommandLine({"ranoveh", "plan.png", "/abs/x.bmp", "--", "-v.png"});
    QVERIFY(!line.exit_code);
    QCOMPARE(line.files, (QStringList{cwd + "/plan.png", "/abs/x.bmp", cwd + "/-v.png"}));
    QVERIFY(ReadCommandLine({"ranoveh"}).files.isEmpty());
    // An unknown option gives exit code 2 even with a file after it.
    line = ReadCommandLine({"ranoveh", "--bogus", "plan.png"});
    QCOMPARE(line.exit_code, std::optional<int>(2));
  }

  void helpAndVersionPrintAndEndWithoutAWindowSystem() {
    const struct {
      const char* option;
      const char* says;
    } cases[] = {{"--version", "Ranoveh 98\n"}, {"-v", "Ranoveh 98\n"}, {"--help", "使い方: ranoveh"},
                 {"-h", "使い方: ranoveh"}};
    for (const auto& c : cases) {
      // A file name before the option does not keep help or version from printing and ending;
      // without a display, opening a window would make the process fail.
      std::unique_ptr<QProcess> p(Run({"plan.png", c.option}));
      QCOMPARE(p->exitStatus(), QProcess::NormalExit);
      QCOMPARE(p->exitCode(), 0);
      const QString out = QString::fromUtf8(p->readAllStandardOutput());
      QVERIFY2(out.startsWith(QString::fromUtf8(c.says)), qPrintable(out));
      // Version is exactly one line; help must list both options and mention PNG.
      if (out.startsWith("Ranoveh")) QCOMPARE(out, QString("Ranoveh 98\n"));
      else QVERIFY(out.contains("-h, --help") && out.contains("-v, --version") && out.contains("PNG"));
    }

    // A wrong option: a message on stderr, exit code 2, still no window.
    std::unique_ptr<QProcess> wrong(Run({"--bogus"}, "offscreen"));
    QCOMPARE(wrong->exitCode(), 2);
    QVERIFY(QString::fromUtf8(wrong->readAllStandardError()).contains("bogus"));
    QVERIFY(wrong->readAllStandardOutput().isEmpty());
  }

  void theVersionDialogShowsTheProgramsVersion() {
    TMainForm form;
    // The version label is read straight from the about box's widget, without opening the dialog.
    QCOMPARE(form.AboutBox()->Version->text(), QString::fromUtf8("Version　98"));
  }

  void pasteOpensTheClipboardImageAsANewDocument() {
    TMainForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // 編集: ｺﾋﾟｰ, then 貼り付け with its hint in the status line like the other items.
    QCOMPARE(form.Edit1->actions(), (QList<QAction*>{form.CopyItem, form.PasteItem}));
    QCOMPARE(form.PasteItem->text(), QString("貼り付け(&P)"));
    // showStatusText sends the item's hint as a status tip, which the form's status line picks up.
    form.PasteItem->showStatusText(form.menuBar());
    QCOMPARE(form.StatusText(), QString("ｸﾘｯﾌﾟﾎﾞｰﾄﾞの画像を新しいｳｨﾝﾄﾞｳへ貼り付け"));

    QImage image(150, 100, QImage::Format_RGB32);
    image.fill(qRgb(0, 0, 255));
    // A 150 by 100 blue image on the clipboard; the paste makes a second document of that frame
    // size.
    QGuiApplication::clipboard()->setImage(image);
    form.PasteItem->trigger();
    QCOMPARE(Captions(form), (QStringList{"新規1", "新規2"}));
    QCOMPARE(form.ActiveDocumentWindow()->frameGeometry().size(), QSize(150, 100));
    const auto surface = form.State().ActiveImage.lock();
    // Blue as QRgb is expected as TColor 0xFF0000, so TColor keeps its colour bytes in the reverse
    // order of QRgb; (149, 99) is the last pixel, checking the whole image came over.
    QCOMPARE(surface->Picture().Bitmap()->Canvas().Pixel(149, 99), TColor{0xFF0000});

    // With no image on the clipboard, paste shows exactly one message and opens no document.
    QGuiApplication::clipboard()->clear();
    form.PasteItem->trigger();
    QCOMPARE(messages, QStringList{QString::fromUtf8("ｸﾘｯﾌﾟﾎﾞｰﾄﾞに画像がありません")});
    QCOMPARE(form.DocumentWindows().size(), 2);
  }

  // Anywhere on the window: a document, the empty document area, the panel, the colour grid,
  // the status line, and the text box, which takes dragged text itself.
  void droppedFilesOpenEachInItsOwnWindowAnywhereOnTheWindow() {
    const QString a = WritePng("a.png", 120, 90, qRgb(255, 0, 0));
    const QString b = WritePng("b.PNG", 140, 100, qRgb(0, 255, 0));
    QFile damaged(dir.filePath("c.jpg"));
    QVERIFY(damaged.open(QIODevice::WriteOnly) && damaged.write("not a photo") > 0);
    damaged.close();
    TMainForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // The first document is enlarged so that (20, 20) of its view is surely inside it.
    form.DocumentWindows().first()->setGeometry(0, 0, 300, 200);
    // Maps a point local to a widget into the form's coordinates, which Drop expects.
    const auto at = [&form](QWidget* w, QPoint p) { return w->mapTo(&form, p); };
    QWidget* viewport = form.MdiArea()->viewport();
    const struct {
      const char* where;
      QPoint pos;
    } places[] = {
        {"document", at(form.DocumentWindows().first()->View(), {20, 20})},
        {"empty area", at(viewport, {viewport->width() - 30, viewport->height() - 30})},
        {"panel", at(form.SpeedPanel, {200, 45})},
        {"colour grid", at(form.ColorGrid1, {30, 10})},
        {"status line", at(form.StatusLine, {10, 5})},
        {"text box", at(form.ComboBox2->lineEdit(), {10, 5})},
    };
    for (const auto& place : places) {
      // Names the place in the output, so a failure shows which place broke.
      qInfo() << place.where;
      messages.clear();
      // The text box content is kept to prove no dropped file name was typed into it.
      const QString text = form.ComboBox2->currentText();
      const qsizetype before = form.DocumentWindows().size();
      // A web address among the files is left out; the damaged file shows its message and
      // leaves its empty document, as Open does, and the rest still open.
      const Qt::DropAction action =
          DropUrls(form, place.pos,
                   {QUrl::fromLocalFile(a), QUrl("https://example.org/c.png"),
                    QUrl::fromLocalFile(damaged.fileName()), QUrl::fromLocalFile(b)});
      QCOMPARE(action, Qt::CopyAction);
      QTRY_COMPARE(form.DocumentWindows().size(), before + 3);
      QCOMPARE(messages.size(), 1);
      QVERIFY(messages[0].contains("c.jpg"));
      const QList<TMDIChild*> docs = form.DocumentWindows();
      // Indexes count from `before`: the first new window holds a at 120 wide, the second is empty
      // from the damaged file, the third is b at 140 by 100.
      QCOMPARE(docs[before]->View()->SurfacePtr()->Picture().Width(), 120);
      QVERIFY(docs[before + 1]->View()->SurfacePtr()->Picture().Empty());
      QCOMPARE(docs[before + 2]->frameGeometry().size(), QSize(140, 100));
      QCOMPARE(form.State().SaveFileName, b.toStdString());
      QCOMPARE(form.ComboBox2->currentText(), text);  // no file name typed into the box
      // Closing every window but the first restores the starting state for the next place; closing
      // may be deferred, hence the polled count.
      for (TMDIChild* w : docs.mid(1)) w->close();
      QTRY_COMPARE(form.DocumentWindows().size(), 1);
    }
  }

  void whatIsNotAFileIsRefused() {
    TMainForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QMdiArea* area = form.MdiArea();
    // A point near the bottom right of the document area, clear of the first document window.
    const QPoint inArea = area->viewport()->mapTo(&form, QPoint(area->viewport()->width() - 20,
                                                                area->viewport()->height() - 20));
    // Text, a web address alone and text over a tool button are all refused with IgnoreAction.
    QCOMPARE(DropText(form, inArea, "a room"), Qt::IgnoreAction);
    QCOMPARE(DropUrls(form, inArea, {QUrl("https://example.org/plan.png")}), Qt::IgnoreAction);
    QCOMPARE(DropText(form, form.ToolButton("ToolButton1")->mapTo(&form, QPoint(5, 5)), "x"),
             Qt::IgnoreAction);
    // A short wait lets any deferred open happen before the count is checked.
    QTest::qWait(50);
    QCOMPARE(form.DocumentWindows().size(), 1);
    QVERIFY(messages.isEmpty());
    // Text over the text box is the box's own.
    form.ComboBox2->setEditText(QString());
    QVERIFY(DropText(form, form.ComboBox2->lineEdit()->mapTo(&form, QPoint(5, 5)), "和室") !=
            Qt::IgnoreAction);
    QCOMPARE(form.ComboBox2->currentText(), QString("和室"));
    QCOMPARE(form.DocumentWindows().size(), 1);
    // Null data yields no files.
    QVERIFY(DroppedFiles(nullptr).isEmpty());
  }

  // A file manager that has quit by the drop no longer hands over its data.
  void aSourceGoneByTheDropStillHandsOverTheFilesItOffered() {
    const QString a = WritePng("gone.png", 60, 40, qRgb(0, 0, 255));
    TMainForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QMimeData offered;
    offered.setUrls({QUrl::fromLocalFile(a)});
    // Empty data delivered at release, as from a source that has already quit.
    const QMimeData gone;
    const QPoint pos = form.StatusLine->mapTo(&form, QPoint(5, 5));
    // The drop still succeeds with the files seen during enter and move, so the window keeps what
    // was offered before the release.
    QCOMPARE(Drop(form, pos, offered, &gone), Qt::CopyAction);
    QTRY_COMPARE(form.DocumentWindows().size(), 2);
    QCOMPARE(form.DocumentWindows().last()->View()->SurfacePtr()->Picture().Width(), 60);
    // Text offered and nothing at the drop: refused.
    QMimeData text;
    text.setText("a room");
    // Text was offered and nothing arrived, so there are no files to fall back on and the drop is
    // refused.
    QCOMPARE(Drop(form, pos, text, &gone), Qt::IgnoreAction);
    QTest::qWait(50);
    QCOMPARE(form.DocumentWindows().size(), 2);
  }

  void aPngOpenedDrawnOnAndSavedStaysAPng() {
    const QString path = WritePng("plan.png", 300, 200, qRgb(255, 255, 255));
    // Every file dialog in this test answers with the PNG's path, for Open and for Save.
    SetFileDialogHook([&](QWidget*, const FileDialogRequest&) { return std::optional<QString>(path); });
    TMainForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.FileOpenItem->trigger();
    QVERIFY(messages.isEmpty());
    TSurfaceView* view = form.DocumentWindows().last()->View();
    // The thin line tool; the drag from (10, 20) to (60, 20) draws a horizontal line.
    form.ToolButton("ToolButton2")->click();  // thin line
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, {10, 20});
    QTest::mouseMove(view, {60, 20});
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, {60, 20});
    form.FileSaveItem->trigger();
    QVERIFY(messages.isEmpty());
    // Saving a PNG keeps its name; no ".BMP" file appears beside it.
    QCOMPARE(QFileInfo(dir.filePath("plan.png.BMP")).exists(), false);
    QFile saved(path);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    // The saved file begins with the PNG signature, so it stayed a PNG rather than becoming a BMP
    // with a .png name.
    QVERIFY(saved.read(8) == QByteArray("\x89PNG\r\n\x1a\n"));
    const QImage back(path);
    QCOMPARE(back.size(), QSize(300, 200));
    // (30, 20) lies on the line and is black; (30, 40) is off it and stays white; masking drops
    // the alpha byte.
    QCOMPARE(back.pixel(30, 20) & 0xFFFFFF, 0x000000u);
    QCOMPARE(back.pixel(30, 40) & 0xFFFFFF, 0xFFFFFFu);
  }

 private:
  // True only when the file opens and every byte is written.
  static bool WriteAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
  }
};

// Creates the application and runs every private slot of the fixture.
QTEST_MAIN(DesktopTest)
#include "desktop_test.moc"
