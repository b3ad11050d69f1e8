// The one shape in which every layer reports an operation that can fail: a value, or an error
// with a code the caller can act on and a message for the user. Codes are an enumeration of
// the layer that defines them (the export's and the transfer's result codes are such
// enumerations); a caller that only reports the failure uses the message.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace platform {

// The code of a failure that callers report but never tell apart from other failures.
enum class Failure { Failed };

template <class Code>
struct Error {
  Code code;
  std::string message;  // what failed, on which file or address and why; UTF-8, for the user
};

// An error with the plain code, for callers that only report it.
inline Error<Failure> Fail(std::string message) { return {Failure::Failed, std::move(message)}; }

template <class Code>
Error<Code> Fail(Code code, std::string message) {
  return {code, std::move(message)};
}

// A value of T, or an Error<Code>. Reading the value of an error (or the error of a value)
// is a programming fault and throws std::bad_variant_access.
template <class T = void, class Code = Failure>
class [[nodiscard]] Result {
 public:
  Result(T value) : v_(std::in_place_index<0>, std::move(value)) {}
  Result(Error<Code> error) : v_(std::in_place_index<1>, std::move(error)) {}

  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() & { return std::get<0>(v_); }
  const T& value() const& { return std::get<0>(v_); }
  T&& value() && { return std::get<0>(std::move(v_)); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }

  const Error<Code>& error() const& { return std::get<1>(v_); }
  Error<Code>&& error() && { return std::get<1>(std::move(v_)); }
  Code code() const { return error().code; }
  const std::string& message() const { return error().message; }

 private:
  std::variant<T, Error<Code>> v_;
};

// Success without a value, or an Error<Code>; a default-constructed Result is a success.
template <class Code>
class [[nodiscard]] Result<void, Code> {
 public:
  Result() = default;
  Result(Error<Code> error) : error_(std::move(error)) {}

  bool ok() const { return !error_.has_value(); }
  explicit operator bool() const { return ok(); }

  const Error<Code>& error() const& { return Checked(); }
  Error<Code>&& error() && { return std::move(const_cast<Error<Code>&>(Checked())); }
  Code code() const { return error().code; }
  const std::string& message() const { return error().message; }

 private:
  const Error<Code>& Checked() const {
    if (!error_) throw std::bad_variant_access();
    return *error_;
  }
  std::optional<Error<Code>> error_;
};

}  // namespace platform
