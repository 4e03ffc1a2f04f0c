// Reading whole files named by scenes and libraries, safely.
//
// Paths come from downloaded scene files, so a read must never block or exhaust memory: only
// regular files are read (a FIFO, socket or device is refused without being waited on) and only
// up to one size cap. Everything the resource layer and the document resources read from disk
// goes through here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// The largest file the program reads as a resource: linked pictures, meshes, effects and
// resource libraries. A larger file counts as missing.
inline constexpr uint64_t kMaxResourceFileBytes = uint64_t{256} << 20;

// The whole file, or nullopt when it does not exist, is no regular file, is larger than
// `maxBytes`, or cannot be read. `why` (when given) receives the reason for a refusal.
std::optional<std::vector<std::byte>> ReadRegularFile(const std::filesystem::path& file,
                                                      uint64_t maxBytes = kMaxResourceFileBytes,
                                                      std::string* why = nullptr);

}  // namespace platform
