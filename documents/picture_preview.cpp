#include "documents/picture_preview.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

#include "documents/graphics.h"
#include "documents/picture_io.h"

namespace rv {

namespace {

constexpr int kBox = 200;  // the picture area, square

// The picture as it looks in a document window, or a null image.
QImage Render(const Picture& picture) {
  if (const TBitmap* bmp = picture.Bitmap()) {
    if (bmp->Width() == 0 || bmp->Height() == 0) return {};
    return QImage(reinterpret_cast<const uchar*>(bmp->Bits()), bmp->Width(), bmp->Height(),
                  bmp->BytesPerLine(), QImage::Format_RGB32);
  }
  if (const auto* g = dynamic_cast<const DisplayableGraphic*>(picture.Foreign())) return g->Render();
  return {};
}

}  // namespace

TPicturePreview::TPicturePreview(QWidget* parent) : QWidget(parent) {
  setObjectName("PicturePreview");
  setMinimumWidth(kBox + 8);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(4, kBox + 8, 4, 4);
  size_ = new QLabel(this);
  size_->setObjectName("PicturePreviewSize");
  size_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  column->addWidget(size_);
  column->addStretch(1);
  delay_.setSingleShot(true);
  delay_.setInterval(120);
  connect(&delay_, &QTimer::timeout, this, [this] { ShowFile(pending_); });
}

void TPicturePreview::ShowFileLater(const QString& path) {
  pending_ = path;
  delay_.start();
}

void TPicturePreview::ShowFile(const QString& path) {
  delay_.stop();
  shown_ = QImage();
  size_->clear();
  if (!path.isEmpty() && QFileInfo(path).isFile()) {
    try {
      Picture picture;
      LoadPictureFile(picture, path);
      const QImage image = Render(picture);
      if (!image.isNull()) {
        // Large pictures are made smaller to fit; small ones keep their pixels.
        shown_ = image.width() > kBox || image.height() > kBox
                     ? image.scaled(kBox, kBox, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                     : image.copy();
      }
      size_->setText(QStringLiteral("%1 × %2 ﾋﾟｸｾﾙ").arg(picture.Width()).arg(picture.Height()));
    } catch (const std::exception&) {
      // Not a picture the program can open: nothing to show.
    }
  }
  update();
}

QString TPicturePreview::SizeText() const { return size_->text(); }

void TPicturePreview::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QRect box(4, 4, kBox, kBox);
  p.fillRect(box, palette().color(QPalette::Base));
  p.setPen(palette().color(QPalette::Mid));
  p.drawRect(box.adjusted(0, 0, -1, -1));
  if (shown_.isNull()) return;
  const QPoint at = box.center() - QPoint(shown_.width() / 2, shown_.height() / 2);
  p.drawImage(at, shown_);
}

TPicturePreview* AttachPicturePreview(QFileDialog& dialog) {
  auto* grid = qobject_cast<QGridLayout*>(dialog.layout());
  if (!grid) return nullptr;
  auto* preview = new TPicturePreview(&dialog);
  // Beside the file list, which is the second row of the dialog's grid.
  grid->addWidget(preview, 1, grid->columnCount(), 1, 1);
  // The file the dialog would open now: picked in the list, typed, or chosen by the program.
  const auto follow = [&dialog, preview] {
    const QStringList files = dialog.selectedFiles();
    preview->ShowFileLater(files.isEmpty() ? QString() : files.first());
  };
  QObject::connect(&dialog, &QFileDialog::currentChanged, preview, follow);
  if (auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
    QObject::connect(name, &QLineEdit::textChanged, preview, follow);
  }
  return preview;
}

}  // namespace rv
