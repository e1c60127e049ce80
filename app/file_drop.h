// Picture files dropped from a file manager onto the main window open as Open opens them.
#pragma once

#include <QStringList>

class QMimeData;

namespace rv {

class TMainForm;

// The local files a drag carries, in its order; empty when it carries none (text, a web
// address), which the window then refuses.
QStringList DroppedFiles(const QMimeData* data);

// Lets the whole main window take file drops: the panel, the tool bar, the document area and
// every document window in it. Called once, after the window is built.
void AcceptFileDrops(TMainForm& form);

}  // namespace rv
