// The program: answers --help and --version, sets the application title, creates the main
// window and the version dialog, and runs the message loop until the main window closes.
#include <QApplication>

#include "app/command_line.h"
#include "app/mainform.h"
#include "app/messages.h"
#include "app/startup_probe.h"
#include "app/startup_warmup.h"
#include "app/translations.h"

namespace {

// Last line of defence: an error that escapes a handler is shown and the loop goes on.
class TApplication : public QApplication {
 public:
  using QApplication::QApplication;
  bool notify(QObject* receiver, QEvent* e) override {
    bool handled = false;
    if (!rv::RunGuarded([&] { handled = QApplication::notify(receiver, e); })) return false;
    return handled;
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (const std::optional<int> done = rv::AnswerPrintingOptions(argc, argv)) return *done;
  rv::TStartupWarmup fonts(rv::SetUpFontConfig);
  TApplication app(argc, argv);
  const rv::TStartupWarmup plugins(rv::LoadImagePlugins);
  // The title alone: a display name would be appended to every dialog's caption.
  QApplication::setApplicationName(QStringLiteral("Ranoveh"));
  QGuiApplication::setDesktopFileName(QStringLiteral(RANOVEH_APP_ID));
  const rv::CommandLine line = rv::ReadCommandLine(QApplication::arguments());
  if (line.exit_code) return *line.exit_code;
  rv::InstallQtTranslations();
  // Before the first font: two set-ups at once would each do the whole work.
  fonts.Wait();
  rv::TMainForm form;
  form.SetStartFiles(line.files);
  rv::InstallStartupProbe(form);
  form.show();
  return app.exec();
}
