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

// What the error dialog says of a failure (UTF-8): what went wrong, one Japanese sentence,
// and the technical detail (the HTTP client's message, a path), for the dialog's details.
struct FailureText {
    std::string description;
    std::string detail;
};
FailureText describe_failure(const std::exception_ptr& failure);

}  // namespace lirvanto::audio
