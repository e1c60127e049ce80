// The status bar's second field, at its right: what measuring finds (and any later read-out of
// the view). The first field, the hint line, is left as it is.
#pragma once

#include <QLabel>

namespace rv {

// A screen reader reads the field's text, as it reads the hint line's; the description says
// what the field is for.
class TStatusField : public QLabel {
  Q_OBJECT
 public:
  explicit TStatusField(QWidget* parent = nullptr);

  // Shows the text until the next one.
  void SetText(const QString& text);
};

}  // namespace rv
