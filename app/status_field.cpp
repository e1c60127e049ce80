#include "app/status_field.h"

#include "app/form_style.h"

namespace rv {

namespace {
// What an empty field is called, so that it can be found before it shows anything.
const char* const kFieldName = "計測";
const char* const kFieldDescription = "図形の実寸や部屋の面積を表示します。";
}  // namespace

TStatusField::TStatusField(QWidget* parent) : QLabel(parent) {
  setObjectName(QStringLiteral("StatusReadout"));
  setAccessibleName(U(kFieldName));
  setAccessibleDescription(U(kFieldDescription));
  setTextFormat(Qt::PlainText);
  // A long read-out may be cut short; it never widens the window.
  setMinimumWidth(1);
}

void TStatusField::SetText(const QString& text) {
  setText(text);
  setAccessibleName(text.isEmpty() ? U(kFieldName) : text);
}

}  // namespace rv
