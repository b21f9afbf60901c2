#include "lookup/prepare.h"

#include <mutex>

#include "lookup/http.h"

namespace lirvanto {

void prepare_lookup() {
    static std::once_flag once;
    std::call_once(once, [] {
        try {
            // Loads libcurl and runs its global initialisation; no request is made.
            http::Client client;
        } catch (...) {
            // The first request reports whatever failed here.
        }
    });
}

}  // namespace lirvanto
