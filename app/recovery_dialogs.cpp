/*
 * Shows the restore offer and the list of closed pictures. Each one first checks a function-local
 * static hook, and a set hook answers in place of the dialog. Both dialogs are PictureListDialog,
 * which lists every entry's thumbnail and EntryCaption with the first row selected.
 * RunRestoreOffer returns whether the dialog was accepted, and RunClosedPictureDialog returns the
 * chosen row. Setting a hook replaces the previous one, and setting an empty std::function brings
 * the dialog back.
 */
#include "app/recovery_dialogs.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace rv {

namespace {

// The static is built on first use, so the hook exists before any call, whatever the order of
// static initialization.
RestoreOfferHook& OfferHook() {
  static RestoreOfferHook hook;
  return hook;
}

ClosedPictureHook& ClosedHook() {
  static ClosedPictureHook hook;
  return hook;
}

const int kSide = RecoveryStore::kThumbnailSide;

// A dialog with a line of text, the pictures as thumbnails with their size and time, and two
// buttons; the first row is selected.
class PictureListDialog : public QDialog {
 public:
  PictureListDialog(QWidget* parent, const char* name, const QString& title, const QString& text,
                    const QList<RecoveryEntry>& entries, const QString& yes, const QString& no)
      : QDialog(parent) {
    setObjectName(name);
    setWindowTitle(title);
    auto* column = new QVBoxLayout(this);
    auto* label = new QLabel(text, this);
    label->setObjectName("Text");
    column->addWidget(label);
    list_ = new QListWidget(this);
    list_->setObjectName("PictureList");
    list_->setIconSize(QSize(kSide, kSide));
    list_->setSpacing(2);
    for (const RecoveryEntry& e : entries) {
      QPixmap thumb = QPixmap::fromImage(e.Thumbnail());
      // When Thumbnail gives a null image, a light grey square of half the side stands in, so
      // every row still has an icon.
      if (thumb.isNull()) {
        thumb = QPixmap(kSide / 2, kSide / 2);
        thumb.fill(Qt::lightGray);
      }
      list_->addItem(new QListWidgetItem(QIcon(thumb), EntryCaption(e)));
    }
    // With an empty list there is no row 0, and currentRow stays -1.
    list_->setCurrentRow(0);
    // This leaves room for about three thumbnails across and two rows down, plus 20 pixels.
    list_->setMinimumSize(kSide * 3, kSide * 2 + 20);
    column->addWidget(list_, 1);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* accept = buttons->addButton(yes, QDialogButtonBox::AcceptRole);
    buttons->addButton(no, QDialogButtonBox::RejectRole);
    // As the default button, accept is what Enter presses.
    accept->setDefault(true);
    column->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  }
  QListWidget* List() const { return list_; }

 private:
  QListWidget* list_ = nullptr;
};

}  // namespace

void SetRestoreOfferHook(RestoreOfferHook hook) { OfferHook() = std::move(hook); }
void SetClosedPictureHook(ClosedPictureHook hook) { ClosedHook() = std::move(hook); }

QString RestoreOfferText(qsizetype count) {
  return QStringLiteral("前回、保存されないまま終了した図が %1 枚あります。復元しますか？").arg(count);
}

QString EntryCaption(const RecoveryEntry& entry) {
  // The caption has two lines. For a 640 by 480 picture the first reads "640 × 480 ﾋﾟｸｾﾙ", and the
  // second gives the time as year/month/day with a 24-hour clock.
  return QStringLiteral("%1 × %2 ﾋﾟｸｾﾙ\n%3")
      .arg(entry.size.width())
      .arg(entry.size.height())
      .arg(entry.time.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")));
}

bool RunRestoreOffer(QWidget* parent, const QList<RecoveryEntry>& left) {
  // A set hook answers alone, and no dialog is built.
  if (OfferHook()) return OfferHook()(parent, left);
  PictureListDialog dialog(parent, "RestoreOfferDialog", QStringLiteral("図の復元"),
                           RestoreOfferText(left.size()), left, QStringLiteral("復元する(&Y)"),
                           QStringLiteral("復元しない(&N)"));
  return dialog.exec() == QDialog::Accepted;
}

std::optional<int> RunClosedPictureDialog(QWidget* parent, const QList<RecoveryEntry>& closed) {
  if (ClosedHook()) return ClosedHook()(parent, closed);
  const QString title = QStringLiteral("閉じた図を開く");
  // An empty list only gets a message and returns nothing, so no index into an empty list is ever
  // returned.
  if (closed.isEmpty()) {
    QMessageBox box(QMessageBox::Information, title, QStringLiteral("閉じた図はありません。"),
                    QMessageBox::Ok, parent);
    box.exec();
    return std::nullopt;
  }
  PictureListDialog dialog(parent, "ClosedPicturesDialog", title,
                           QStringLiteral("開く図を選んでください (新しく閉じた順)。"), closed,
                           QStringLiteral("開く(&O)"), QStringLiteral("ｷｬﾝｾﾙ"));
  // Activating an item accepts the dialog with that item current, so it opens at once.
  QObject::connect(dialog.List(), &QListWidget::itemActivated, &dialog, &QDialog::accept);
  // Returns nothing when the dialog is rejected, or when it is accepted with no current row. Rows
  // were added in the order of `closed`, so the row number indexes it directly.
  if (dialog.exec() != QDialog::Accepted || dialog.List()->currentRow() < 0) return std::nullopt;
  return dialog.List()->currentRow();
}

}  // namespace rv
