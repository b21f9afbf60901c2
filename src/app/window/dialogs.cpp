/*
 * Builds a message box on the stack and blocks in exec() until the user closes it.
 */
#include "app/window/dialogs.h"

namespace lirvanto {

void show_message(QWidget* parent, QMessageBox::Icon icon, const QString& title,
                  const QString& text, const QString& informative, const QString& detail) {
    QMessageBox box(icon, title, text, QMessageBox::Ok, parent);
    // Markup characters in the texts stay literal instead of being taken as rich text.
    box.setTextFormat(Qt::PlainText);
    if (!informative.isEmpty()) box.setInformativeText(informative);
    if (!detail.isEmpty()) box.setDetailedText(detail);
    box.exec();
}

}  // namespace lirvanto
