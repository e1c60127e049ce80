// The recovery folder: the last state of every drawn picture, kept so that neither a crash nor
// a closed window loses it. No widgets; the window shows what is listed here.
//
//   <root>/sessions/<session>.lock       held by a running program (its process id inside)
//   <root>/sessions/<session>/<doc>.png  that program's pictures, one per document
//   <root>/closed/<ms>-<session>-<doc>.png   closed pictures, <ms> the time of closing
// Every picture may have a small <name>.thumb.png beside it. Pictures are PNG files written
// atomically: a reader sees the old file or the new one, never a part.
#pragma once

#include <QDateTime>
#include <QImage>
#include <QList>
#include <QMutex>
#include <QSize>
#include <QString>
#include <map>
#include <memory>

#include "drawing/canvas.h"

class QLockFile;

namespace rv {

// A kept picture as the dialogs list it.
struct RecoveryEntry {
  QString path;     // the picture, a PNG file
  QSize size;       // in pixels
  QDateTime time;   // when it was last kept (left by a crash) or when it was closed
  QString ThumbnailPath() const;
  // At most kThumbnailSide on each side: the small file, or made from the picture when that
  // is missing. Null when neither can be read.
  QImage Thumbnail() const;
};

class RecoveryStore {
 public:
  static constexpr int kMaxClosed = 20;
  static constexpr int kClosedDays = 30;
  static constexpr int kThumbnailSide = 160;

  // $XDG_STATE_HOME/ranoveh/recovery, or ~/.local/state/ranoveh/recovery.
  static QString DefaultRoot();

  enum class Session { kNow, kLater };
  // Starts this program's session: its folder and its lock. Failing that is not fatal; the
  // next Keep tries again and reports why it cannot. With Session::kLater the session is left
  // to the first EnsureSession, Keep or Adopt (the autosaver's writer calls EnsureSession as
  // it starts), so that the files are not made on the window's thread.
  explicit RecoveryStore(const QString& root, Session session = Session::kNow);
  // Removes the session's folder when nothing is left in it and lets every lock go.
  ~RecoveryStore();
  RecoveryStore(const RecoveryStore&) = delete;
  RecoveryStore& operator=(const RecoveryStore&) = delete;

  QString Root() const { return root_; }
  QString SessionDir() const;
  QString ClosedDir() const;
  QString PicturePath(int doc) const;

  // The folder and the lock of this session; EngineError saying why when they cannot be had.
  void EnsureSession();

  // Writes the picture of document `doc` (thumbnail first, then the picture, each atomically).
  // EngineError on failure, the files as they were.
  void Keep(int doc, const QImage& image);
  // Removes the document's picture, if any.
  void Forget(int doc);
  // The document's picture goes to the closed pictures, dated `when`; then the list is pruned.
  // Nothing happens when the document has no picture.
  void MoveToClosed(int doc, const QDateTime& when);
  // A leftover or closed picture becomes document `doc`'s picture of this session.
  // EngineError when it is gone or cannot be moved.
  void Adopt(const RecoveryEntry& entry, int doc);

  // The pictures of programs no longer running, oldest first. Their sessions stay claimed (so
  // that no other program offers them too) until each picture is adopted or declined, or this
  // store ends; sessions of running programs are never touched.
  QList<RecoveryEntry> ClaimLeftovers();
  // Every claimed leftover not adopted goes to the closed pictures, dated when it was kept.
  void DeclineLeftovers();

  // Newest first.
  QList<RecoveryEntry> ClosedPictures() const;
  // Keeps the kMaxClosed newest closed pictures and none older than kClosedDays before `now`.
  void PruneClosed(const QDateTime& now);

 private:
  void EnsureSessionLocked();
  void PruneClosedLocked(const QDateTime& now);
  void ReleaseEmptyClaimsLocked();

  QString root_;
  QString session_;  // the session's name: process id and a random part
  mutable QMutex mutex_;
  std::unique_ptr<QLockFile> lock_;
  std::map<QString, std::unique_ptr<QLockFile>> claimed_;  // dead sessions, by folder
};

// The bitmap of a kept picture; EngineError when it cannot be read.
std::unique_ptr<TBitmap> LoadKeptPicture(const QString& path);

}  // namespace rv
