// The hand-written PE32+ resource file of PeFixture.h.
#include "tests/resources/PeFixture.h"

#include <cstring>

namespace pe_fixture {

// Fills a zeroed buffer in place: Build lays down the headers, the section table, the resource
// tree and last the data, and bytes it leaves untouched stay zero as padding. Put16 stores the low
// byte first and drops bits 16 and above; Put32 is two such halves. The tests use both to damage
// single fields. None of the helpers grows the buffer or checks an offset, so each write must fit
// inside it.
void Put16(std::vector<std::byte>& file, size_t at, uint32_t value) {
  file[at] = std::byte(value & 0xFF);
  file[at + 1] = std::byte(value >> 8 & 0xFF);
}

void Put32(std::vector<std::byte>& file, size_t at, uint32_t value) {
  Put16(file, at, value & 0xFFFF);
  Put16(file, at + 2, value >> 16);
}

namespace {

// The terminating zero is not copied; the zeroed buffer supplies it, so "PE" becomes the four-byte
// signature.
void PutText(std::vector<std::byte>& file, size_t at, const char* text) {
  std::memcpy(file.data() + at, text, std::strlen(text));
}

// A directory header with its entry counts, then its entries (name, target) in order.
void Directory(std::vector<std::byte>& f, uint32_t at, uint16_t named, uint16_t ids,
               std::initializer_list<std::pair<uint32_t, uint32_t>> entries) {
  // The caller must keep named + ids equal to the length of the list, with the named entries
  // first.
  Put16(f, at + 12, named);
  Put16(f, at + 14, ids);
  uint32_t entry = at + 16;
  for (const auto& [name, target] : entries) {
    Put32(f, entry, name);
    Put32(f, entry + 4, target);
    entry += 8;
  }
}

// The top bit marks a string offset in a name field and a further directory in a target field;
// without it they hold a number and a data entry's offset.
constexpr uint32_t kSub = 0x80000000u;
// Offsets in the tree count from the section start: kDdsIds at file offset 1056 becomes 32.
uint32_t Rel(uint32_t fileOffset) { return fileOffset - kResources; }

}  // namespace

std::vector<std::byte> Build() {
  std::vector<std::byte> f(kFileBytes);
  PutText(f, 0, "MZ");
  Put32(f, 0x3C, kPeHeader);
  PutText(f, kPeHeader, "PE");
  Put16(f, kPeHeader + 4, 0x8664);  // x64
  Put16(f, kPeHeader + 6, 2);       // sections
  Put16(f, kPeHeader + 20, 240);    // optional header bytes
  Put16(f, kPeHeader + 22, 0x2022);
  Put16(f, kOptionalHeader, 0x20B);           // PE32+
  Put32(f, kOptionalHeader + 108, 16);        // data directories
  Put32(f, kResourceDirectoryEntry, 0x3000);  // resource directory address
  Put32(f, kResourceDirectoryEntry + 4, 0x180);

  PutText(f, kSectionTable, ".text");
  Put32(f, kSectionTable + 8, 0x10);     // virtual size
  Put32(f, kSectionTable + 12, 0x1000);  // address
  Put32(f, kSectionTable + 16, 0x200);   // raw size
  Put32(f, kSectionTable + 20, 0x200);   // raw offset
  PutText(f, kSectionTable + 40, ".rsrc");
  Put32(f, kSectionTable + 48, 0x180);
  Put32(f, kSectionTable + 52, 0x3000);
  Put32(f, kSectionTable + 56, 0x200);
  Put32(f, kSectionTable + 60, 0x400);

  // The directory fills bytes 176 to 200 (16 + 8) and the name 208 to 218 (2 + 4 * 2), clear of
  // kData7 at 220.
  const uint32_t languagesNamed = kResources + 176;
  const uint32_t typeName2 = kResources + 208;
  Directory(f, kRoot, 1, 1,
            {{kSub | Rel(kTypeName), kSub | Rel(kDdsIds)}, {10, kSub | Rel(kRcIds)}});
  Directory(f, kDdsIds, 1, 2,
            {{kSub | Rel(typeName2), kSub | Rel(languagesNamed)},
             {7, kSub | Rel(kLanguages7)},
             {107, kSub | Rel(kLanguages107)}});
  Directory(f, kRcIds, 0, 1, {{202, kSub | Rel(kLanguages202)}});
  // A data entry takes 16 bytes, so this one runs from 236 to 252, where kData107 starts.
  const uint32_t data7German = kData7 + 16;
  Directory(f, kLanguages7, 0, 2, {{1033, Rel(kData7)}, {1031, Rel(data7German)}});
  Directory(f, kLanguages107, 0, 1, {{0, Rel(kData107)}});
  Directory(f, kLanguages202, 0, 1, {{1033, Rel(kData202)}});
  Directory(f, languagesNamed, 0, 1, {{1033, Rel(kData7)}});
  Put16(f, kTypeName, 3);
  Put16(f, kTypeName + 2, 'd');
  Put16(f, kTypeName + 4, 'd');
  Put16(f, kTypeName + 6, 's');
  Put16(f, typeName2, 4);
  for (int i = 0; i < 4; ++i) Put16(f, typeName2 + 2 + 2 * i, "LOGO"[i]);

  // Data entries: address, size. The data of 7 and 202 lie in ".rsrc" at 0x3120...; 107's in
  // ".text" at 0x1000 (file 0x200).
  Put32(f, kData7, 0x3120);
  Put32(f, kData7 + 4, 4);
  Put32(f, data7German, 0x3124);
  Put32(f, data7German + 4, 4);
  Put32(f, kData107, 0x1000);
  Put32(f, kData107 + 4, 8);
  Put32(f, kData202, 0x3128);
  Put32(f, kData202 + 4, 5);
  PutText(f, kResources + 0x120, "7ENG7GERblur!");
  PutText(f, 0x200, "built-in");
  return f;
}

}  // namespace pe_fixture
