#include "documents/autosave.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <chrono>
#include <cstring>

namespace rv {

namespace {

const char* const kFailedPrefix = "自動保存できませんでした: ";

std::int64_t SteadyMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// The copy's pixels as the bitmap's own are held: in huge pages where the system gives them,
// so that first touching a fresh copy costs a few faults instead of one per 4 KB.
struct ShadowBlock {
  std::uint32_t* pixels;
  std::size_t count;
};

QImage NewShadow(int w, int h) {
  const std::size_t count = static_cast<std::size_t>(w) * h;
  ShadowBlock* block = nullptr;
  try {
    block = new ShadowBlock{PixelAllocator().allocate(count), count};
  } catch (const std::bad_alloc&) {
    throw EngineError("ﾒﾓﾘが不足しています");
  }
  return QImage(
      reinterpret_cast<uchar*>(block->pixels), w, h, w * 4, QImage::Format_RGB32,
      [](void* info) {
        auto* b = static_cast<ShadowBlock*>(info);
        PixelAllocator().deallocate(b->pixels, b->count);
        delete b;
      },
      block);
}

// A picture of nothing but white is not worth offering back.
bool IsBlank(const QImage& image) {
  for (int y = 0; y < image.height(); ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      if ((row[x] & 0xFFFFFFu) != 0xFFFFFFu) return false;
    }
  }
  return true;
}

}  // namespace

Autosaver::Autosaver(RecoveryStore& store, Timing timing, Clock clock, QObject* parent)
    : QObject(parent),
      store_(store),
      timing_(timing),
      clock_(clock ? std::move(clock) : Clock(SteadyMs)) {
  timing_.slice_pixels = std::max(timing_.slice_pixels, 1);
  pump_.setSingleShot(true);
  pump_.setInterval(0);
  connect(&pump_, &QTimer::timeout, this, &Autosaver::Pump);
  recheck_.setSingleShot(true);
  recheck_.setInterval(kHoldRecheckMs);
  connect(&recheck_, &QTimer::timeout, this, &Autosaver::Tick);
  connect(&poll_, &QTimer::timeout, this, &Autosaver::Tick);
  if (timing_.poll_ms > 0) poll_.start(timing_.poll_ms);
  writer_ = std::thread([this] {
    // The session's folder and lock, made here rather than on the window's thread. Nothing is
    // done when the store has them already; a failure is reported by the first Keep.
    try {
      store_.EnsureSession();
    } catch (const EngineError&) {
    }
    WriterLoop();
  });
}

Autosaver::~Autosaver() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  writer_.join();
}

Autosaver::Version Autosaver::VersionOf(const TBitmap* bmp) {
  if (!bmp || bmp->Width() == 0 || bmp->Height() == 0) return {};
  return {bmp->Id(), bmp->Generation()};
}

void Autosaver::Track(int doc, BitmapSource source) {
  StopCopying(doc);
  Doc& d = docs_[doc];
  d = Doc{};
  d.source = source ? std::move(source) : BitmapSource([] { return static_cast<TBitmap*>(nullptr); });
}

void Autosaver::Settle(int doc) {
  auto it = docs_.find(doc);
  if (it == docs_.end()) return;
  StopCopying(doc);
  it->second.saved = VersionOf(it->second.source());
}

void Autosaver::Adopt(int doc, const RecoveryEntry& entry) {
  auto it = docs_.find(doc);
  if (it == docs_.end()) return;
  store_.Adopt(entry, doc);
  Settle(doc);
}

void Autosaver::StopCopying(int doc) {
  auto it = docs_.find(doc);
  if (it == docs_.end() || !it->second.copying) return;
  it->second.copying = false;
  copy_queue_.erase(std::remove(copy_queue_.begin(), copy_queue_.end(), doc), copy_queue_.end());
}

void Autosaver::Tick() {
  if (shut_down_) return;
  const std::int64_t now = clock_();
  const bool held = hold_ && hold_();
  bool waiting = false;  // a picture is due, but a gesture holds it back
  for (auto& [doc, d] : docs_) {
    if (d.copying || d.writing) continue;
    TBitmap* bmp = d.source();
    const Version v = VersionOf(bmp);
    // No bitmap is no change: what was kept stays until there is a picture to replace it.
    if (v.id == 0 || v == d.saved) continue;
    if (d.failing && now < d.retry_at) continue;
    if (d.copied_once && now - d.last_copy < timing_.spacing_ms) continue;
    if (held) {
      waiting = true;
      continue;
    }
    d.copying = true;
    d.copied_once = true;
    d.last_copy = now;
    copy_queue_.push_back(doc);
  }
  if (held) {
    // Looked at again shortly: one gesture right after another must not put the copy off by
    // a whole poll interval each time.
    if ((waiting || !copy_queue_.empty()) && timing_.poll_ms > 0) recheck_.start();
    return;
  }
  if (!copy_queue_.empty()) pump_.start();
}

bool Autosaver::CopySlice(int doc, Doc& d, TBitmap& bmp, bool all) {
  const int w = bmp.Width();
  const int h = bmp.Height();
  if (d.shadow.width() != w || d.shadow.height() != h) {
    d.shadow = QImage();  // the old one goes before the new one is made
    if (!all) {
      if (!d.preparing) {
        d.preparing = true;
        Job job{JobKind::Prepare, doc, {}, {}, {}, true, QSize(w, h)};
        {
          std::lock_guard<std::mutex> lock(mutex_);
          jobs_.push_front(std::move(job));  // before any picture waiting to be written
        }
        wake_.notify_all();
      }
      return false;
    }
    d.preparing = false;
    d.shadow = NewShadow(w, h);
    d.shadow_id = 0;
  }
  if (bmp.Id() != d.shadow_id) {
    d.shadow_id = bmp.Id();
    bmp.TakeChanges();
    d.pending = TRect{0, 0, w, h};
  } else {
    d.pending = d.pending.United(bmp.TakeChanges());
  }
  if (d.pending.IsEmpty()) return true;
  const int width = d.pending.Width();
  const int rows = all ? d.pending.Height() : std::max(1, timing_.slice_pixels / width);
  const int end = std::min(d.pending.Bottom, d.pending.Top + rows);
  for (int y = d.pending.Top; y < end; ++y) {
    std::memcpy(reinterpret_cast<std::uint32_t*>(d.shadow.scanLine(y)) + d.pending.Left,
                bmp.ScanLine(y) + d.pending.Left, static_cast<std::size_t>(width) * 4);
  }
  d.pending.Top = end;
  if (d.pending.Top < d.pending.Bottom) return false;
  d.pending = {};
  return true;
}

void Autosaver::Pump() {
  if (hold_ && hold_()) {
    if (timing_.poll_ms > 0) recheck_.start();  // Tick starts it again
    return;
  }
  // The first document whose shadow is at hand; one waiting for the writer to make it is
  // taken up again when it comes.
  auto at = std::find_if(copy_queue_.begin(), copy_queue_.end(),
                         [this](int doc) { return !docs_.at(doc).preparing; });
  if (at == copy_queue_.end()) return;
  const int doc = *at;
  Doc& d = docs_.at(doc);
  TBitmap* bmp = d.source();
  bool done = true;
  if (VersionOf(bmp).id != 0) {
    try {
      if (CopySlice(doc, d, *bmp, false)) {
        // No event came between the slices' last look at the bitmap and now: the copy is
        // the picture as it stands.
        d.writing = true;
        d.writing_version = VersionOf(bmp);
        Submit(Job{JobKind::Keep, doc, std::move(d.shadow), d.writing_version, {}, !d.failing, {}});
        d.shadow = QImage();
      } else {
        done = false;
      }
    } catch (const EngineError& e) {
      d.shadow = QImage();
      if (!d.failing) emit failed(kFailedPrefix + QString::fromUtf8(e.what()));
      d.failing = true;
      d.retry_at = clock_() + timing_.retry_ms;
    }
  }
  if (done) {
    d.copying = false;
    copy_queue_.erase(at);
  }
  if (std::any_of(copy_queue_.begin(), copy_queue_.end(), [this](int doc) { return !docs_.at(doc).preparing; })) {
    pump_.start();
  }
}

void Autosaver::Close(int doc) {
  auto it = docs_.find(doc);
  if (it == docs_.end()) return;
  StopCopying(doc);
  Doc& d = it->second;
  // Closed one after the other is listed one after the other, even within a millisecond.
  QDateTime when = QDateTime::currentDateTime();
  if (last_close_.isValid() && when <= last_close_) when = last_close_.addMSecs(1);
  last_close_ = when;
  Job job{JobKind::Close, doc, {}, {}, when, !d.failing, {}};
  TBitmap* bmp = d.source();
  const Version v = VersionOf(bmp);
  const bool unchanged = v.id == 0 || v == d.saved || (d.writing && v == d.writing_version);
  if (!unchanged) {
    try {
      // What is left to copy, now; or the whole picture when the writer still has the shadow.
      CopySlice(doc, d, *bmp, true);
      job.image = std::move(d.shadow);
      job.version = v;
    } catch (const EngineError& e) {
      // What was kept last still goes to the closed pictures.
      if (job.report) emit failed(kFailedPrefix + QString::fromUtf8(e.what()));
    }
  }
  docs_.erase(it);
  Submit(std::move(job));
}

void Autosaver::Shutdown() {
  if (shut_down_) return;
  poll_.stop();
  pump_.stop();
  recheck_.stop();
  std::vector<int> open;
  for (const auto& [doc, d] : docs_) open.push_back(doc);
  for (int doc : open) Close(doc);
  shut_down_ = true;
  std::unique_lock<std::mutex> lock(mutex_);
  wake_.wait(lock, [this] { return jobs_.empty() && !writer_busy_; });
  lock.unlock();
  Collect();
}

void Autosaver::Submit(Job job) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    jobs_.push_back(std::move(job));
  }
  wake_.notify_all();
}

void Autosaver::WriterLoop() {
  for (;;) {
    std::unique_lock<std::mutex> lock(mutex_);
    wake_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
    if (jobs_.empty()) return;  // stopping, and nothing left to write
    Job job = std::move(jobs_.front());
    jobs_.pop_front();
    writer_busy_ = true;
    lock.unlock();
    Result result = Run(job);
    lock.lock();
    results_.push_back(std::move(result));
    writer_busy_ = false;
    lock.unlock();
    wake_.notify_all();
    QMetaObject::invokeMethod(this, &Autosaver::Collect, Qt::QueuedConnection);
  }
}

Autosaver::Result Autosaver::Run(Job& job) {
  Result r{job.kind, job.doc, {}, job.version, false, {}, job.report};
  if (job.kind == JobKind::Prepare) {
    try {
      r.image = NewShadow(job.size.width(), job.size.height());
      std::memset(r.image.bits(), 0xFF, static_cast<std::size_t>(r.image.sizeInBytes()));
    } catch (const EngineError& e) {
      r.error = QString::fromUtf8(e.what());
    }
    return r;
  }
  try {
    if (!job.image.isNull()) {
      if (IsBlank(job.image)) {
        store_.Forget(job.doc);
      } else {
        store_.Keep(job.doc, job.image);
        r.wrote = true;
      }
    }
  } catch (const EngineError& e) {
    r.error = QString::fromUtf8(e.what());
  }
  if (job.kind == JobKind::Close) {
    try {
      store_.MoveToClosed(job.doc, job.when);
    } catch (const EngineError& e) {
      if (r.error.isEmpty()) r.error = QString::fromUtf8(e.what());
    }
  }
  r.image = std::move(job.image);
  return r;
}

void Autosaver::Collect() {
  std::vector<Result> results;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    results.swap(results_);
  }
  for (Result& r : results) {
    if (r.kind == JobKind::Prepare) {
      auto it = docs_.find(r.doc);
      if (it == docs_.end() || !it->second.preparing) continue;
      Doc& d = it->second;
      d.preparing = false;
      if (r.error.isEmpty()) {
        d.shadow = std::move(r.image);
        d.shadow_id = 0;
        if (d.copying) pump_.start();
      } else {
        StopCopying(r.doc);
        if (!d.failing) emit failed(kFailedPrefix + r.error);
        d.failing = true;
        d.retry_at = clock_() + timing_.retry_ms;
      }
      continue;
    }
    auto it = r.kind == JobKind::Keep ? docs_.find(r.doc) : docs_.end();
    if (it == docs_.end()) {
      // A closed document: only what went wrong is left to say.
      if (!r.error.isEmpty() && r.report) emit failed(kFailedPrefix + r.error);
      if (r.wrote) emit kept(r.doc);
      continue;
    }
    Doc& d = it->second;
    d.writing = false;
    d.shadow = std::move(r.image);
    if (r.error.isEmpty()) {
      d.saved = r.version;
      d.failing = false;
      if (r.wrote) emit kept(r.doc);
    } else {
      if (!d.failing) emit failed(kFailedPrefix + r.error);
      d.failing = true;
      d.retry_at = clock_() + timing_.retry_ms;
    }
  }
}

bool Autosaver::WriterIdle() {
  std::lock_guard<std::mutex> lock(mutex_);
  return jobs_.empty() && !writer_busy_ && results_.empty();
}

bool Autosaver::FinishWrites(int timeout_ms) {
  std::unique_lock<std::mutex> lock(mutex_);
  const bool done = wake_.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                                   [this] { return jobs_.empty() && !writer_busy_; });
  lock.unlock();
  Collect();
  return done;
}

bool Autosaver::WaitForIdle(int timeout_ms) {
  QElapsedTimer timer;
  timer.start();
  for (;;) {
    QCoreApplication::sendPostedEvents(this);
    if (!copy_queue_.empty()) Pump();
    Collect();
    if (copy_queue_.empty() && WriterIdle()) return true;
    if (timer.elapsed() > timeout_ms) return false;
    std::unique_lock<std::mutex> lock(mutex_);
    wake_.wait_for(lock, std::chrono::milliseconds(5),
                   [this] { return !results_.empty() || (jobs_.empty() && !writer_busy_); });
  }
}

}  // namespace rv
