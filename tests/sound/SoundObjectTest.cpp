// The sound objects without an audio device: what starting a clone measures and sets, the
// timeline fitted to the sound, the editor's picture, copies, and objects that stay silent.
#include <gtest/gtest.h>

#include <memory>

#include "host/sound/SoundClasses.h"
#include "host/sound/VQ_MP3_Constructor.h"
#include "host/sound/VQ_Sound.h"
#include "host/sound/VQ_WAV_Constructor.h"
#include "scene/resources/VQ_DocResManager.h"
#include "scene/timing/TimeLines.h"
#include "tests/audio/WavBytes.h"

namespace {

using wavbytes::Chunk;
using wavbytes::PcmFmt;
using wavbytes::Riff;
using wavbytes::Zeros;

// A document whose resource table holds `bytes` under `link`, current on this thread.
class Document {
 public:
  Document() : scope_(&manager_) {}
  void Put(const VQ_FileLink3& link, const wavbytes::Bytes& bytes) {
    VQ_ResourceItem item(link.value.path);
    item.SetBytes(bytes.data(), bytes.size());
    manager_.GetTables().linkItems[link.value].push_back(item);
  }

 private:
  VQ_DocResManager manager_;
  ScopedCurrentDocResManager scope_;
};

VQ_FileLink3 WavLink() { return VQ_FileLink3(VQ_LinkKey{u"C:\\Sounds\\rain.wav", 42}); }

TEST(WavObject, StartingTheCloneMeasuresTheSoundAndFitsTheHolder) {
  Document doc;
  VQ_WAV_Constructor wav;
  wav.link = WavLink();
  // 441000 data bytes at 88200 bytes per second: 5 s.
  doc.Put(wav.link, Riff({Chunk("fmt ", PcmFmt(1, 44100, 16)), Chunk("data", Zeros(441000))}));

  std::unique_ptr<ZQK_RenderObj> render(wav.CreateRenderObject());
  auto* sound = dynamic_cast<VQ_Sound*>(render.get());
  ASSERT_NE(sound, nullptr);
  EXPECT_EQ(sound->GetObjectKind(), 1);
  EXPECT_EQ(sound->owner, sound->sound);
  auto* clone = dynamic_cast<VQ_WAV_Constructor*>(sound->sound);
  ASSERT_NE(clone, nullptr);
  EXPECT_NE(clone, &wav);
  EXPECT_EQ(clone->soundLength, 500u);
  EXPECT_EQ(clone->timing.fadeInTime, 0.0f);
  EXPECT_FLOAT_EQ(clone->timing.onTime, 5.0f);
  EXPECT_EQ(clone->timing.fadeOutTime, 0.0f);
  EXPECT_EQ(clone->timing.flags & 0xE, 0xEu);  // bits 1..3 set when started
  EXPECT_EQ(wav.soundLength, 0u);             // the scene object itself is never started
}

TEST(WavObject, UnusableDataLeavesTheObjectSilent) {
  struct Case {
    const char* name;
    wavbytes::Bytes bytes;  // empty: no item at all
    unsigned soundLength;
  };
  const Case cases[] = {
      {"no_item", {}, 0},
      {"no_data_chunk", Riff({Chunk("fmt ", PcmFmt(1, 44100, 16))}), 0},
      {"no_fmt_chunk", Riff({Chunk("data", Zeros(100))}), 0},
      {"not_riff", wavbytes::Bytes(64, std::byte{0x55}), 0},
      {"zero_byte_rate",
       Riff({Chunk("fmt ", wavbytes::Fmt(1, 1, 44100, 0, 2, 16)), Chunk("data", Zeros(100))}), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Document doc;
    VQ_WAV_Constructor wav;
    wav.link = WavLink();
    if (!c.bytes.empty()) doc.Put(wav.link, c.bytes);
    std::unique_ptr<ZQK_RenderObj> render(wav.CreateRenderObject());
    auto* sound = static_cast<VQ_Sound*>(render.get());
    auto* clone = static_cast<VQ_WAV_Constructor*>(sound->sound);
    EXPECT_EQ(clone->buffer, nullptr);
    EXPECT_EQ(clone->soundLength, c.soundLength);
    // Every later call does nothing.
    render->Advance(0.5f);
    render->SetVisible(false);
    render->SetVisible(true);
    render->Advance(1.0f);
    VQ_PreviewImage image;
    clone->GetPreviewImage(image, true);
    EXPECT_EQ(clone->buffer, nullptr);
  }
}

TEST(Mp3Object, NoBytesAndNoNamedFileStaysSilent) {
  VQ_MP3_Constructor mp3;
  mp3.audio.SetName(u"/nonexistent/glimvane/missing.mp3");
  mp3.timing.onTime = 3.0f;
  std::unique_ptr<ZQK_RenderObj> render(mp3.CreateRenderObject());
  auto* clone = static_cast<VQ_MP3_Constructor*>(static_cast<VQ_Sound*>(render.get())->sound);
  EXPECT_EQ(clone->buffer, nullptr);
  EXPECT_EQ(clone->soundLength, 0u);
  EXPECT_EQ(clone->timing.onTime, 0.0f);
  render->Advance(0.1f);
  render->SetVisible(false);
}

TEST(Mp3Object, CopyHasItsOwnBytesAndNoBuffer) {
  VQ_MP3_Constructor mp3;
  const uint8_t bytes[] = {1, 2, 3};
  mp3.audio.SetName(u"a.mp3");
  mp3.audio.SetBytes(bytes, sizeof bytes);
  mp3.volume = 30u;
  mp3.pan = 70u;
  mp3.soundLength = 1200;
  std::unique_ptr<VQ_Sound_Ctrl> copy(mp3.Clone());
  auto* c = dynamic_cast<VQ_MP3_Constructor*>(copy.get());
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->audio.Name(), u"a.mp3");
  ASSERT_EQ(c->audio.Count(), 3);
  EXPECT_NE(c->audio.Bytes(), mp3.audio.Bytes());
  EXPECT_EQ(c->volume.value, 30u);
  EXPECT_EQ(c->pan.value, 70u);
  EXPECT_EQ(c->soundLength, 1200u);
  EXPECT_EQ(c->buffer, nullptr);
  EXPECT_EQ(c->timing.Current(), mp3.timing.Current());  // the timelines are shared
}

TEST(SoundTimeline, RandomTimelineIsFittedToTheSound) {
  RegisterSoundClasses();
  VQ_WAV_Constructor wav;
  wav.soundLength = 250;
  ZQK_RandomTimeLine random;
  random.times.onRange.min = 10u;
  random.times.onRange.max = 20u;
  EXPECT_FALSE(wav.AdjustTimeline(&random, 0));
  EXPECT_EQ(random.times.onRange.min.value, 250u);
  EXPECT_EQ(random.times.onRange.max.value, 250u);
  EXPECT_EQ(random.times.fadeIn.value, 0u);
  EXPECT_EQ(random.times.fadeOut.value, 0u);
  EXPECT_EQ(random.times.waitRange.min.value, 100u);  // the off time is the object's own

  ZQK_ManualTimeLine manual;
  const unsigned period = manual.period.value;
  EXPECT_FALSE(wav.AdjustTimeline(&manual, 0));
  EXPECT_EQ(manual.period.value, period);
}

TEST(SoundPreview, ShowsTheSoundSymbolOfOurLibrary) {
  VQ_MP3_Constructor mp3;
  VQ_WAV_Constructor wav;
  VQ_PreviewImage a, b;
  const VQ_PreviewImage ra = mp3.GetPreviewImage(a, false);
  wav.GetPreviewImage(b, false);
  ASSERT_NE(a.link, nullptr);
  EXPECT_EQ(a.link, b.link);
  EXPECT_EQ(ra.link, a.link);
  EXPECT_EQ(a.link->value.path, u"Ulbrame.dll");
  EXPECT_EQ(a.link->ResourceId(), 2016);
  EXPECT_EQ(a.index, 0);
  EXPECT_FALSE(a.flag);
  EXPECT_EQ(a.scale, 1.0f);
}

}  // namespace
