#include "host/sound/VQ_MP3_Constructor.h"

#include <span>
#include <string>

#include "base/FileReader.h"
#include "platform/audio/AudioLog.h"
#include "platform/audio/VolumeScale.h"

VQ_MP3_Constructor::VQ_MP3_Constructor(const VQ_MP3_Constructor& other)
    : VQ_Sound_Ctrl(other), audio(other.audio) {}

bool VQ_MP3_Constructor::Write(VQ_Archive& ar) {
  ar->WriteRecordHead(kName, kVersion);
  ar->Write(audio);
  return WriteSoundCtrl(ar);
}

bool VQ_MP3_Constructor::Read(VQ_Archive& ar, int32_t) {
  ar->Read(audio);
  zqk_string base_name;
  int32_t base_version = 0;
  ar->ReadRecordHead(base_name, base_version);
  return VQ_Sound_Ctrl::Read(ar, base_version);
}

void VQ_MP3_Constructor::Start() {
  const std::string name = base::ToUtf8(audio.Name());
  std::span<const std::byte> bytes;
  std::string file;  // the named file's bytes when none are embedded
  if (audio.HasBytes()) {
    bytes = std::as_bytes(std::span(audio.bytes));
  } else if (!name.empty() && base::ReadWholeFile(name, file, kMaxFileBytes)) {
    bytes = std::as_bytes(std::span(file));
  }
  platform::audio::SoundLoad load;
  if (!bytes.empty()) load = platform::audio::LoadMp3Buffer(bytes);
  soundLength = load.parsed ? load.soundLength : 0;
  ApplySoundLength();
  buffer = std::move(load.buffer);
  if (!buffer) {
    platform::audio::AudioLog("MP3 sound \"" + name + "\" stays silent: " +
                              (bytes.empty() ? std::string("no data") : load.error));
  }
  Stop();
}

void VQ_MP3_Constructor::Stop() {
  if (buffer) buffer->Stop();
}

void VQ_MP3_Constructor::Update(double) {
  if (!buffer) return;
  const int state = TimelineState();
  if (!buffer->IsPlaying() && state == ZQK_Timing::kOn) {
    buffer->SetLevel(platform::audio::Mp3ObjectLevel(volume.value));
    buffer->SetPan(platform::audio::Mp3ObjectPan(pan.value));
    buffer->Play(false);
  }
  if (state == ZQK_Timing::kOff) Stop();
}
