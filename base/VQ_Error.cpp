// VQ_Error (see VQ_Error.h).
#include "base/VQ_Error.h"

#include <utility>

const char16_t VQ_Error::kWrongFormat[] = u"Cannot open file: Wrong file format.";

VQ_Error::VQ_Error(zqk_string message) : message_(std::move(message)) {}

VQ_Error::VQ_Error(zqk_string message, std::string detail)
    : message_(std::move(message)), detail_(std::move(detail)) {}

VQ_Error VQ_Error::BadData(const std::string& what, uint64_t offset, const std::string& why) {
  return VQ_Error(kWrongFormat, what + " at offset " + std::to_string(offset) + ": " + why);
}

std::string VQ_Error::Describe() const {
  return detail_.empty() ? base::ToUtf8(message_) : detail_;
}
