// The recovery folder: where it is, what each session holds, whose pictures are leftovers,
// and the closed pictures.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include "documents/recovery.h"
#include "pattern.h"

namespace rv {
namespace {

using test::DrawPattern;
using test::ImageOf;

// Draws the seeded pattern on a fresh white bitmap and returns a copy of its pixels. The same seed
// and size always give the same picture, and the default 64 by 48 is the size the recovery child
// draws, so Pattern(7) equals what a child started with seed 7 kept.
QImage Pattern(unsigned seed, int w = 64, int h = 48) {
  TBitmap b(w, h);
  DrawPattern(b, seed);
  return ImageOf(b);
}

// Every test below expects LoadKeptPicture to throw EngineError on a damaged or missing file, so
// Load is only called on files that should be good.
QImage Load(const QString& path) { return ImageOf(*LoadKeptPicture(path)); }

// Gathers the files under `dir` at any depth, sorted by name and given relative to it, such as
// "sub/3.png". A folder adds only its files, so an empty list can still mean empty folders are
// left.
QStringList FilesUnder(const QString& dir) {
  QStringList out;
  const QDir d(dir);
  for (const QFileInfo& f : d.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
    if (f.isDir()) {
      for (const QString& sub : FilesUnder(f.filePath())) out << f.fileName() + "/" + sub;
    } else {
      out << f.fileName();
    }
  }
  return out;
}

// Restores one environment variable when it goes out of scope, so a test's changes to it don't
// reach later tests.
class EnvGuard {
 public:
  explicit EnvGuard(const char* name) : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name)) {}
  // Whether the variable was set is kept apart from its value, so a variable that was unset goes
  // back to unset rather than to an empty value.
  ~EnvGuard() { had_ ? qputenv(name_, old_) : qunsetenv(name_); }

 private:
  const char* name_;
  bool had_;
  QByteArray old_;
};

TEST(RecoveryStore, DefaultRootFollowsXdgStateHome) {
  EnvGuard guard("XDG_STATE_HOME");
  // The expected root when XDG_STATE_HOME is unset, empty or relative.
  const QString fallback = QDir::homePath() + "/.local/state/ranoveh/recovery";
  const struct {
    const char* value;  // null: unset
    QString root;
  } cases[] = {
      {"/var/tmp/state", "/var/tmp/state/ranoveh/recovery"},
      {"/var/tmp/state/", "/var/tmp/state/ranoveh/recovery"},
      {nullptr, fallback},
      {"", fallback},
      {"relative/state", fallback},  // relative paths are to be ignored
  };
  // Each case sets or unsets the variable before asking; the trailing-slash case expects no
  // doubled slash in the root.
  for (const auto& c : cases) {
    c.value ? qputenv("XDG_STATE_HOME", c.value) : qunsetenv("XDG_STATE_HOME");
    EXPECT_EQ(RecoveryStore::DefaultRoot(), c.root) << (c.value ? c.value : "(unset)");
  }
}

TEST(RecoveryStore, KeepsLosslessPicturesWithThumbnailsAndCleansUpAnEmptySession) {
  QTemporaryDir dir;
  QString session;
  {
    RecoveryStore store(dir.path());
    session = store.SessionDir();
    EXPECT_TRUE(QFileInfo(session).isDir());
    EXPECT_TRUE(QFileInfo::exists(session + ".lock"));
    // The session folder's name must begin with this process's id and a dash; what follows the
    // dash is not checked.
    EXPECT_TRUE(session.startsWith(dir.path() + "/sessions/" + QString::number(QCoreApplication::applicationPid()) + "-"));

    // An odd width, every colour different: nothing may be lost on the way.
    TBitmap noisy(333, 201);
    test::DrawNoise(noisy, 5);
    store.Keep(3, ImageOf(noisy));
    EXPECT_EQ(store.PicturePath(3), session + "/3.png");
    EXPECT_EQ(Load(store.PicturePath(3)), ImageOf(noisy));

    const QImage thumb(session + "/3.thumb.png");
    // The thumbnail is scaled down to 160 wide with the aspect kept: 201 × 160 / 333 is about
    // 96.6, which rounds to 97.
    EXPECT_EQ(thumb.size(), QSize(160, 97));
    const QImage small = Pattern(1, 40, 30);
    store.Keep(4, small);
    EXPECT_EQ(Load(store.PicturePath(4)), small);
    EXPECT_EQ(QImage(session + "/4.thumb.png").size(), QSize(40, 30));  // never enlarged

    store.Forget(3);
    store.Forget(4);
    store.Forget(5);  // nothing there: nothing happens
    // Forget removes a picture together with its thumbnail, so after both are forgotten no file is
    // left in the session.
    EXPECT_TRUE(FilesUnder(session).isEmpty());
  }
  // When the store ends with an empty session, its folder and lock go too, leaving no file under
  // sessions.
  EXPECT_TRUE(FilesUnder(dir.path() + "/sessions").isEmpty());
}

// Both stores run in the same process; each session is alive, so neither counts as a leftover for
// the other.
TEST(RecoveryStore, TwoRunningProgramsNeverSeeEachOthersPictures) {
  QTemporaryDir dir;
  RecoveryStore a(dir.path());
  RecoveryStore b(dir.path());
  EXPECT_NE(a.SessionDir(), b.SessionDir());
  a.Keep(1, Pattern(1));
  b.Keep(1, Pattern(2));
  EXPECT_TRUE(a.ClaimLeftovers().isEmpty());
  EXPECT_TRUE(b.ClaimLeftovers().isEmpty());
  EXPECT_EQ(Load(a.PicturePath(1)), Pattern(1));
  EXPECT_EQ(Load(b.PicturePath(1)), Pattern(2));
}

// A program that kept a picture and was killed.
class KilledProgram {
 public:
  // The constructor returns only after the child has printed "kept", so its picture is already on
  // disk.
  KilledProgram(const QString& root, unsigned seed) {
    child_.start(RECOVERY_CHILD, {root, QString::number(seed)});
    EXPECT_TRUE(child_.waitForStarted(10000));
    // Reads until a whole line is waiting, or until 10 seconds pass with no output.
    while (!child_.canReadLine() && child_.waitForReadyRead(10000)) {
    }
    EXPECT_EQ(child_.readLine().trimmed(), "kept");
  }
  void Kill() {
    child_.kill();  // SIGKILL: nothing of the program's own runs
    child_.waitForFinished(10000);
  }
  // Killing in the destructor as well means a failed expectation doesn't leave the child running.
  ~KilledProgram() { Kill(); }

 private:
  QProcess child_;
};

TEST(RecoveryStore, PicturesOfADeadProgramAreOfferedOnceAndOnlyOnce) {
  QTemporaryDir dir;
  KilledProgram child(dir.path(), 7);
  {
    RecoveryStore store(dir.path());
    // The child still runs, so its session counts as live and isn't offered.
    EXPECT_TRUE(store.ClaimLeftovers().isEmpty()) << "the program still runs";
  }
  child.Kill();

  RecoveryStore first(dir.path());
  const QList<RecoveryEntry> left = first.ClaimLeftovers();
  ASSERT_EQ(left.size(), 1);
  EXPECT_EQ(left[0].size, QSize(64, 48));
  EXPECT_LE(left[0].time.secsTo(QDateTime::currentDateTime()), 60);
  EXPECT_EQ(left[0].Thumbnail().size(), QSize(64, 48));
  EXPECT_EQ(Load(left[0].path), Pattern(7));

  // While `first` has them, another program starting now is not offered them too.
  {
    RecoveryStore second(dir.path());
    EXPECT_TRUE(second.ClaimLeftovers().isEmpty());
  }
  // The store that already claimed the leftovers gets the same list again.
  EXPECT_EQ(first.ClaimLeftovers().size(), 1);  // asking again is harmless

  first.Adopt(left[0], 5);
  EXPECT_EQ(Load(first.PicturePath(5)), Pattern(7));
  // The dead program's folder and lock are gone with its last picture.
  EXPECT_EQ(QDir(dir.path() + "/sessions").entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size(), 2);
  // The entry's file was moved away by the first Adopt, so adopting it again must throw.
  EXPECT_THROW(first.Adopt(left[0], 6), EngineError);
}

TEST(RecoveryStore, DeclinedLeftoversBecomeClosedPicturesDatedWhenKept) {
  QTemporaryDir dir;
  {
    // Both children are killed at the end of this block, after each has kept its picture; `a` kept
    // first, so its picture is the older.
    KilledProgram a(dir.path(), 1);
    KilledProgram b(dir.path(), 2);
  }
  RecoveryStore store(dir.path());
  const QList<RecoveryEntry> left = store.ClaimLeftovers();
  ASSERT_EQ(left.size(), 2);
  EXPECT_LT(left[0].time, left[1].time);  // oldest first
  const QImage older = Load(left[0].path), newer = Load(left[1].path);
  EXPECT_EQ(older, Pattern(1));
  EXPECT_EQ(newer, Pattern(2));
  store.DeclineLeftovers();

  const QList<RecoveryEntry> closed = store.ClosedPictures();
  ASSERT_EQ(closed.size(), 2);
  // Closed pictures are listed newest first, so the order is the reverse of the leftovers' order.
  EXPECT_EQ(closed[0].time, left[1].time);  // newest first, the times kept
  EXPECT_EQ(closed[1].time, left[0].time);
  EXPECT_EQ(Load(closed[0].path), newer);
  EXPECT_EQ(Load(closed[1].path), older);
  EXPECT_FALSE(closed[0].Thumbnail().isNull());
  EXPECT_TRUE(store.ClaimLeftovers().isEmpty());
  EXPECT_EQ(QDir(dir.path() + "/sessions").entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
            QStringList({QFileInfo(store.SessionDir()).fileName(), QFileInfo(store.SessionDir()).fileName() + ".lock"}));
}

TEST(RecoveryStore, ClosedPicturesKeepTheTwentyNewestOfTheLastThirtyDays) {
  QTemporaryDir dir;
  RecoveryStore store(dir.path());
  const QDateTime now = QDateTime::currentDateTime();
  // 24 pictures an hour apart, then three older than 30 days, closed in a shuffled order.
  QList<QDateTime> times;
  // times[0] is now and times[i] is i hours earlier. Indices 24, 25 and 26 are 31 days, 40 days,
  // and 30 days and one second old.
  for (int i = 0; i < 24; ++i) times << now.addSecs(-3600 * i);
  times << now.addDays(-31) << now.addDays(-40) << now.addDays(-30).addSecs(-1);
  const int order[] = {5, 25, 0, 13, 2, 26, 7, 1, 9, 3, 4, 6, 8, 10, 11, 12, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24};
  for (int i : order) {
    store.Keep(100 + i, Pattern(100 + i, 8, 8));
    store.MoveToClosed(100 + i, times[i]);
    EXPECT_FALSE(QFileInfo::exists(store.PicturePath(100 + i)));
  }
  // Pruning at `now` keeps indices 0 to 19. Indices 20 to 23 go because only twenty are kept; 24
  // to 26 go because of their age.
  store.PruneClosed(now);
  const QList<RecoveryEntry> closed = store.ClosedPictures();
  ASSERT_EQ(closed.size(), 20);
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(closed[i].time, times[i]) << i;
    EXPECT_EQ(Load(closed[i].path), Pattern(100 + i, 8, 8)) << i;
    EXPECT_TRUE(QFileInfo::exists(closed[i].ThumbnailPath()));
  }
  // 40 files: twenty pictures and a thumbnail for each.
  EXPECT_EQ(QDir(store.ClosedDir()).entryList(QDir::Files).size(), 40) << "one thumbnail each, nothing else";

  // A day later the rest is still within 30 days; 31 days later nothing is.
  store.PruneClosed(now.addDays(1));
  EXPECT_EQ(store.ClosedPictures().size(), 20);
  // Thirty-one days on, even the newest is older than 30 days, so nothing is kept.
  store.PruneClosed(now.addDays(31));
  EXPECT_TRUE(store.ClosedPictures().isEmpty());
  EXPECT_TRUE(QDir(store.ClosedDir()).entryList(QDir::Files).isEmpty());
}

TEST(RecoveryStore, ReopeningAClosedPictureTakesItOffTheList) {
  QTemporaryDir dir;
  RecoveryStore store(dir.path());
  store.Keep(1, Pattern(1));
  store.MoveToClosed(1, QDateTime::currentDateTime());
  // A document that was never kept has no picture, so nothing is added to the closed list.
  store.MoveToClosed(2, QDateTime::currentDateTime());  // never kept: nothing to close
  const QList<RecoveryEntry> closed = store.ClosedPictures();
  ASSERT_EQ(closed.size(), 1);
  store.Adopt(closed[0], 9);
  EXPECT_TRUE(store.ClosedPictures().isEmpty());
  EXPECT_EQ(Load(store.PicturePath(9)), Pattern(1));
  // Adopting brings the thumbnail into the session under the new document number too.
  EXPECT_TRUE(QFileInfo::exists(dir.path() + "/sessions/" + QFileInfo(store.SessionDir()).fileName() + "/9.thumb.png"));
}

TEST(RecoveryStore, DamagedFilesAreNeitherListedNorCrash) {
  QTemporaryDir dir;
  RecoveryStore store(dir.path());
  store.Keep(1, Pattern(1));
  store.MoveToClosed(1, QDateTime::currentDateTime());
  QDir().mkpath(store.ClosedDir());
  const QString garbage = store.ClosedDir() + "/0000000000001-x-1.png";
  {
    QFile f(garbage);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The file starts like a PNG but holds no valid image.
    f.write("\x89PNG\r\n\x1a\n but then nothing sensible");
  }
  const QList<RecoveryEntry> closed = store.ClosedPictures();
  // The unreadable file is left out of the list; only the good picture shows.
  ASSERT_EQ(closed.size(), 1);
  // An entry with only a path and no time or size, as a listing could not fill in.
  RecoveryEntry broken{garbage, {}, {}};
  EXPECT_THROW(LoadKeptPicture(garbage), EngineError);
  EXPECT_THROW(LoadKeptPicture(dir.path() + "/missing.png"), EngineError);
  EXPECT_TRUE(broken.Thumbnail().isNull());
  // Pruning deletes the unreadable file but keeps the good, recent picture.
  store.PruneClosed(QDateTime::currentDateTime());
  EXPECT_FALSE(QFileInfo::exists(garbage));
  EXPECT_EQ(store.ClosedPictures().size(), 1);
}

}  // namespace
}  // namespace rv
