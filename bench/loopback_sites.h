#pragma once

#include <string>

#include "support/https_server.h"

namespace lirvanto::bench {

// The two sites on a loopback HTTPS server, started on first use and kept for the
// process: the search page answers any word with the 20 KB generated primary page, the
// entry page with the fallback one. The word "compressed" gets the primary page
// compressed by the server.
test::HttpsServer& sites();

// Sends the program's requests for the sites' addresses to sites(), trusting `ca_file`.
void route(const std::string& ca_file);

// The test CA alone.
const std::string& test_ca();
// The system's CA bundle with the test CA added: what verifying against the real trust
// store costs, with the loopback server still trusted.
const std::string& system_sized_bundle();

}  // namespace lirvanto::bench
