// Qt's own words (dialog titles, buttons, labels of the standard dialogs) in Japanese.
#pragma once

namespace rv {

// Loads Qt's Japanese translations into the running application. False when they are not
// installed: Qt's dialogs then keep their English.
bool InstallQtTranslations();

}  // namespace rv
