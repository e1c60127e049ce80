// The program's fonts: the one the window shows, and the text font between our drawing
// state's TFont and Qt's font dialog.
#pragma once

#include <QFont>

#include "drawing/canvas.h"

namespace rv {

// "ＭＳ Ｐゴシック" at the given pixel size, or IPA P Gothic where it is missing.
QFont ProgramFont(int pixelSize = 12);

// The font the dialog starts on for a TFont: the family it really resolves to, since the
// dialog lists only installed families.
QFont DialogFont(const TFont& f);
// The dialog's choice as a TFont; confirming the family the name stood for keeps the name.
TFont FromQFont(const QFont& q, const TFont& base);

}  // namespace rv
