#include "scene/objects/ZQK_RenderObjData.h"

#include "scene/params/ParamRecords.h"

bool ZQK_RenderObjData::Write(VQ_Archive& ar) {
  ar->WriteRecordHead(u"ZQK_RenderObjData", 1);
  return WriteBase(ar);
}

bool ZQK_RenderObjData::AdjustTimeline(ZQK_Timing*, int) { return false; }

bool ZQK_RenderObjData::WriteBase(VQ_Archive& ar) {
  WriteGuid(ar, guid);
  return timing.Write(ar);
}

bool ZQK_RenderObjData::ReadBase(VQ_Archive& ar) {
  ReadGuid(ar, guid);
  zqk_string holder_name;
  int32_t holder_version = 0;
  ar->ReadRecordHead(holder_name, holder_version);  // one layout whatever the version
  timing.ReadBody(ar);
  return true;
}
