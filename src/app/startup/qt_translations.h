#pragma once

#include <QLibraryInfo>
#include <QString>

class QTranslator;

namespace lirvanto {

// Where Qt's own translations live on this system.
inline QString qt_translations_directory() {
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
}

// Puts Qt's own texts (the fields' context menus, the dialogs' standard buttons) into
// Japanese, like the rest of the window, whatever the system's locale: loads "qtbase_ja"
// from `directory` and installs it on the application, which owns it. Returns it, or
// nullptr when there is no readable translation there; Qt's texts then stay English and
// the program runs as before.
QTranslator* install_qt_japanese(const QString& directory = qt_translations_directory());

}  // namespace lirvanto
