// 縮尺: "1 ピクセル = [N] mm", the drawing scale for the whole program.
#pragma once

#include <QDialog>
#include <optional>

#include "drawing/measure.h"

class QLineEdit;

namespace rv {

// OK takes only a scale the engine accepts; a bad entry gets the engine's message and the
// dialog stays open with the entry selected for another try.
class TScaleDialog : public QDialog {
  Q_OBJECT
 public:
  TScaleDialog(const MeasureScale& current, QWidget* parent = nullptr);

  MeasureScale Scale() const { return scale_; }
  QLineEdit* Entry() const { return entry_; }

  void accept() override;

 private:
  QLineEdit* entry_;
  MeasureScale scale_;
};

// Shows the dialog; the scale confirmed, or nothing when cancelled.
std::optional<MeasureScale> AskScale(QWidget* parent, const MeasureScale& current);

}  // namespace rv
