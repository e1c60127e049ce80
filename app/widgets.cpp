/*
 * Paints and handles input for the main window's small controls. TColorGrid keeps its selection in
 * a ColorGridModel. A press maps the pointer to a cell and passes it, with the button, to the
 * model. The grid repaints and emits changed only when the model reports a change. clicked comes
 * from a left press on a cell followed by a release inside the grid, or at once from PickCell.
 * TClickPanel and TStaticText arm on a left press and emit clicked only when the left release
 * lands inside them, while TMdiArea re-applies its scroll bar policies after each resize.
 */
#include "app/widgets.h"

#include <QMouseEvent>
#include <QPainter>

namespace rv {

// TColor holds red in its low byte, green in the next and blue in the third, and higher bits are
// dropped; 0x5AB4C8, for example, gives red 0xC8, green 0xB4, blue 0x5A.
QColor ToQColor(TColor c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

TColorGrid::TColorGrid(QWidget* parent) : QWidget(parent) {}

// Each edge is the cell's index scaled by the widget size, so neighbours share an edge and the
// rounding spreads leftover pixels among the cells; with width 100 and 8 columns, column 0 spans x
// 0..12 and column 1 spans x 12..25.
QRect TColorGrid::CellRect(int cell) const {
  const int col = cell % ColorGridModel::kColumns;
  const int row = cell / ColorGridModel::kColumns;
  const int x0 = col * width() / ColorGridModel::kColumns;
  const int x1 = (col + 1) * width() / ColorGridModel::kColumns;
  const int y0 = row * height() / ColorGridModel::kRows;
  const int y1 = (row + 1) * height() / ColorGridModel::kRows;
  return QRect(x0, y0, x1 - x0, y1 - y0);
}

void TColorGrid::paintEvent(QPaintEvent*) {
  QPainter p(this);
  QFont f = font();
  f.setPixelSize(9);
  p.setFont(f);
  // One cell per entry of kGridColors, in the same row-major order CellRect lays out.
  for (int i = 0; i < static_cast<int>(kGridColors.size()); ++i) {
    const QRect r = CellRect(i);
    const QColor c = ToQColor(kGridColors[i]);
    p.fillRect(r, c);
    p.setPen(QColor(128, 128, 128));
    // Shrunk by one so the 1-pixel outline stays inside this cell instead of covering the next
    // cell's first column and row.
    p.drawRect(r.adjusted(0, 0, -1, -1));
    QString mark;
    // Checked first, so a cell holding both indices shows the combined mark rather than only one
    // of the single marks.
    if (i == model_.ForegroundIndex() && i == model_.BackgroundIndex()) {
      mark = QStringLiteral("FB");
    } else if (i == model_.ForegroundIndex()) {
      mark = QStringLiteral("FG");
    } else if (i == model_.BackgroundIndex()) {
      mark = QStringLiteral("BG");
    }
    if (!mark.isEmpty()) {
      // The mark in the cell's complement stays readable on every colour.
      p.setPen(QColor(255 - c.red(), 255 - c.green(), 255 - c.blue()));
      p.drawText(r, Qt::AlignCenter, mark);
    }
  }
}

void TColorGrid::mousePressEvent(QMouseEvent* e) {
  const QPoint pos = e->position().toPoint();
  const int cell = ColorGridModel::CellAt(pos.x(), pos.y(), width(), height());
  // Any button other than left or right is passed to the model as middle.
  const TMouseButton button = e->button() == Qt::LeftButton ? TMouseButton::mbLeft
                              : e->button() == Qt::RightButton ? TMouseButton::mbRight
                                                               : TMouseButton::mbMiddle;
  const ColorGridModel::Pick pick = model_.Press(cell, button);
  // Only a left press that lands on a cell arms the click; a negative cell leaves it unarmed, and
  // other buttons leave the flag as it was.
  if (e->button() == Qt::LeftButton) left_pressed_ = cell >= 0;
  if (pick.changed) {
    update();
    emit changed();
  }
}

void TColorGrid::PickCell(int cell, TMouseButton button) {
  // Matches mouse input, which Qt does not deliver to a disabled widget.
  if (!isEnabled()) return;
  const ColorGridModel::Pick pick = model_.Press(cell, button);
  if (pick.changed) {
    update();
    emit changed();
  }
  // Emitted at once, after changed, because there is no release to wait for.
  if (pick.clicked) emit clicked();
}

void TColorGrid::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  const bool was_pressed = left_pressed_;
  // Cleared before the test, so a later release without a fresh press never clicks.
  left_pressed_ = false;
  if (was_pressed && rect().contains(e->position().toPoint())) emit clicked();
}

TClickPanel::TClickPanel(QWidget* parent) : QFrame(parent) {
  setFrameStyle(QFrame::Box | QFrame::Plain);
  setLineWidth(1);
  // Needed so the palette's Window colour set by SetColor is actually painted as the background.
  setAutoFillBackground(true);
}

// color_ keeps the value for Color(); the palette copy is what the frame shows.
void TClickPanel::SetColor(QColor c) {
  color_ = c;
  QPalette pal = palette();
  pal.setColor(QPalette::Window, c);
  setPalette(pal);
}

void TClickPanel::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) pressed_ = true;
}

void TClickPanel::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  const bool was = pressed_;
  pressed_ = false;
  if (was && rect().contains(e->position().toPoint())) emit clicked();
}

TStaticText::TStaticText(const QString& text, QWidget* parent) : QLabel(text, parent) {
  setFrameStyle(QFrame::Panel | QFrame::Sunken);
  setLineWidth(1);
  setAlignment(Qt::AlignCenter);
  setAutoFillBackground(true);
}

void TStaticText::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) pressed_ = true;
}

void TStaticText::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  const bool was = pressed_;
  pressed_ = false;
  if (was && rect().contains(e->position().toPoint())) emit clicked();
}

void TMdiArea::resizeEvent(QResizeEvent* e) {
  // The base class runs first, so the area already has its new size when the policies are set
  // again.
  QMdiArea::resizeEvent(e);
  // Setting a policy, even the same one, lays the scroll bars out at once.
  setVerticalScrollBarPolicy(verticalScrollBarPolicy());
  setHorizontalScrollBarPolicy(horizontalScrollBarPolicy());
}

}  // namespace rv
