#include "app/first_expose.h"

#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWindow>
#include <utility>
#include <vector>

namespace rv {

namespace {

// Watches a window until its first exposure, then hands its calls to the event loop.
class FirstExposeWatcher : public QObject {
 public:
  FirstExposeWatcher(QWidget& window, QWindow& handle) : QObject(&window), handle_(&handle) {
    setObjectName(Name());
    handle.installEventFilter(this);
  }
  static QString Name() { return QStringLiteral("FirstExposeWatcher"); }

  void Add(QObject* context, std::function<void()> f) {
    calls_.push_back({QPointer<QObject>(context), std::move(f)});
  }

  bool eventFilter(QObject* watched, QEvent* e) override {
    if (watched == handle_ && e->type() == QEvent::Expose && handle_->isExposed()) {
      handle_->removeEventFilter(this);
      // Zero timers fire in the order they were started; the paint is done by then.
      for (auto& [context, f] : calls_) {
        if (context) QTimer::singleShot(0, context, std::move(f));
      }
      calls_.clear();
      deleteLater();
    }
    return QObject::eventFilter(watched, e);
  }

 private:
  QPointer<QWindow> handle_;
  std::vector<std::pair<QPointer<QObject>, std::function<void()>>> calls_;
};

}  // namespace

void AfterFirstExpose(QWidget& window, QObject* context, std::function<void()> f) {
  auto* watcher = dynamic_cast<FirstExposeWatcher*>(
      window.findChild<QObject*>(FirstExposeWatcher::Name(), Qt::FindDirectChildrenOnly));
  QWindow* handle = window.windowHandle();
  if (!watcher && (!handle || handle->isExposed())) {
    QTimer::singleShot(0, context, std::move(f));
    return;
  }
  if (!watcher) watcher = new FirstExposeWatcher(window, *handle);
  watcher->Add(context, std::move(f));
}

}  // namespace rv
