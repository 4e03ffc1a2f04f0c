/*
 * Moves the block between its parameters and an archive as one fixed sequence, with no tags or
 * version of its own. Reader and writer must therefore keep the same order and value types, or the
 * fields that follow are misread.
 */
#include "scene/frames/VQ_StaticTextParams.h"

VQ_Archive& ReadTextParams(VQ_Archive& ar, VQ_StaticTextParams& b) {
  ar->Read(b.text.value);
  ar->Read(b.face.value);
  ar->Read(b.u0.value);
  for (MediaParamT<int>* p : {&b.s1, &b.s2, &b.c3, &b.s4, &b.s5, &b.s6, &b.c7}) ar->Read(p->value);
  ar->Read(b.u8.value);
  ar->Read(b.u9.value);
  ar->Read(b.s10.value);
  ar->Read(b.c11.value);
  ar->Read(b.u12.value);
  return ar;
}

VQ_Archive& WriteTextParams(VQ_Archive& ar, const VQ_StaticTextParams& b) {
  ar->Write(b.text.value);
  ar->Write(b.face.value);
  ar->Write(b.u0.value);
  for (const MediaParamT<int>* p : {&b.s1, &b.s2, &b.c3, &b.s4, &b.s5, &b.s6, &b.c7})
    ar->Write(p->value);
  ar->Write(b.u8.value);
  ar->Write(b.u9.value);
  ar->Write(b.s10.value);
  ar->Write(b.c11.value);
  ar->Write(b.u12.value);
  return ar;
}
