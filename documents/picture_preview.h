// The preview beside the Open dialog's file list: the selected picture, made smaller to fit
// where it is large, and its size in pixels. Read with the program's own readers, so it shows
// exactly the kinds the program opens, and nothing for a file the program could not open.
#pragma once

#include <QImage>
#include <QTimer>
#include <QWidget>

class QFileDialog;
class QLabel;

namespace rv {

class TPicturePreview : public QWidget {
  Q_OBJECT
 public:
  explicit TPicturePreview(QWidget* parent = nullptr);

  // Shows the picture in `path` a moment later (quick moves through the list read only the
  // last file); an empty path, a folder or a file that cannot be read shows nothing.
  void ShowFileLater(const QString& path);
  void ShowFile(const QString& path);

  // What is shown: the picture as drawn in the preview, and its size line.
  const QImage& Shown() const { return shown_; }
  QString SizeText() const;

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  QTimer delay_;
  QString pending_;
  QImage shown_;
  QLabel* size_ = nullptr;
};

// Puts a preview beside the file list of a Qt (non-native) file dialog.
TPicturePreview* AttachPicturePreview(QFileDialog& dialog);

}  // namespace rv
