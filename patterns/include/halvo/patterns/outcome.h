#pragma once

#include <optional>
#include <string>
#include <utility>

namespace halvo {

// A value, or the one-line reason why there is none.
template <class T>
class Outcome {
  public:
    Outcome(T value) : value_(std::move(value)) {}  // NOLINT(google-explicit-constructor)

    // An outcome without a value, carrying why.
    static Outcome failure(const std::string& why) {
        Outcome outcome;
        outcome.error_ = why;
        return outcome;
    }

    bool ok() const { return value_.has_value(); }
    explicit operator bool() const { return ok(); }

    // The value; only when ok().
    const T& value() const& { return *value_; }
    T& value() & { return *value_; }
    T&& value() && { return std::move(*value_); }

    // Why there is no value; empty when ok().
    const std::string& error() const { return error_; }

  private:
    Outcome() = default;

    std::optional<T> value_;
    std::string error_;
};

}  // namespace halvo
