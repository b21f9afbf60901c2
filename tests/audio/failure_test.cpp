/*
 * Checks how describe_failure turns a stored exception into a sentence for the user and a separate
 * technical detail. One table pairs exceptions with the expected texts, and one loop passes each
 * row through the function, compares both parts and then scans the sentence for Latin letters. No
 * network, file or window is involved.
 */
#include "audio/failure.h"

#include <gtest/gtest.h>

#include <cctype>
#include <exception>
#include <stdexcept>
#include <string>

#include "lookup/net/http.h"

namespace lirvanto::audio {
namespace {

// Each failure is one Japanese sentence: no English, no HTTP jargon; what the HTTP client
// or the system said is the detail.
TEST(PlaybackFailure, EachKindHasItsJapaneseSentenceAndItsDetailApart) {
    using Http = http::Error::Kind;
    // The failure is an exception_ptr because the rows mix unrelated types, down to a thrown int,
    // which has no message and so expects the general sentence with an empty detail. Status 404
    // and 503 share one kind but expect different sentences, so the kind alone cannot pick the
    // text.
    const struct {
        std::exception_ptr failure;
        std::string description, detail;
    } cases[] = {
        {std::make_exception_ptr(http::Error(Http::connect, "Couldn't connect to server")),
         "接続できませんでした。", "Couldn't connect to server"},
        {std::make_exception_ptr(http::Error(Http::timeout, "no data received for 10 s")),
         "時間内に応答がありませんでした。", "no data received for 10 s"},
        {std::make_exception_ptr(http::Error(Http::status, "HTTP status 404 for https://x/", 404)),
         "録音が見つかりませんでした。", "HTTP status 404 for https://x/"},
        {std::make_exception_ptr(http::Error(Http::status, "HTTP status 503 for https://x/", 503)),
         "サイトが録音を渡しませんでした。", "HTTP status 503 for https://x/"},
        {std::make_exception_ptr(http::Error(Http::too_large, "larger than 8 MiB")),
         "録音が 8 メガバイトを超えています。", "larger than 8 MiB"},
        {std::make_exception_ptr(http::Error(Http::tls, "SSL certificate problem")),
         "安全な接続を確立できませんでした。", "SSL certificate problem"},
        {std::make_exception_ptr(http::Error(Http::redirect, "redirect to http:// refused")),
         "録音の転送先を拒否しました。", "redirect to http:// refused"},
        {std::make_exception_ptr(http::Error("Unsupported protocol")),
         "ダウンロードできませんでした。", "Unsupported protocol"},
        {std::make_exception_ptr(Failure(Failure::Kind::not_audio, "text/html")),
         "音声ファイルではありませんでした。", "text/html"},
        {std::make_exception_ptr(Failure(Failure::Kind::too_large, {})),
         "録音が 8 メガバイトを超えています。", ""},
        {std::make_exception_ptr(Failure(Failure::Kind::temp_file, "could not write /tmp/a.mp3")),
         "一時ファイルに書き込めませんでした。", "could not write /tmp/a.mp3"},
        {std::make_exception_ptr(Failure(Failure::Kind::player, "xdg-open")),
         "再生するプログラムを起動できませんでした。", "xdg-open"},
        {std::make_exception_ptr(std::runtime_error("boom")), "予期しないエラーが発生しました。",
         "boom"},
        {std::make_exception_ptr(42), "予期しないエラーが発生しました。", ""},
    };
    for (const auto& c : cases) {
        const FailureText text = describe_failure(c.failure);
        EXPECT_EQ(text.description, c.description);
        EXPECT_EQ(text.detail, c.detail);
        // Read as unsigned char because isalpha is undefined for negative values, which UTF-8
        // bytes above 0x7F become where char is signed. Digits pass, so the 8 in the size limit is
        // allowed.
        for (const unsigned char byte : text.description)
            EXPECT_FALSE(std::isalpha(byte)) << text.description << ": no Latin letters";
    }
}

}  // namespace
}  // namespace lirvanto::audio
