#pragma once

#include <stdlib.h>

#include <string>

namespace lirvanto::test {

// PATH set to `value` for the scope, then as it was: the tests that find or fake programs
// by name.
class ScopedPath {
  public:
    explicit ScopedPath(const std::string& value) {
        if (const char* old = getenv("PATH")) old_ = old;
        setenv("PATH", value.c_str(), 1);
    }
    ~ScopedPath() { setenv("PATH", old_.c_str(), 1); }
    ScopedPath(const ScopedPath&) = delete;
    ScopedPath& operator=(const ScopedPath&) = delete;

  private:
    std::string old_;
};

}  // namespace lirvanto::test
