/*
 * Runs the program's file, print and printer-choice dialogs. Each one can be replaced by a hook
 * installed through the Set…Hook functions; while a hook is set it takes the call and the Qt
 * dialog is never built. The hooks live in function-local statics, so they exist from first use.
 * The name-filter lists for opening and saving pictures come from here too.
 */
#include "documents/dialog_hooks.h"

#include <QFileDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include "documents/picture_preview.h"

namespace rv {

namespace {

// Built on first call and kept for the program's life; while it tests false, the Qt dialog is
// used.
FileDialogHook& FileHook() {
  static FileDialogHook hook;
  return hook;
}
PrintDialogHook& PrintHook() {
  static PrintDialogHook hook;
  return hook;
}
PrinterHook& OutputHook() {
  static PrinterHook hook;
  return hook;
}

}  // namespace

// The hook given here is used for every later call; one that tests false brings back the Qt
// dialog.
void SetFileDialogHook(FileDialogHook hook) { FileHook() = std::move(hook); }
void SetPrintDialogHook(PrintDialogHook hook) { PrintHook() = std::move(hook); }
void SetPrinterHook(PrinterHook hook) { OutputHook() = std::move(hook); }

// The pictures read through Qt's image plugins.
const QLatin1String kImagePatterns("*.png *.jpg *.jpeg *.gif *.webp *.tif *.tiff");

// The label is shown alone (HideNameFilterDetails); the patterns in the last parentheses are
// what Qt filters by, space-separated as it wants them.
QStringList OpenPictureFilters() {
  return {
      // The first five entries are the program's own, pattern for pattern; the pictures of
      // today come after them.
      QStringLiteral("すべてのﾌｧｲﾙ (*.bmp;*.ico;*.emf;*.wmf) (*.bmp *.ico *.emf *.wmf)"),
      QStringLiteral("ﾋﾞｯﾄﾏｯﾌﾟ (*.bmp) (*.bmp)"),
      QStringLiteral("ｱｲｺﾝ (*.ico) (*.ico)"),
      QStringLiteral("ｴﾝﾊﾝｽ ﾒﾀﾌｧｲﾙ (*.emf) (*.emf)"),
      QStringLiteral("ﾒﾀﾌｧｲﾙ (*.wmf) (*.wmf)"),
      QStringLiteral("PNG・JPEG などの画像 (*.png;*.jpg;*.jpeg;*.gif;*.webp;*.tif;*.tiff) (") +
          kImagePatterns + ")",
  };
}

// Lower- and upper-case .bmp are offered as separate entries, then .png.
QStringList SavePictureFilters() {
  return {QStringLiteral("*.bmp (*.bmp)"), QStringLiteral("*.BMP (*.BMP)"),
          QStringLiteral("*.png (*.png)")};
}

// Returns the first selected path, or nullopt when the dialog is cancelled or returns no file.
// Qt's own widget dialog is used on every platform.
std::optional<QString> RunFileDialog(QWidget* parent, const FileDialogRequest& request) {
  if (FileHook()) return FileHook()(parent, request);
  QFileDialog dialog(parent);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setOption(QFileDialog::HideNameFilterDetails);
  dialog.setNameFilters(request.filters);
  // Starts on the first filter: for opening pictures, the combined list of the program's own
  // formats.
  if (!request.filters.isEmpty()) dialog.selectNameFilter(request.filters.first());
  if (request.save) {
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // Save overwrites without asking.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
  } else {
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    AttachPicturePreview(dialog);
  }
  // An initial name preselects that file, or fills in the name field when saving.
  if (!request.initial_name.isEmpty()) dialog.selectFile(request.initial_name);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  const QStringList files = dialog.selectedFiles();
  if (files.isEmpty()) return std::nullopt;
  return files.first();
}

// The dialog writes the chosen settings into `printer`; true only when the user accepts.
bool RunPrintDialog(QWidget* parent, QPrinter& printer) {
  if (PrintHook()) return PrintHook()(parent, printer);
  QPrintDialog dialog(&printer, parent);
  return dialog.exec() == QDialog::Accepted;
}

// Picks the system's default printer without asking. False when there is no default, or when the
// printer is not valid after being set up.
bool ChoosePrinter(QPrinter& printer) {
  if (OutputHook()) return OutputHook()(printer);
  const QPrinterInfo info = QPrinterInfo::defaultPrinter();
  if (info.isNull()) return false;
  printer.setPrinterName(info.printerName());
  printer.setOutputFormat(QPrinter::NativeFormat);
  return printer.isValid();
}

}  // namespace rv
