// The reading archive against byte fixtures written by hand from the encoding table, from
// memory and from a file, including the malformed inputs a downloaded scene can hold.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "scene/io/ListRoutines.h"
#include "scene/io/ResourceBuffer.h"
#include "tests/scene/ArchiveFixture.h"

namespace {

using fixture::Bytes;
using fixture::Cat;
using fixture::ErrorOf;
using fixture::Reader;
using fixture::Source;
using fixture::Units;
using ::testing::HasSubstr;

// Decodes hand-made byte streams through VQ_Archive and checks the values, the bytes consumed and
// the error texts. Most tests are BothSources cases, which build a Reader over the bytes and run
// once from memory and once from a file, so a difference between the two sources has to be spelled
// out in the test. Reads carry no tags and share one moving offset, so they must follow the order
// of the bytes. The malformed inputs sit in the kBadCases table, and the closing tests call the
// parsers and data classes directly. These three marker bytes precede the length of a wide string.
const Bytes kMarkers = {0xFF, 0xFE, 0xFF};

class BothSources : public ::testing::TestWithParam<Source> {};

TEST_P(BothSources, HeaderAndClassNameAsStored) {
  const Bytes bytes = Cat({kMarkers, {0x0B}, Units("ZEQ v 2.0.0"),  //
                           kMarkers, {0x11}, Units("VQ_SlideContainer"),
                           {0x06, 0x00, 0x00, 0x00}});
  Reader r(GetParam(), bytes);
  zqk_string header, name;
  int32_t version = 0;
  r.ar()->Read(header);
  EXPECT_EQ(header, u"ZEQ v 2.0.0");
  // Three marker bytes and one length byte make 4, and 11 UTF-16 units make 22. The length counts
  // units, not bytes.
  EXPECT_EQ(r.Offset(), 4u + 22u);
  r.ar()->ReadRecordHead(name, version);
  EXPECT_EQ(name, u"VQ_SlideContainer");
  EXPECT_EQ(version, 6);
  EXPECT_EQ(r.buffer().BytesLeft(), 0u);
}

// A length up to 254 fits the single byte. The byte 0xFF announces a 16-bit length, and 0xFFFF
// there announces a 32-bit one, so 255 and 65535 can't be stored in the shorter form: 65535
// becomes FF, FF FF, FF FF 00 00.
TEST_P(BothSources, EscapedLengths) {
  struct Case {
    const char* name;
    Bytes head;
    size_t units;
  };
  const Case cases[] = {
      {"254_in_a_byte", Cat({kMarkers, {0xFE}}), 254},
      {"255_needs_the_16_bit_escape", Cat({kMarkers, {0xFF, 0xFF, 0x00}}), 255},
      {"65534_in_16_bits", Cat({kMarkers, {0xFF, 0xFE, 0xFF}}), 65534},
      {"65535_needs_the_32_bit_escape",
       Cat({kMarkers, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00}}), 65535},
  };
  for (const Case& c : cases) {
    Bytes bytes = c.head;
    for (size_t i = 0; i < c.units; ++i) bytes.insert(bytes.end(), {'x', 0});
    // Reading 42 afterwards proves that the string used up exactly its own bytes; with a wrong
    // length this field would pick up string units or miss its start.
    bytes.insert(bytes.end(), {0x2A, 0, 0, 0});  // a field after the string
    Reader r(GetParam(), bytes);
    zqk_string s;
    int32_t after = 0;
    r.ar()->Read(s);
    r.ar()->Read(after);
    EXPECT_EQ(s.size(), c.units) << c.name;
    EXPECT_EQ(after, 42) << c.name;
  }
}

// Length 4 covers a, NUL, b and c, or 8 bytes. The string ends up as "a", yet the next read must
// start after c to find 7.
TEST_P(BothSources, TextIsCutAtItsFirstNulButTheWholeLengthIsConsumed) {
  const Bytes bytes = Cat({kMarkers, {0x04}, {'a', 0, 0, 0, 'b', 0, 'c', 0}, {7, 0, 0, 0}});
  Reader r(GetParam(), bytes);
  zqk_string s;
  int32_t after = 0;
  r.ar()->Read(s);
  r.ar()->Read(after);
  EXPECT_EQ(s, u"a");
  EXPECT_EQ(after, 7);
}

// Length 0 keeps a default from a file but clears it from memory.
TEST_P(BothSources, EmptyWideString) {
  const Bytes bytes = Cat({kMarkers, {0x00}});
  Reader r(GetParam(), bytes);
  // The target needs a non-empty start value, or keeping and clearing would look the same.
  zqk_string s = u"Unknown";
  r.ar()->Read(s);
  EXPECT_EQ(s, GetParam() == Source::File ? u"Unknown" : u"");
  EXPECT_EQ(r.Offset(), 4u);
}

// A narrow string is a length byte followed by that many single bytes. From memory the read clears
// the target and leaves the offset at 0, so a second read would meet the same 0x03 again; that is
// why it is made for the file only, where 1 + 3 + 1 + 2 bytes give offset 7.
TEST_P(BothSources, NarrowStringsOnlyComeFromFiles) {
  const Bytes bytes = {0x03, 'a', 'b', 'c', 0x02, 'x', 0};
  Reader r(GetParam(), bytes);
  std::string s = "old", t;
  r.ar()->Read(s);
  if (GetParam() == Source::Memory) {
    EXPECT_EQ(s, "");
    EXPECT_EQ(r.Offset(), 0u);  // nothing consumed
  } else {
    r.ar()->Read(t);
    EXPECT_EQ(s, "abc");
    EXPECT_EQ(t, "x");  // cut at the NUL
    EXPECT_EQ(r.Offset(), 7u);
  }
}

// Values are little-endian and packed without padding, so the reads below must keep the order of
// this table. Swapping two of them would shift all the fields in between.
TEST_P(BothSources, Primitives) {
  const Bytes bytes = {
      0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x88,  // int64
      0x00, 0x00, 0x80, 0x3F,                          // float 1.0
      0x11, 0x00, 0x00, 0x00, 0x22, 0x00, 0x00, 0x00,  // word pair
      0xFE, 0xFF, 0xFF, 0xFF,                          // int32 -2
      0x34, 0x12,                                      // 16-bit
      0xFF, 0xFF, 0xFF, 0xFF,                          // uint32
      0x7F,                                            // byte
      0x02,                                            // flag: non-zero is true
      0xAA, 0xBB, 0xCC,                                // raw
      0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE,  // 8-byte value
  };
  Reader r(GetParam(), bytes);
  int64_t i64 = 0;
  float f = 0;
  VQ_DWordPair pair;
  int32_t i32 = 0;
  uint16_t u16 = 0;
  uint32_t u32 = 0;
  uint8_t u8 = 0;
  bool flag = false;
  uint8_t raw[3] = {};
  uint64_t eight = 0;
  r.ar()->Read(i64);
  r.ar()->Read(f);
  r.ar()->Read(pair);
  r.ar()->Read(i32);
  r.ar()->Read(u16);
  r.ar()->Read(u32);
  r.ar()->Read(u8);
  r.ar()->Read(flag);
  r.ar()->ReadRaw(3, raw);
  r.ar()->Read(eight);
  // The top byte 0x88 sets the sign bit, so this also checks that the high half is neither lost
  // nor moved.
  EXPECT_EQ(i64, static_cast<int64_t>(0x8807060504030201ull));
  EXPECT_EQ(f, 1.0f);
  EXPECT_EQ(pair, (VQ_DWordPair{0x11, 0x22}));
  EXPECT_EQ(i32, -2);
  EXPECT_EQ(u16, 0x1234);
  EXPECT_EQ(u32, 0xFFFFFFFFu);
  EXPECT_EQ(u8, 0x7F);
  EXPECT_TRUE(flag);
  EXPECT_EQ(raw[2], 0xCC);
  EXPECT_EQ(eight, 0xFEDCBA9876543210ull);
  EXPECT_EQ(r.buffer().BytesLeft(), 0u);
}

TEST_P(BothSources, BlobsAndItems) {
  // A blob of size 0: its name follows the count directly.
  const Bytes empty_blob = Cat({{0, 0, 0, 0}, kMarkers, {0x01}, Units("a")});
  // An item: id, library path, count, bytes, name.
  const Bytes item = Cat({{0x3E, 0, 0, 0}, kMarkers, {0x0B}, Units("Ulbrame.dll"),
                          {0x03, 0, 0, 0}, {9, 8, 7}, kMarkers, {0x00}});
  Reader r(GetParam(), Cat({empty_blob, item}));
  VQ_ResourceBlob blob;
  // Old bytes are put in first to show that a stored count of 0 empties the blob and makes Bytes()
  // null, rather than leaving the former content.
  blob.bytes = {1, 2, 3};
  r.ar()->Read(blob);
  EXPECT_EQ(blob.name, u"a");
  EXPECT_FALSE(blob.HasBytes());
  EXPECT_EQ(blob.Bytes(), nullptr);
  EXPECT_EQ(r.Offset(), empty_blob.size());
  VQ_ResourceItem it;
  r.ar()->Read(it);
  EXPECT_EQ(it.id, 62);
  EXPECT_EQ(it.libraryPath, u"Ulbrame.dll");
  EXPECT_EQ(it.bytes, (std::vector<uint8_t>{9, 8, 7}));
  EXPECT_EQ(it.name, u"");
}

// A list is an int32 count followed by its items. The empty list takes just those 4 bytes, and the
// second list starts right behind it in the same stream.
TEST_P(BothSources, ListsOfCountZeroAndOne) {
  const Bytes bytes = Cat({{0, 0, 0, 0},                                    // empty list
                           {1, 0, 0, 0},                                    // one item:
                           {5, 0, 0, 0}, kMarkers, {0x00},                  //  id 5, no path
                           {1, 0, 0, 0}, {0x42}, kMarkers, {0x01}, Units("n")}); //  "B", "n"
  Reader r(GetParam(), bytes);
  std::vector<VQ_ResourceItem> none, one;
  ReadResourceItemList(r.ar(), none);
  EXPECT_TRUE(none.empty());
  EXPECT_EQ(r.Offset(), 4u);
  ReadResourceItemList(r.ar(), one);
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0].id, 5);
  EXPECT_EQ(one[0].name, u"n");
  EXPECT_EQ(one[0].bytes, (std::vector<uint8_t>{0x42}));
}

TEST_P(BothSources, UIntVector) {
  const Bytes bytes = {2, 0, 0, 0, 1, 0, 0, 0, 0xFF, 0, 0, 0};
  Reader r(GetParam(), bytes);
  // Three old elements against two stored ones show that the read replaces the vector instead of
  // appending to it or overwriting its front.
  std::vector<uint32_t> v = {9, 9, 9};
  ReadUIntVector(r.ar(), v);
  EXPECT_EQ(v, (std::vector<uint32_t>{1, 255}));
}

// One malformed input, the read that must fail on it, and a part of the expected error text. The
// text is matched as a substring, so an entry may leave out the prefix or the tail of the message.
struct BadCase {
  const char* name;
  Bytes bytes;
  std::function<void(VQ_Archive&)> read;
  const char* error;
};

void ReadWide(VQ_Archive& ar) {
  zqk_string s;
  ar->Read(s);
}

// Sizes are checked against the bytes left before they are used. Length 4294967295 must be
// reported as 8589934590 bytes, which a 32-bit product would wrap to 4294967294. In
// list_cannot_fit 16 bytes remain, exactly one smallest item (id 4, empty path 4, count 4, empty
// name 4), so a count of 2 is refused up front.
const BadCase kBadCases[] = {
    {"empty_stream", {}, [](VQ_Archive& ar) { int32_t v; ar->Read(v); },
     "int32 at offset 0: truncated: needs 4 bytes, 0 left"},
    {"truncated_int", {1, 2, 3}, [](VQ_Archive& ar) { int32_t v; ar->Read(v); },
     "int32 at offset 0: truncated: needs 4 bytes, 3 left"},
    {"wide_length_past_end", Cat({kMarkers, {0x05}, Units("abc")}), ReadWide,
     "wide string at offset 0: length 5 needs 10 bytes, 6 left"},
    {"wide_32_bit_length_overflow", Cat({kMarkers, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}}),
     ReadWide, "length 4294967295 needs 8589934590 bytes, 0 left"},
    {"wide_markers_cut", {0xFF, 0xFE}, ReadWide, "wide string at offset 0: truncated"},
    {"wide_escape_cut", Cat({kMarkers, {0xFF, 0x01}}), ReadWide,
     "wide string at offset 4: truncated: needs 2 bytes, 1 left"},
    {"negative_blob", {0xFF, 0xFF, 0xFF, 0xFF},
     [](VQ_Archive& ar) { VQ_ResourceBlob b; ar->Read(b); }, "negative count -1"},
    {"blob_past_end", {0x10, 0, 0, 0, 1, 2},
     [](VQ_Archive& ar) { VQ_ResourceBlob b; ar->Read(b); },
     "blob byte count at offset 0: count 16 exceeds the 2 bytes left"},
    {"blob_name_missing", {0x01, 0, 0, 0, 7},
     [](VQ_Archive& ar) { VQ_ResourceBlob b; ar->Read(b); }, "wide string at offset 5: truncated"},
    {"negative_list", {0xFE, 0xFF, 0xFF, 0xFF},
     [](VQ_Archive& ar) { std::vector<VQ_ResourceItem> l; ReadResourceItemList(ar, l); },
     "resource item count at offset 0: negative count -2"},
    {"list_cannot_fit", {0x02, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFE, 0xFF, 0, 0, 0, 0, 0, 0xFF, 0xFE, 0xFF, 0},
     [](VQ_Archive& ar) { std::vector<VQ_ResourceItem> l; ReadResourceItemList(ar, l); },
     "count 2 cannot fit in the 16 bytes left"},
    {"uint_vector_huge", {0xFF, 0xFF, 0xFF, 0x3F, 0, 0, 0, 0},
     [](VQ_Archive& ar) { std::vector<uint32_t> v; ReadUIntVector(ar, v); },
     "uint vector count at offset 0: count 1073741823 cannot fit in the 4 bytes left"},
    {"raw_past_end", {1, 2}, [](VQ_Archive& ar) { uint8_t b[4]; ar->ReadRaw(4, b); },
     "raw bytes at offset 0: truncated"},
    {"error_names_the_record",
     Cat({kMarkers, {0x04}, Units("Test"), {1, 0, 0, 0}, {9, 9}}),
     [](VQ_Archive& ar) {
       // The head takes 4 + 8 bytes for the name and 4 for the version, so the field read fails at
       // offset 16 with 2 bytes left. The message also names the record whose head was read last.
       zqk_string n;
       int32_t v, f;
       ar->ReadRecordHead(n, v);
       ar->Read(f);
     },
     "int32 at offset 16: truncated: needs 4 bytes, 2 left (in the Test record at offset 0)"},
};

TEST_P(BothSources, BadInputEndsInAnErrorWithTheOffset) {
  for (const BadCase& c : kBadCases) {
    // A new Reader for each case starts the offsets at 0 again and keeps one failed read from
    // affecting the next. ErrorOf returns "no error" when nothing is thrown, which then fails the
    // match.
    Reader r(GetParam(), c.bytes);
    EXPECT_THAT(ErrorOf([&] { c.read(r.ar()); }), HasSubstr(c.error)) << c.name;
  }
}

// A failed read leaves its target as it was.
TEST_P(BothSources, FailedReadsLeaveTheirTargets) {
  Reader r(GetParam(), Cat({{0x10, 0, 0, 0, 1, 2}}));
  VQ_ResourceBlob blob;
  blob.name = u"keep";
  blob.bytes = {5};
  // The count 16 is read successfully and fails against the 2 bytes left, so the error comes
  // partway through the blob, and neither its name nor its bytes may have changed by then.
  EXPECT_NE(ErrorOf([&] { r.ar()->Read(blob); }), "no error");
  EXPECT_EQ(blob.name, u"keep");
  EXPECT_EQ(blob.bytes, (std::vector<uint8_t>{5}));
}

INSTANTIATE_TEST_SUITE_P(Sources, BothSources, ::testing::Values(Source::Memory, Source::File),
                         [](const auto& info) { return fixture::SourceName(info.param); });

// A buffer that was given no source differs from an empty one: reads return without an error and
// leave their targets alone, whereas empty_stream in kBadCases must throw.
TEST(ResourceBufferNoSource, ReadsNothing) {
  ResourceBuffer buffer;
  // Declared after the buffer, so it is destroyed first; the reader inside points to that buffer.
  VQ_Archive ar(new VQ_IOF_R<ResourceBuffer>(&buffer));
  int32_t v = 5;
  zqk_string s = u"kept";
  ar->Read(v);
  ar->Read(s);
  EXPECT_EQ(v, 5);
  EXPECT_EQ(s, u"kept");
}

// The memory parsers report what they consumed and keep the name on an empty string.
TEST(MemoryParsers, ReturnTheBytesConsumed) {
  const Bytes ws = Cat({kMarkers, {0x02}, Units("hi"), {0xEE}});
  zqk_string s;
  // 4 bytes of prefix and 2 units make 8; the trailing 0xEE must stay unread.
  EXPECT_EQ(ParseArchiveWString(s, ws), 8u);
  EXPECT_EQ(s, u"hi");
  zqk_string kept = u"old";
  EXPECT_EQ(ParseArchiveWString(kept, Cat({kMarkers, {0x00}})), 4u);
  EXPECT_EQ(kept, u"old");
  VQ_ResourceItem item;
  const Bytes rec = Cat({{1, 0, 0, 0}, kMarkers, {0}, {0, 0, 0, 0}, kMarkers, {0}, {0xEE}});
  // The smallest item takes 16 bytes: id, empty path, count and empty name at 4 each. The extra
  // 0xEE is the one byte left over.
  EXPECT_EQ(item.Parse(rec), rec.size() - 1);
  // The second argument is the offset at which the block starts and is added in error texts: 100
  // plus the 4 bytes of the id gives 104.
  EXPECT_THAT(ErrorOf([&] { item.Parse(Bytes{1, 0, 0, 0}, 100); }),
              HasSubstr("wide string at offset 104: truncated"));
}

TEST(ResourceData, BlobNamesFileNamesAndSharedBuffers) {
  VQ_ResourceBlob blob;
  blob.SetName(u"a.png");
  blob.SetBytes("xyz", 3);
  // Setting the same name again keeps the 3 bytes, while a different name drops them, so a caller
  // has to set the name before the bytes.
  blob.SetName(u"a.png");
  EXPECT_EQ(blob.Count(), 3);
  blob.SetName(u"b.png");
  EXPECT_EQ(blob.Count(), 0);

  EXPECT_EQ(FileNameOfPath(u"C:\\scenes\\sea.png"), u"sea.png");
  // A path without a separator gives an empty result, not the whole text.
  EXPECT_EQ(FileNameOfPath(u"sea.png"), u"");

  VQ_ByteBuffer a;
  a.Allocate(4);
  // Copying shares the storage and raises the use count. Allocate on one copy moves it to a new
  // block, so b keeps its 4 bytes and becomes the sole user.
  VQ_ByteBuffer b = a;
  EXPECT_EQ(a.Data(), b.Data());
  EXPECT_EQ(a.UseCount(), 2);
  a.Allocate(2);
  EXPECT_EQ(b.Count(), 4);
  EXPECT_EQ(b.UseCount(), 1);
  // A failed file read returns false and leaves the existing buffer in place.
  EXPECT_FALSE(b.ReadFile("/nonexistent/file"));
  EXPECT_EQ(b.Count(), 4);
}

}  // namespace
