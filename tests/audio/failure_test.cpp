#include "audio/failure.h"

#include <gtest/gtest.h>

#include <exception>
#include <stdexcept>
#include <string>

#include "lookup/net/http.h"

namespace lirvanto::audio {
namespace {

TEST(PlaybackFailure, EachKindHasItsJapaneseDescriptionAndTheDetailWhereItHelps) {
    using Http = http::Error::Kind;
    const std::pair<std::exception_ptr, std::string> cases[] = {
        {std::make_exception_ptr(http::Error(Http::connect, "Couldn't connect to server")),
         "接続できませんでした（Couldn't connect to server）"},
        {std::make_exception_ptr(http::Error(Http::timeout, "no data received for 10 s")),
         "時間内に応答がありませんでした（no data received for 10 s）"},
        {std::make_exception_ptr(http::Error(Http::status, "HTTP status 404 for https://x/", 404)),
         "サーバーが HTTP 404 を返しました"},
        {std::make_exception_ptr(http::Error(Http::too_large, "larger than 8 MiB")),
         "8 MiB を超えています"},
        {std::make_exception_ptr(http::Error(Http::tls, "SSL certificate problem")),
         "安全な接続（TLS）を確立できませんでした（SSL certificate problem）"},
        {std::make_exception_ptr(http::Error(Http::redirect, "redirect to http:// refused")),
         "リダイレクト先を拒否しました（redirect to http:// refused）"},
        {std::make_exception_ptr(http::Error("Unsupported protocol")),
         "ダウンロードできませんでした（Unsupported protocol）"},
        {std::make_exception_ptr(Failure(Failure::Kind::not_audio, {})),
         "音声ファイルではありません"},
        {std::make_exception_ptr(Failure(Failure::Kind::too_large, {})), "8 MiB を超えています"},
        {std::make_exception_ptr(Failure(Failure::Kind::temp_file, "could not write /tmp/a.mp3")),
         "一時ファイルに書き込めませんでした（could not write /tmp/a.mp3）"},
        {std::make_exception_ptr(Failure(Failure::Kind::player, "xdg-open")),
         "再生するプログラムを起動できませんでした（xdg-open）"},
        {std::make_exception_ptr(std::runtime_error("boom")),
         "予期しないエラーが発生しました（boom）"},
        {std::make_exception_ptr(42), "予期しないエラーが発生しました"},
    };
    for (const auto& [failure, description] : cases) {
        EXPECT_EQ(describe_failure(failure), description);
    }
}

}  // namespace
}  // namespace lirvanto::audio
