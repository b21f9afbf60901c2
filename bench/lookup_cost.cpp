// Fixed numbers of lookups or bare requests over loopback HTTPS, for counting the
// client's instructions under callgrind (the server's threads are not counted):
//   valgrind --tool=callgrind --toggle-collect='lirvanto::bench::measured*'
//           lirvanto_lookup_cost lookup 10
// The first request, which loads the trust store, is not counted.

#include <cstdlib>
#include <exception>
#include <iostream>
#include <string>

#include "lookup/fetch.h"
#include "lookup/html/html.h"
#include "lookup/net/http.h"
#include "lookup/sources/primary_source.h"
#include "lookup/sources/site_settings.h"
#include "loopback_sites.h"
#include "page_generator.h"

namespace lirvanto::bench {

// Not inlined, so callgrind can collect inside it alone.
[[gnu::noinline]] bool measured_lookups(int count) {
    bool all_found = true;
    for (int i = 0; i < count; ++i)
        all_found =
            fetch_from_primary_dictionary(U"слово") == expected_result(Site::primary) && all_found;
    return all_found;
}

http::Request page_request() {
    return {primary_address(U"слово"), PAGE_USER_AGENT, PAGE_TIMEOUT_SECONDS, PAGE_TIMEOUT_SECONDS};
}

[[gnu::noinline]] bool measured_transfers(http::Client& client, int count) {
    const http::Request request = page_request();
    bool all_ok = true;
    for (int i = 0; i < count; ++i) all_ok = client.get(request).status == 200 && all_ok;
    return all_ok;
}

}  // namespace lirvanto::bench

int main(int argc, char** argv) {
    lirvanto::html::set_parse_time_limit(false);  // callgrind slows the parser down
    using namespace lirvanto;
    const std::string what = argc > 1 ? argv[1] : "";
    const int count = argc > 2 ? std::atoi(argv[2]) : 0;
    if (argc != 3 || (what != "lookup" && what != "transfer") || count <= 0) {
        std::cerr << "usage: lirvanto_lookup_cost lookup|transfer COUNT\n";
        return 2;
    }
    bench::route(bench::system_sized_bundle());
    bool ok;
    try {
        if (what == "lookup") {
            fetch_from_primary_dictionary(U"слово");
            ok = bench::measured_lookups(count);
        } else {
            http::Client client;
            client.get(bench::page_request());
            ok = bench::measured_transfers(client, count);
        }
    } catch (const std::exception& e) {
        std::cerr << "lirvanto_lookup_cost: " << e.what() << "\n";
        return 1;
    }
    std::cout << what << " x" << count << (ok ? " ok" : " FAILED") << "\n";
    return ok ? 0 : 1;
}
