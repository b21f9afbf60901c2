#pragma once

#include <exception>
#include <stdexcept>
#include <string>

namespace lirvanto::audio {

// A press of the pronunciation button that played nothing, for a reason found here rather
// than by the HTTP client (which throws http::Error). what() is the technical detail.
class Failure : public std::runtime_error {
  public:
    enum class Kind { not_audio, too_large, temp_file, player };
    Failure(Kind kind, const std::string& detail) : std::runtime_error(detail), kind_(kind) {}
    Kind kind() const noexcept { return kind_; }

  private:
    Kind kind_;
};

// The error dialog's description of `failure` (UTF-8): what went wrong in Japanese and,
// where it helps the user or a bug report, the technical detail in parentheses.
std::string describe_failure(const std::exception_ptr& failure);

}  // namespace lirvanto::audio
