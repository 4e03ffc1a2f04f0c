// Resource-only PE image layout: headers, one section, the three-level resource tree.
#include "platform/resources/PeResourceWriter.h"

#include <cstring>
#include <string>

namespace platform {
namespace {

constexpr uint32_t kFileAlignment = 0x200;
constexpr uint32_t kSectionAlignment = 0x1000;
constexpr uint32_t kSectionRva = 0x1000;
constexpr uint32_t kPeOffset = 0x40;
constexpr uint32_t kOptionalHeaderBytes = 224;  // PE32 with 16 data directories

uint32_t AlignUp(uint64_t value, uint32_t alignment) {
  const uint64_t aligned = (value + alignment - 1) / alignment * alignment;
  if (aligned > 0xFFFFFFFFu) throw ResourceFileError("PE resource file: image above 4 GiB");
  return static_cast<uint32_t>(aligned);
}

class Buffer {
 public:
  explicit Buffer(size_t size) : bytes_(size) {}
  void U16(size_t at, uint32_t v) {
    bytes_[at] = std::byte(v & 0xFF);
    bytes_[at + 1] = std::byte(v >> 8 & 0xFF);
  }
  void U32(size_t at, uint32_t v) {
    U16(at, v & 0xFFFF);
    U16(at + 2, v >> 16);
  }
  void Put(size_t at, const void* data, size_t n) {
    if (n != 0) std::memcpy(bytes_.data() + at, data, n);
  }
  std::vector<std::byte>& Bytes() { return bytes_; }

 private:
  std::vector<std::byte> bytes_;
};

// The PE checksum: 16-bit one's-complement-style sum of the file with the checksum field taken as
// zero, folded, plus the file length.
uint32_t PeChecksum(const std::vector<std::byte>& file, size_t checksumAt) {
  uint64_t sum = 0;
  for (size_t i = 0; i < file.size(); i += 2) {
    if (i == checksumAt || i == checksumAt + 2) continue;
    uint32_t word = std::to_integer<uint32_t>(file[i]);
    if (i + 1 < file.size()) word |= std::to_integer<uint32_t>(file[i + 1]) << 8;
    sum += word;
    sum = (sum & 0xFFFF) + (sum >> 16);
  }
  sum = (sum & 0xFFFF) + (sum >> 16);
  return static_cast<uint32_t>(sum + file.size());
}

}  // namespace

void PeResourceWriter::Add(const ResourceType& type, uint16_t id, std::vector<std::byte> data,
                           uint16_t language) {
  auto& languages = resources_[type][id];
  if (languages.count(language) != 0) {
    throw ResourceFileError("resource " + type.Describe() + " " + std::to_string(id) +
                            " (language " + std::to_string(language) + ") added twice");
  }
  languages.emplace(language, std::move(data));
}

std::vector<std::byte> PeResourceWriter::Build() const {
  // Sizes of the parts of the resource section.
  uint64_t directories = 16 + 8 * resources_.size();
  uint64_t names = 0;
  uint64_t dataEntries = 0;
  for (const auto& [type, ids] : resources_) {
    directories += 16 + 8 * ids.size();
    if (type.IsNamed()) names += 2 + 2 * uint64_t{type.Name().size()};
    for (const auto& [id, languages] : ids) {
      directories += 16 + 8 * languages.size();
      dataEntries += 16 * languages.size();
    }
  }
  const uint64_t namesAt = directories;
  const uint64_t entriesAt = AlignUp(namesAt + names, 4);
  uint64_t dataEnd = entriesAt + dataEntries;
  for (const auto& [type, ids] : resources_) {
    for (const auto& [id, languages] : ids) {
      for (const auto& [language, data] : languages) dataEnd = AlignUp(dataEnd, 8) + data.size();
    }
  }
  const uint32_t sectionBytes = AlignUp(dataEnd, 1);
  const uint32_t rawBytes = AlignUp(sectionBytes, kFileAlignment);
  const uint32_t headerBytes =
      AlignUp(kPeOffset + 4 + 20 + kOptionalHeaderBytes + 40, kFileAlignment);
  Buffer out(uint64_t{headerBytes} + rawBytes);

  // DOS header: only the signature and the offset of the PE header matter.
  out.U16(0, 0x5A4D);
  out.U32(0x3C, kPeOffset);
  // PE signature and file header.
  size_t at = kPeOffset;
  out.U32(at, 0x00004550);
  out.U16(at + 4, 0x014C);        // i386
  out.U16(at + 6, 1);             // one section
  out.U16(at + 20, kOptionalHeaderBytes);
  out.U16(at + 22, 0x2103);       // DLL, 32-bit, executable image, relocations stripped
  // Optional header (PE32).
  const size_t opt = at + 24;
  out.U16(opt, 0x10B);
  out.Put(opt + 2, "\x0E\x00", 2);  // linker version 14.0
  out.U32(opt + 8, rawBytes);       // initialised data
  out.U32(opt + 20, kSectionRva);   // base of code
  out.U32(opt + 24, kSectionRva);   // base of data
  out.U32(opt + 28, 0x10000000);    // image base
  out.U32(opt + 32, kSectionAlignment);
  out.U32(opt + 36, kFileAlignment);
  out.U16(opt + 40, 6);             // operating system 6.0
  out.U16(opt + 48, 6);             // subsystem 6.0
  out.U32(opt + 56, AlignUp(uint64_t{kSectionRva} + sectionBytes, kSectionAlignment));
  out.U32(opt + 60, headerBytes);
  out.U16(opt + 68, 2);             // GUI subsystem
  out.U16(opt + 70, 0x0500);        // no SEH, NX compatible
  out.U32(opt + 72, 0x100000);
  out.U32(opt + 76, 0x1000);
  out.U32(opt + 80, 0x100000);
  out.U32(opt + 84, 0x1000);
  out.U32(opt + 92, 16);
  out.U32(opt + 96 + 2 * 8, kSectionRva);
  out.U32(opt + 96 + 2 * 8 + 4, sectionBytes);
  // Section table.
  const size_t section = opt + kOptionalHeaderBytes;
  out.Put(section, ".rsrc\0\0\0", 8);
  out.U32(section + 8, sectionBytes);
  out.U32(section + 12, kSectionRva);
  out.U32(section + 16, rawBytes);
  out.U32(section + 20, headerBytes);
  out.U32(section + 36, 0x40000040);  // initialised data, readable

  // The resource tree.
  const size_t base = headerBytes;
  uint64_t nextDirectory = 16 + 8 * resources_.size();
  uint64_t nextName = namesAt;
  uint64_t nextEntry = entriesAt;
  uint64_t nextData = entriesAt + dataEntries;
  auto directoryHeader = [&](uint64_t dirAt, size_t named, size_t numbered) {
    out.U16(base + dirAt + 12, static_cast<uint32_t>(named));
    out.U16(base + dirAt + 14, static_cast<uint32_t>(numbered));
  };
  size_t namedTypes = 0;
  for (const auto& entry : resources_) namedTypes += entry.first.IsNamed() ? 1 : 0;
  directoryHeader(0, namedTypes, resources_.size() - namedTypes);
  size_t typeIndex = 0;
  for (const auto& [type, ids] : resources_) {
    const uint64_t typeEntry = 16 + 8 * typeIndex++;
    if (type.IsNamed()) {
      out.U32(base + typeEntry, 0x80000000u | static_cast<uint32_t>(nextName));
      out.U16(base + nextName, static_cast<uint32_t>(type.Name().size()));
      for (size_t i = 0; i < type.Name().size(); ++i) {
        out.U16(base + nextName + 2 + 2 * i, type.Name()[i]);
      }
      nextName += 2 + 2 * type.Name().size();
    } else {
      out.U32(base + typeEntry, type.NumericId());
    }
    const uint64_t idsAt = nextDirectory;
    out.U32(base + typeEntry + 4, 0x80000000u | static_cast<uint32_t>(idsAt));
    directoryHeader(idsAt, 0, ids.size());
    nextDirectory += 16 + 8 * ids.size();
    size_t idIndex = 0;
    for (const auto& [id, languages] : ids) {
      const uint64_t idEntry = idsAt + 16 + 8 * idIndex++;
      const uint64_t languagesAt = nextDirectory;
      out.U32(base + idEntry, id);
      out.U32(base + idEntry + 4, 0x80000000u | static_cast<uint32_t>(languagesAt));
      directoryHeader(languagesAt, 0, languages.size());
      nextDirectory += 16 + 8 * languages.size();
      size_t languageIndex = 0;
      for (const auto& [language, data] : languages) {
        const uint64_t languageEntry = languagesAt + 16 + 8 * languageIndex++;
        out.U32(base + languageEntry, language);
        out.U32(base + languageEntry + 4, static_cast<uint32_t>(nextEntry));
        nextData = AlignUp(nextData, 8);
        out.U32(base + nextEntry, kSectionRva + static_cast<uint32_t>(nextData));
        out.U32(base + nextEntry + 4, static_cast<uint32_t>(data.size()));
        out.Put(base + nextData, data.data(), data.size());
        nextEntry += 16;
        nextData += data.size();
      }
    }
  }
  out.U32(opt + 64, PeChecksum(out.Bytes(), opt + 64));
  return std::move(out.Bytes());
}

}  // namespace platform
