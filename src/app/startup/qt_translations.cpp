/*
 * Loads and installs one translator, keeping nothing on failure.
 */
#include "app/startup/qt_translations.h"

#include <QCoreApplication>
#include <QTranslator>

namespace lirvanto {

QTranslator* install_qt_japanese(const QString& directory) {
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QStringLiteral("qtbase_ja"), directory) ||
        !QCoreApplication::installTranslator(translator)) {
        // Deleting it also removes it from its parent, the application, so it is not freed twice.
        delete translator;
        return nullptr;
    }
    return translator;
}

}  // namespace lirvanto
