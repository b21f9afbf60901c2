#include "lookup/net/net_module.h"

namespace lirvanto::http {

// Linked in: the transfers run in this binary.
const NetModule& net_module() { return linked_net_module(); }

}  // namespace lirvanto::http
