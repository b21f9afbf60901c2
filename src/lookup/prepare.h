#pragma once

namespace lirvanto {

// Loads and initialises what a lookup needs ahead of the first one. Thread-safe and done
// once per process: a second caller waits for the first to finish. Never throws.
void prepare_lookup();

}  // namespace lirvanto
