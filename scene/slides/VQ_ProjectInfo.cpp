// Project information (see VQ_ProjectInfo.h).
#include "scene/slides/VQ_ProjectInfo.h"

#include <cstring>

#include "scene/params/ParamRecords.h"

bool VQ_ProjectInfo::Read(VQ_Archive& ar, int32_t version) {
  if (version > 2) return false;
  ar->Read(texts[2]);
  ar->Read(value);
  for (int i = 0; i < 3; ++i) {
    int32_t unused = 0;
    ar->Read(unused);
  }
  ar->Read(narrow[0]);
  ar->Read(narrow[1]);
  if (version == 2) {
    ar->Read(narrow[2]);
    ar->Read(narrow[3]);
  }
  int32_t unused = 0;
  ar->Read(unused);
  const uint32_t count = ar->ReadCount(1, "project data size");
  VQ_ByteBuffer bytes;
  bytes.Allocate(count);
  if (count != 0) ar->ReadRaw(count, bytes.Data());
  block = bytes;
  ar->Read(number);
  ReadGuid(ar, guid);
  if (version == 1 || version == 2) ar->Read(name);
  return true;
}

void VQ_ProjectInfo::Write(VQ_IOF_W& w) const {
  w.Write(texts[2]);
  w.Write8Bytes(value);
  for (int i = 0; i < 3; ++i) w.Write(int32_t{0});
  for (const std::string& text : narrow) w.WriteNarrow(text);
  w.Write(int32_t{0});
  w.Write(int32_t{block.Count()});
  if (block.Count() != 0) w.WriteRaw(static_cast<size_t>(block.Count()), block.Data());
  w.Write(number);
  w.Write(base::GuidToString(guid));
  w.Write(name);
}
