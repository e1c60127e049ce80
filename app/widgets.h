// Small controls of the main window that Qt has no ready match for: the 16-colour grid,
// a clickable panel, a clickable static text and the document area.
#pragma once

#include <QColor>
#include <QFrame>
#include <QLabel>
#include <QMdiArea>

#include "drawing/tools.h"

namespace rv {

QColor ToQColor(TColor c);

// 8 x 2 colour cells with foreground ("FG") and background ("BG") marks. The left button
// picks the foreground cell, any other button the background cell.
class TColorGrid : public QWidget {
  Q_OBJECT
 public:
  explicit TColorGrid(QWidget* parent = nullptr);

  const ColorGridModel& Model() const { return model_; }
  int ForegroundIndex() const { return model_.ForegroundIndex(); }
  int BackgroundIndex() const { return model_.BackgroundIndex(); }
  TColor ForegroundColor() const { return model_.ForegroundColor(); }
  TColor BackgroundColor() const { return model_.BackgroundColor(); }

  // A cell picked without the mouse (by a screen reader): as a press and release of
  // `button` on that cell.
  void PickCell(int cell, TMouseButton button);
  QRect CellRect(int cell) const;

 signals:
  // An index really changed.
  void changed();
  // A left click (press and release inside the grid).
  void clicked();

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  ColorGridModel model_;
  bool left_pressed_ = false;
};

// A panel with a single border that reports left clicks.
class TClickPanel : public QFrame {
  Q_OBJECT
 public:
  explicit TClickPanel(QWidget* parent = nullptr);
  void SetColor(QColor c);
  QColor Color() const { return color_; }

 signals:
  void clicked();

 protected:
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  QColor color_;
  bool pressed_ = false;
};

// A static text with a sunken border that reports left clicks.
class TStaticText : public QLabel {
  Q_OBJECT
 public:
  explicit TStaticText(const QString& text, QWidget* parent = nullptr);

 signals:
  void clicked();

 protected:
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  bool pressed_ = false;
};

// The document area. Its scroll bars follow a resize before the area is painted again:
// Qt shows or hides them only at the next turn of the event loop, after that paint. The first
// window, sized for the maximised area while the area still had its restored size, otherwise
// brought a scroll bar to the first paint that was gone a moment later.
class TMdiArea : public QMdiArea {
  Q_OBJECT
 public:
  using QMdiArea::QMdiArea;

 protected:
  void resizeEvent(QResizeEvent* e) override;
};

}  // namespace rv
