#pragma once

#include <QMessageBox>
#include <QString>

class QWidget;

namespace lirvanto {

// A modal message box: `text` as its main line, `informative` below it in Japanese, and
// the technical `detail` behind its "詳細" button. Empty parts are left out.
void show_message(QWidget* parent, QMessageBox::Icon icon, const QString& title,
                  const QString& text, const QString& informative = {}, const QString& detail = {});

}  // namespace lirvanto
