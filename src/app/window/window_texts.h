#pragma once

#include <QString>

// The window's own texts, shared by the code that builds the window and the code that
// changes it later. The sites' labels are passed in: the window knows no site.
namespace lirvanto::texts {

inline QString window_title(const char* site_label) {
    return QStringLiteral("Ukrainian Lirvanto (%1)").arg(QLatin1String(site_label));
}
inline QString word_label() { return QStringLiteral("単語"); }
inline QString fetch_button() { return QStringLiteral("取得"); }
inline QString clipboard_off() { return QStringLiteral("Clipboard: OFF"); }
inline QString clipboard_on() { return QStringLiteral("Clipboard: ON"); }
inline QString paste_button() { return QStringLiteral("貼り付け（単語）"); }
inline QString copy_button() { return QStringLiteral("コピー（アクセント付き）"); }
inline QString audio_button(const char* site_label) {
    return QStringLiteral("🔊 発音 (%1)").arg(QLatin1String(site_label));
}
inline QString audio_available() { return QStringLiteral("🔊 発音（利用可）"); }
inline QString colour_label() { return QStringLiteral("カラー表示（ナゴロス）"); }
inline QString accented_label() { return QStringLiteral("アクセント記号付き"); }
inline QString other_accented_name() { return QStringLiteral("別のアクセント"); }
inline QString other_accented_prefix() { return QStringLiteral("別のアクセント："); }
inline QString other_accented_separator() { return QStringLiteral("、"); }
inline QString dictionary_form_name() { return QStringLiteral("辞書形"); }
inline QString dictionary_form(const QString& accented, const QString& input) {
    return QStringLiteral("辞書形：%1（入力: %2）").arg(accented, input);
}
inline QString history_name() { return QStringLiteral("履歴"); }
// A history row: the accented form, and the input when it is another form of the word.
inline QString history_row(const QString& accented, const QString& input, bool same_word) {
    return same_word ? accented : QStringLiteral("%1（%2）").arg(accented, input);
}
inline QString look_up_again() { return QStringLiteral("もう一度調べる"); }

inline QString warning_title() { return QStringLiteral("警告"); }
inline QString error_title() { return QStringLiteral("エラー"); }
inline QString empty_word() { return QStringLiteral("単語を入力してください。"); }
inline QString lookup_failed(const char* primary_label, const char* fallback_label) {
    return QStringLiteral("%1 / %2 からアクセント情報を取得できませんでした。")
        .arg(QLatin1String(primary_label), QLatin1String(fallback_label));
}

}  // namespace lirvanto::texts
