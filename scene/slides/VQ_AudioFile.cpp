// Audio files (see VQ_AudioFile.h).
#include "scene/slides/VQ_AudioFile.h"

bool VQ_AudioFile::Write(VQ_Archive& ar) {
  ar->WriteRecordHead(u"VQ_AudioFile", kRecordVersion);
  ar->Write(path);
  ar->Write(data);
  return true;
}

bool VQ_AudioFile::Read(VQ_Archive& ar, int32_t /*version*/) {
  ar->Read(path);
  ar->Read(data);
  return true;
}
