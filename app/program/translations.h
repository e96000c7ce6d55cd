#pragma once
// Qt's own texts in Polish, as the program's are: the command line's help and
// errors, the network's error texts, the standard dialogs and widgets.

#include <QList>

class QCoreApplication;
class QTranslator;

namespace app {

// Loads Qt's Polish translations (Debian's qt6-translations-l10n, in Qt's
// translations folder) into `application`, whatever the user's locale: the
// window is Polish throughout. Gives the translators installed (owned by
// `application`); none when the files are missing, and Qt then speaks English.
QList<QTranslator*> InstallPolishTranslations(QCoreApplication& application);

}  // namespace app
