// Parameter record routines (see ParamRecords.h).
#include "scene/params/ParamRecords.h"

#include <cstdint>

namespace {

constexpr size_t kIntBytes = 4;

uint32_t ReadU32(VQ_Archive& ar) {
  uint32_t v = 0;
  ar->Read(v);
  return v;
}

int32_t ReadI32(VQ_Archive& ar) {
  int32_t v = 0;
  ar->Read(v);
  return v;
}

float ReadF32(VQ_Archive& ar) {
  float v = 0;
  ar->Read(v);
  return v;
}

void ReadVec3(VQ_Archive& ar, base::Vec3& v) {
  const float x = ReadF32(ar), y = ReadF32(ar), z = ReadF32(ar);
  v = {x, y, z};
}

void WriteVec3(VQ_Archive& ar, const base::Vec3& v) {
  ar->Write(v.x);
  ar->Write(v.y);
  ar->Write(v.z);
}

// Reads a uint32 and sets it: stored and notified (null source) when it differs.
void ReadAndSet(VQ_Archive& ar, MediaParamTB<unsigned int>& param) {
  param.SetValue(ReadU32(ar), nullptr);
}

}  // namespace

VQ_Archive& WriteGuid(VQ_Archive& ar, const GUID& guid) {
  ar->Write(base::GuidToString(guid));
  return ar;
}

VQ_Archive& ReadGuid(VQ_Archive& ar, GUID& guid) {
  zqk_string text;
  ar->Read(text);
  guid = base::GuidFromString(text);
  return ar;
}

VQ_Archive& ReadIntParamVector(VQ_Archive& ar, std::vector<MediaParamT<int>>& list) {
  const uint32_t n = ar->ReadCount(kIntBytes, "int parameter count");
  list.reserve(list.size() + n);
  for (uint32_t i = 0; i < n; ++i) list.emplace_back(ReadI32(ar));
  return ar;
}

VQ_Archive& WriteIntParamVector(VQ_Archive& ar, const std::vector<MediaParamT<int>>& list) {
  ar->Write(static_cast<int32_t>(list.size()));
  for (const MediaParamT<int>& p : list) ar->Write(static_cast<int32_t>(p.value));
  return ar;
}

MediaParamT<unsigned int> ReadUIntParam(VQ_Archive& ar) {
  MediaParamT<unsigned int> param;
  param.value = ReadU32(ar);
  param.undo.current = param.value;
  return param;
}

VQ_Archive& ReadMediaQuad(VQ_Archive& ar, MediaQuad& quad) {
  for (MediaParamTB<base::Vec3>* c : {&quad.c0, &quad.c1, &quad.c2, &quad.c3})
    ReadVec3(ar, c->value);
  return ar;
}

VQ_Archive& WriteMediaQuad(VQ_Archive& ar, const MediaQuad& quad) {
  for (const MediaParamTB<base::Vec3>* c : {&quad.c0, &quad.c1, &quad.c2, &quad.c3})
    WriteVec3(ar, c->value);
  return ar;
}

VQ_Archive& ReadMediaRectangle(VQ_Archive& ar, MediaRectangle& rect) {
  for (MediaParamTB<int>* v : {static_cast<MediaParamTB<int>*>(&rect.left),
                               static_cast<MediaParamTB<int>*>(&rect.right),
                               static_cast<MediaParamTB<int>*>(&rect.top),
                               static_cast<MediaParamTB<int>*>(&rect.bottom), &rect.extra1,
                               &rect.extra2})
    v->value = ReadI32(ar);
  return ar;
}

VQ_Archive& WriteMediaRectangle(VQ_Archive& ar, const MediaRectangle& rect) {
  for (int v : {rect.left.value, rect.right.value, rect.top.value, rect.bottom.value,
                rect.extra1.value, rect.extra2.value})
    ar->Write(static_cast<int32_t>(v));
  return ar;
}

VQ_Archive& ReadSmartColorHSB(VQ_Archive& ar, SmartColorHSB& color) {
  color.hue.value = ReadU32(ar);
  color.saturation.value = ReadU32(ar);
  color.brightness.value = ReadU32(ar);
  const float r = ReadF32(ar), g = ReadF32(ar), b = ReadF32(ar), a = ReadF32(ar);
  color.color = {r, g, b, a};
  return ar;
}

VQ_Archive& WriteSmartColorHSB(VQ_Archive& ar, const SmartColorHSB& color) {
  ar->Write(static_cast<uint32_t>(color.hue.value));
  ar->Write(static_cast<uint32_t>(color.saturation.value));
  ar->Write(static_cast<uint32_t>(color.brightness.value));
  ar->Write(color.color.x);
  ar->Write(color.color.y);
  ar->Write(color.color.z);
  ar->Write(color.color.w);
  return ar;
}

VQ_Archive& ReadColorList(VQ_Archive& ar, ZQK_ColorList& list) {
  ReadI32(ar);  // the list's own version: every version has the same fields
  const uint32_t n = ar->ReadCount(kIntBytes, "colour count");
  std::vector<COLORREF> colors;
  colors.reserve(n);
  for (uint32_t i = 0; i < n; ++i) colors.push_back(ReadU32(ar));
  list.colors.value = std::move(colors);
  list.colorMode.value = ReadI32(ar);
  list.randomPhase.value = ReadI32(ar);
  ReadAndSet(ar, list.opacity);
  return ar;
}

VQ_Archive& WriteColorList(VQ_Archive& ar, const ZQK_ColorList& list) {
  ar->Write(int32_t{1});
  ar->Write(static_cast<int32_t>(list.colors.value.size()));
  for (COLORREF c : list.colors.value) ar->Write(static_cast<uint32_t>(c));
  ar->Write(static_cast<int32_t>(list.colorMode.value));
  ar->Write(static_cast<int32_t>(list.randomPhase.value));
  ar->Write(static_cast<uint32_t>(list.opacity.value));
  return ar;
}

VQ_Archive& ReadColorAlpha(VQ_Archive& ar, ColorAlphaParam& color) {
  int32_t rgb = 0;
  uint32_t transparency = 0;
  ar->Read(rgb);
  ar->Read(transparency);
  color.color.value = static_cast<COLORREF>(rgb);
  color.alpha.SetValue(transparency, nullptr);
  return ar;
}

VQ_Archive& WriteColorAlpha(VQ_Archive& ar, const ColorAlphaParam& color) {
  ar->Write(static_cast<int32_t>(color.color.value));
  ar->Write(color.alpha.value);
  return ar;
}

VQ_Archive& ReadTaperParams(VQ_Archive& ar, ZQK_TaperParams& taper) {
  ReadAndSet(ar, taper.riseEnd);
  ReadAndSet(ar, taper.fallStart);
  ReadAndSet(ar, taper.startLevel);
  ReadAndSet(ar, taper.endLevel);
  return ar;
}

VQ_Archive& WriteTaperParams(VQ_Archive& ar, const ZQK_TaperParams& taper) {
  for (const UINTSclaleTo<float>* p :
       {&taper.riseEnd, &taper.fallStart, &taper.startLevel, &taper.endLevel})
    ar->Write(static_cast<uint32_t>(p->value));
  return ar;
}

VQ_Archive& ReadAgeEnvelopeParams(VQ_Archive& ar, ZQK_AgeEnvelopeParams& env) {
  ReadI32(ar);  // the stored flag is not kept
  for (UINTSclaleTo<float>* p : {&env.p0, &env.p1, &env.p2, &env.p3, &env.p4, &env.p5, &env.p6})
    ReadAndSet(ar, *p);
  return ar;
}

VQ_Archive& WriteAgeEnvelopeParams(VQ_Archive& ar, const ZQK_AgeEnvelopeParams& env) {
  ar->Write(static_cast<int32_t>(env.flag));
  for (const UINTSclaleTo<float>* p :
       {&env.p0, &env.p1, &env.p2, &env.p3, &env.p4, &env.p5, &env.p6})
    ar->Write(static_cast<uint32_t>(p->value));
  return ar;
}
