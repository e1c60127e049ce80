/*
 * Asks how many millimetres one pixel stands for, starting from the current scale's text,
 * selected. accept parses the entry with ParseScale and stores the result in scale_ before it
 * closes the dialog. AskScale runs the dialog modally and reads Scale only after an accept, so a
 * cancel never returns an edited scale.
 */
#include "app/scale_dialog.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/form_style.h"
#include "app/messages.h"

namespace rv {

TScaleDialog::TScaleDialog(const MeasureScale& current, QWidget* parent)
    : QDialog(parent), scale_(current) {
  setObjectName(QStringLiteral("ScaleDialog"));
  setWindowTitle(U("縮尺"));
  auto* before = new QLabel(U("1 ピクセル ="), this);
  entry_ = new QLineEdit(QString::fromStdString(current.Text()), this);
  entry_->setObjectName(QStringLiteral("ScaleEntry"));
  entry_->setAlignment(Qt::AlignRight);
  entry_->setMaxLength(20);
  // The field is wide enough for "0000.0000" in the entry's font, plus 12 pixels of margin.
  entry_->setFixedWidth(entry_->fontMetrics().horizontalAdvance(QStringLiteral("0000.0000")) + 12);
  entry_->setAccessibleName(U("1 ピクセルあたりの長さ (mm)"));
  entry_->setAccessibleDescription(U("1 から 1000 までの数を入力してください。"));
  before->setBuddy(entry_);
  auto* after = new QLabel(QStringLiteral("mm"), this);

  auto* row = new QHBoxLayout;
  row->addWidget(before);
  row->addWidget(entry_);
  row->addWidget(after);
  row->addStretch(1);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setText(U("OK"));
  buttons->button(QDialogButtonBox::Cancel)->setText(U("キャンセル"));
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* column = new QVBoxLayout(this);
  column->addLayout(row);
  column->addWidget(buttons);
  // The size hint is taken after the layout is filled, and fixing it keeps the dialog from being
  // resized.
  setFixedSize(sizeHint());
  entry_->selectAll();
  entry_->setFocus();
}

void TScaleDialog::accept() {
  try {
    // scale_ changes only when ParseScale returns normally. On a throw it keeps its previous
    // value.
    scale_ = ParseScale(entry_->text().toStdString());
  } catch (const EngineError& e) {
    ShowMessage(QString::fromUtf8(e.what()));
    entry_->selectAll();
    entry_->setFocus();
    // Returning without calling QDialog::accept keeps the dialog open and exec still running.
    return;
  }
  QDialog::accept();
}

std::optional<MeasureScale> AskScale(QWidget* parent, const MeasureScale& current) {
  TScaleDialog dialog(current, parent);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  // Scale gives the value that accept parsed.
  return dialog.Scale();
}

}  // namespace rv
