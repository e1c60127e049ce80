#include "app/command_line.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QPointer>
#include <QUrl>
#include <cstdio>

#include "app/first_expose.h"
#include "app/mainform.h"
#include "app/messages.h"
#include "app/version.h"
#include "app/file_commands.h"

namespace rv {

namespace {

const char* const kProgram = "ranoveh";
constexpr int kUsageError = 2;

struct Options {
  QCommandLineParser parser;
  QCommandLineOption help{{"h", "help"}, QStringLiteral("この説明を表示して終了します")};
  QCommandLineOption version{{"v", "version"}, QStringLiteral("ﾊﾞｰｼﾞｮﾝを表示して終了します")};

  Options() {
    // "-reverse" is one of Qt's options, not -r -e -v ...
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOption(help);
    parser.addOption(version);
  }
};

// Written out here: the parser's own help text needs the application object, and its headings
// would be English.
QString HelpText(const Options& o) {
  QString text = QStringLiteral("使い方: %1 [ｵﾌﾟｼｮﾝ] [ﾌｧｲﾙ...]\n").arg(QLatin1String(kProgram));
  text += QStringLiteral(
      "間取り図をﾋﾞｯﾄﾏｯﾌﾟで描くﾌﾟﾛｸﾞﾗﾑです。渡されたﾌｧｲﾙは、それぞれ自分のｳｨﾝﾄﾞｳで開きます。\n\n"
      "ｵﾌﾟｼｮﾝ:\n");
  for (const QCommandLineOption* option : {&o.help, &o.version}) {
    QStringList names;
    for (const QString& n : option->names()) names << (n.size() == 1 ? "-" : "--") + n;
    text += QStringLiteral("  %1  %2\n").arg(names.join(", "), -13).arg(option->description());
  }
  text += QStringLiteral(
      "\n引数:\n"
      "  ﾌｧｲﾙ           開く画像 (BMP, ICO, EMF, WMF, PNG, JPEG, GIF, WebP, TIFF)\n");
  return text;
}

void Print(FILE* stream, const QString& text) {
  const QByteArray bytes = text.toUtf8();
  std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
  std::fflush(stream);
}

}  // namespace

std::optional<int> AnswerPrintingOptions(int argc, char** argv) {
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  Options o;
  // Qt's own options are unknown here and do no harm; they are dealt with later.
  o.parser.parse(arguments);
  if (o.parser.isSet(o.help)) {
    Print(stdout, HelpText(o));
    return 0;
  }
  if (o.parser.isSet(o.version)) {
    Print(stdout, QStringLiteral("Ranoveh %1\n").arg(ProgramVersion()));
    return 0;
  }
  return std::nullopt;
}

CommandLine ReadCommandLine(const QStringList& arguments) {
  Options o;
  CommandLine line;
  if (!o.parser.parse(arguments)) {
    const QStringList unknown = o.parser.unknownOptionNames();
    const QString why = unknown.isEmpty()
                            ? o.parser.errorText()
                            : QStringLiteral("不明なｵﾌﾟｼｮﾝです: ") + unknown.join(QStringLiteral(", "));
    Print(stderr, QStringLiteral("%1: %2\n使い方は %1 --help で表示します。\n")
                      .arg(QLatin1String(kProgram), why));
    line.exit_code = kUsageError;
    return line;
  }
  for (const QString& argument : o.parser.positionalArguments()) {
    // A file manager may hand over file: URLs.
    const QUrl url(argument);
    const QString path = url.isLocalFile() ? url.toLocalFile() : argument;
    line.files << QFileInfo(path).absoluteFilePath();
  }
  return line;
}

bool OpenFilesLater(TMainForm& form, const QStringList& files) {
  if (files.isEmpty()) return false;
  AfterFirstExpose(form, &form, [window = QPointer<TMainForm>(&form), files] {
    for (const QString& file : files) {
      // A message box waits for the user; the window may have been closed meanwhile.
      if (!window || !window->isVisible()) return;
      RunGuarded([&] { OpenPictureFileCommand(*window, file); });
    }
  });
  return true;
}

}  // namespace rv
