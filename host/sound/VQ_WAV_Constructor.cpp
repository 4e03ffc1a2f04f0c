#include "host/sound/VQ_WAV_Constructor.h"

#include <span>

#include "platform/audio/AudioLog.h"
#include "platform/audio/VolumeScale.h"
#include "scene/resources/VQ_DocResManager.h"

namespace {

// Bits of the timing holder's flags a WAV object sets: bit 0 when read, bits 1 to 3 when
// started.
constexpr uint32_t kReadFlags = 0x1;
constexpr uint32_t kStartFlags = 0x2 | 0x4 | 0x8;

}  // namespace

VQ_WAV_Constructor::VQ_WAV_Constructor(const VQ_WAV_Constructor& other)
    : VQ_Sound_Ctrl(other), link(other.link), buffer(other.buffer) {}

bool VQ_WAV_Constructor::Write(VQ_Archive& ar) {
  ar->WriteRecordHead(kName, kVersion);
  WriteFileLink(ar, link);
  return WriteSoundCtrl(ar);
}

bool VQ_WAV_Constructor::Read(VQ_Archive& ar, int32_t) {
  ReadFileLink(ar, link);
  zqk_string base_name;
  int32_t base_version = 0;
  ar->ReadRecordHead(base_name, base_version);
  VQ_Sound_Ctrl::Read(ar, base_version);
  timing.flags |= kReadFlags;
  return true;
}

bool VQ_WAV_Constructor::LoadWavBuffer() {
  std::span<const std::byte> bytes;
  if (VQ_DocResManager* manager = CurrentDocResManagerSlot()) {
    if (const VQ_ResourceItem* item = manager->GetResourceItems(link)) {
      bytes = std::as_bytes(std::span(item->bytes));
    }
  }
  platform::audio::SoundLoad load = platform::audio::LoadWavBuffer(bytes);
  if (load.parsed) {
    soundLength = load.soundLength;
    ApplySoundLength();
  }
  if (!load.buffer) {
    platform::audio::AudioLog("WAV sound \"" + base::ToUtf8(link.value.path) +
                              "\" stays silent: " +
                              (bytes.empty() ? std::string("no data") : load.error));
    return false;
  }
  buffer = std::move(load.buffer);
  return true;
}

void VQ_WAV_Constructor::Start() {
  if (!buffer) LoadWavBuffer();
  if (buffer) {
    buffer->SetLevel(platform::audio::WavObjectLevel(volume.value));
    buffer->SetPan(platform::audio::WavObjectPan(pan.value));
  }
  timing.flags |= kStartFlags;
}

void VQ_WAV_Constructor::Stop() {
  if (buffer) buffer->Stop();
}

void VQ_WAV_Constructor::Update(double) {
  if (!buffer) return;
  const int state = TimelineState();
  if (!buffer->IsPlaying()) {
    if (state == ZQK_Timing::kOn) buffer->Play(timing.TypeIndex() == 0);
  } else if (state == ZQK_Timing::kOff && buffer->IsLooping()) {
    buffer->Stop();
  }
}

VQ_PreviewImage VQ_WAV_Constructor::GetPreviewImage(VQ_PreviewImage& out, bool flag) {
  if (flag) {
    if (!buffer) LoadWavBuffer();
    if (buffer) buffer->Play(false);
  }
  return VQ_Sound_Ctrl::GetPreviewImage(out, flag);
}
