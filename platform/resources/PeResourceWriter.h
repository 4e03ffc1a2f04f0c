// Writer of resource-only PE files: our resource library and the program's own resources.
//
// The output is a 32-bit DLL image with one ".rsrc" section and no code, laid out as the common
// resource tools lay it out (directories, then type names, then data entries, then the data, each
// data block 8-byte aligned; named types before numbered ones, each level sorted). The header's
// time stamp is 0 so that the same inputs always give the same bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <tuple>
#include <vector>

#include "platform/resources/ResourceType.h"

namespace platform {

class PeResourceWriter {
 public:
  static constexpr uint16_t kDefaultLanguage = 1033;

  // Adds a resource. Throws ResourceFileError when (type, id, language) is already present.
  void Add(const ResourceType& type, uint16_t id, std::vector<std::byte> data,
           uint16_t language = kDefaultLanguage);

  size_t Count() const { return resources_.size(); }

  // The whole PE file.
  std::vector<std::byte> Build() const;

 private:
  // Ordered as the directory lists them: named types first, by name, then numbered types.
  struct TypeOrder {
    bool operator()(const ResourceType& a, const ResourceType& b) const {
      if (a.IsNamed() != b.IsNamed()) return a.IsNamed();
      return a < b;
    }
  };
  std::map<ResourceType, std::map<uint16_t, std::map<uint16_t, std::vector<std::byte>>>, TypeOrder>
      resources_;
};

}  // namespace platform
