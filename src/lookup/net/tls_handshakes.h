#pragma once

namespace lirvanto::http {

// The TLS warm-up itself (tls_warmup.h): full handshakes in memory with the TLS library
// libcurl uses. Returns the handshakes completed; 0 where the TLS library is the system's.
int run_tls_handshakes();

}  // namespace lirvanto::http
