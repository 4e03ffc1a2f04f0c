// One of a scene's audio files: the path the sound came from and its embedded bytes. The
// player plays a show's audio files one after the other as its music stream.
#pragma once

#include <cstdint>

#include "base/String.h"
#include "scene/io/ResourceData.h"
#include "scene/io/VQ_IOF_Item.h"

class VQ_AudioFile : public VQ_IOF_Item {
 public:
  static constexpr int32_t kRecordVersion = 1;

  VQ_AudioFile() = default;
  ~VQ_AudioFile() override = default;

  // The whole record: class name, version 1, the path, the blob.
  bool Write(VQ_Archive& ar) override;
  // The body (no version-dependent fields).
  bool Read(VQ_Archive& ar, int32_t version);

  zqk_string path;
  VQ_ResourceBlob data;
};
