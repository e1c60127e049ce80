// What the program is handed when it starts: files to open, and the two options that only
// print (--help, --version).
#pragma once

#include <QStringList>
#include <optional>

namespace rv {

class TMainForm;

// --help and --version, answered from the raw arguments before the application object or any
// window system exists: prints the text to stdout and gives exit code 0. Nothing when
// neither was given.
std::optional<int> AnswerPrintingOptions(int argc, char** argv);

struct CommandLine {
  QStringList files;             // absolute paths, in the order given
  std::optional<int> exit_code;  // a wrong option: its message went to stderr; end with this
};

// The application's arguments, Qt's own options (-platform, -style ...) already taken out.
CommandLine ReadCommandLine(const QStringList& arguments);

// Opens each file as Open does, each in its own document window, one after the other from the
// event loop (once the main window has been exposed, or once a drop is over); a file that
// fails shows its message and the rest still open. False, doing nothing, when there are no
// files.
bool OpenFilesLater(TMainForm& form, const QStringList& files);

}  // namespace rv
