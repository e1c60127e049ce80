// Keeps one picture (document 1, pattern seed from the command line) in the recovery folder
// given, says "kept" and waits to be killed: a program that never ends cleanly.
//   recovery_child ROOT SEED
#include <QCoreApplication>
#include <cstdio>
#include <unistd.h>

#include "documents/autosave.h"
#include "pattern.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc != 3) return 2;
  rv::RecoveryStore store(QString::fromLocal8Bit(argv[1]));
  rv::TBitmap bitmap(64, 48);
  rv::test::DrawPattern(bitmap, static_cast<unsigned>(std::atoi(argv[2])));
  rv::Autosaver autosaver(store, {.poll_ms = 0});
  autosaver.Track(1, [&] { return &bitmap; });
  autosaver.Tick();
  if (!autosaver.WaitForIdle()) return 3;
  std::printf("kept\n");
  std::fflush(stdout);
  for (;;) pause();
}
