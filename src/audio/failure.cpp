#include "audio/failure.h"

#include "audio/worker.h"
#include "lookup/net/http.h"

namespace lirvanto::audio {

namespace {

std::string too_large() {
    return "録音が " + std::to_string(MAX_RECORDING_BYTES >> 20) + " メガバイトを超えています。";
}

// A recording the site no longer has, or never had.
bool is_gone(long status) { return status == 404 || status == 410; }

std::string describe_http(const http::Error& e) {
    switch (e.kind()) {
        case http::Error::Kind::connect:
            return "接続できませんでした。";
        case http::Error::Kind::timeout:
            return "時間内に応答がありませんでした。";
        case http::Error::Kind::status:
            return is_gone(e.status()) ? "録音が見つかりませんでした。"
                                       : "サイトが録音を渡しませんでした。";
        case http::Error::Kind::too_large:
            return too_large();
        case http::Error::Kind::tls:
            return "安全な接続を確立できませんでした。";
        case http::Error::Kind::redirect:
            return "録音の転送先を拒否しました。";
        case http::Error::Kind::other:
            break;
    }
    return "ダウンロードできませんでした。";
}

std::string describe_playback(const Failure& e) {
    switch (e.kind()) {
        case Failure::Kind::not_audio:
            return "音声ファイルではありませんでした。";
        case Failure::Kind::too_large:
            return too_large();
        case Failure::Kind::temp_file:
            return "一時ファイルに書き込めませんでした。";
        case Failure::Kind::player:
            break;
    }
    return "再生するプログラムを起動できませんでした。";
}

}  // namespace

FailureText describe_failure(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const http::Error& e) {
        return {describe_http(e), e.what()};
    } catch (const Failure& e) {
        return {describe_playback(e), e.what()};
    } catch (const std::exception& e) {
        return {"予期しないエラーが発生しました。", e.what()};
    } catch (...) {
        return {"予期しないエラーが発生しました。", {}};
    }
}

}  // namespace lirvanto::audio
