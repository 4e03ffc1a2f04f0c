// Manifest parsing and packing for respack.
#include "platform/resources/ResourceManifest.h"

#include <charconv>
#include <cstring>
#include <optional>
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

// The file named by an `#include "file"` line, or empty when the line is none.
std::string IncludedName(std::string_view line) {
  const size_t first = line.find_first_not_of(" \t");
  if (first == std::string_view::npos || line.substr(first, 8) != "#include") return {};
  line.remove_prefix(first + 8);
  const size_t open = line.find_first_not_of(" \t");
  if (open == std::string_view::npos || line[open] != '"') return {};
  const size_t close = line.find('"', open + 1);
  if (close == std::string_view::npos || close == open + 1) return {};
  return std::string(line.substr(open + 1, close - open - 1));
}

// Replaces each `#include "file"` line of an effect file by that file's text (found beside the
// including file), recursively. `chain` holds the files being expanded, to refuse cycles.
std::string ExpandIncludes(const std::filesystem::path& file, const std::string& text,
                           std::vector<std::filesystem::path>& chain,
                           std::vector<std::filesystem::path>& used) {
  std::string out;
  size_t start = 0;
  int lineNumber = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    end = end == std::string::npos ? text.size() : end + 1;
    const std::string_view line(text.data() + start, end - start);
    start = end;
    ++lineNumber;
    const std::string name = IncludedName(line);
    if (name.empty()) {
      out += line;
      continue;
    }
    const std::string where = file.string() + ":" + std::to_string(lineNumber) + ": ";
    const std::filesystem::path included =
        std::filesystem::absolute(file.parent_path() / name).lexically_normal();
    for (const auto& open : chain) {
      if (open == included) throw ResourceFileError(where + "include cycle through " + name);
    }
    std::string why;
    const auto bytes = ReadRegularFile(included, kMaxResourceFileBytes, &why);
    if (!bytes) throw ResourceFileError(where + "cannot include " + name + ": " + why);
    used.push_back(included);
    chain.push_back(included);
    out += ExpandIncludes(included,
                          std::string(reinterpret_cast<const char*>(bytes->data()), bytes->size()),
                          chain, used);
    chain.pop_back();
    if (!out.empty() && out.back() != '\n') out += '\n';
  }
  return out;
}

bool IsEffectFile(const std::filesystem::path& file) { return file.extension() == ".fx"; }

void PutLE32(std::vector<std::byte>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::byte>((v >> (8 * i)) & 0xFF));
}

// The archive's wide string: FF FE FF, the length (a byte, or FF and 16 bits, or FF FF FF and 32
// bits), UTF-16LE units. Names here are file names, taken byte by byte as Latin-1.
void PutWide(std::vector<std::byte>& out, const std::string& text) {
  for (uint8_t b : {0xFF, 0xFE, 0xFF}) out.push_back(static_cast<std::byte>(b));
  const size_t n = text.size();
  if (n < 0xFF) {
    out.push_back(static_cast<std::byte>(n));
  } else if (n < 0xFFFF) {
    out.push_back(std::byte{0xFF});
    out.push_back(static_cast<std::byte>(n & 0xFF));
    out.push_back(static_cast<std::byte>(n >> 8));
  } else {
    for (int i = 0; i < 3; ++i) out.push_back(std::byte{0xFF});
    PutLE32(out, static_cast<uint32_t>(n));
  }
  for (unsigned char c : text) {
    out.push_back(static_cast<std::byte>(c));
    out.push_back(std::byte{0});
  }
}

// The file an entry names, beside the manifest or in a search folder.
std::filesystem::path FindFile(const std::string& fileName, const std::filesystem::path& folder,
                               const std::vector<std::filesystem::path>& searchFolders,
                               const std::string& name, int line) {
  const std::filesystem::path file(fileName);
  std::vector<std::filesystem::path> candidates;
  if (file.is_absolute()) {
    candidates.push_back(file);
  } else {
    candidates.push_back(folder / file);
    for (const auto& extra : searchFolders) candidates.push_back(extra / file);
  }
  std::error_code error;
  for (const auto& candidate : candidates) {
    if (std::filesystem::is_regular_file(candidate, error)) return candidate;
  }
  Fail(name, line, "file not found: " + fileName);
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
    ManifestEntry entry;
    entry.line = lineNumber;
    if (first == "PACK") {
      if (tokens.size() < 4) Fail(name, lineNumber, "expected: PACK id delay file...");
      if (!ParseNumber(tokens[1], entry.id)) {
        Fail(name, lineNumber, "bad id '" + tokens[1] + "' (0..65535)");
      }
      const std::string& delay = tokens[2];
      const auto [end_of, error] =
          std::from_chars(delay.data(), delay.data() + delay.size(), entry.delay);
      if (error != std::errc() || end_of != delay.data() + delay.size() ||
          !(entry.delay >= 0.0f && entry.delay < 1e6f)) {
        Fail(name, lineNumber, "bad delay '" + delay + "' (seconds)");
      }
      entry.type = kTypeDDS;
      entry.pack = true;
      entry.frames.assign(tokens.begin() + 3, tokens.end());
      entry.file = entry.frames.front();
      entries.push_back(std::move(entry));
      if (end == text.size()) break;
      continue;
    }
    if (tokens.size() != 3 && tokens.size() != 4) {
      Fail(name, lineNumber, "expected: type id file [language]");
    }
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

std::vector<std::byte> BuildPicturePack(
    float delay, const std::vector<std::pair<std::string, std::vector<std::byte>>>& frames) {
  std::vector<std::byte> out;
  uint32_t bits = 0;
  std::memcpy(&bits, &delay, 4);
  PutLE32(out, static_cast<uint32_t>(frames.size()));
  for (size_t i = 0; i < frames.size(); ++i) PutLE32(out, bits);
  PutLE32(out, static_cast<uint32_t>(frames.size()));
  for (const auto& [frameName, bytes] : frames) {
    PutLE32(out, 0);      // id
    PutWide(out, "");     // library path
    PutLE32(out, static_cast<uint32_t>(bytes.size()));
    out.insert(out.end(), bytes.begin(), bytes.end());
    PutWide(out, frameName);
  }
  return out;
}

std::vector<std::filesystem::path> PackManifest(
    const std::vector<ManifestEntry>& entries, const std::filesystem::path& manifestFolder,
    const std::vector<std::filesystem::path>& searchFolders, const std::string& name,
    PeResourceWriter& writer) {
  std::vector<std::filesystem::path> used;
  for (const ManifestEntry& entry : entries) {
    auto read = [&](const std::string& fileName, std::filesystem::path& found) {
      found = FindFile(fileName, manifestFolder, searchFolders, name, entry.line);
      std::string why;
      auto bytes = ReadRegularFile(found, kMaxResourceFileBytes, &why);
      if (!bytes) Fail(name, entry.line, found.string() + ": " + why);
      used.push_back(std::filesystem::absolute(found).lexically_normal());
      return std::move(*bytes);
    };
    if (entry.pack) {
      std::vector<std::pair<std::string, std::vector<std::byte>>> frames;
      for (const std::string& frame : entry.frames) {
        std::filesystem::path found;
        std::vector<std::byte> bytes = read(frame, found);
        frames.emplace_back(found.filename().string(), std::move(bytes));
      }
      try {
        writer.Add(entry.type, entry.id, BuildPicturePack(entry.delay, frames), entry.language);
      } catch (const ResourceFileError& e) {
        Fail(name, entry.line, e.what());
      }
      continue;
    }
    std::filesystem::path foundPath;
    std::optional<std::vector<std::byte>> bytes = read(entry.file, foundPath);
    const std::filesystem::path* found = &foundPath;
    std::vector<std::filesystem::path> included;
    if (IsEffectFile(*found)) {
      std::vector<std::filesystem::path> chain{std::filesystem::absolute(*found).lexically_normal()};
      try {
        const std::string text = ExpandIncludes(
            *found, std::string(reinterpret_cast<const char*>(bytes->data()), bytes->size()),
            chain, included);
        const auto* p = reinterpret_cast<const std::byte*>(text.data());
        bytes->assign(p, p + text.size());
      } catch (const ResourceFileError& e) {
        Fail(name, entry.line, e.what());
      }
    }
    try {
      writer.Add(entry.type, entry.id, std::move(*bytes), entry.language);
    } catch (const ResourceFileError& e) {
      Fail(name, entry.line, e.what());
    }
    used.insert(used.end(), included.begin(), included.end());
  }
  return used;
}

}  // namespace platform
