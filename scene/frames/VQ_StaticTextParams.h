// The settings block of a static text as stored in scene files: two wide strings (the text and
// the font face), then thirteen 4-byte values. The values are read and written straight into
// the parameters, without notifying anyone; their meaning belongs to the text objects. Each
// value keeps the kind it is stored as: unsigned (u), signed (s) or a signed count (c), in the
// order u, s, s, c, s, s, s, c, u, u, s, c, u.
#pragma once

#include "base/String.h"
#include "scene/io/VQ_IOF_Virtual.h"
#include "scene/params/MediaParam.h"

struct VQ_StaticTextParams {
  MediaParamT<zqk_string> text;
  MediaParamT<zqk_string> face;
  MediaParamT<unsigned int> u0;
  MediaParamT<int> s1, s2, c3, s4, s5, s6, c7;
  MediaParamT<unsigned int> u8, u9;
  MediaParamT<int> s10, c11;
  MediaParamT<unsigned int> u12;
};

VQ_Archive& ReadTextParams(VQ_Archive& ar, VQ_StaticTextParams& block);
VQ_Archive& WriteTextParams(VQ_Archive& ar, const VQ_StaticTextParams& block);
