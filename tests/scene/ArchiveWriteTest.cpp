// The writing archive produces the stored encodings byte for byte, and what it writes reads
// back through the reading archive; the observer sees each record head.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "scene/io/ListRoutines.h"
#include "scene/io/VQ_IOF_W.h"
#include "tests/scene/ArchiveFixture.h"

namespace {

using fixture::Bytes;
using fixture::Cat;
using fixture::Reader;
using fixture::Source;
using fixture::Units;

// Checks the bytes VQ_IOF_W produces against expected encodings and then feeds such bytes to the
// reading archive. Written runs a callback on a new writer and returns its bytes for the encoding
// tests. The RoundTrip tests put a writer's bytes into a Reader, from memory and from a file, and
// must read in the order of the writes, since the stream holds no field tags. The last test covers
// the writer's refusal to read and its saving to disk. These marker bytes open a wide string.
const Bytes kMarkers = {0xFF, 0xFE, 0xFF};

Bytes Written(const std::function<void(VQ_IOF_W&)>& write) {
  VQ_IOF_W w;
  write(w);
  return w.Bytes();
}

// Numbers come out lowest byte first: 0x01020304 gives 4, 3, 2, 1, and 0.5f, which is 0x3F000000,
// gives 0, 0, 0, 0x3F.
TEST(ArchiveWriter, EncodesAsTheTableSays) {
  struct Case {
    const char* name;
    std::function<void(VQ_IOF_W&)> write;
    Bytes expected;
  };
  const Case cases[] = {
      {"header", [](VQ_IOF_W& w) { w.Write(u"ZEQ v 2.0.0"); },
       Cat({kMarkers, {0x0B}, Units("ZEQ v 2.0.0")})},
      {"record_head", [](VQ_IOF_W& w) { w.WriteRecordHead(u"VQ_SlideContainer", 6); },
       Cat({kMarkers, {0x11}, Units("VQ_SlideContainer"), {6, 0, 0, 0}})},
      {"empty_string", [](VQ_IOF_W& w) { w.Write(zqk_string()); }, Cat({kMarkers, {0}})},
      {"int32", [](VQ_IOF_W& w) { w.Write(int32_t{-2}); }, {0xFE, 0xFF, 0xFF, 0xFF}},
      {"uint32", [](VQ_IOF_W& w) { w.Write(uint32_t{0x01020304}); }, {4, 3, 2, 1}},
      {"int64", [](VQ_IOF_W& w) { w.Write(int64_t{-1}); }, Bytes(8, 0xFF)},
      {"float", [](VQ_IOF_W& w) { w.Write(0.5f); }, {0, 0, 0, 0x3F}},
      {"pair", [](VQ_IOF_W& w) { w.Write(VQ_DWordPair{1, 2}); }, {1, 0, 0, 0, 2, 0, 0, 0}},
      {"16_bit", [](VQ_IOF_W& w) { w.Write(uint16_t{0xABCD}); }, {0xCD, 0xAB}},
      {"flags", [](VQ_IOF_W& w) { w.Write(true); w.Write(false); }, {1, 0}},
      {"blob", [](VQ_IOF_W& w) {
         VQ_ResourceBlob b;
         b.SetBytes("\x07", 1);
         // The name is assigned directly because SetName with a new name would drop the byte set
         // just before.
         b.name = u"k";
         w.Write(b);
       },
       Cat({{1, 0, 0, 0, 7}, kMarkers, {1}, Units("k")})},
      {"item", [](VQ_IOF_W& w) { w.Write(VQ_ResourceItem(62, u"L")); },
       Cat({{62, 0, 0, 0}, kMarkers, {1}, Units("L"), {0, 0, 0, 0}, kMarkers, {0}})},
      {"narrow", [](VQ_IOF_W& w) { w.WriteNarrow("ab"); }, {2, 'a', 'b'}},
      {"empty_list", [](VQ_IOF_W& w) {
         // WriteResourceItemList wants a VQ_Archive while the case receives a bare writer, so the
         // list goes to an archive of its own and its bytes are copied over raw. The cast below is
         // valid because this line put a VQ_IOF_W into the archive.
         VQ_Archive ar(new VQ_IOF_W);
         std::vector<VQ_ResourceItem> none;
         WriteResourceItemList(ar, none);
         w.WriteRaw(ar->Offset(), static_cast<VQ_IOF_W*>(ar.Get())->Bytes().data());
       },
       {0, 0, 0, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(Written(c.write), c.expected) << c.name;
}

// Both sides of each switch in the length form: 254 is the last single-byte length, 255 takes the
// 16-bit escape, 65534 is the last value there, and 65535 takes the 32-bit one.
TEST(ArchiveWriter, LengthEscapesAtTheirBoundaries) {
  struct Case {
    size_t units;
    Bytes head;
  };
  const Case cases[] = {
      {254, Cat({kMarkers, {0xFE}})},
      {255, Cat({kMarkers, {0xFF, 0xFF, 0x00}})},
      {65534, Cat({kMarkers, {0xFF, 0xFE, 0xFF}})},
      {65535, Cat({kMarkers, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00}})},
  };
  for (const Case& c : cases) {
    const Bytes out = Written([&](VQ_IOF_W& w) { w.Write(zqk_string(c.units, u'x')); });
    // This has to stop the test on a mismatch, since the next line takes an iterator head.size()
    // bytes into out and would run past the end of a shorter result.
    ASSERT_EQ(out.size(), c.head.size() + 2 * c.units);
    EXPECT_EQ(Bytes(out.begin(), out.begin() + static_cast<long>(c.head.size())), c.head)
        << c.units;
  }
}

class RoundTrip : public ::testing::TestWithParam<Source> {};

TEST_P(RoundTrip, EverythingWrittenReadsBack) {
  VQ_IOF_W w;
  VQ_ResourceItem item(7, u"lib.dll");
  item.name = u"pic.png";
  item.SetBytes("\x01\x02\x03", 3);
  // The last character lies outside the 16-bit range and takes two units, so the stored length is
  // 6 for 5 characters.
  const zqk_string text = u"\u00E9t\u00E9 \U0001F386";
  w.WriteRecordHead(u"VQ_Thing", 3);
  w.Write(text);
  w.Write(item);
  w.Write(int64_t{-5});
  w.Write(1.25f);
  w.Write(int16_t{-3});
  w.Write(uint8_t{200});
  Reader r(GetParam(), w.Bytes());
  zqk_string name, got_text;
  int32_t version = 0;
  VQ_ResourceItem got;
  int64_t i64 = 0;
  float f = 0;
  int16_t i16 = 0;
  uint8_t u8 = 0;
  r.ar()->ReadRecordHead(name, version);
  r.ar()->Read(got_text);
  r.ar()->Read(got);
  r.ar()->Read(i64);
  r.ar()->Read(f);
  r.ar()->Read(i16);
  r.ar()->Read(u8);
  EXPECT_EQ(name, u"VQ_Thing");
  EXPECT_EQ(version, 3);
  EXPECT_EQ(got_text, text);
  EXPECT_EQ(got.id, 7);
  EXPECT_EQ(got.libraryPath, u"lib.dll");
  EXPECT_EQ(got.name, u"pic.png");
  EXPECT_EQ(got.bytes, item.bytes);
  EXPECT_EQ(i64, -5);
  EXPECT_EQ(f, 1.25f);
  EXPECT_EQ(i16, -3);
  EXPECT_EQ(u8, 200);
  // Equal values alone would not reveal extra bytes written at the end; nothing may be left over.
  EXPECT_EQ(r.buffer().BytesLeft(), 0u);
}

TEST_P(RoundTrip, ObserverSeesEveryHeadWithOffsetAndDepth) {
  VQ_IOF_W w;
  w.WriteRecordHead(u"Outer", 2);
  w.Write(int32_t{0});
  w.WriteRecordHead(u"Inner", 1);
  w.WriteRecordHead(u"Sibling", 5);
  Reader r(GetParam(), w.Bytes());
  std::vector<VQ_RecordHead> heads;
  r.ar()->SetObserver([&](const VQ_RecordHead& h) { heads.push_back(h); });
  zqk_string n;
  int32_t v = 0, field = 0;
  r.ar()->ReadRecordHead(n, v);
  r.ar()->Read(field);
  {
    // Nest raises the depth for as long as it lives. The closing brace ends it, so Inner is
    // reported at depth 1 and Sibling at 0 again.
    VQ_IOF_Virtual::Nest nest(*r.ar());
    r.ar()->ReadRecordHead(n, v);
  }
  r.ar()->ReadRecordHead(n, v);
  ASSERT_EQ(heads.size(), 3u);
  EXPECT_EQ(heads[0].name, u"Outer");
  EXPECT_EQ(heads[0].offset, 0u);
  EXPECT_EQ(heads[0].depth, 0);
  EXPECT_EQ(heads[1].name, u"Inner");
  // Outer takes 4 bytes of prefix, 10 of text and 4 of version, then the int32 field adds 4, so
  // Inner starts at 22. The offset is that of the head's first byte.
  EXPECT_EQ(heads[1].offset, 4u + 10u + 4u + 4u);
  EXPECT_EQ(heads[1].depth, 1);
  EXPECT_EQ(heads[2].version, 5);
  EXPECT_EQ(heads[2].depth, 0);
}

INSTANTIATE_TEST_SUITE_P(Sources, RoundTrip, ::testing::Values(Source::Memory, Source::File),
                         [](const auto& info) { return fixture::SourceName(info.param); });

TEST(ArchiveWriter, CannotBeReadAndSavesToAFile) {
  VQ_IOF_W w;
  int32_t v = 0;
  EXPECT_THAT(fixture::ErrorOf([&] { w.Read(v); }), ::testing::HasSubstr("cannot be read"));
  // Writing goes on after the refused read, and the file size of 4 shows that the failed call
  // added nothing.
  w.Write(int32_t{9});
  // The process id keeps test runs going on at the same time from writing to the same file.
  const auto path = std::filesystem::temp_directory_path() /
                    ("glimvane_writer_" + std::to_string(::getpid()) + ".bin");
  // A failed save must end the test here, because file_size throws when the file does not exist.
  ASSERT_TRUE(w.SaveToFile(path));
  EXPECT_EQ(std::filesystem::file_size(path), 4u);
  std::filesystem::remove(path);
  // An unusable path is reported through the return value, not through an exception.
  EXPECT_FALSE(w.SaveToFile("/nonexistent-dir/x.bin"));
}

}  // namespace
