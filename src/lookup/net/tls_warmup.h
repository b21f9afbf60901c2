#pragma once

namespace lirvanto::http {

// Runs full TLS handshakes in memory, a client with a server of its own, so that the TLS
// library has set up everything a first handshake needs (it fetches and prepares each
// algorithm on first use) before the first lookup. Uses the TLS library libcurl uses;
// does nothing where that is the system's own. Never throws. Returns the handshakes
// completed.
int warm_up_tls_library();

}  // namespace lirvanto::http
