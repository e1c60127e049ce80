// Autosave: keeps the picture of every open document in the recovery folder while the user
// draws, without ever making the window wait for a file.
//
// On the window's thread the autosaver looks at each document every poll interval; a picture
// whose bitmap changed is copied into a private image a slice of rows per turn of the event
// loop (only the rows changed since the last copy), and the finished copy goes to a writer
// thread that encodes and writes it. A picture is copied again at the earliest a spacing
// interval after its last copy began and never while it is being written, so what is on
// disk lags the screen by at most about a poll interval, plus the larger of the spacing and
// one write's time, plus one write's time: some 2 seconds with the default timing and a
// 4000 x 3000 picture (written in some 0.7 s). A failed write stops autosave for that picture, is
// reported once through failed(), and is tried again after the retry interval.
#pragma once

#include <QDateTime>
#include <QImage>
#include <QObject>
#include <QTimer>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "documents/recovery.h"
#include "drawing/canvas.h"

namespace rv {

struct AutosaveTiming {
  int poll_ms = 250;           // how often the documents are looked at; 0: only by Tick()
  int spacing_ms = 1000;       // least time from one copy of a picture to the next
  int retry_ms = 15000;        // after a failed write, when that picture is tried again
  int slice_pixels = 1 << 19;  // pixels copied per turn of the event loop
};

class Autosaver : public QObject {
  Q_OBJECT
 public:
  // While a gesture holds back a copy, how often the documents are looked at again.
  static constexpr int kHoldRecheckMs = 10;
  using Timing = AutosaveTiming;
  // Milliseconds on a clock that never goes back.
  using Clock = std::function<std::int64_t()>;
  // A document's bitmap as it stands, or null when it has none (a new document not yet
  // drawn on, an icon, a metafile). Called on the window's thread only.
  using BitmapSource = std::function<TBitmap*()>;

  explicit Autosaver(RecoveryStore& store, Timing timing = {}, Clock clock = {},
                     QObject* parent = nullptr);
  // Lets the writer finish what it was given. Pictures not closed stay in the session's
  // folder and are offered at the next start, as after a crash: call Shutdown() first.
  ~Autosaver() override;

  // While this says true no copy is made or continued (a gesture is under way and its rubber
  // band is in the bitmap); with a poll timer, the documents are then looked at again every
  // kHoldRecheckMs, so that the copy starts right after the gesture.
  void SetHold(std::function<bool()> hold) { hold_ = std::move(hold); }

  // A new document. Its picture is kept once its bitmap changes from what it is now.
  void Track(int doc, BitmapSource source);
  // The picture as it stands needs no keeping (it was just read from a file).
  void Settle(int doc);
  // The picture as it stands is what `entry` holds (a restored or reopened picture): the
  // entry's file becomes this document's. EngineError when it cannot be moved; the picture is
  // then kept anew.
  void Adopt(int doc, const RecoveryEntry& entry);
  // The document is closing (call while its bitmap still exists): its last state goes to the
  // closed pictures. Changes not yet copied are copied now.
  void Close(int doc);
  // Program end: every document is closed as above; returns when everything is written.
  void Shutdown();

  // Looks at every document; the poll timer calls it.
  void Tick();
  // Runs the event loop until no copy is under way and the writer is idle; false on timeout.
  bool WaitForIdle(int timeout_ms = 30000);
  // Waits until the writer has done what it was given (copies under way are left alone) and
  // takes in its results: what was closed is then among the closed pictures. False on timeout.
  bool FinishWrites(int timeout_ms = 30000);

 signals:
  // "自動保存できませんでした: …", once for each picture that starts failing.
  void failed(const QString& text);
  // The document's picture as it was at its last copy is now in the recovery folder.
  void kept(int doc);

 private:
  struct Version {
    std::uint64_t id = 0;  // 0: no bitmap
    std::uint64_t generation = 0;
    friend bool operator==(const Version&, const Version&) = default;
  };
  struct Doc {
    BitmapSource source;
    Version saved;            // what the folder holds, or what needs no keeping
    Version writing_version;  // what the writer has, while `writing`
    QImage shadow;            // the copy; null while the writer has it or makes it
    std::uint64_t shadow_id = 0;
    bool preparing = false;   // the writer is making a shadow of the bitmap's size
    TRect pending;            // rows and columns of the shadow still to copy
    bool copying = false;
    bool writing = false;
    std::int64_t last_copy = 0;
    bool copied_once = false;
    bool failing = false;
    std::int64_t retry_at = 0;
  };
  // Prepare: memory for a shadow, touched on the writer's thread so that the window's thread
  // never waits for the system to map tens of megabytes.
  enum class JobKind { Prepare, Keep, Close };
  struct Job {
    JobKind kind;
    int doc;
    QImage image;  // null for a close without a new state
    Version version;
    QDateTime when;
    bool report = true;
    QSize size;    // of the shadow to prepare
  };
  struct Result {
    JobKind kind;
    int doc;
    QImage image;
    Version version;
    bool wrote = false;
    QString error;
    bool report = true;
  };

  static Version VersionOf(const TBitmap* bmp);
  // Copies the next slice (or, with `all`, everything) of the pending rows; true when the
  // shadow equals the bitmap. Without `all`, a shadow of a new size is first asked of the
  // writer and nothing is copied until it comes.
  bool CopySlice(int doc, Doc& d, TBitmap& bmp, bool all);
  void Pump();
  void StopCopying(int doc);
  void Submit(Job job);
  void WriterLoop();
  Result Run(Job& job);
  void Collect();
  bool WriterIdle();

  RecoveryStore& store_;
  Timing timing_;
  Clock clock_;
  std::function<bool()> hold_;
  std::map<int, Doc> docs_;
  std::deque<int> copy_queue_;
  QTimer poll_;
  QTimer pump_;
  QTimer recheck_;  // while a gesture holds back a copy
  bool shut_down_ = false;
  QDateTime last_close_;

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> jobs_;
  std::vector<Result> results_;
  bool writer_busy_ = false;
  bool stop_ = false;
  std::thread writer_;
};

}  // namespace rv
