// liblirvanto-net.so's one exported symbol.

#include "lookup/net/net_module.h"

// Hands out the linked table under an unmangled name for lookup.
extern "C" __attribute__((visibility("default"))) const lirvanto::http::NetModule*
lirvanto_net_module() {
    return &lirvanto::http::linked_net_module();
}
