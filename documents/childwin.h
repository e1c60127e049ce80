// A document window: a sub-window of the main window's document area holding one drawing
// surface. Closing it destroys it.
#pragma once

#include <QMdiSubWindow>
#include <QSize>
#include <optional>

namespace rv {

class TSurfaceView;

class TMDIChild : public QMdiSubWindow {
  Q_OBJECT
 public:
  explicit TMDIChild(QWidget* parent = nullptr);

  TSurfaceView* View() const;
  // True from the moment its close was accepted.
  bool Closed() const { return closed_; }

  // The outer size the window was given for a picture opened into it, as long as that
  // picture keeps its own size at a click (documents/open_sizing.h); empty otherwise.
  const std::optional<QSize>& PictureKeptAt() const { return picture_kept_at_; }
  void SetPictureKeptAt(std::optional<QSize> size) { picture_kept_at_ = size; }

 signals:
  void closed(TMDIChild* window);

 protected:
  void closeEvent(QCloseEvent* e) override;

 private:
  bool closed_ = false;
  std::optional<QSize> picture_kept_at_;
};

}  // namespace rv
