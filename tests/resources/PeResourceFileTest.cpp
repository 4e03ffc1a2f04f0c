// The PE resource reader against a hand-written file, hostile variants of it, and our writer.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/resources/PeResourceFile.h"
#include "platform/resources/PeResourceWriter.h"
#include "tests/resources/PeFixture.h"

namespace {

using platform::PeResourceFile;
using platform::PeResourceWriter;
using platform::ResourceFileError;
using platform::ResourceType;
using ::testing::HasSubstr;
namespace fx = pe_fixture;

// Checks the reader from two sides. First it parses the fixture image, whole and then with one
// field damaged per case, where each damaged copy must end in a ResourceFileError that names the
// reason. Then it feeds images from PeResourceWriter back through the same reader and checks
// content, order, alignment and refusal of duplicates. Text and Bytes convert between strings and
// raw bytes so that expectations can be written as plain text.
std::string Text(std::span<const std::byte> bytes) {
  return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

std::vector<std::byte> Bytes(const std::string& text) {
  const auto* p = reinterpret_cast<const std::byte*>(text.data());
  return std::vector<std::byte>(p, p + text.size());
}

TEST(PeResourceFile, ReadsHandWrittenFile) {
  const std::vector<std::byte> file = fx::Build();
  // The entries' data points into the parsed buffer, as the alignment check in the round-trip test
  // relies on, so the file is kept in a local that outlives the reader's result.
  const PeResourceFile resources = PeResourceFile::Parse(file);

  ASSERT_TRUE(resources.Find(platform::kTypeDDS, 7));
  EXPECT_EQ(Text(*resources.Find(platform::kTypeDDS, 7)), "7ENG");  // first language
  // The fixture stores "dds", and both the upper-case constant and this mixed spelling must match
  // it: type names compare without regard to case.
  EXPECT_EQ(Text(*resources.Find(ResourceType::Named(u"dDs"), 7)), "7ENG");
  ASSERT_TRUE(resources.Find(platform::kTypeDDS, 107));
  EXPECT_EQ(Text(*resources.Find(platform::kTypeDDS, 107)), "built-in");  // other section
  ASSERT_TRUE(resources.Find(platform::kTypeRcData, 202));
  EXPECT_EQ(Text(*resources.Find(platform::kTypeRcData, 202)), "blur!");

  EXPECT_FALSE(resources.Find(platform::kTypeRcData, 7));  // types are kept apart
  EXPECT_FALSE(resources.Find(platform::kTypeDDS, 202));
  EXPECT_FALSE(resources.Find(platform::kTypeDDS, 8));
  // The string-named resource is skipped; the three numbered ones are listed in file order.
  ASSERT_EQ(resources.Entries().size(), 3u);
  // Id 7 has two languages in the file but gives one entry, for the language listed first. That is
  // why the total is 3 and not 4.
  EXPECT_EQ(resources.Entries()[0].id, 7);
  EXPECT_EQ(resources.Entries()[0].language, 1033);
  EXPECT_EQ(resources.Entries()[2].type, platform::kTypeRcData);
}

TEST(PeResourceFile, ImageWithoutResourceDirectoryHasNoEntries) {
  std::vector<std::byte> file = fx::Build();
  // Address and size are both cleared, while the tree itself stays intact in the file; it must not
  // be found by any other route, such as the section's name.
  fx::Put32(file, fx::kResourceDirectoryEntry, 0);
  fx::Put32(file, fx::kResourceDirectoryEntry + 4, 0);
  EXPECT_TRUE(PeResourceFile::Parse(file).Entries().empty());
  // Fewer data directories than the resource directory's index: no resources either.
  file = fx::Build();
  // The resource directory has index 2, so a count of 2 covers only indexes 0 and 1. Its address
  // and size are still filled in, which shows that the count decides.
  fx::Put32(file, fx::kOptionalHeader + 108, 2);
  EXPECT_TRUE(PeResourceFile::Parse(file).Entries().empty());
}

// One way to damage the fixture and the complaint it must cause.
struct HostileCase {
  // Becomes the test's name suffix, so it must be unique in the list and hold only letters, digits
  // and underscores.
  const char* name;
  // Edits a freshly built image in place and may also shorten it.
  std::function<void(std::vector<std::byte>&)> mutate;
  // A part of the expected message; cases leave out the tail where the leading words are telling
  // enough.
  const char* error;
};

// GoogleTest finds this through the argument's namespace, so it must stay beside HostileCase;
// failures then show the case name instead of the struct's raw bytes.
void PrintTo(const HostileCase& c, std::ostream* out) { *out << c.name; }

class PeResourceFileHostile : public ::testing::TestWithParam<HostileCase> {};

TEST_P(PeResourceFileHostile, RejectsWithReason) {
  const HostileCase& c = GetParam();
  std::vector<std::byte> file = fx::Build();
  c.mutate(file);
  // Only ResourceFileError counts as a refusal. Any other exception passes this handler and fails
  // the test, and a normal return from Parse reaches FAIL.
  try {
    const PeResourceFile resources = PeResourceFile::Parse(file);
    FAIL() << "accepted a bad file with " << resources.Entries().size() << " entries";
  } catch (const ResourceFileError& e) {
    EXPECT_THAT(e.what(), HasSubstr(c.error));
  }
}

using F = std::vector<std::byte>;
// Expected numbers follow from the fixture's layout. 65535 section headers of 40 bytes make
// 2621400. The second root entry lies at 1024 + 16 + 8 = 1048, and its target field 4 bytes
// further, hence kRootEntries + 12. A name offset of 0xFFFFFFF0 loses its top bit and becomes
// 2147483632. In data_size_wraps, 0x3128 + 0xFFFFFFFF would come to 0x3127 in 32 bits and look in
// range, so the sum must not be formed that way. Moving a fixture offset means updating these
// texts.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, PeResourceFileHostile,
    ::testing::Values(
        HostileCase{"shorter_than_dos_header", [](F& f) { f.resize(40); },
                    "DOS header (64 bytes) past the end of the 40-byte file at offset 0"},
        HostileCase{"no_mz", [](F& f) { f[0] = std::byte{'Z'}; }, "no MZ signature at offset 0"},
        HostileCase{"pe_header_past_end", [](F& f) { fx::Put32(f, 0x3C, 0xFFFFFFF0); },
                    "PE file header (24 bytes) past the end"},
        HostileCase{"no_pe_signature", [](F& f) { f[fx::kPeHeader] = std::byte{'X'}; },
                    "no PE signature at offset 128"},
        HostileCase{"optional_header_past_end", [](F& f) { fx::Put16(f, fx::kPeHeader + 20, 0xFFFF); },
                    "optional header (65535 bytes) past the end"},
        HostileCase{"unknown_magic", [](F& f) { fx::Put16(f, fx::kOptionalHeader, 0x107); },
                    "unknown optional header magic 263"},
        HostileCase{"section_table_past_end", [](F& f) { fx::Put16(f, fx::kPeHeader + 6, 0xFFFF); },
                    "section table (2621400 bytes) past the end"},
        HostileCase{"directory_in_no_section",
                    [](F& f) { fx::Put32(f, fx::kResourceDirectoryEntry, 0x9000); },
                    "resource directory at address 36864 lies in no section"},
        HostileCase{"section_raw_data_past_end",
                    [](F& f) { f.resize(fx::kResources + 0x100); },
                    "resource data lies past the end of the file at offset 1244"},
        HostileCase{"entry_count_past_section",
                    [](F& f) { fx::Put16(f, fx::kRoot + 14, 0xFFFF); },
                    "resource directory entries at resource offset 16 lies outside"},
        HostileCase{"type_points_to_data",
                    [](F& f) { fx::Put32(f, fx::kRootEntries + 12, 0x20); },
                    "entry points to data instead of a directory at offset 1048"},
        HostileCase{"directory_loops_to_root",
                    [](F& f) { fx::Put32(f, fx::kRootEntries + 12, 0x80000000u); },
                    "resource directory reached twice at offset 1024"},
        HostileCase{"two_types_share_a_directory",
                    [](F& f) { fx::Put32(f, fx::kRootEntries + 12, 0x80000000u | 32); },
                    "resource directory reached twice"},
        HostileCase{"language_points_to_directory",
                    [](F& f) { fx::Put32(f, fx::kLanguages202 + 20, 0x80000000u); },
                    "language entry points to a directory instead of data"},
        HostileCase{"id_above_16_bits",
                    [](F& f) { fx::Put32(f, fx::kRcIds + 16, 0x10000); },
                    "resource id 65536 above 65535"},
        HostileCase{"type_name_past_section",
                    [](F& f) { fx::Put16(f, fx::kTypeName, 0xFFFF); },
                    "type name at resource offset 202 lies outside the resource section"},
        HostileCase{"type_name_offset_past_section",
                    [](F& f) { fx::Put32(f, fx::kRootEntries, 0xFFFFFFF0u); },
                    "type name at resource offset 2147483632 lies outside"},
        HostileCase{"empty_type_name", [](F& f) { fx::Put16(f, fx::kTypeName, 0); },
                    "empty type name"},
        HostileCase{"data_size_past_section",
                    [](F& f) { fx::Put32(f, fx::kData202 + 4, 0x1000); },
                    "resource data runs past the end of its section at offset 1292"},
        HostileCase{"data_size_wraps", [](F& f) { fx::Put32(f, fx::kData202 + 4, 0xFFFFFFFF); },
                    "resource data runs past the end of its section"},
        HostileCase{"data_in_no_section", [](F& f) { fx::Put32(f, fx::kData202, 0x7000); },
                    "resource data at address 28672 lies in no section"},
        HostileCase{"data_beyond_virtual_size",
                    [](F& f) { fx::Put32(f, fx::kData107 + 4, 0x20); },  // .text maps 0x10 bytes
                    "resource data runs past the end of its section at offset 1276"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PeResourceWriter, RoundTripsThroughTheReader) {
  PeResourceWriter writer;
  writer.Add(platform::kTypeRcData, 202, Bytes("effect source"));
  writer.Add(platform::kTypeDDS, 62, Bytes("picture"));
  writer.Add(platform::kTypeDDS, 5, Bytes(""));  // an empty resource is kept
  writer.Add(ResourceType::Named(u"PACKS"), 9, Bytes("pack"), 0);
  // The same type and id may be added again under another language; only a full match of type, id
  // and language is a duplicate.
  writer.Add(platform::kTypeDDS, 62, Bytes("bild"), 1031);
  const std::vector<std::byte> file = writer.Build();
  const PeResourceFile resources = PeResourceFile::Parse(file);

  EXPECT_EQ(Text(*resources.Find(platform::kTypeRcData, 202)), "effect source");
  // The reader takes the first language in the file. "bild" was added last, so this also shows
  // that the writer sorts languages instead of keeping the order of the calls.
  EXPECT_EQ(Text(*resources.Find(platform::kTypeDDS, 62)), "bild");  // 1031 sorts first
  ASSERT_TRUE(resources.Find(platform::kTypeDDS, 5));
  // Found but empty differs from not found: the optional holds a span of length 0.
  EXPECT_TRUE(resources.Find(platform::kTypeDDS, 5)->empty());
  EXPECT_EQ(Text(*resources.Find(ResourceType::Named(u"packs"), 9)), "pack");

  // Directory order as loaders that search it expect: named types (sorted) before numbered
  // ones, ids ascending within a type.
  std::vector<std::pair<std::string, int>> order;
  // Resources were added as 202, 62, 5, 9, so the expected list proves sorting. Id 62 appears once
  // although it has two languages.
  for (const auto& e : resources.Entries()) order.emplace_back(e.type.Describe(), e.id);
  EXPECT_EQ(order, (std::vector<std::pair<std::string, int>>{
                       {"DDS", 5}, {"DDS", 62}, {"PACKS", 9}, {"#10", 202}}));
  // Every data block starts 8-byte aligned in the file.
  for (const auto& e : resources.Entries()) {
    // Measured from the start of the file, not from the memory address, so the result does not
    // depend on where the vector was allocated.
    EXPECT_EQ((e.data.data() - file.data()) % 8, 0) << e.id;
  }
  // A second Build on the same writer must work and give equal bytes, so Build may not use up or
  // alter what was added.
  EXPECT_EQ(writer.Build(), file);  // same inputs, same bytes
}

TEST(PeResourceWriter, RefusesDuplicates) {
  PeResourceWriter writer;
  writer.Add(platform::kTypeDDS, 62, Bytes("a"));
  // Differs from the first resource only in the case of the type name, which makes it the same
  // resource. The refusal comes from Add, before anything is built.
  EXPECT_THROW(writer.Add(ResourceType::Named(u"dds"), 62, Bytes("b")), ResourceFileError);
  // Ids are unique only within a type, so 62 is free again here.
  EXPECT_NO_THROW(writer.Add(platform::kTypeRcData, 62, Bytes("c")));
}

TEST(PeResourceWriter, EmptyLibraryIsReadable) {
  // With nothing added, Build must still give an image that Parse accepts; a file of zero length
  // would be rejected as too short for a DOS header.
  const std::vector<std::byte> file = PeResourceWriter().Build();
  EXPECT_TRUE(PeResourceFile::Parse(file).Entries().empty());
}

}  // namespace
