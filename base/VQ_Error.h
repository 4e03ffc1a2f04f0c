// The exception for an unreadable scene: thrown by value, caught by whoever started the load.
// `Message()` is the text shown to the user; `Detail()` says for the log what was being read,
// at which byte offset and why it failed.
#pragma once

#include <cstdint>
#include <string>

#include "base/String.h"

class VQ_Error {
 public:
  // An error with a user-visible message and no detail (for instance an outdated file form).
  explicit VQ_Error(zqk_string message);
  VQ_Error(zqk_string message, std::string detail);

  // A bad or truncated scene: the user sees the wrong-format message; the detail reads
  // "<what> at offset <offset>: <why>".
  static VQ_Error BadData(const std::string& what, uint64_t offset, const std::string& why);

  const zqk_string& Message() const noexcept { return message_; }
  const std::string& Detail() const noexcept { return detail_; }
  // Detail when there is one, else the message, in UTF-8: for logs and test output.
  std::string Describe() const;

  static const char16_t kWrongFormat[];  // "Cannot open file: Wrong file format."

 private:
  zqk_string message_;
  std::string detail_;
};
