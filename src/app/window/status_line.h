#pragma once

#include <QString>

class QLabel;

namespace lirvanto {

// The line along the window's bottom edge that says which site a running lookup is
// asking. Its height is reserved while it is empty, so nothing moves when it fills, and
// it never takes the keyboard focus.
QLabel* make_status_line();

// "LABEL に問い合わせ中…（Esc で中止）"
QString asking_site(const char* site_label);

}  // namespace lirvanto
