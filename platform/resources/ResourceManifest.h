// The manifest that lists the contents of a resource file, as respack reads it.
//
// One resource per line: a type, a numeric id, a file and optionally a language:
//
//     # comment
//     DDS     62   pictures/bump62.png
//     RCDATA  202  effects/blur.fx
//     #14     101  icons/tray.ico      1033
//
// The type is a name ("DDS"; any name, compared without regard to case), RCDATA for raw data
// (type 10) or '#' and a number. Ids and languages are 0..65535 (the language defaults to 1033).
// A relative file is looked for beside the manifest, then in each extra folder in order (for
// files generated during the build). Blank lines and lines starting with '#' followed by a
// space or nothing are comments; '#' directly followed by a digit starts a numeric type.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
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
};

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
