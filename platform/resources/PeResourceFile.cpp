// PE resource directory reader: file header, section table, then the type / id / language levels.
#include "platform/resources/PeResourceFile.h"

#include <cstring>
#include <set>
#include <string>

namespace platform {
namespace {

constexpr uint32_t kSubdirectoryBit = 0x80000000u;
constexpr uint32_t kNameBit = 0x80000000u;
constexpr size_t kDirectoryHeaderBytes = 16;
constexpr size_t kDirectoryEntryBytes = 8;
constexpr size_t kDataEntryBytes = 16;
constexpr size_t kSectionHeaderBytes = 40;
constexpr uint16_t kMagicPe32 = 0x10b;
constexpr uint16_t kMagicPe32Plus = 0x20b;
constexpr uint32_t kResourceDirectoryIndex = 2;

[[noreturn]] void Fail(const std::string& what, uint64_t offset) {
  throw ResourceFileError("PE resource file: " + what + " at offset " + std::to_string(offset));
}

struct Section {
  uint32_t virtualAddress = 0;
  uint32_t mappedBytes = 0;    // bytes at the start of the section that come from the file
  uint32_t declaredBytes = 0;  // the same as the headers declare it, for a file cut short
  uint32_t rawOffset = 0;
};

class ImageReader {
 public:
  explicit ImageReader(std::span<const std::byte> image) : image_(image) {}

  uint64_t Size() const { return image_.size(); }

  void Need(uint64_t offset, uint64_t bytes, const char* what) const {
    if (offset > image_.size() || bytes > image_.size() - offset) {
      Fail(std::string(what) + " (" + std::to_string(bytes) + " bytes) past the end of the " +
               std::to_string(image_.size()) + "-byte file",
           offset);
    }
  }
  uint16_t U16(uint64_t offset, const char* what) const {
    Need(offset, 2, what);
    return static_cast<uint16_t>(Byte(offset) | Byte(offset + 1) << 8);
  }
  uint32_t U32(uint64_t offset, const char* what) const {
    Need(offset, 4, what);
    return Byte(offset) | Byte(offset + 1) << 8 | Byte(offset + 2) << 16 |
           static_cast<uint32_t>(Byte(offset + 3)) << 24;
  }
  std::span<const std::byte> Bytes(uint64_t offset, uint64_t count) const {
    return image_.subspan(static_cast<size_t>(offset), static_cast<size_t>(count));
  }

 private:
  uint32_t Byte(uint64_t offset) const { return std::to_integer<uint32_t>(image_[offset]); }
  std::span<const std::byte> image_;
};

class DirectoryWalker {
 public:
  DirectoryWalker(const ImageReader& in, std::vector<Section> sections)
      : in_(in), sections_(std::move(sections)) {}

  // File offset of `bytes` bytes at `rva`; they must lie in one section's file-backed part.
  uint64_t MapRva(uint32_t rva, uint32_t bytes, const char* what, uint64_t where) const {
    for (const Section& s : sections_) {
      const uint64_t start = s.virtualAddress;
      const uint64_t end = start + s.mappedBytes;
      if (rva >= start && (rva < end || rva < start + s.declaredBytes)) {
        if (uint64_t{rva} + bytes > end && uint64_t{rva} + bytes <= start + s.declaredBytes) {
          Fail(std::string(what) + " lies past the end of the file", where);
        }
        if (uint64_t{rva} + bytes > end) {
          Fail(std::string(what) + " runs past the end of its section", where);
        }
        const uint64_t offset = uint64_t{s.rawOffset} + (rva - start);
        in_.Need(offset, bytes, what);
        return offset;
      }
    }
    if (bytes == 0) return 0;  // an empty resource needs no bytes
    Fail(std::string(what) + " at address " + std::to_string(rva) + " lies in no section", where);
  }

  void Walk(uint32_t directoryRva, std::vector<PeResourceFile::Entry>& out) {
    // The directory and everything it points to (offsets relative to its start) must lie in the
    // file-backed part of the section that holds its start.
    base_ = MapRva(directoryRva, kDirectoryHeaderBytes, "resource directory", 0);
    limit_ = base_;
    for (const Section& s : sections_) {
      if (directoryRva >= s.virtualAddress && directoryRva - s.virtualAddress < s.mappedBytes) {
        limit_ = uint64_t{s.rawOffset} + s.mappedBytes;
      }
    }
    ForEachEntry(0, [&](uint32_t typeName, uint32_t typeTarget, uint64_t typeAt) {
      const ResourceType type = ReadType(typeName, typeAt);
      const uint32_t idsAt = Subdirectory(typeTarget, typeAt);
      ForEachEntry(idsAt, [&](uint32_t idName, uint32_t idTarget, uint64_t idAt) {
        if (idName & kNameBit) return;  // named resources cannot be addressed by id
        const uint16_t id = NumericId(idName, idAt, "resource id");
        const uint32_t languagesAt = Subdirectory(idTarget, idAt);
        bool first = true;
        ForEachEntry(languagesAt, [&](uint32_t languageName, uint32_t dataTarget, uint64_t at) {
          if (!first) return;
          first = false;
          if (dataTarget & kSubdirectoryBit) {
            Fail("language entry points to a directory instead of data", at);
          }
          const uint16_t language = (languageName & kNameBit)
                                        ? uint16_t{0}
                                        : NumericId(languageName, at, "language id");
          out.push_back({type, id, language, ReadData(dataTarget, at)});
        });
      });
    });
  }

 private:
  uint64_t Local(uint64_t relative, uint64_t bytes, const char* what, uint64_t where) const {
    const uint64_t offset = base_ + relative;
    if (offset > limit_ || bytes > limit_ - offset) {
      Fail(std::string(what) + " at resource offset " + std::to_string(relative) +
               " lies outside the resource section",
           where);
    }
    in_.Need(offset, bytes, what);
    return offset;
  }

  template <class F>
  void ForEachEntry(uint32_t relative, F&& visit) {
    if (!visited_.insert(relative).second) {
      Fail("resource directory reached twice", base_ + relative);
    }
    const uint64_t at = Local(relative, kDirectoryHeaderBytes, "resource directory", base_);
    const uint32_t count = uint32_t{in_.U16(at + 12, "named entry count")} +
                           in_.U16(at + 14, "id entry count");
    const uint64_t first = at + kDirectoryHeaderBytes;
    Local(relative + kDirectoryHeaderBytes, uint64_t{count} * kDirectoryEntryBytes,
          "resource directory entries", at);
    for (uint32_t i = 0; i < count; ++i) {
      const uint64_t entry = first + uint64_t{i} * kDirectoryEntryBytes;
      visit(in_.U32(entry, "entry name"), in_.U32(entry + 4, "entry target"), entry);
    }
  }

  uint32_t Subdirectory(uint32_t target, uint64_t where) const {
    if (!(target & kSubdirectoryBit)) Fail("entry points to data instead of a directory", where);
    return target & ~kSubdirectoryBit;
  }

  static uint16_t NumericId(uint32_t name, uint64_t where, const char* what) {
    if (name > 0xFFFF) Fail(std::string(what) + " " + std::to_string(name) + " above 65535", where);
    return static_cast<uint16_t>(name);
  }

  ResourceType ReadType(uint32_t name, uint64_t where) const {
    if (!(name & kNameBit)) return ResourceType::Id(NumericId(name, where, "resource type"));
    const uint32_t relative = name & ~kNameBit;
    const uint64_t at = Local(relative, 2, "type name", where);
    const uint16_t length = in_.U16(at, "type name length");
    if (length == 0) Fail("empty type name", at);
    const uint64_t text = Local(uint64_t{relative} + 2, uint64_t{length} * 2, "type name", at);
    std::u16string value(length, u'\0');
    for (uint16_t i = 0; i < length; ++i) value[i] = static_cast<char16_t>(in_.U16(text + 2 * i, "type name"));
    return ResourceType::Named(value);
  }

  std::span<const std::byte> ReadData(uint32_t relative, uint64_t where) const {
    const uint64_t at = Local(relative, kDataEntryBytes, "resource data entry", where);
    const uint32_t rva = in_.U32(at, "data address");
    const uint32_t size = in_.U32(at + 4, "data size");
    const uint64_t offset = MapRva(rva, size, "resource data", at);
    return in_.Bytes(offset, size);
  }

  const ImageReader& in_;
  std::vector<Section> sections_;
  uint64_t base_ = 0;
  uint64_t limit_ = 0;
  std::set<uint32_t> visited_;
};

}  // namespace

PeResourceFile PeResourceFile::Parse(std::span<const std::byte> image) {
  const ImageReader in(image);
  in.Need(0, 64, "DOS header");
  if (in.U16(0, "DOS signature") != 0x5A4D) Fail("no MZ signature", 0);
  const uint32_t pe = in.U32(0x3C, "PE header offset");
  in.Need(pe, 24, "PE file header");
  if (in.U32(pe, "PE signature") != 0x00004550) Fail("no PE signature", pe);
  const uint16_t sectionCount = in.U16(pe + 6, "section count");
  const uint16_t optionalBytes = in.U16(pe + 20, "optional header size");
  const uint64_t optional = uint64_t{pe} + 24;
  in.Need(optional, optionalBytes, "optional header");

  PeResourceFile result;
  if (optionalBytes < 2) Fail("optional header too short for its magic", optional);
  const uint16_t magic = in.U16(optional, "optional header magic");
  uint32_t countAt = 0;
  uint32_t directoriesAt = 0;
  if (magic == kMagicPe32) {
    countAt = 92;
    directoriesAt = 96;
  } else if (magic == kMagicPe32Plus) {
    countAt = 108;
    directoriesAt = 112;
  } else {
    Fail("unknown optional header magic " + std::to_string(magic), optional);
  }
  const uint32_t resourceEntryEnd = directoriesAt + (kResourceDirectoryIndex + 1) * 8;
  if (optionalBytes < countAt + 4) return result;
  const uint32_t directoryCount = in.U32(optional + countAt, "data directory count");
  if (directoryCount <= kResourceDirectoryIndex || optionalBytes < resourceEntryEnd) return result;
  const uint64_t resourceEntry = optional + directoriesAt + kResourceDirectoryIndex * 8;
  const uint32_t resourceRva = in.U32(resourceEntry, "resource directory address");
  const uint32_t resourceSize = in.U32(resourceEntry + 4, "resource directory size");
  if (resourceRva == 0 && resourceSize == 0) return result;

  const uint64_t table = optional + optionalBytes;
  in.Need(table, uint64_t{sectionCount} * kSectionHeaderBytes, "section table");
  std::vector<Section> sections;
  for (uint16_t i = 0; i < sectionCount; ++i) {
    const uint64_t at = table + uint64_t{i} * kSectionHeaderBytes;
    const uint32_t virtualSize = in.U32(at + 8, "section size");
    const uint32_t rawSize = in.U32(at + 16, "section raw size");
    Section s;
    s.virtualAddress = in.U32(at + 12, "section address");
    s.rawOffset = in.U32(at + 20, "section raw offset");
    // Beyond its virtual size a section's raw data is padding; past its raw size it is zeros
    // that the file does not hold. Only the part backed by file bytes is readable.
    s.mappedBytes = virtualSize == 0 ? rawSize : std::min(virtualSize, rawSize);
    s.declaredBytes = s.mappedBytes;
    if (uint64_t{s.rawOffset} + s.mappedBytes > in.Size()) {
      s.mappedBytes = in.Size() > s.rawOffset ? static_cast<uint32_t>(in.Size() - s.rawOffset) : 0;
    }
    sections.push_back(s);
  }

  DirectoryWalker walker(in, std::move(sections));
  walker.Walk(resourceRva, result.entries_);
  for (size_t i = 0; i < result.entries_.size(); ++i) {
    result.index_.emplace(std::make_pair(result.entries_[i].type, result.entries_[i].id), i);
  }
  return result;
}

std::optional<std::span<const std::byte>> PeResourceFile::Find(const ResourceType& type,
                                                               uint16_t id) const {
  const auto it = index_.find({type, id});
  if (it == index_.end()) return std::nullopt;
  return entries_[it->second].data;
}

}  // namespace platform
