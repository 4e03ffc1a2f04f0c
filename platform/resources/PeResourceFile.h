// The bounds-checked reader of PE resource files.
//
// Resource libraries (ours and foreign ones) and the program's own resources are PE images whose
// resource directory maps (type, id, language) to bytes. This reader walks the three levels of
// that directory over bytes held in memory, never executing or relocating anything. Every offset,
// count, name length and data range is checked against the image before it is used; a file that
// breaks any rule is rejected as a whole with a ResourceFileError that names the rule and the byte
// offset, so a bad library never yields partial or out-of-range data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "platform/resources/ResourceType.h"

namespace platform {

class PeResourceFile {
 public:
  struct Entry {
    ResourceType type;
    uint16_t id = 0;
    uint16_t language = 0;               // of the first language entry, the one used
    std::span<const std::byte> data;     // inside the parsed image
  };

  PeResourceFile() = default;

  // Reads the resource directory of `image`. The result refers into `image`, which must outlive
  // it. Throws ResourceFileError for anything that is not a well-formed PE resource directory; an
  // image without a resource directory has no entries. Resources named by a string (rather than
  // a number) are skipped: they cannot be addressed here.
  static PeResourceFile Parse(std::span<const std::byte> image);

  // The bytes of resource (type, id) in its first language, or nullopt when there is none. When a
  // file lists one id twice under a type, the first listed is found.
  std::optional<std::span<const std::byte>> Find(const ResourceType& type, uint16_t id) const;

  // Every addressable resource, in directory order.
  const std::vector<Entry>& Entries() const { return entries_; }

 private:
  std::vector<Entry> entries_;
  std::map<std::pair<ResourceType, uint16_t>, size_t> index_;
};

}  // namespace platform
