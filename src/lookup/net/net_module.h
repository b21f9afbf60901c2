#pragma once

// The line between the net room's API (http.h, tls_warmup.h) and the code that drives
// libcurl and OpenSSL. Where those libraries are kept out of the start-up, that code is a
// module of its own, liblirvanto-net.so, loaded by the lookup's preparation, and this
// table is all the program sees of it; elsewhere, and in the tests, it is linked in.
// Module and program are built together from one tree, so C++ types cross the line;
// exceptions and thread-locals never do: a call ends in an outcome, and the cancellation
// travels with the request.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "lookup/net/http.h"

namespace lirvanto::http {

// A request as the transport runs it, with its time-outs worked out.
struct TransferOrder {
    std::string url;                 // escaped, ready for the wire
    std::string redirect_protocols;  // "https" once on https
    std::string user_agent;
    long connect_timeout_s = 12;
    long idle_timeout_s = 12;
    std::chrono::milliseconds total_timeout{30000};
    std::vector<std::string> connect_to;           // test seam: CURLOPT_CONNECT_TO entries
    std::string ca_file;                           // test seam: "" for libcurl's own bundle
    const std::atomic<bool>* cancelled = nullptr;  // nullptr: not cancellable
};

// How a transfer ended: a response, a failure as Error describes one, or a cancel.
struct TransferOutcome {
    enum class End { response, failure, cancelled };
    End end = End::failure;
    Response response;
    Error::Kind kind = Error::Kind::other;
    std::string message;
    long status = 0;
};

// Bumped whenever this table or the two records above change shape: a module of another
// shape is refused rather than called.
inline constexpr std::uint32_t NET_MODULE_VERSION = 1;

// Every call is safe to make from any thread on its own transport and never throws.
struct NetModule {
    std::uint32_t version;
    Transport* (*open)();  // nullptr when the network library cannot start
    void (*close)(Transport*);
    void (*get)(Transport*, const TransferOrder&, TransferOutcome&);
    void (*load_trust_store)(Transport*, const std::string& ca_file);
    void (*wake)(Transport*);  // from another thread: the transfer looks at its cancel now
    void (*own_user_agent)(std::string& out);
    int (*warm_up_tls)();
};

inline constexpr const char* NET_MODULE_FILE = "liblirvanto-net.so";
inline constexpr const char* NET_MODULE_ENTRY = "lirvanto_net_module";

// The table the API calls: the linked one, or the module's, loaded on the first call.
const NetModule& net_module();

// The table of the code linked into this binary (curl_transport.cpp).
const NetModule& linked_net_module();

}  // namespace lirvanto::http
