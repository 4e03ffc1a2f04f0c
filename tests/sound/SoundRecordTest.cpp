// The sound objects' records in every version, read through the scene-object registry from
// hand-written bytes, written back, and their errors; the old timeline of versions 1 and 2.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/VQ_Error.h"
#include "host/sound/SoundClasses.h"
#include "host/sound/VQ_MP3_Constructor.h"
#include "host/sound/VQ_WAV_Constructor.h"
#include "scene/io/VQ_IOF_W.h"
#include "scene/timing/TimeLines.h"
#include "tests/sound/SoundBytes.h"

namespace {

using namespace soundbytes;

// The timeline class the holder must end up with. It is checked apart from the type index because
// the two can disagree: index 5 from an old record, or index 1 in the version 4 case, still goes
// with a continuous timeline.
enum class Kind { Continues, Random };

// One record and what must be read from it. The table below fills the fields by position, so
// adding or moving a field means changing each row.
struct RecordCase {
  // Becomes part of the test's name, so it has to be unique and hold only letters, digits and
  // underscores.
  const char* name;
  RecordBytes bytes;
  bool wav;                 // else MP3
  unsigned volume, pan;
  const char16_t* objectName;
  int typeIndex;
  Kind timeline;
  // Expected after conversion, which multiplies the old record's values by 100: a stored 3 and 7
  // are expected as 300 and 700. Rows with a continuous timeline leave both at 0 and they are not
  // checked.
  unsigned waitMin, waitMax;  // of a random timeline
  const char16_t* soundName;  // link path or blob name
  int64_t key;                // WAV: the link's key; MP3: the blob's byte count
};

class SoundRecord : public ::testing::TestWithParam<RecordCase> {
 protected:
  // The records are looked up by class name, so the classes must be registered before the first
  // read. This runs again for each case, so registering has to tolerate repetition.
  void SetUp() override { RegisterSoundClasses(); }
};

TEST_P(SoundRecord, ReadsEveryVersion) {
  const RecordCase& c = GetParam();
  MemoryArchive in(c.bytes);
  std::unique_ptr<VQ_ABObj_Constructor> object(VQ_ABObj_Constructor::ReadByName(in.Ar()));
  ASSERT_NE(object, nullptr);
  // A reader that takes a field too many or too few for the stored version would leave whatever
  // follows in the archive misaligned.
  EXPECT_EQ(in.BytesLeft(), 0u);  // consumed exactly its own record
  auto* sound = dynamic_cast<VQ_Sound_Ctrl*>(object.get());
  ASSERT_NE(sound, nullptr);
  EXPECT_EQ(sound->volume.value, c.volume);
  EXPECT_EQ(sound->pan.value, c.pan);
  EXPECT_EQ(sound->name, c.objectName);
  // Reading fills in the parameters only. The length stays 0, even for an MP3 with embedded bytes,
  // until the sound is prepared.
  EXPECT_EQ(sound->soundLength, 0u);
  EXPECT_EQ(sound->timing.TypeIndex(), c.typeIndex);
  // The random timeline is expected only where an old record stores type 1. Type 0 ignores its
  // stored waits (9 and 9 in the wind case), and so does the unknown type 5.
  if (c.timeline == Kind::Random) {
    auto* random = dynamic_cast<ZQK_RandomTimeLine*>(sound->timing.Current());
    ASSERT_NE(random, nullptr);
    EXPECT_EQ(random->times.waitRange.min.value, c.waitMin);
    EXPECT_EQ(random->times.waitRange.max.value, c.waitMax);
  } else {
    EXPECT_NE(dynamic_cast<ZQK_ContinuesTimeLine*>(sound->timing.Current()), nullptr);
  }
  if (c.wav) {
    auto* wav = dynamic_cast<VQ_WAV_Constructor*>(object.get());
    ASSERT_NE(wav, nullptr);
    EXPECT_EQ(wav->link.value.path, c.soundName);
    EXPECT_EQ(wav->link.value.key, c.key);
    // The mask limits the check to the low four bits: bit 0 must be set and the next three clear.
    // The MP3 branch below expects the whole word to be 0.
    EXPECT_EQ(wav->timing.flags & 0xF, 0x1u);  // bit 0 set by the reader
    EXPECT_EQ(wav->buffer, nullptr);
  } else {
    auto* mp3 = dynamic_cast<VQ_MP3_Constructor*>(object.get());
    ASSERT_NE(mp3, nullptr);
    EXPECT_EQ(mp3->audio.Name(), c.soundName);
    EXPECT_EQ(mp3->audio.Count(), c.key);
    EXPECT_EQ(mp3->timing.flags, 0u);
  }
}

// The five bytes give the 5 expected as blob size in the MP3 rows. Their content matters only in
// the round trip, which must return them unchanged.
const std::vector<uint8_t> kFewBytes = {0xFF, 0xFB, 0x90, 0x64, 0x00};

// Control versions 1 and 2 carry the old type and two waits between pan and the base record;
// versions 0, 3 and 4 do not. Tracing the birds case: type 1 with waits 3 and 7 gives index 1 and
// a random timeline waiting 300 to 700. The link keys include -1 and a value above 32 bits, so a
// reader that narrows the key or drops its sign fails here.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, SoundRecord,
    ::testing::Values(
        RecordCase{"wav_v3_base_v4",
                   Wav(u"C:\\Sounds\\rain.wav", 1234567890123,
                       Ctrl(3, 80, 20, BaseV4(u"Rain"))),
                   true, 80, 20, u"Rain", 0, Kind::Continues, 0, 0, u"C:\\Sounds\\rain.wav",
                   1234567890123},
        RecordCase{"wav_v2_legacy_random_3_to_7",
                   Wav(u"birds.wav", 7, LegacyCtrl(2, 100, 50, 1, 3, 7, BaseV1(u"Birds"))),
                   true, 100, 50, u"Birds", 1, Kind::Random, 300, 700, u"birds.wav", 7},
        RecordCase{"wav_v1_legacy_always_on",
                   Wav(u"wind.wav", -1, LegacyCtrl(1, 0, 100, 0, 9, 9, BaseV1(u"Wind"))),
                   true, 0, 100, u"Wind", 0, Kind::Continues, 0, 0, u"wind.wav", -1},
        RecordCase{"mp3_v3_embedded",
                   Mp3(kFewBytes, u"D:\\music\\song.mp3", Ctrl(3, 50, 50, BaseV4(u"Song"))),
                   false, 50, 50, u"Song", 0, Kind::Continues, 0, 0, u"D:\\music\\song.mp3", 5},
        RecordCase{"mp3_v2_legacy_unknown_type_keeps_always_on",
                   Mp3({}, u"a.mp3", LegacyCtrl(2, 100, 50, 5, 1, 2, BaseV1(u"Odd"))),
                   false, 100, 50, u"Odd", 5, Kind::Continues, 0, 0, u"a.mp3", 0},
        RecordCase{"mp3_v1_legacy_random",
                   Mp3(kFewBytes, u"b.mp3", LegacyCtrl(1, 10, 90, 1, 0, 2, BaseV1(u"Bell"))),
                   false, 10, 90, u"Bell", 1, Kind::Random, 0, 200, u"b.mp3", 5},
        // Versions without the old timeline, newer than the writer's, read like version 3.
        RecordCase{"wav_v4_ctrl_no_legacy_fields",
                   Wav(u"x.wav", 0, Ctrl(4, 1, 2, BaseV4(u"New", 1))), true, 1, 2, u"New",
                   1, Kind::Continues, 0, 0, u"x.wav", 0},
        RecordCase{"mp3_v0_ctrl_no_legacy_fields",
                   Mp3({}, u"c.mp3", Ctrl(0, 3, 4, BaseV1(u"Zero"))), false, 3, 4, u"Zero", 0,
                   Kind::Continues, 0, 0, u"c.mp3", 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Each record here either ends inside a field or states a blob count that its bytes cannot meet,
// such as 1 << 30 with one byte following. Reading must end in a VQ_Error; any other exception
// type leaves the loop and fails the test.
TEST(SoundRecordErrors, ShortAndLyingRecordsEndTheLoad) {
  RegisterSoundClasses();
  struct Case {
    const char* name;
    RecordBytes bytes;
    // Text the error detail must contain. An empty string is found in any detail, so the two count
    // cases only require that a VQ_Error is thrown.
    const char* error;
  };
  const Case cases[] = {
      {"wav_cut_in_pan", Wav(u"a.wav", 1, Ctrl(3, 1, 2, BaseV1(u"A"))).Cut(56), "truncated"},
      {"legacy_cut_in_old_timeline",
       Wav(u"a.wav", 1, LegacyCtrl(2, 1, 2, 1, 3, 7, BaseV1(u"A"))).Cut(60), "truncated"},
      {"mp3_count_past_end",
       RecordBytes().Head(u"VQ_MP3_Constructor", 1).I32(1 << 30).Byte(0), ""},
      {"mp3_negative_count", RecordBytes().Head(u"VQ_MP3_Constructor", 1).I32(-5).Byte(0), ""},
      {"wav_cut_in_key", RecordBytes().Head(u"VQ_WAV_Constructor", 1).WS(u"a.wav").U32(1),
       "truncated"},
  };
  for (const Case& c : cases) {
    MemoryArchive in(c.bytes);
    try {
      // The caller owns what ReadByName returns, so a record wrongly accepted is deleted before
      // the failure is reported. That failure is not fatal, and the remaining cases still run.
      delete VQ_ABObj_Constructor::ReadByName(in.Ar());
      ADD_FAILURE() << c.name << ": accepted";
    } catch (const VQ_Error& e) {
      EXPECT_NE(e.Detail().find(c.error), std::string::npos) << c.name << ": " << e.Detail();
    }
  }
}

// What the writer makes reads back as the same record, byte for byte (current versions).
TEST(SoundRecordWrite, CurrentVersionsRoundTrip) {
  RegisterSoundClasses();
  // Only current versions can match byte for byte, since an older record is written back in the
  // current layout.
  const RecordBytes fixtures[] = {
      Wav(u"C:\\Sounds\\rain.wav", 1234567890123, Ctrl(3, 80, 20, BaseV4(u"Rain"))),
      Mp3(kFewBytes, u"D:\\music\\song.mp3", Ctrl(3, 50, 50, BaseV4(u"Song"))),
  };
  for (const RecordBytes& fixture : fixtures) {
    MemoryArchive in(fixture);
    std::unique_ptr<VQ_ABObj_Constructor> object(VQ_ABObj_Constructor::ReadByName(in.Ar()));
    ASSERT_NE(object, nullptr);
    // For the MP3 object this changes nothing, as its flags are already 0 after reading.
    object->timing.flags = 0;  // the WAV reader's bit, not in the fixture
    VQ_Archive out(new VQ_IOF_W());
    object->Write(out);
    EXPECT_EQ(static_cast<VQ_IOF_W*>(out.Get())->Bytes(), fixture.Bytes());
  }
}

// An old record is written in the current form: the old timeline has become the holder's.
TEST(SoundRecordWrite, OldTimelineIsWrittenAsTheHolder) {
  RegisterSoundClasses();
  // The written bytes cannot be compared with this input, because their layout differs. The result
  // is read again and its values checked instead.
  MemoryArchive in(Wav(u"birds.wav", 7, LegacyCtrl(2, 100, 50, 1, 3, 7, BaseV1(u"Birds"))));
  std::unique_ptr<VQ_ABObj_Constructor> object(VQ_ABObj_Constructor::ReadByName(in.Ar()));
  ASSERT_NE(object, nullptr);
  VQ_Archive out(new VQ_IOF_W());
  object->Write(out);
  MemoryArchive again(static_cast<VQ_IOF_W*>(out.Get())->Bytes());
  std::unique_ptr<VQ_ABObj_Constructor> reread(VQ_ABObj_Constructor::ReadByName(again.Ar()));
  ASSERT_NE(reread, nullptr);
  // Shows that the version written agrees with the fields written: old timeline fields left behind
  // under a current version number would remain unread or shift the rest.
  EXPECT_EQ(again.BytesLeft(), 0u);
  EXPECT_EQ(reread->timing.TypeIndex(), 1);
  auto* random = dynamic_cast<ZQK_RandomTimeLine*>(reread->timing.Current());
  ASSERT_NE(random, nullptr);
  // The waits were multiplied by 100 in the first read and must not be scaled again in the second,
  // which would give 30000 and 70000.
  EXPECT_EQ(random->times.waitRange.min.value, 300u);
  EXPECT_EQ(random->times.waitRange.max.value, 700u);
}

}  // namespace
