// The program's side of liblirvanto-net.so: the module is loaded by the first call that
// needs it, in practice the lookup's preparation once the window is up. Without it, every
// request fails as one that cannot start, an ordinary request failure.

#include <cstdio>
#include <string>

#include "lookup/net/net_module.h"
#include "modules/late_module.h"

namespace lirvanto::http {

namespace {

Transport* no_transport() { return nullptr; }
void no_close(Transport*) {}
void no_get(Transport*, const TransferOrder&, TransferOutcome& outcome) {
    outcome.end = TransferOutcome::End::failure;
    outcome.message = "the network module could not be loaded";
}
void no_trust_store(Transport*, const std::string&) {}
void no_wake(Transport*) {}
void no_user_agent(std::string& out) { out = "libcurl/"; }
int no_warm_up() { return 0; }

constexpr NetModule MISSING{NET_MODULE_VERSION, no_transport, no_close,      no_get,
                            no_trust_store,     no_wake,      no_user_agent, no_warm_up};

const NetModule& loaded() {
    using Entry = const NetModule* (*)();
    const auto entry =
        reinterpret_cast<Entry>(modules::load_late_module(NET_MODULE_FILE, NET_MODULE_ENTRY));
    const NetModule* table = entry ? entry() : nullptr;
    if (!table) return MISSING;
    if (table->version != NET_MODULE_VERSION) {
        std::fprintf(stderr, "lirvanto: %s is of another build\n", NET_MODULE_FILE);
        return MISSING;
    }
    return *table;
}

}  // namespace

const NetModule& net_module() {
    static const NetModule& table = loaded();
    return table;
}

}  // namespace lirvanto::http
