#include "host/sound/AudioFiles.h"

#include <string>
#include <vector>

void PrepareAudioFile(VQ_ResourceBlob& data, platform::audio::TempAudioFolder& folder) {
  if (!data.HasBytes()) return;
  std::string name = base::ToUtf8(data.Name());
  const std::string before = name;
  const auto* first = reinterpret_cast<const std::byte*>(data.bytes.data());
  std::vector<std::byte> bytes(first, first + data.bytes.size());
  platform::audio::PrepareAudioFile(name, bytes, folder);
  if (!bytes.empty()) return;  // refused or not written: unchanged
  if (name != before) {
    data.SetName(base::FromUtf8(name));  // a new name drops the bytes
  }
  data.bytes.clear();
  data.bytes.shrink_to_fit();
}
