// The scene-object base record as the writer writes it today (version 4: name, depth, id, an
// always-on timing holder), for records that are written back byte for byte.
#pragma once

#include "tests/slides/SceneBytes.h"
#include "tests/timing/RecordBytes.h"

namespace particle_test {

inline scenebytes::Bytes LatestBaseRecord() {
  return RecordBytes()
      .Head(u"VQ_ABObj_Constructor", 4)
      .WS(u"fields")
      .U32(100)
      .Head(u"ZQK_RenderObjData", 1)
      .WS(u"{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}")
      .Head(u"ZQK_SmartTiming", 1)
      .I32(0).I32(0).U32(0)
      .Append(ContinuesRecord())
      .Bytes();
}

}  // namespace particle_test
