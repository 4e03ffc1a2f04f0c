// A PE32+ resource file written byte by byte, independent of our writer, and the offsets of its
// parts, so that tests can break one field at a time.
//
// Layout: two sections, ".text" (address 0x1000, file 0x200) and ".rsrc" (address 0x3000, file
// 0x400). The resource tree holds a type named "dds" (lower case, as some tools leave it) with a
// string-named resource (not addressable), id 7 in two languages (1033 "7ENG", then 1031 "7GER")
// and id 107 whose data lies in the ".text" section ("built-in"); and type 10 with id 202
// ("blur!").
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace pe_fixture {

inline constexpr uint32_t kPeHeader = 0x80;
inline constexpr uint32_t kOptionalHeader = kPeHeader + 24;
inline constexpr uint32_t kSectionTable = kOptionalHeader + 240;
inline constexpr uint32_t kResourceDirectoryEntry = kOptionalHeader + 112 + 2 * 8;
inline constexpr uint32_t kResources = 0x400;           // file offset of the resource section
inline constexpr uint32_t kRoot = kResources;           // root directory
inline constexpr uint32_t kRootEntries = kRoot + 16;    // [named "dds"], [10]
inline constexpr uint32_t kDdsIds = kResources + 32;    // named "LOGO", 7, 107
inline constexpr uint32_t kRcIds = kResources + 72;     // 202
inline constexpr uint32_t kLanguages7 = kResources + 96;
inline constexpr uint32_t kLanguages107 = kResources + 128;
inline constexpr uint32_t kLanguages202 = kResources + 152;
inline constexpr uint32_t kTypeName = kResources + 200;
inline constexpr uint32_t kData7 = kResources + 220;    // data entry of id 7, language 1033
inline constexpr uint32_t kData107 = kResources + 252;
inline constexpr uint32_t kData202 = kResources + 268;
inline constexpr uint32_t kFileBytes = 0x600;

std::vector<std::byte> Build();

void Put16(std::vector<std::byte>& file, size_t at, uint32_t value);
void Put32(std::vector<std::byte>& file, size_t at, uint32_t value);

}  // namespace pe_fixture
