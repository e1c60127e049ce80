// Autosave on a clock the test moves: what is written when, what is not written again, what a
// closed document leaves, and write failures on a full or read-only file system.
#include <algorithm>
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <csignal>
#include <memory>

#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "documents/autosave.h"
#include "pattern.h"

namespace rv {
namespace {

using test::DrawNoise;
using test::DrawPattern;
using test::ImageOf;

QImage Load(const QString& path) { return ImageOf(*LoadKeptPicture(path)); }

// One autosaver over one recovery folder, its clock moved by hand, documents held here.
struct Rig {
  explicit Rig(const QString& root, AutosaveTiming timing = {.poll_ms = 0, .spacing_ms = 1000,
                                                            .retry_ms = 5000, .slice_pixels = 1 << 19})
      : store(std::make_unique<RecoveryStore>(root)),
        autosaver(std::make_unique<Autosaver>(*store, timing, [this] { return now; })) {
    QObject::connect(autosaver.get(), &Autosaver::failed, [this](const QString& t) { failures << t; });
    QObject::connect(autosaver.get(), &Autosaver::kept, [this](int doc) { kept << doc; });
  }
  TBitmap& Add(int doc, int w = 64, int h = 48) {
    auto& slot = bitmaps[doc];
    slot = std::make_unique<TBitmap>(w, h);
    autosaver->Track(doc, [this, doc]() -> TBitmap* {
      auto it = bitmaps.find(doc);
      return it == bitmaps.end() ? nullptr : it->second.get();
    });
    return *slot;
  }
  // One look at the documents at `t`, then everything it started runs to its end.
  void TickAt(std::int64_t t) {
    now = t;
    autosaver->Tick();
    ASSERT_TRUE(autosaver->WaitForIdle());
  }
  QString Kept(int doc) const { return store->PicturePath(doc); }
  // The documents written so far, whatever order the writer finished them in.
  QList<int> KeptSorted() const {
    QList<int> k = kept;
    std::sort(k.begin(), k.end());
    return k;
  }

  std::int64_t now = 0;
  std::map<int, std::unique_ptr<TBitmap>> bitmaps;
  std::unique_ptr<RecoveryStore> store;
  std::unique_ptr<Autosaver> autosaver;
  QStringList failures;
  QList<int> kept;
};

TEST(Autosave, TheWriterStartsASessionLeftForLater) {
  // The main window leaves the folder and the lock to the writer, off its own start.
  QTemporaryDir dir;
  RecoveryStore store(dir.path(), RecoveryStore::Session::kLater);
  const QString session = store.SessionDir();
  EXPECT_FALSE(QFileInfo::exists(session + ".lock"));
  EXPECT_FALSE(QFileInfo(session).isDir());
  { Autosaver autosaver(store, {.poll_ms = 0}); }  // its end waits for the writer
  EXPECT_TRUE(QFileInfo::exists(session + ".lock"));
  EXPECT_TRUE(QFileInfo(session).isDir());
}

TEST(Autosave, ADrawnPictureIsKeptAndAnUnchangedOneIsNotWrittenAgain) {
  QTemporaryDir dir;
  Rig rig(dir.path());
  TBitmap& b = rig.Add(1);
  rig.Add(2);  // never drawn on: all white, nothing to keep
  rig.TickAt(0);
  EXPECT_TRUE(rig.kept.isEmpty());
  EXPECT_FALSE(QFileInfo::exists(rig.Kept(2)));

  DrawPattern(b, 1);
  rig.TickAt(1000);  // a second after the last look, which found white
  EXPECT_EQ(rig.kept, QList<int>{1});
  EXPECT_EQ(Load(rig.Kept(1)), ImageOf(b));
  const QDateTime written = QFileInfo(rig.Kept(1)).lastModified();

  for (int t = 2000; t <= 20000; t += 1000) rig.TickAt(t);
  EXPECT_EQ(rig.kept, QList<int>{1});
  EXPECT_EQ(QFileInfo(rig.Kept(1)).lastModified(), written);
  EXPECT_TRUE(rig.failures.isEmpty());
}

TEST(Autosave, WhatIsOnDiskNeverLagsMoreThanThreeSeconds) {
  QTemporaryDir dir;
  Rig rig(dir.path());
  TBitmap& b = rig.Add(1, 200, 150);
  // A change every 100 ms for 6 s, the documents looked at every 250 ms as the timer would.
  std::vector<std::pair<std::int64_t, std::uint64_t>> changes;  // time, generation
  std::vector<std::pair<std::int64_t, std::uint64_t>> writes;
  for (std::int64_t t = 0; t <= 8000; t += 50) {
    if (t <= 6000 && t % 100 == 0) {
      DrawPattern(b, static_cast<unsigned>(t), 1);
      changes.push_back({t, b.Generation()});
    }
    if (t % 250 == 0) {
      const auto before = rig.kept.size();
      const std::uint64_t g = b.Generation();
      rig.TickAt(t);
      if (rig.kept.size() > before) writes.push_back({t, g});
    }
  }
  ASSERT_GE(writes.size(), 2u);
  for (std::size_t i = 1; i < writes.size(); ++i) {
    EXPECT_GE(writes[i].first - writes[i - 1].first, 1000) << "at most one copy a second";
  }
  for (const auto& [t, g] : changes) {
    auto w = std::find_if(writes.begin(), writes.end(), [&](const auto& w) { return w.second >= g; });
    ASSERT_NE(w, writes.end()) << "the change at " << t << " ms was never written";
    EXPECT_LE(w->first - t, 3000) << "the change at " << t << " ms";
  }
  EXPECT_EQ(Load(rig.Kept(1)), ImageOf(b));
}

TEST(Autosave, ChangesMadeWhileACopyIsUnderWayAreInTheFile) {
  QTemporaryDir dir;
  // A slice of a few rows per turn of the event loop; between slices the user draws.
  Rig rig(dir.path(), {.poll_ms = 0, .spacing_ms = 1000, .retry_ms = 5000, .slice_pixels = 400 * 3});
  TBitmap& b = rig.Add(1, 400, 300);
  DrawPattern(b, 1);
  int turns = 0;
  rig.autosaver->SetHold([&] {
    if (++turns <= 40) DrawPattern(b, 1000 + turns, 2);  // all over the picture, copied rows too
    return false;
  });
  rig.TickAt(0);
  EXPECT_GT(turns, 40) << "the copy should take more turns than there were drawings";
  EXPECT_EQ(rig.kept, QList<int>{1});
  EXPECT_EQ(Load(rig.Kept(1)), ImageOf(b));
}

TEST(Autosave, NoCopyIsMadeWhileAGestureIsUnderWay) {
  QTemporaryDir dir;
  Rig rig(dir.path());
  TBitmap& b = rig.Add(1);
  bool pen_down = true;
  rig.autosaver->SetHold([&] { return pen_down; });
  DrawPattern(b, 1);  // the rubber band
  rig.TickAt(0);
  EXPECT_FALSE(QFileInfo::exists(rig.Kept(1)));
  pen_down = false;
  rig.TickAt(100);
  EXPECT_EQ(Load(rig.Kept(1)), ImageOf(b));
}

TEST(Autosave, AClosedDocumentLeavesItsLastStateAmongTheClosedPictures) {
  QTemporaryDir dir;
  Rig rig(dir.path());
  TBitmap& drawn = rig.Add(1);
  TBitmap& opened = rig.Add(2);
  rig.Add(3);  // never drawn on
  TBitmap& cleared = rig.Add(4);
  DrawPattern(drawn, 1);
  DrawPattern(opened, 2);
  rig.autosaver->Settle(2);  // as read from a file: needs no keeping
  DrawPattern(cleared, 4);
  rig.TickAt(0);
  EXPECT_EQ(rig.KeptSorted(), (QList<int>{1, 4}));

  // Drawn after the last copy, closed before the next one was due.
  DrawPattern(drawn, 11);
  rig.now = 100;
  rig.autosaver->Close(1);
  rig.autosaver->Close(2);
  rig.autosaver->Close(3);
  cleared.Canvas().Pen.Color = clWhite;
  cleared.Canvas().Brush.Color = clWhite;
  cleared.Canvas().Rectangle(0, 0, 64, 48);  // wiped white: nothing left worth keeping
  rig.autosaver->Close(4);
  ASSERT_TRUE(rig.autosaver->WaitForIdle());

  const QList<RecoveryEntry> closed = rig.store->ClosedPictures();
  ASSERT_EQ(closed.size(), 1);
  EXPECT_EQ(Load(closed[0].path), ImageOf(drawn));
  EXPECT_LE(closed[0].time.secsTo(QDateTime::currentDateTime()), 60);
  EXPECT_TRUE(QDir(rig.store->SessionDir()).entryList(QDir::Files).isEmpty());
  rig.autosaver->Close(1);  // twice: nothing more
  EXPECT_TRUE(rig.failures.isEmpty());
}

TEST(Autosave, ShutdownClosesEveryDocumentAndTheSessionGoes) {
  QTemporaryDir dir;
  QString session;
  {
    Rig rig(dir.path());
    session = rig.store->SessionDir();
    DrawPattern(rig.Add(1), 1);
    rig.TickAt(0);
    DrawPattern(rig.Add(2), 2);  // never copied before the end
    DrawPattern(*rig.bitmaps[1], 3);
    rig.autosaver->Shutdown();
    EXPECT_EQ(rig.store->ClosedPictures().size(), 2);
  }
  EXPECT_FALSE(QFileInfo::exists(session));
  EXPECT_FALSE(QFileInfo::exists(session + ".lock"));
  RecoveryStore next(dir.path());
  EXPECT_TRUE(next.ClaimLeftovers().isEmpty());
  EXPECT_EQ(next.ClosedPictures().size(), 2);
}

TEST(Autosave, WithoutShutdownThePicturesAreOfferedAtTheNextStart) {
  QTemporaryDir dir;
  {
    Rig rig(dir.path());
    DrawPattern(rig.Add(1), 1);
    rig.TickAt(0);
  }
  RecoveryStore next(dir.path());
  const QList<RecoveryEntry> left = next.ClaimLeftovers();
  ASSERT_EQ(left.size(), 1);
  TBitmap expected(64, 48);
  DrawPattern(expected, 1);
  EXPECT_EQ(Load(left[0].path), ImageOf(expected));
}

TEST(Autosave, ARestoredPictureKeepsItsFileUntilItChanges) {
  QTemporaryDir dir;
  {
    Rig crashed(dir.path());
    DrawPattern(crashed.Add(1), 1);
    crashed.TickAt(0);
  }
  Rig rig(dir.path());
  const QList<RecoveryEntry> left = rig.store->ClaimLeftovers();
  ASSERT_EQ(left.size(), 1);
  rig.bitmaps[7] = LoadKeptPicture(left[0].path);
  TBitmap& b = *rig.bitmaps[7];
  rig.autosaver->Track(7, [&] { return &b; });
  rig.autosaver->Adopt(7, left[0]);
  EXPECT_EQ(Load(rig.Kept(7)), ImageOf(b));
  rig.TickAt(0);
  EXPECT_TRUE(rig.kept.isEmpty());
  DrawPattern(b, 2);
  rig.TickAt(100);
  EXPECT_EQ(rig.kept, QList<int>{7});
  EXPECT_EQ(Load(rig.Kept(7)), ImageOf(b));
}

// A file system that can be filled up to some 64 KB of free space, or a file-size limit of
// 64 KB where none can be mounted; both fail writes the way a full disk does.
class SmallDisk {
 public:
  SmallDisk() {
    path_ = tmp_.path() + "/disk";
    QDir().mkpath(path_);
    mounted_ = mount("tmpfs", path_.toLocal8Bit().constData(), "tmpfs", 0, "size=64m") == 0;
  }
  ~SmallDisk() {
    Free();
    if (mounted_) umount2(path_.toLocal8Bit().constData(), MNT_DETACH);
  }
  QString Path() const { return path_; }
  bool Mounted() const { return mounted_; }
  // Leaves some 64 KB free.
  void Fill() {
    if (mounted_) {
      struct statvfs st {};
      statvfs(path_.toLocal8Bit().constData(), &st);
      const auto used_kb = (st.f_blocks - st.f_bfree) * st.f_frsize / 1024;
      const QByteArray size = "size=" + QByteArray::number(qulonglong(used_kb + 64)) + "k";
      ASSERT_EQ(mount(nullptr, path_.toLocal8Bit().constData(), nullptr, MS_REMOUNT, size.constData()), 0);
      return;
    }
    std::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails instead of ending the program
    getrlimit(RLIMIT_FSIZE, &old_);
    rlimit small = old_;
    small.rlim_cur = 64 << 10;
    limited_ = setrlimit(RLIMIT_FSIZE, &small) == 0;
  }
  void Free() {
    if (mounted_) {
      mount(nullptr, path_.toLocal8Bit().constData(), nullptr, MS_REMOUNT, "size=64m");
    } else if (limited_) {
      setrlimit(RLIMIT_FSIZE, &old_);
      limited_ = false;
    }
  }
 private:
  QTemporaryDir tmp_;
  QString path_;
  bool mounted_ = false;
  bool limited_ = false;
  rlimit old_{};
};

TEST(Autosave, AFullDiskStopsAutosaveForThePictureSaysSoOnceAndRetriesLater) {
  SmallDisk disk;
  Rig rig(disk.Path());
  TBitmap& small = rig.Add(1, 300, 300);
  TBitmap& other = rig.Add(2);
  DrawPattern(small, 1);
  DrawPattern(other, 2);
  rig.TickAt(0);
  ASSERT_TRUE(rig.failures.isEmpty()) << rig.failures[0].toStdString();
  const QImage before = ImageOf(small);
  ASSERT_EQ(Load(rig.Kept(1)), before);

  disk.Fill();
  DrawNoise(small, 3);  // some 270 KB even as PNG: more than fits
  rig.TickAt(1000);
  ASSERT_EQ(rig.failures.size(), 1);
  EXPECT_TRUE(rig.failures[0].startsWith("自動保存できませんでした: ")) << rig.failures[0].toStdString();
  EXPECT_FALSE(rig.failures[0].contains("Unknown error")) << "the system's reason is given";
  EXPECT_EQ(Load(rig.Kept(1)), before) << "the last good state stays";

  // Drawing goes on; the picture is left alone until the retry, and then says nothing new.
  DrawNoise(small, 4);
  DrawPattern(other, 5);
  rig.TickAt(2000);
  rig.TickAt(3000);
  EXPECT_EQ(rig.KeptSorted(), (QList<int>{1, 2, 2}));
  rig.TickAt(6000);
  EXPECT_EQ(rig.failures.size(), 1);
  EXPECT_EQ(Load(rig.Kept(1)), before);
  EXPECT_EQ(QDir(rig.store->SessionDir()).entryList(QDir::Files).size(), 4)
      << "two pictures, two thumbnails, no pieces of failed writes";

  disk.Free();
  rig.TickAt(11000);
  EXPECT_EQ(Load(rig.Kept(1)), ImageOf(small));
  EXPECT_EQ(rig.failures.size(), 1);
  // Failing again later is news again.
  disk.Fill();
  DrawNoise(small, 6);
  rig.TickAt(12000);
  EXPECT_EQ(rig.failures.size(), 2);
  disk.Free();
}

// A folder made read-only: bound read-only onto itself where mounting is allowed, otherwise by
// its permissions, which bind everyone but root.
class ReadOnly {
 public:
  explicit ReadOnly(const QString& folder) : folder_(folder.toLocal8Bit()) {
    if (mount(folder_.constData(), folder_.constData(), nullptr, MS_BIND, nullptr) == 0) {
      bound_ = true;
      done_ = mount(nullptr, folder_.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
    } else if (geteuid() != 0) {
      done_ = QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    }
  }
  ~ReadOnly() { End(); }
  bool Done() const { return done_; }
  void End() {
    if (bound_) {
      umount2(folder_.constData(), MNT_DETACH);
    } else if (done_) {
      QFile::setPermissions(QString::fromLocal8Bit(folder_),
                            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    bound_ = done_ = false;
  }

 private:
  QByteArray folder_;
  bool bound_ = false;
  bool done_ = false;
};

TEST(Autosave, AReadOnlyFolderIsReportedOnceAndDrawingGoesOn) {
  QTemporaryDir dir;
  Rig rig(dir.path());
  TBitmap& b = rig.Add(1);
  DrawPattern(b, 1);
  rig.TickAt(0);
  const QImage before = ImageOf(b);
  ReadOnly read_only(rig.store->SessionDir());
  if (!read_only.Done()) GTEST_SKIP() << "no way to make a folder read-only here";
  for (int t = 1000; t <= 12000; t += 1000) {
    DrawPattern(b, static_cast<unsigned>(t));
    rig.TickAt(t);
  }
  EXPECT_EQ(rig.failures.size(), 1);
  EXPECT_EQ(Load(rig.Kept(1)), before);
  read_only.End();
  rig.TickAt(20000);
  EXPECT_EQ(Load(rig.Kept(1)), ImageOf(b));
  EXPECT_EQ(rig.failures.size(), 1);
}

}  // namespace
}  // namespace rv
