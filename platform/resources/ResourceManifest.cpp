// Manifest parsing and packing for respack.
#include "platform/resources/ResourceManifest.h"

#include <charconv>
#include <sstream>

#include "platform/resources/FileBytes.h"

namespace platform {
namespace {

[[noreturn]] void Fail(const std::string& name, int line, const std::string& what) {
  throw ResourceFileError(name + ":" + std::to_string(line) + ": " + what);
}

bool ParseNumber(std::string_view text, uint16_t& out) {
  unsigned value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value > 0xFFFF) return false;
  out = static_cast<uint16_t>(value);
  return true;
}

std::vector<std::string> Tokens(std::string_view line) {
  std::vector<std::string> out;
  std::istringstream in{std::string(line)};
  std::string token;
  while (in >> token) out.push_back(token);
  return out;
}

}  // namespace

std::vector<ManifestEntry> ParseManifest(std::string_view text, const std::string& name) {
  std::vector<ManifestEntry> entries;
  int lineNumber = 0;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::vector<std::string> tokens = Tokens(line);
    if (tokens.empty()) continue;
    const std::string& first = tokens[0];
    const bool numericType = first.size() > 1 && first[0] == '#' &&
                             first[1] >= '0' && first[1] <= '9';
    if (first[0] == '#' && !numericType) continue;
    if (tokens.size() != 3 && tokens.size() != 4) {
      Fail(name, lineNumber, "expected: type id file [language]");
    }
    ManifestEntry entry;
    entry.line = lineNumber;
    if (numericType) {
      uint16_t type = 0;
      if (!ParseNumber(std::string_view(first).substr(1), type)) {
        Fail(name, lineNumber, "bad numeric type '" + first + "'");
      }
      entry.type = ResourceType::Id(type);
    } else if (first == "RCDATA" || first == "rcdata") {
      entry.type = kTypeRcData;
    } else {
      for (char c : first) {
        if (static_cast<unsigned char>(c) < 0x21 || static_cast<unsigned char>(c) > 0x7E) {
          Fail(name, lineNumber, "type names are printable ASCII");
        }
      }
      entry.type = ResourceType::Named(Utf8ToUtf16(first));
    }
    if (!ParseNumber(tokens[1], entry.id)) {
      Fail(name, lineNumber, "bad id '" + tokens[1] + "' (0..65535)");
    }
    entry.file = tokens[2];
    if (tokens.size() == 4 && !ParseNumber(tokens[3], entry.language)) {
      Fail(name, lineNumber, "bad language '" + tokens[3] + "' (0..65535)");
    }
    entries.push_back(std::move(entry));
    if (end == text.size()) break;
  }
  return entries;
}

std::vector<std::filesystem::path> PackManifest(
    const std::vector<ManifestEntry>& entries, const std::filesystem::path& manifestFolder,
    const std::vector<std::filesystem::path>& searchFolders, const std::string& name,
    PeResourceWriter& writer) {
  std::vector<std::filesystem::path> used;
  for (const ManifestEntry& entry : entries) {
    std::vector<std::filesystem::path> candidates;
    const std::filesystem::path file(entry.file);
    if (file.is_absolute()) {
      candidates.push_back(file);
    } else {
      candidates.push_back(manifestFolder / file);
      for (const auto& folder : searchFolders) candidates.push_back(folder / file);
    }
    std::error_code error;
    const std::filesystem::path* found = nullptr;
    for (const auto& candidate : candidates) {
      if (std::filesystem::is_regular_file(candidate, error)) {
        found = &candidate;
        break;
      }
    }
    if (found == nullptr) Fail(name, entry.line, "file not found: " + entry.file);
    std::string why;
    auto bytes = ReadRegularFile(*found, kMaxResourceFileBytes, &why);
    if (!bytes) Fail(name, entry.line, found->string() + ": " + why);
    try {
      writer.Add(entry.type, entry.id, std::move(*bytes), entry.language);
    } catch (const ResourceFileError& e) {
      Fail(name, entry.line, e.what());
    }
    used.push_back(std::filesystem::absolute(*found).lexically_normal());
  }
  return used;
}

}  // namespace platform
