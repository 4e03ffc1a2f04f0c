// Resource types and the error of the resource-module layer.
//
// A resource in a PE resource file is addressed by a type, a numeric id and a language. The type
// is either a number (10 is raw data) or a name ("DDS" holds our pictures, picture packs and
// meshes). Names compare without regard to ASCII case, as the resource tools store them
// upper-cased; they are kept upper-cased here.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace platform {

// Thrown when a resource file is unreadable: the message says what was wrong and at which byte
// offset of the file.
class ResourceFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class ResourceType {
 public:
  // A numeric type (RT_RCDATA is 10).
  static ResourceType Id(uint16_t id) { return ResourceType(id, {}); }
  // A named type; stored with ASCII letters upper-cased.
  static ResourceType Named(std::u16string_view name) {
    std::u16string upper(name);
    for (char16_t& c : upper) {
      if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
    }
    return ResourceType(0, std::move(upper));
  }

  bool IsNamed() const { return !name_.empty(); }
  uint16_t NumericId() const { return id_; }
  const std::u16string& Name() const { return name_; }
  // For messages: "DDS" or "#10".
  std::string Describe() const;

  friend bool operator==(const ResourceType& a, const ResourceType& b) {
    return a.id_ == b.id_ && a.name_ == b.name_;
  }
  friend bool operator<(const ResourceType& a, const ResourceType& b) {
    if (a.name_ != b.name_) return a.name_ < b.name_;
    return a.id_ < b.id_;
  }

 private:
  ResourceType(uint16_t id, std::u16string name) : id_(id), name_(std::move(name)) {}
  uint16_t id_ = 0;
  std::u16string name_;  // empty for a numeric type
};

inline constexpr uint16_t kRtRcData = 10;
inline const ResourceType kTypeDDS = ResourceType::Named(u"DDS");
inline const ResourceType kTypeRcData = ResourceType::Id(kRtRcData);

// UTF-16 to UTF-8 for file names and messages (unpaired surrogates become U+FFFD).
std::string Utf16ToUtf8(std::u16string_view text);
// UTF-8 to UTF-16 (malformed bytes become U+FFFD).
std::u16string Utf8ToUtf16(std::string_view text);

}  // namespace platform
