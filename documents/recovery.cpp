#include "documents/recovery.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QLockFile>
#include <QMutexLocker>
#include <QRandomGenerator>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "documents/picture_io.h"

namespace rv {

namespace {

const QString kPng = QStringLiteral(".png");
const QString kThumbPng = QStringLiteral(".thumb.png");

QString Quoted(const QString& path) { return "\"" + QDir::toNativeSeparators(path) + "\""; }

void MakeFolder(const QString& dir) {
  if (!QDir().mkpath(dir)) throw EngineError("復元用ﾌｫﾙﾀﾞ " + Quoted(dir).toStdString() + " を作れません");
}

bool IsPicture(const QString& name) { return name.endsWith(kPng) && !name.endsWith(kThumbPng); }

QString ThumbnailOf(const QString& picture) {
  return picture.left(picture.size() - kPng.size()) + kThumbPng;
}

// The writer's default compression: a floor plan of 4000 x 3000 pixels becomes some 100 KB,
// where the higher "qualities" of Qt's PNG writer store it uncompressed (36 MB) in no less time.
QByteArray EncodePng(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "png");
  if (!writer.write(image)) {
    throw EngineError("PNG に変換できません (" + writer.errorString().toStdString() + ")");
  }
  return bytes;
}

QImage MakeThumbnail(const QImage& image) {
  const int side = RecoveryStore::kThumbnailSide;
  if (image.width() <= side && image.height() <= side) return image;
  const double scale = std::min(double(side) / image.width(), double(side) / image.height());
  const int w = std::max(1, int(image.width() * scale + 0.5));
  const int h = std::max(1, int(image.height() * scale + 0.5));
  return image.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// Renames over whatever is at `to`; the thumbnail follows the picture.
void MoveEntry(const QString& from, const QString& to) {
  if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0) {
    throw EngineError("ﾌｧｲﾙ " + Quoted(from).toStdString() + " を移せません (" +
                      std::strerror(errno) + ")");
  }
  const QString thumb_from = ThumbnailOf(from);
  const QString thumb_to = ThumbnailOf(to);
  if (std::rename(QFile::encodeName(thumb_from).constData(),
                  QFile::encodeName(thumb_to).constData()) != 0) {
    QFile::remove(thumb_to);  // a stale one would show another picture
  }
}

void RemoveEntry(const QString& picture) {
  QFile::remove(picture);
  QFile::remove(ThumbnailOf(picture));
}

// The readable pictures of a folder. `dated` gives each one's time from its file.
template <class Dated>
QList<RecoveryEntry> EntriesIn(const QString& dir, Dated dated) {
  QList<RecoveryEntry> out;
  const QFileInfoList files = QDir(dir).entryInfoList({"*" + kPng}, QDir::Files, QDir::Name);
  for (const QFileInfo& f : files) {
    if (!IsPicture(f.fileName())) continue;
    const QSize size = QImageReader(f.filePath(), "png").size();
    if (!size.isValid()) continue;
    out.append(RecoveryEntry{f.filePath(), size, dated(f)});
  }
  return out;
}

// Closed pictures carry their time at the front of their name.
QString ClosedName(const QDateTime& when, const QString& session, int doc) {
  return QStringLiteral("%1-%2-%3").arg(when.toMSecsSinceEpoch(), 13, 10, QChar('0')).arg(session).arg(doc) +
         kPng;
}

QDateTime ClosedTime(const QFileInfo& f) {
  bool ok = false;
  const qint64 ms = f.fileName().section('-', 0, 0).toLongLong(&ok);
  return ok ? QDateTime::fromMSecsSinceEpoch(ms) : f.lastModified();
}

QDateTime KeptTime(const QFileInfo& f) { return f.lastModified(); }

void SortByTime(QList<RecoveryEntry>& entries, bool newest_first) {
  std::stable_sort(entries.begin(), entries.end(), [&](const RecoveryEntry& a, const RecoveryEntry& b) {
    return newest_first ? a.time > b.time : a.time < b.time;
  });
}

std::unique_ptr<QLockFile> NewLock(const QString& path) {
  auto lock = std::make_unique<QLockFile>(path);
  // Never stale by age: a program may run for days. A lock whose process is gone is still
  // recognised as stale.
  lock->setStaleLockTime(0);
  return lock;
}

}  // namespace

QString RecoveryEntry::ThumbnailPath() const { return ThumbnailOf(path); }

QImage RecoveryEntry::Thumbnail() const {
  QImage thumb(ThumbnailPath(), "png");
  if (!thumb.isNull()) return thumb;
  QImage whole(path, "png");
  return whole.isNull() ? QImage() : MakeThumbnail(whole);
}

QString RecoveryStore::DefaultRoot() {
  QString base = qEnvironmentVariable("XDG_STATE_HOME");
  // A relative value is invalid and is to be ignored.
  if (base.isEmpty() || QDir::isRelativePath(base)) base = QDir::homePath() + "/.local/state";
  return QDir::cleanPath(base + "/ranoveh/recovery");
}

RecoveryStore::RecoveryStore(const QString& root, Session session)
    : root_(QDir::cleanPath(root)),
      session_(QStringLiteral("%1-%2")
                   .arg(QCoreApplication::applicationPid())
                   .arg(QRandomGenerator::global()->generate(), 8, 16, QChar('0'))) {
  if (session == Session::kLater) return;
  try {
    EnsureSession();
  } catch (const EngineError&) {
    // Reported by the first Keep that needs the folder.
  }
}

RecoveryStore::~RecoveryStore() {
  QMutexLocker guard(&mutex_);
  if (lock_ && lock_->isLocked()) {
    QDir().rmdir(SessionDir());  // only when empty: what is left there is offered at the next start
    lock_->unlock();
  }
  for (auto& [dir, lock] : claimed_) lock->unlock();
}

QString RecoveryStore::SessionDir() const { return root_ + "/sessions/" + session_; }
QString RecoveryStore::ClosedDir() const { return root_ + "/closed"; }
QString RecoveryStore::PicturePath(int doc) const {
  return SessionDir() + "/" + QString::number(doc) + kPng;
}

void RecoveryStore::EnsureSession() {
  QMutexLocker guard(&mutex_);
  EnsureSessionLocked();
}

void RecoveryStore::EnsureSessionLocked() {
  const QString sessions = root_ + "/sessions";
  const QString lock_path = SessionDir() + ".lock";
  // The lock comes before the folder and goes after it: a session folder without a lock
  // belongs to no running program.
  if (lock_ && lock_->isLocked() && QFileInfo::exists(lock_path) && QFileInfo(SessionDir()).isDir()) {
    return;
  }
  MakeFolder(sessions);
  if (lock_ && lock_->isLocked() && !QFileInfo::exists(lock_path)) lock_->unlock();
  if (!lock_) lock_ = NewLock(lock_path);
  if (!lock_->isLocked() && !lock_->tryLock(0)) {
    throw EngineError("復元用ﾌｫﾙﾀﾞ " + Quoted(sessions).toStdString() + " にﾛｯｸﾌｧｲﾙを作れません");
  }
  MakeFolder(SessionDir());
}

void RecoveryStore::Keep(int doc, const QImage& image) {
  EnsureSession();
  const QString path = PicturePath(doc);
  // Encoding happens outside the lock: it is the slow part, and the window's thread may want
  // the store meanwhile. The picture first: it is what matters.
  WriteFileAtomically(path, EncodePng(image));
  try {
    WriteFileAtomically(ThumbnailOf(path), EncodePng(MakeThumbnail(image)));
  } catch (const EngineError&) {
    QFile::remove(ThumbnailOf(path));  // a stale one would show an older state; one is made when asked
  }
}

void RecoveryStore::Forget(int doc) { RemoveEntry(PicturePath(doc)); }

void RecoveryStore::MoveToClosed(int doc, const QDateTime& when) {
  const QString from = PicturePath(doc);
  if (!QFileInfo::exists(from)) return;
  QMutexLocker guard(&mutex_);
  MakeFolder(ClosedDir());
  MoveEntry(from, ClosedDir() + "/" + ClosedName(when, session_, doc));
  PruneClosedLocked(when);
}

void RecoveryStore::Adopt(const RecoveryEntry& entry, int doc) {
  QMutexLocker guard(&mutex_);
  EnsureSessionLocked();
  if (!QFileInfo::exists(entry.path)) {
    throw EngineError("図 " + Quoted(entry.path).toStdString() + " はもうありません");
  }
  MoveEntry(entry.path, PicturePath(doc));
  ReleaseEmptyClaimsLocked();
}

QList<RecoveryEntry> RecoveryStore::ClaimLeftovers() {
  QMutexLocker guard(&mutex_);
  const QDir sessions(root_ + "/sessions");
  QStringList names = sessions.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
  for (const QString& lock : sessions.entryList({"*.lock"}, QDir::Files)) {
    names.append(lock.chopped(5));
  }
  names.removeDuplicates();
  for (const QString& name : names) {
    if (name == session_ || claimed_.count(name)) continue;
    auto lock = NewLock(sessions.filePath(name + ".lock"));
    // Fails while the program holding it runs (this very program included).
    if (lock->tryLock(0)) claimed_[name] = std::move(lock);
  }
  ReleaseEmptyClaimsLocked();
  QList<RecoveryEntry> out;
  for (const auto& [name, lock] : claimed_) out += EntriesIn(sessions.filePath(name), KeptTime);
  SortByTime(out, false);
  return out;
}

void RecoveryStore::DeclineLeftovers() {
  QMutexLocker guard(&mutex_);
  const QDir sessions(root_ + "/sessions");
  const QDateTime now = QDateTime::currentDateTime();
  if (!claimed_.empty()) MakeFolder(ClosedDir());
  for (const auto& [name, lock] : claimed_) {
    for (const RecoveryEntry& e : EntriesIn(sessions.filePath(name), KeptTime)) {
      const int doc = QFileInfo(e.path).completeBaseName().toInt();
      MoveEntry(e.path, ClosedDir() + "/" + ClosedName(e.time, name, doc));
    }
  }
  ReleaseEmptyClaimsLocked();
  PruneClosedLocked(now);
}

void RecoveryStore::ReleaseEmptyClaimsLocked() {
  const QDir sessions(root_ + "/sessions");
  for (auto it = claimed_.begin(); it != claimed_.end();) {
    const QString dir = sessions.filePath(it->first);
    if (EntriesIn(dir, KeptTime).isEmpty()) {
      // Thumbnails without a picture and pieces of writes cut short go with the folder.
      QDir(dir).removeRecursively();
      it->second->unlock();
      it = claimed_.erase(it);
    } else {
      ++it;
    }
  }
}

QList<RecoveryEntry> RecoveryStore::ClosedPictures() const {
  QList<RecoveryEntry> out = EntriesIn(ClosedDir(), ClosedTime);
  SortByTime(out, true);
  return out;
}

void RecoveryStore::PruneClosed(const QDateTime& now) {
  QMutexLocker guard(&mutex_);
  PruneClosedLocked(now);
}

void RecoveryStore::PruneClosedLocked(const QDateTime& now) {
  const QList<RecoveryEntry> entries = ClosedPictures();
  const QDateTime oldest = now.addDays(-kClosedDays);
  for (int i = 0; i < entries.size(); ++i) {
    if (i >= kMaxClosed || entries[i].time < oldest) RemoveEntry(entries[i].path);
  }
  // Whatever is not a readable picture with its thumbnail: damaged files, lone thumbnails.
  const QFileInfoList files = QDir(ClosedDir()).entryInfoList(QDir::Files);
  for (const QFileInfo& f : files) {
    const QString name = f.fileName();
    if (name.endsWith(kThumbPng)) {
      if (!QFileInfo::exists(f.path() + "/" + name.chopped(kThumbPng.size()) + kPng)) QFile::remove(f.filePath());
    } else if (!IsPicture(name) || !QImageReader(f.filePath(), "png").size().isValid()) {
      QFile::remove(f.filePath());
    }
  }
}

std::unique_ptr<TBitmap> LoadKeptPicture(const QString& path) {
  QImageReader reader(path, "png");
  const QSize size = reader.size();
  const auto unreadable = [&](const QString& why) {
    return EngineError("ﾌｧｲﾙ " + Quoted(path).toStdString() + " を読めません (" + why.toStdString() + ")");
  };
  if (!size.isValid()) throw unreadable(reader.errorString());
  // Refuses absurd sizes before the picture is decoded.
  auto bmp = std::make_unique<TBitmap>(size.width(), size.height());
  QImage image = reader.read();
  if (image.isNull()) throw unreadable(reader.errorString());
  if (image.size() != size) throw unreadable(QStringLiteral("大きさが合いません"));
  image.convertTo(QImage::Format_RGB32);
  for (int y = 0; y < image.height(); ++y) {
    std::memcpy(bmp->ScanLine(y), image.constScanLine(y), static_cast<std::size_t>(bmp->BytesPerLine()));
  }
  return bmp;
}

}  // namespace rv
