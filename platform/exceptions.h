// Failures of both tools: an exception that carries one message text, and the
// silent abort that ends a run without a report.
#pragma once

#include <exception>
#include <string>

namespace rtl {

class Exception : public std::exception {
 public:
  explicit Exception(std::string message) : message_(std::move(message)) {}
  const std::string& Message() const noexcept { return message_; }
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  std::string message_;
};

// The failure that carries no report: callers swallow it silently.
class EAbort : public Exception {
 public:
  EAbort() : Exception("Operation aborted") {}
};

// A text that is not a decimal 32-bit integer (StrToInt).
class EConvertError : public Exception {
 public:
  EConvertError(std::string message, std::string text)
      : Exception(std::move(message)), text_(std::move(text)) {}
  // The text that failed to convert.
  const std::string& Text() const noexcept { return text_; }

 private:
  std::string text_;
};

// A failed console read or write (the console's I/O result).
class EInOutError : public Exception {
 public:
  using Exception::Exception;
};

[[noreturn]] inline void Abort() { throw EAbort(); }

}  // namespace rtl
