// Nothing lost when the program is killed: the real main window draws a scripted run in a
// child process (this program with --draw) and is killed with SIGKILL at a random moment
// while a second one draws beside it; a restart (this program with --restore) must offer
// back each picture of the killed one, pixel for pixel as it was at most 3 s before the kill,
// and none of the one still running.
//
// The drawing children print "<ms> <doc> <hash> <blank>" after every finished gesture (ms on the
// steady clock, which the processes share). RECOVERY_KILL_TRIALS sets the number of trials
// (3 by default; the long run uses 100 or more).
#include <QApplication>
#include <QElapsedTimer>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <set>

#include "app/mainform.h"
#include "app/messages.h"
#include "app/recovery_dialogs.h"
#include "documents/childwin.h"
#include "documents/surface_view.h"

using namespace rv;

namespace {

std::int64_t SteadyMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// The picture's size and colours (the byte above them is not part of the picture).
quint64 HashOf(const TBitmap& b) {
  quint64 h = 1469598103934665603ull;
  const auto mix = [&h](quint32 v) {
    for (int i = 0; i < 4; ++i) {
      h ^= (v >> (8 * i)) & 0xFF;
      h *= 1099511628211ull;
    }
  };
  mix(static_cast<quint32>(b.Width()));
  mix(static_cast<quint32>(b.Height()));
  for (int y = 0; y < b.Height(); ++y) {
    const std::uint32_t* row = b.ScanLine(y);
    for (int x = 0; x < b.Width(); ++x) mix(row[x] & 0xFFFFFF);
  }
  return h;
}

bool IsBlank(const TBitmap& b) {
  for (int y = 0; y < b.Height(); ++y) {
    const std::uint32_t* row = b.ScanLine(y);
    for (int x = 0; x < b.Width(); ++x) {
      if ((row[x] & 0xFFFFFF) != 0xFFFFFF) return false;
    }
  }
  return true;
}

int DocNumber(const TMDIChild* w) {
  return w->windowTitle().mid(QStringLiteral("新規").size()).toInt();
}

const char* const kTools[] = {"ToolButton1",  "ToolButton6",  "ToolButton3",  "ToolButton20",
                              "ToolButton4",  "ToolButton2",  "ToolButton5",  "ToolButton7",
                              "ToolButton8",  "ToolButton14", "ToolButton15", "ToolButton11",
                              "ToolButton10"};

// The scripted run: up to four documents, each gesture spread over several turns of the event
// loop so that autosave runs in the middle of gestures too.
int DrawChild(unsigned seed, const char* state) {
  qputenv("XDG_STATE_HOME", state);
  int argc = 1;
  char name[] = "recovery_kill_test";
  char* argv[] = {name, nullptr};
  QApplication app(argc, argv);
  SetMessageHook([](const QString& m) { std::fprintf(stderr, "message: %s\n", qPrintable(m)); });
  TMainForm form;
  form.resize(1000, 700);
  form.show();
  std::mt19937 rng(seed);
  const auto pick = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  struct Gesture {
    TSurfaceView* view = nullptr;
    int doc = 0;
    QPoint from, to;
    int step = 0;
  } g;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] {
    if (!g.view) {
      QList<TMDIChild*> windows = form.DocumentWindows();
      if (windows.size() < 4 && pick(12) == 0) {
        form.FileNewItemClick();
        return;
      }
      TMDIChild* w = windows.value(pick(static_cast<int>(windows.size())));
      if (!w || !w->View()) return;
      form.MdiArea()->setActiveSubWindow(w);
      form.ToolButton(kTools[pick(std::size(kTools))])->click();
      g.view = w->View();
      g.doc = DocNumber(w);
      const int cw = std::max(g.view->width(), 2), ch = std::max(g.view->height(), 2);
      g.from = QPoint(pick(cw), pick(ch));
      g.to = QPoint(pick(cw), pick(ch));
      g.step = 0;
      QTest::mousePress(g.view, Qt::LeftButton, Qt::NoModifier, g.from);
      return;
    }
    if (++g.step < 4) {
      QTest::mouseMove(g.view, g.from + (g.to - g.from) * g.step / 3);
      return;
    }
    QTest::mouseRelease(g.view, Qt::LeftButton, Qt::NoModifier, g.to);
    if (const auto& surface = g.view->SurfacePtr()) {
      if (const TBitmap* b = surface->Picture().Bitmap()) {
        std::printf("%lld %d %llu %d\n", static_cast<long long>(SteadyMs()), g.doc,
                    static_cast<unsigned long long>(HashOf(*b)), IsBlank(*b) ? 1 : 0);
        std::fflush(stdout);
      }
    }
    g.view = nullptr;
  });
  timer.start(15);
  return app.exec();
}

// A restart: accepts the offer and prints "offered N", then "restored <hash>" for each
// restored picture.
int RestoreChild(const char* state) {
  qputenv("XDG_STATE_HOME", state);
  int argc = 1;
  char name[] = "recovery_kill_test";
  char* argv[] = {name, nullptr};
  QApplication app(argc, argv);
  SetMessageHook([](const QString& m) { std::fprintf(stderr, "message: %s\n", qPrintable(m)); });
  int offered = -1;
  SetRestoreOfferHook([&](QWidget*, const QList<RecoveryEntry>& left) {
    offered = static_cast<int>(left.size());
    return true;
  });
  TMainForm form;
  form.resize(1000, 700);
  form.show();
  // No offer at all when nothing was left: give it a moment.
  QElapsedTimer t;
  t.start();
  while (offered < 0 && t.elapsed() < 5000) QTest::qWait(20);
  std::printf("offered %d\n", std::max(offered, 0));
  for (TMDIChild* w : form.DocumentWindows()) {
    if (DocNumber(w) == 1) continue;  // the empty first document of every start
    const TBitmap* b = w->View()->SurfacePtr()->Picture().Bitmap();
    std::printf("restored %llu\n", b ? static_cast<unsigned long long>(HashOf(*b)) : 0ull);
  }
  std::fflush(stdout);
  SetRestoreOfferHook({});
  return 0;
}

struct State {
  std::int64_t at;
  quint64 hash;
  bool blank;  // all white: never kept
};

// What a drawing child printed, by document.
std::map<int, std::vector<State>> ReadStates(QProcess& p) {
  std::map<int, std::vector<State>> out;
  for (const QByteArray& line : p.readAllStandardOutput().split('\n')) {
    const QList<QByteArray> f = line.trimmed().split(' ');
    if (f.size() != 4) continue;
    out[f[1].toInt()].push_back({f[0].toLongLong(), f[2].toULongLong(), f[3] == "1"});
  }
  return out;
}

}  // namespace

class RecoveryKillTest : public QObject {
  Q_OBJECT

  QProcess* StartChild(const QStringList& args, const QString& state) {
    auto* p = new QProcess(this);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    p->setProcessEnvironment(env);
    p->setProcessChannelMode(QProcess::SeparateChannels);
    p->start(QCoreApplication::applicationFilePath(), args + QStringList{state});
    return p;
  }

 private slots:
  void killedAtRandomMoments() {
    const int trials = qEnvironmentVariableIsSet("RECOVERY_KILL_TRIALS")
                           ? qEnvironmentVariableIntValue("RECOVERY_KILL_TRIALS")
                           : 3;
    std::mt19937 rng(static_cast<unsigned>(qEnvironmentVariableIntValue("RECOVERY_KILL_SEED") + 1));
    int pictures = 0;
    for (int trial = 0; trial < trials; ++trial) {
      QTemporaryDir state;
      QVERIFY(state.isValid());
      const unsigned seed = rng();
      QProcess* killed = StartChild({"--draw", QString::number(seed)}, state.path());
      QProcess* running = StartChild({"--draw", QString::number(seed ^ 0x5a5a5a5au)}, state.path());
      QVERIFY(killed->waitForStarted(10000));
      QVERIFY(running->waitForStarted(10000));
      // 1.5 to 7 s of drawing, then SIGKILL: nothing of the program's own runs.
      QTest::qWait(1500 + static_cast<int>(rng() % 5500));
      const std::int64_t kill_at = SteadyMs();
      killed->kill();
      QVERIFY(killed->waitForFinished(10000));
      const auto drawn = ReadStates(*killed);
      QVERIFY2(!drawn.empty(), qPrintable(killed->readAllStandardError()));

      QProcess* restart = StartChild({"--restore"}, state.path());
      QVERIFY(restart->waitForFinished(60000));
      QCOMPARE(restart->exitCode(), 0);
      running->kill();
      running->waitForFinished(10000);
      std::set<quint64> others;
      for (const auto& [doc, states] : ReadStates(*running)) {
        for (const State& s : states) others.insert(s.hash);
      }

      int offered = -1;
      std::multiset<quint64> restored;
      for (const QByteArray& line : restart->readAllStandardOutput().split('\n')) {
        const QList<QByteArray> f = line.trimmed().split(' ');
        if (f.size() == 2 && f[0] == "offered") offered = f[1].toInt();
        if (f.size() == 2 && f[0] == "restored") restored.insert(f[1].toULongLong());
      }
      const QString where = QStringLiteral("trial %1 (seed %2, killed %3 ms after its last state)")
                                .arg(trial)
                                .arg(seed)
                                .arg(kill_at - [&] {
                                  std::int64_t last = 0;
                                  for (const auto& [d, s] : drawn) last = std::max(last, s.back().at);
                                  return last;
                                }());
      QCOMPARE(offered, static_cast<int>(restored.size()));
      for (quint64 h : restored) {
        QVERIFY2(!others.count(h), qPrintable("a picture of the running program was offered: " + where));
      }
      // Each document whose picture was drawn 3 s before the kill comes back, as one of the
      // states it had from then on; no picture comes back twice or from nowhere.
      const std::int64_t deadline = kill_at - 3000;
      std::multiset<quint64> left = restored;
      for (const auto& [doc, states] : drawn) {
        std::set<quint64> valid;
        bool required = states.front().at <= deadline;
        for (std::size_t i = 0; i < states.size(); ++i) {
          if (i + 1 < states.size() && states[i + 1].at <= deadline) continue;
          // Still the picture 3 s before the kill, or drawn since.
          if (states[i].blank) {
            required = false;  // a white picture is not worth keeping, nor offering
          } else {
            valid.insert(states[i].hash);
          }
        }
        auto hit = std::find_if(left.begin(), left.end(), [&](quint64 h) { return valid.count(h); });
        if (hit != left.end()) {
          left.erase(hit);
          ++pictures;
        } else if (required) {
          for (const auto& [d, st] : drawn) {
            for (const State& x : st) qInfo("doc %d at %lld: %llu%s", d, static_cast<long long>(x.at - kill_at), x.hash, x.blank ? " blank" : "");
          }
          for (quint64 h : restored) qInfo("restored %llu", h);
          QFAIL(qPrintable(QStringLiteral("document %1 was not offered back as drawn: ").arg(doc) + where));
        }
      }
      QVERIFY2(left.empty(), qPrintable("a picture was offered that was never drawn: " + where));
      delete killed;
      delete running;
      delete restart;
      if ((trial + 1) % 10 == 0) qInfo("%d trials, %d pictures restored so far", trial + 1, pictures);
    }
    qInfo("%d trials, %d pictures restored", trials, pictures);
  }
};

int main(int argc, char** argv) {
  // The children: --draw SEED STATE, --restore STATE (STATE: their XDG_STATE_HOME).
  if (argc == 4 && std::strcmp(argv[1], "--draw") == 0) {
    return DrawChild(static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10)), argv[3]);
  }
  if (argc == 3 && std::strcmp(argv[1], "--restore") == 0) return RestoreChild(argv[2]);
  // A long run outlasts Qt Test's five minutes for one test function.
  if (qEnvironmentVariableIsSet("RECOVERY_KILL_TRIALS") && !qEnvironmentVariableIsSet("QTEST_FUNCTION_TIMEOUT")) {
    qputenv("QTEST_FUNCTION_TIMEOUT",
             QByteArray::number(60000 * std::max(5, qEnvironmentVariableIntValue("RECOVERY_KILL_TRIALS"))));
  }
  QApplication app(argc, argv);
  RecoveryKillTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "recovery_kill_test.moc"
