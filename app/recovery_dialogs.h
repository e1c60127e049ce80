// The two dialogs of the recovery folder: the offer of pictures a program left when it ended
// without saving, and the list of closed pictures. Both go through hooks so that tests can
// answer them without a window; an unset hook shows the dialog.
#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <optional>

#include "documents/recovery.h"

class QWidget;

namespace rv {

// True: restore every picture listed; false: keep them among the closed pictures.
using RestoreOfferHook = std::function<bool(QWidget* parent, const QList<RecoveryEntry>& left)>;
// The index of the picture to reopen, or nothing. Also asked with an empty list, where the
// dialog only says that there is nothing to reopen.
using ClosedPictureHook =
    std::function<std::optional<int>(QWidget* parent, const QList<RecoveryEntry>& closed)>;

void SetRestoreOfferHook(RestoreOfferHook hook);
void SetClosedPictureHook(ClosedPictureHook hook);

bool RunRestoreOffer(QWidget* parent, const QList<RecoveryEntry>& left);
std::optional<int> RunClosedPictureDialog(QWidget* parent, const QList<RecoveryEntry>& closed);

// "前回、保存されないまま終了した図が N 枚あります。復元しますか？"
QString RestoreOfferText(qsizetype count);
// What a list shows of one picture besides its thumbnail: its size and time.
QString EntryCaption(const RecoveryEntry& entry);

}  // namespace rv
