// Helper of the X checks: the source of a drag and drop, as a file manager starts one.
//
//   x11_drag <x> <y> <file>...      drags the files as file: URLs (and their names as text)
//   x11_drag <x> <y> --text <text>  drags only the text
//
// Shows a 48 x 48 square at x, y above every window, prints "ready" once it is on the screen,
// and starts the drag at a left press on it; xdotool then moves the pointer and releases it
// over the target. Prints the action the target took ("copy", "move", "link" or "ignore"),
// hides, and ends three seconds later, once the target has read what was dropped.
#include <QApplication>
#include <QDrag>
#include <QFileInfo>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <cstdio>

namespace {

class DragSource : public QWidget {
 public:
  explicit DragSource(QMimeData* (*make)(const QStringList&), QStringList items)
      : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint |
                             Qt::WindowStaysOnTopHint),
        make_(make),
        items_(std::move(items)) {
    setFixedSize(48, 48);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter(this).fillRect(rect(), QColor(40, 160, 40));
    if (!ready_) {
      ready_ = true;
      std::printf("ready\n");
      std::fflush(stdout);
    }
  }

  void mousePressEvent(QMouseEvent* e) override {
    if (e->button() != Qt::LeftButton || started_) return;
    started_ = true;
    auto* drag = new QDrag(this);
    drag->setMimeData(make_(items_));
    // What a file manager offers: copy, move or link, copy unless the target says otherwise.
    const Qt::DropAction action =
        drag->exec(Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, Qt::CopyAction);
    const char* name = action == Qt::CopyAction   ? "copy"
                       : action == Qt::MoveAction ? "move"
                       : action == Qt::LinkAction ? "link"
                                                  : "ignore";
    std::printf("%s\n", name);
    std::fflush(stdout);
    // The target reads the dropped data only now; a file manager stays to hand it over.
    hide();
    QTimer::singleShot(3000, qApp, &QApplication::quit);
  }

 private:
  QMimeData* (*make_)(const QStringList&);
  QStringList items_;
  bool ready_ = false;
  bool started_ = false;
};

QMimeData* Files(const QStringList& files) {
  auto* data = new QMimeData;
  QList<QUrl> urls;
  QStringList names;
  for (const QString& f : files) {
    urls << QUrl::fromLocalFile(QFileInfo(f).absoluteFilePath());
    names << urls.last().toString();
  }
  data->setUrls(urls);
  data->setText(names.join('\n'));
  return data;
}

QMimeData* Text(const QStringList& text) {
  auto* data = new QMimeData;
  data->setText(text.join(' '));
  return data;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QStringList a = app.arguments();
  if (a.size() < 4) {
    std::fprintf(stderr, "usage: x11_drag <x> <y> (<file>... | --text <text>)\n");
    return 2;
  }
  const QPoint at(a[1].toInt(), a[2].toInt());
  a = a.mid(3);
  const bool text = a.first() == "--text";
  DragSource source(text ? Text : Files, text ? a.mid(1) : a);
  source.move(at);
  source.show();
  return app.exec();
}
