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
inline QString stressed_letter(int position, const QString& letter) {
    return QStringLiteral("アクセント：%1 文字目の %2").arg(position).arg(letter);
}
inline QString fetch_tooltip() { return QStringLiteral("入力した単語を辞書で調べます（Enter）。"); }
inline QString clipboard_tooltip() {
    return QStringLiteral("オンの間、コピーした単語を単語欄に入れます。調べるのは Enter で。");
}
inline QString paste_tooltip() {
    return QStringLiteral("クリップボードの最初の単語を単語欄に入れて調べます。");
}
inline QString copy_tooltip() {
    return QStringLiteral("アクセント記号付きの形をクリップボードにコピーします。");
}
inline QString audio_tooltip() { return QStringLiteral("辞書サイトの録音を再生します。"); }
inline QString other_accented_name() { return QStringLiteral("別のアクセント"); }
inline QString other_accented_prefix() { return QStringLiteral("別のアクセント："); }
inline QString other_accented_separator() { return QStringLiteral("、"); }
inline QString dictionary_form_name() { return QStringLiteral("辞書形"); }
inline QString dictionary_form(const QString& accented, const QString& input) {
    return QStringLiteral("%1 は辞書形です。入力された「%2」のアクセントとは異なる場合があります。")
        .arg(accented, input);
}
inline QString history_name() { return QStringLiteral("履歴"); }
inline QString history_heading() { return QStringLiteral("履歴（Ctrl+H）"); }
inline QString history_empty() { return QStringLiteral("まだ調べた単語はありません"); }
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

// Why a site gave nothing, one line per site below the failure dialog's text.
inline QString site_line(const char* site_label, const QString& reason) {
    return QStringLiteral("%1：%2").arg(QLatin1String(site_label), reason);
}
inline QString site_not_found() {
    return QStringLiteral("見つかりませんでした（つづりを確認してください）");
}
inline QString site_no_connection() { return QStringLiteral("接続できませんでした"); }
inline QString site_timed_out() { return QStringLiteral("時間内に応答がありませんでした"); }
inline QString site_unreadable() { return QStringLiteral("ページを読めませんでした"); }

}  // namespace lirvanto::texts
