#include "documents/picture_commands.h"

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QPrinter>
#include <QProgressDialog>

#include "documents/clipboard.h"
#include "documents/dialog_hooks.h"
#include "documents/image_files.h"
#include "documents/picture_io.h"
#include "documents/printing.h"

namespace rv {

namespace {

// Each dialog starts with the name chosen in it last.
QString& LastOpenName() {
  static QString name;
  return name;
}
QString& LastSaveName() {
  static QString name;
  return name;
}

// Shows the picture now held by the active document and sizes its window to it.
void ShowOpenedPicture(PictureCommandHost& host, Surface& surface) {
  host.RefreshSurface(surface);
  host.ResizeActiveDocument(surface.Picture().Width(), surface.Picture().Height());
}

// Reads `path` into the surface of the document just made.
void ReadIntoNewDocument(PictureCommandHost& host, const std::shared_ptr<Surface>& surface,
                         const QString& path) {
  if (!surface) return;
  LoadPictureFile(surface->Picture(), path);
  // Only a file that was read becomes the name Save writes to.
  host.State().SaveFileName = path.toStdString();
  ShowOpenedPicture(host, *surface);
}

// Where a page was going, as the user knows it.
std::string PrintTargetName(const QPrinter& printer) {
  if (!printer.outputFileName().isEmpty()) {
    return ("ﾌｧｲﾙ \"" + QFileInfo(printer.outputFileName()).fileName() + "\"").toStdString();
  }
  return ("ﾌﾟﾘﾝﾀ \"" + printer.printerName() + "\"").toStdString();
}

}  // namespace

QString SaveAsFileName(const QString& chosen) {
  if (chosen.endsWith(QStringLiteral(".bmp"), Qt::CaseInsensitive) || IsPngFileName(chosen)) {
    return chosen;
  }
  return chosen + QStringLiteral(".BMP");
}

void OpenPicture(PictureCommandHost& host) {
  host.NewDocument();
  const std::shared_ptr<Surface> surface = host.State().ActiveImage.lock();
  const std::optional<QString> chosen =
      RunFileDialog(host.DialogParent(), {false, OpenPictureFilters(), LastOpenName()});
  if (!chosen) return;
  LastOpenName() = *chosen;
  ReadIntoNewDocument(host, surface, *chosen);
}

void OpenPictureFile(PictureCommandHost& host, const QString& path) {
  host.NewDocument();
  ReadIntoNewDocument(host, host.State().ActiveImage.lock(), path);
}

void PastePicture(PictureCommandHost& host) {
  const QImage image = QGuiApplication::clipboard()->image();
  if (image.isNull()) throw EngineError("ｸﾘｯﾌﾟﾎﾞｰﾄﾞに画像がありません");
  // Converted before the window is made, so that a picture too large leaves none behind.
  std::unique_ptr<TBitmap> bmp = BitmapFromImage(image);
  host.NewDocument();
  const std::shared_ptr<Surface> surface = host.State().ActiveImage.lock();
  if (!surface) return;
  surface->Picture().SetBitmap(std::move(bmp));
  ShowOpenedPicture(host, *surface);
}

void SavePicture(PictureCommandHost& host) {
  const std::shared_ptr<Surface> surface = host.State().ActiveImage.lock();
  if (!surface) return;
  if (host.State().SaveFileName.empty()) {
    SavePictureAs(host);
    return;
  }
  SavePictureFile(surface->Picture(), QString::fromStdString(host.State().SaveFileName));
}

void SavePictureAs(PictureCommandHost& host) {
  if (host.State().ActiveImage.expired()) return;
  const std::optional<QString> chosen =
      RunFileDialog(host.DialogParent(), {true, SavePictureFilters(), LastSaveName()});
  if (!chosen) return;
  LastSaveName() = *chosen;
  host.State().SaveFileName = SaveAsFileName(*chosen).toStdString();
  SavePicture(host);
}

void CopyPicture(PictureCommandHost& host) {
  const std::shared_ptr<Surface> surface = host.State().ActiveImage.lock();
  if (!surface) return;
  CopyPictureToClipboard(surface->Picture());
}

void PrintPicture(PictureCommandHost& host) {
  const std::shared_ptr<Surface> surface = host.State().ActiveImage.lock();
  if (!surface) return;
  {
    QPrinter dialog_printer(QPrinter::HighResolution);
    if (!RunPrintDialog(host.DialogParent(), dialog_printer)) return;
  }
  // What was chosen in the dialog is not used: the page goes to the default printer.
  QPrinter printer(QPrinter::HighResolution);
  if (!ChoosePrinter(printer)) throw EngineError("印刷できません (既定のﾌﾟﾘﾝﾀがありません)");
  QProgressDialog progress(host.DialogParent());
  progress.setWindowTitle(QStringLiteral("印刷中"));
  progress.setLabelText(QStringLiteral("印刷中"));
  progress.setCancelButton(nullptr);
  progress.setRange(0, 0);
  progress.setMinimumDuration(0);
  progress.setWindowModality(Qt::ApplicationModal);
  progress.show();
  progress.repaint();
  const bool printed = PrintPicturePage(printer, surface->Picture());
  progress.close();
  if (!printed) throw EngineError("印刷できません (" + PrintTargetName(printer) + " にﾍﾟｰｼﾞを送れません)");
}

}  // namespace rv
