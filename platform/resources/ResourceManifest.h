// The manifest that lists the contents of a resource file, as respack reads it.
//
// One resource per line: a type, a numeric id, a file and optionally a language:
//
//     # comment
//     DDS     62   pictures/bump62.png
//     RCDATA  202  effects/blur.fx
//     #14     101  icons/tray.ico      1033
//     PACK    4012 0.1  star0.png star1.png star2.png
//
// The type is a name ("DDS"; any name, compared without regard to case), RCDATA for raw data
// (type 10) or '#' and a number. Ids and languages are 0..65535 (the language defaults to 1033).
// A relative file is looked for beside the manifest, then in each extra folder in order (for
// files generated during the build). Blank lines and lines starting with '#' followed by a
// space or nothing are comments; '#' directly followed by a digit starts a numeric type.
//
// A PACK line makes one "DDS" resource of several pictures, an animated picture pack: its id,
// the delay of every frame in seconds, then the frames' files. The pack is stored as the
// engine's pack records read it: an int32 delay count and the delays (float32), then an int32
// item count and per frame a resource item (int32 id 0, an empty wide-string library path, an
// int32 byte count and the file's bytes, the file's name as a wide string).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/resources/PeResourceWriter.h"
#include "platform/resources/ResourceType.h"

namespace platform {

struct ManifestEntry {
  ResourceType type = ResourceType::Id(0);
  uint16_t id = 0;
  uint16_t language = PeResourceWriter::kDefaultLanguage;
  std::string file;  // as written
  int line = 0;
  // A PACK line: the frames' files (`file` is the first) and their delay in seconds.
  bool pack = false;
  std::vector<std::string> frames;
  float delay = 0.0f;
};

// The pack resource of named frames (name, bytes), in the form described above.
std::vector<std::byte> BuildPicturePack(
    float delay, const std::vector<std::pair<std::string, std::vector<std::byte>>>& frames);

// Parses manifest text; throws ResourceFileError naming the line of the first bad line.
std::vector<ManifestEntry> ParseManifest(std::string_view text, const std::string& name);

// Resolves each entry's file (beside the manifest, then in `searchFolders`), reads it and adds it
// to a writer. In effect files (".fx") each line `#include "file"` is replaced by that file's
// text, found beside the including file, recursively; a missing file or a cycle fails. Returns the files read, for build dependencies. Throws ResourceFileError naming
// the manifest line of a missing or unreadable file, or of a duplicate resource.
std::vector<std::filesystem::path> PackManifest(
    const std::vector<ManifestEntry>& entries, const std::filesystem::path& manifestFolder,
    const std::vector<std::filesystem::path>& searchFolders, const std::string& name,
    PeResourceWriter& writer);

}  // namespace platform
