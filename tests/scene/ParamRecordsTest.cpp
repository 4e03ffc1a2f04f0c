// Parameter records read from hand-written bytes, and written back to the same bytes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "ArchiveFixture.h"
#include "scene/io/VQ_IOF_W.h"
#include "scene/params/ParamRecords.h"

namespace {

using fixture::Bytes;
using fixture::Cat;
using ::testing::HasSubstr;

// These helpers copy the number's bytes in the machine's own order, so on a little-endian machine
// 1 becomes 01 00 00 00 and -1 becomes four FF bytes.
Bytes I32(int32_t v) {
  Bytes b(4);
  std::memcpy(b.data(), &v, 4);
  return b;
}
Bytes U32(uint32_t v) {
  Bytes b(4);
  std::memcpy(b.data(), &v, 4);
  return b;
}
// Keeps the exact bit pattern, which lets the round trips below compare bytes without a tolerance.
Bytes F32(float v) {
  Bytes b(4);
  std::memcpy(b.data(), &v, 4);
  return b;
}
// A text record is the marker FF FE FF, a count of characters, then two bytes for each character.
// The count has one byte here, so this helper is for short texts only: 256 characters would be
// stored as 0.
Bytes WideString(const std::string& ascii) {
  return Cat({{0xFF, 0xFE, 0xFF, static_cast<uint8_t>(ascii.size())}, fixture::Units(ascii)});
}

// Reads `bytes` from memory with `read`; checks that exactly the record was consumed.
void ReadAll(const Bytes& bytes, const std::function<void(VQ_Archive&)>& read) {
  fixture::Reader reader(fixture::Source::Memory, bytes);
  read(reader.ar());
  // Records follow one another without separators, so reading one byte too many or too few would
  // shift everything after it.
  EXPECT_EQ(reader.Offset(), bytes.size()) << "consumed exactly its own record";
}

// The offset is not checked here, because a failed read stops part of the way through its record.
std::string ReadError(const Bytes& bytes, const std::function<void(VQ_Archive&)>& read) {
  fixture::Reader reader(fixture::Source::Memory, bytes);
  return fixture::ErrorOf([&] { read(reader.ar()); });
}

// The cast back is valid because the archive was given a VQ_IOF_W on the line that creates it. The
// bytes are returned by value, so they outlive the archive.
Bytes Written(const std::function<void(VQ_Archive&)>& write) {
  VQ_Archive ar(new VQ_IOF_W);
  write(ar);
  return static_cast<VQ_IOF_W*>(ar.Get())->Bytes();
}

struct Counter : MediaControl {
  void OnChange(MediaControl*) override { ++calls; }
  int calls = 0;
};

// The record is the four corners in order, each as x, y, z: 48 bytes with no header.
TEST(ParamRecords, QuadStoresTwelveFloatsWithoutNotifying) {
  const Bytes bytes = Cat({F32(1), F32(2), F32(3), F32(-4), F32(5.5f), F32(6), F32(7), F32(8),
                           F32(9), F32(10), F32(11), F32(0.25f)});
  MediaQuad quad;
  Counter counter;
  quad.c1.AppendControl(&counter);
  ReadAll(bytes, [&](VQ_Archive& ar) { ReadMediaQuad(ar, quad); });
  EXPECT_EQ(quad.c0.value, (base::Vec3{1, 2, 3}));
  EXPECT_EQ(quad.c1.value, (base::Vec3{-4, 5.5f, 6}));
  EXPECT_EQ(quad.c2.value, (base::Vec3{7, 8, 9}));
  EXPECT_EQ(quad.c3.value, (base::Vec3{10, 11, 0.25f}));
  // Loading stores the corners directly, so a control attached before the load must be refreshed
  // by other means.
  EXPECT_EQ(counter.calls, 0);
  EXPECT_EQ(Written([&](VQ_Archive& ar) { WriteMediaQuad(ar, quad); }), bytes);
  quad.c1.Detach(&counter);

  // Removing 2 of the 48 bytes leaves the last float half present, which must be an error and not
  // a guessed value.
  const Bytes short_bytes(bytes.begin(), bytes.end() - 2);
  EXPECT_THAT(ReadError(short_bytes, [&](VQ_Archive& ar) { ReadMediaQuad(ar, quad); }),
              HasSubstr("truncated"));
}

// The order is left, right, top, bottom, not left, top, right, bottom. The values all differ, so a
// swapped pair would show.
TEST(ParamRecords, RectangleStoresSixInts) {
  const Bytes bytes = Cat({I32(-10), I32(20), I32(-30), I32(40), I32(5), I32(-6)});
  MediaRectangle rect;
  ReadAll(bytes, [&](VQ_Archive& ar) { ReadMediaRectangle(ar, rect); });
  EXPECT_EQ(rect.left.value, -10);
  EXPECT_EQ(rect.right.value, 20);
  EXPECT_EQ(rect.top.value, -30);
  EXPECT_EQ(rect.bottom.value, 40);
  EXPECT_EQ(rect.extra1.value, 5);
  EXPECT_EQ(rect.extra2.value, -6);
  EXPECT_EQ(rect.left.undo.current, 0);  // stored: nobody told, not even the recorder
  EXPECT_EQ(Written([&](VQ_Archive& ar) { WriteMediaRectangle(ar, rect); }), bytes);
}

TEST(ParamRecords, ColorHsbKeepsTheStoredColour) {
  // The stored colour is taken as it is, not recomputed from hue, saturation and brightness.
  const Bytes bytes =
      Cat({U32(30), U32(100), U32(100), F32(0.25f), F32(0.5f), F32(0.75f), F32(1.0f)});
  SmartColorHSB color;
  ReadAll(bytes, [&](VQ_Archive& ar) { ReadSmartColorHSB(ar, color); });
  EXPECT_EQ(color.hue.value, 30u);
  EXPECT_EQ(color.saturation.value, 100u);
  EXPECT_EQ(color.brightness.value, 100u);
  // Hue 30 at full saturation and brightness would compute to (1, 0.5, 0), so a recomputation
  // while loading could not pass for the stored colour.
  EXPECT_EQ(color.color, (base::Vec4{0.25f, 0.5f, 0.75f, 1.0f}));
  EXPECT_EQ(Written([&](VQ_Archive& ar) { WriteSmartColorHSB(ar, color); }), bytes);
}

// The record is a version, a colour count, the colours, the colour mode, the random phase and the
// opacity. The selected index is not part of it.
TEST(ParamRecords, ColorListReplacesTheDefaults) {
  const Bytes bytes = Cat({I32(1), I32(3), U32(0x000000FFu), U32(0x0000FF00u), U32(0x00FF0000u),
                           I32(2), I32(1), U32(50)});
  ZQK_ColorList list;
  ReadAll(bytes, [&](VQ_Archive& ar) { ReadColorList(ar, list); });
  // Three colours, not five: the two defaults are replaced, whereas the int parameter list further
  // down is appended to.
  EXPECT_EQ(list.colors.value,
            (std::vector<COLORREF>{0x000000FFu, 0x0000FF00u, 0x00FF0000u}));
  EXPECT_EQ(list.colorMode.value, 2);
  EXPECT_EQ(list.randomPhase.value, 1);
  EXPECT_EQ(list.opacity.value, 50u);
  EXPECT_EQ(list.opacity.result, 127);  // set, so the byte follows
  EXPECT_EQ(Written([&](VQ_Archive& ar) { WriteColorList(ar, list); }), bytes);

  // Another version number reads the same fields; a count of 0 leaves an empty list.
  ZQK_ColorList empty;
  ReadAll(Cat({I32(7), I32(0), I32(0), I32(0), U32(0)}),
          [&](VQ_Archive& ar) { ReadColorList(ar, empty); });
  EXPECT_TRUE(empty.colors.value.empty());
  // The stored opacity 0 gives the byte 255, since the scale is inverted.
  EXPECT_EQ(empty.opacity.result, 255);
}

TEST(ParamRecords, ColorListRejectsBadCounts) {
  ZQK_ColorList list;
  auto read = [&](VQ_Archive& ar) { ReadColorList(ar, list); };
  // A negative count must be refused before it is used as a size, where it would turn into a huge
  // unsigned number.
  EXPECT_THAT(ReadError(Cat({I32(1), I32(-1)}), read), HasSubstr("colour count"));
  // A million colours need 4,000,000 bytes and only 8 follow, so the count is refused before any
  // memory is reserved for it.
  EXPECT_THAT(ReadError(Cat({I32(1), I32(1000000), U32(1), U32(2)}), read),
              HasSubstr("count 1000000 cannot fit"));
  EXPECT_EQ(list.colors.value.size(), 2u);  // the defaults are still there
}

TEST(ParamRecords, TaperValuesAreSet) {
  const Bytes bytes = Cat({U32(10), U32(70), U32(20), U32(30)});
  ZQK_TaperParams taper;
  Counter counter;
  taper.riseEnd.AppendControl(&counter);
  ReadAll(bytes, [&](VQ_Archive& ar) { ReadTaperParams(ar, taper); });
  EXPECT_NEAR(taper.riseEnd.result, 0.1f, 1e-6f);
  EXPECT_NEAR(taper.fallStart.result, 0.7f, 1e-6f);
  EXPECT_NEAR(taper.startLevel.result, 0.2f, 1e-6f);
  EXPECT_NEAR(taper.endLevel.result, 0.3f, 1e-6f);
  // The record holds 10 for a member that was 0, so its observer is called once; unlike the quad,
  // these values go through SetValue and their results follow.
  EXPECT_EQ(counter.calls, 1);
  EXPECT_EQ(Written([&](VQ_Archive& ar) { WriteTaperParams(ar, taper); }), bytes);
  taper.riseEnd.Detach(&counter);
}

TEST(ParamRecords, EnvelopeIgnoresTheStoredFlagAndSetsValues) {
  const Bytes bytes =
      Cat({I32(0), U32(1), U32(20), U32(60), U32(90), U32(50), U32(20), U32(2)});
  ZQK_AgeEnvelopeParams env;
  ReadAll(bytes, [&](VQ_Archive& ar) { ReadAgeEnvelopeParams(ar, env); });
  // The record says 0, yet the object keeps its 1. The flag still has to be read, or the seven
  // values would shift by four bytes.
  EXPECT_EQ(env.flag, 1);
  EXPECT_NEAR(env.p1.result, 0.2f, 1e-6f);
  EXPECT_NEAR(env.p3.result, 0.9f, 1e-6f);
  EXPECT_NEAR(env.p6.result, 2.0f, 1e-6f);
  // Age 0.1 is half of the rise end 0.2, so the level is 0.5 + 0.5 * 0.5 = 0.75, doubled to 1.5.
  EXPECT_NEAR(env.Factor(0.1f), 1.5f, 1e-5f);
  // Written back with the object's own flag.
  EXPECT_EQ(Written([&](VQ_Archive& ar) { WriteAgeEnvelopeParams(ar, env); }),
            Cat({I32(1), Bytes(bytes.begin() + 4, bytes.end())}));
}

TEST(ParamRecords, EnvelopeEqualToDefaultsNotifiesNobody) {
  ZQK_AgeEnvelopeParams env;
  Counter counter;
  for (UINTSclaleTo<float>* p : {&env.p0, &env.p1, &env.p2, &env.p3, &env.p4, &env.p5, &env.p6})
    p->AppendControl(&counter);
  // Each stored number equals the default, and SetValue drops an equal value before anyone is
  // told.
  ReadAll(Cat({I32(1), U32(0), U32(0), U32(100), U32(100), U32(0), U32(0), U32(1)}),
          [&](VQ_Archive& ar) { ReadAgeEnvelopeParams(ar, env); });
  EXPECT_EQ(counter.calls, 0);
  for (UINTSclaleTo<float>* p : {&env.p0, &env.p1, &env.p2, &env.p3, &env.p4, &env.p5, &env.p6})
    p->Detach(&counter);
}

TEST(ParamRecords, GuidAsBracedText) {
  const std::string text = "{0123ABCD-4567-89EF-0011-223344556677}";
  const Bytes bytes = WideString(text);
  // The text has 32 hex digits, 4 hyphens and 2 braces, 38 characters of two bytes each after the
  // 4-byte prefix: 80 bytes.
  ASSERT_EQ(bytes.size(), 4u + 2 * 38);
  GUID guid;
  ReadAll(bytes, [&](VQ_Archive& ar) { ReadGuid(ar, guid); });
  EXPECT_EQ(guid.data1, 0x0123ABCDu);
  EXPECT_EQ(guid.data2, 0x4567u);
  EXPECT_EQ(guid.data3, 0x89EFu);
  // The last two groups of the text fill data4 byte by byte in reading order, 00 11 and then 22 to
  // 77.
  EXPECT_EQ(guid.data4[0], 0x00);
  EXPECT_EQ(guid.data4[7], 0x77);
  // Byte equality also fixes the text form: braces, upper-case digits and leading zeros.
  EXPECT_EQ(Written([&](VQ_Archive& ar) { WriteGuid(ar, guid); }), bytes);

  // Text that does not parse leaves the zero id.
  ReadAll(WideString("not a guid"), [&](VQ_Archive& ar) { ReadGuid(ar, guid); });
  // The variable still held the id from the first read, so zero shows that it was cleared. The bad
  // text raises no error and is consumed in full.
  EXPECT_TRUE(guid.IsZero());
}

TEST(ParamRecords, IntParamVectorAppends) {
  std::vector<MediaParamT<int>> list(1);
  list[0].value = 3;
  const Bytes bytes = Cat({I32(2), I32(-5), I32(7)});
  // The element already in the list stays in front of the two that are read.
  ReadAll(bytes, [&](VQ_Archive& ar) { ReadIntParamVector(ar, list); });
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[1].value, -5);
  EXPECT_EQ(list[2].value, 7);
  EXPECT_EQ(list[2].controls.size(), 1u);  // each element has its own recorder
  // Growing a vector can move its elements, so each recorder must point to its element's present
  // address; a pointer to the old storage would dangle.
  EXPECT_EQ(list[2].undo.param, &list[2]);
  EXPECT_EQ(Written([&](VQ_Archive& ar) { WriteIntParamVector(ar, list); }),
            Cat({I32(3), I32(3), I32(-5), I32(7)}));
  // Three ints need 12 bytes and only 4 follow the count.
  EXPECT_THAT(ReadError(Cat({I32(3), I32(1)}),
                        [&](VQ_Archive& ar) { ReadIntParamVector(ar, list); }),
              HasSubstr("int parameter count"));
}

TEST(ParamRecords, UIntParamHoldsTheValueRead) {
  // The value is above the largest signed 32-bit int, 2147483647, so it uses the top bit.
  fixture::Reader reader(fixture::Source::Memory, U32(4000000000u));
  const MediaParamT<unsigned int> p = ReadUIntParam(reader.ar());
  EXPECT_EQ(p.value, 4000000000u);
  EXPECT_EQ(p.controls.size(), 1u);
}

}  // namespace
