// The API side of the HTTP client: cancellation, the page client and the test seam. The
// transfers themselves run in curl_transport.cpp, behind the table of net_module.h.

#include "lookup/net/http.h"

#include <algorithm>
#include <utility>

#include "lookup/net/net_module.h"
#include "lookup/text/url.h"

namespace lirvanto::http {

namespace {

// Turns a Request into a TransferOrder, runs it on a Transport through the net_module() table, and
// turns the TransferOutcome back into a Response or an exception. get_page shares one client under
// page_client_mutex, so page requests run one at a time, and takes its Cancellation from the
// thread-local that CancelScope sets. The test seam has its own mutex and is copied out as a
// request starts, so a later change leaves a running one alone.
std::mutex test_transport_mutex;
std::optional<TestTransport> test_transport;

std::optional<TestTransport> current_test_transport() {
    std::lock_guard lock(test_transport_mutex);
    return test_transport;
}

thread_local std::shared_ptr<Cancellation> scope_cancellation;

// The request's own time-outs, unless the test seam replaces them.
void set_timeouts(TransferOrder& order, const Request& request,
                  const std::optional<TestTransport>& seam) {
    // One seam number replaces both time-outs: a seam of 1 turns 12 and 12 into 1 and 1, while the
    // total stays at the request's 30 s unless the seam sets that too.
    const bool seam_timeout = seam && seam->timeout_s;
    order.connect_timeout_s = seam_timeout ? *seam->timeout_s : request.connect_timeout_s;
    order.idle_timeout_s = seam_timeout ? *seam->timeout_s : request.idle_timeout_s;
    order.total_timeout = seam && seam->total_timeout
                              ? *seam->total_timeout
                              : std::chrono::seconds(request.total_timeout_s);
}

// The request as the transport runs it.
TransferOrder order_for(const Request& request, const std::optional<TestTransport>& seam) {
    TransferOrder order;
    order.url = url::escape_disallowed(request.url);
    // Once on https, a redirect must not drop to plain text, where anyone on the way could
    // answer in the site's name.
    order.redirect_protocols = url::scheme_of(order.url) == "https" ? "https" : "http,https";
    order.user_agent = request.user_agent ? *request.user_agent : own_user_agent();
    set_timeouts(order, request, seam);
    if (seam) {
        order.connect_to = seam->connect_to;
        order.ca_file = seam->ca_file;
    }
    // A borrowed pointer: the request's shared_ptr must keep the flag alive until the transfer
    // ends.
    if (request.cancel) order.cancelled = &request.cancel->cancelled_flag();
    return order;
}

Response response_or_throw(TransferOutcome&& outcome) {
    switch (outcome.end) {
        case TransferOutcome::End::response:
            return std::move(outcome.response);
        case TransferOutcome::End::cancelled:
            throw Cancelled();
        case TransferOutcome::End::failure:
            break;
    }
    throw Error(outcome.kind, outcome.message, outcome.status);
}

}  // namespace

void Cancellation::cancel() {
    // Set before taking the lock: a transport already attached is woken below, and one that
    // attaches later finds the flag already set.
    cancelled_.store(true);
    std::lock_guard lock(mutex_);
    for (Transport* waiting : waiting_) net_module().wake(waiting);
}

void Cancellation::attach(Transport* waiting) {
    std::lock_guard lock(mutex_);
    waiting_.push_back(waiting);
}

void Cancellation::detach(Transport* waiting) {
    std::lock_guard lock(mutex_);
    // The transport must be attached, as erasing end() is undefined.
    waiting_.erase(std::find(waiting_.begin(), waiting_.end(), waiting));
}

CancelScope::CancelScope(std::shared_ptr<Cancellation> c)
    : previous_(std::exchange(scope_cancellation, std::move(c))) {}

CancelScope::~CancelScope() { scope_cancellation = std::move(previous_); }

std::string own_user_agent() {
    std::string agent;
    net_module().own_user_agent(agent);
    return agent;
}

// A throw here skips the destructor, so close() never gets a null transport.
Client::Client() : transport_(net_module().open()) {
    if (!transport_) throw Error("could not create an HTTP client");
}

Client::~Client() { net_module().close(transport_); }

Response Client::get(const Request& request) {
    if (request.cancel && request.cancel->cancelled()) throw Cancelled();
    const TransferOrder order = order_for(request, current_test_transport());
    TransferOutcome outcome;
    if (request.cancel) request.cancel->attach(transport_);
    net_module().get(transport_, order, outcome);
    // Comes before response_or_throw can throw, so the Cancellation is not left with a pointer to
    // this transport.
    if (request.cancel) request.cancel->detach(transport_);
    return response_or_throw(std::move(outcome));
}

void Client::load_trust_store() {
    const std::optional<TestTransport> seam = current_test_transport();
    net_module().load_trust_store(transport_, seam ? seam->ca_file : std::string());
}

namespace {

std::mutex page_client_mutex;
Client* page_client = nullptr;  // deliberately never destroyed

Client& page_client_locked() {
    // If the constructor throws, the pointer stays null and the next call tries again.
    if (!page_client) page_client = new Client();
    return *page_client;
}

}  // namespace

Response get_page(const std::string& url, const std::string& user_agent, long timeout_s) {
    std::shared_ptr<Cancellation> cancel = scope_cancellation;
    if (cancel && cancel->cancelled()) throw Cancelled();
    // This can wait for another page's whole transfer. Client::get checks the cancel again, so a
    // request cancelled while queued here never connects.
    std::lock_guard lock(page_client_mutex);
    // total_timeout_s keeps its default of 30, so a larger timeout_s does not extend the whole
    // request.
    Request request{url, user_agent, timeout_s, timeout_s};
    request.cancel = std::move(cancel);
    return page_client_locked().get(request);
}

void prepare_page_client() {
    std::lock_guard lock(page_client_mutex);
    page_client_locked().load_trust_store();
}

void set_test_transport(std::optional<TestTransport> transport) {
    std::lock_guard lock(test_transport_mutex);
    test_transport = std::move(transport);
}

int warm_up_tls_library() { return net_module().warm_up_tls(); }

}  // namespace lirvanto::http
