#pragma once

namespace lirvanto {

// Loads and initialises everything a lookup needs (libcurl and its global init, the page
// client with its CA store read once, what the first parse needs). Thread-safe and done
// once per process: a second caller waits for the first to finish. Never throws.
void prepare_lookup();

}  // namespace lirvanto
