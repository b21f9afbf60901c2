/*
 * Turns a caught exception into the error dialog's text by rethrowing it and sorting it by type.
 * HTTP errors and playback failures are then told apart by kind, and whatever remains gets a
 * general message.
 */
#include "audio/failure.h"

#include <string_view>

#include "audio/worker.h"
#include "lookup/net/http.h"

namespace lirvanto::audio {

namespace {

std::string with_detail(std::string_view text, std::string_view detail) {
    std::string description(text);
    // An empty detail leaves the text without a bare pair of parentheses.
    if (!detail.empty()) {
        description += "（";
        description += detail;
        description += "）";
    }
    return description;
}

std::string too_large() {
    // The shift divides by 1048576 and drops the remainder: a limit of 5242880 bytes would read "5
    // MiB".
    return std::to_string(MAX_RECORDING_BYTES >> 20) + " MiB を超えています";
}

}  // namespace

std::string describe_failure(const std::exception_ptr& failure) {
    try {
        // `failure` must hold an exception, since rethrowing a null pointer is undefined.
        std::rethrow_exception(failure);
    } catch (const http::Error& e) {
        switch (e.kind()) {
            case http::Error::Kind::connect:
                return with_detail("接続できませんでした", e.what());
            case http::Error::Kind::timeout:
                return with_detail("時間内に応答がありませんでした", e.what());
            case http::Error::Kind::status:
                return "サーバーが HTTP " + std::to_string(e.status()) + " を返しました";
            case http::Error::Kind::too_large:
                return too_large();
            case http::Error::Kind::tls:
                return with_detail("安全な接続（TLS）を確立できませんでした", e.what());
            case http::Error::Kind::redirect:
                return with_detail("リダイレクト先を拒否しました", e.what());
            case http::Error::Kind::other:
                // Leaves the switch for the general download text below it, as a kind without a
                // case would.
                break;
        }
        return with_detail("ダウンロードできませんでした", e.what());
    } catch (const Failure& e) {
        switch (e.kind()) {
            case Failure::Kind::not_audio:
                return "音声ファイルではありません";
            case Failure::Kind::too_large:
                return too_large();
            case Failure::Kind::temp_file:
                return with_detail("一時ファイルに書き込めませんでした", e.what());
            case Failure::Kind::player:
                break;
        }
        return with_detail("再生するプログラムを起動できませんでした", e.what());
    } catch (const std::exception& e) {
        return with_detail("予期しないエラーが発生しました", e.what());
    } catch (...) {
        return "予期しないエラーが発生しました";
    }
}

}  // namespace lirvanto::audio
