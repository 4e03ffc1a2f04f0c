// ByteReader (see ByteReader.h).
#include "base/ByteReader.h"

namespace base {

uint32_t CheckedCount(int32_t n, size_t min_element_bytes, uint64_t remaining, uint64_t at,
                      const char* what) {
  if (n < 0) throw VQ_Error::BadData(what, at, "negative count " + std::to_string(n));
  if (static_cast<uint64_t>(n) * min_element_bytes > remaining)
    throw VQ_Error::BadData(what, at,
                            "count " + std::to_string(n) + " cannot fit in the " +
                                std::to_string(remaining) + " bytes left");
  return static_cast<uint32_t>(n);
}

uint32_t ByteReader::Count(size_t min_element_bytes, const char* what) {
  const uint64_t at = Offset();
  const int32_t n = I32(what);
  return CheckedCount(n, min_element_bytes, Remaining(), at, what);
}

void ByteReader::Fail(const std::string& what, const std::string& why) const {
  throw VQ_Error::BadData(what, Offset(), why);
}

void ByteReader::FailShort(size_t n, const char* what) const {
  throw VQ_Error::BadData(what, Offset(),
                          "truncated: needs " + std::to_string(n) + " bytes, " +
                              std::to_string(Remaining()) + " left");
}

}  // namespace base
