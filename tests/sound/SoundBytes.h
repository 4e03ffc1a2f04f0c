// Hand-written records of the sound objects, from the record grammar: the base records they end
// with and the WAV bytes of their sounds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/timing/RecordBytes.h"

namespace soundbytes {

inline constexpr char16_t kId[] = u"{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}";

// The scene-object base at version 4: name, depth, id, holder (type 0, always on).
inline RecordBytes BaseV4(std::u16string_view name, int32_t type = 0, uint32_t flags = 0) {
  return RecordBytes()
      .Head(u"VQ_ABObj_Constructor", 4)
      .WS(name)
      .U32(100)
      .Head(u"ZQK_RenderObjData", 1)
      .WS(kId)
      .Head(u"ZQK_SmartTiming", 1)
      .I32(type).I32(0).U32(flags)
      .Append(ContinuesRecord());
}

// The scene-object base at version 1: the name only.
inline RecordBytes BaseV1(std::u16string_view name) {
  return RecordBytes().Head(u"VQ_ABObj_Constructor", 1).WS(name);
}

// "VQ_Sound_Ctrl" at version 3 (or 0, 4: no old timeline) before `base`.
inline RecordBytes Ctrl(int32_t version, uint32_t volume, uint32_t pan, const RecordBytes& base) {
  return RecordBytes().Head(u"VQ_Sound_Ctrl", version).U32(volume).U32(pan).Append(base);
}

// "VQ_Sound_Ctrl" at version 1 or 2 with the old timeline: type, shortest and longest off time.
inline RecordBytes LegacyCtrl(int32_t version, uint32_t volume, uint32_t pan, int32_t type,
                              uint32_t a, uint32_t b, const RecordBytes& base) {
  return RecordBytes()
      .Head(u"VQ_Sound_Ctrl", version)
      .U32(volume).U32(pan)
      .I32(type).U32(a).U32(b)
      .Append(base);
}

inline RecordBytes Wav(std::u16string_view path, int64_t key, const RecordBytes& ctrl) {
  return RecordBytes()
      .Head(u"VQ_WAV_Constructor", 1)
      .WS(path)
      .U32(static_cast<uint32_t>(key & 0xFFFFFFFF))
      .U32(static_cast<uint32_t>(static_cast<uint64_t>(key) >> 32))
      .Append(ctrl);
}

inline RecordBytes Mp3(const std::vector<uint8_t>& bytes, std::u16string_view name,
                       const RecordBytes& ctrl) {
  RecordBytes b;
  b.Head(u"VQ_MP3_Constructor", 1).I32(static_cast<int32_t>(bytes.size()));
  for (uint8_t v : bytes) b.Byte(v);
  return b.WS(name).Append(ctrl);
}

}  // namespace soundbytes
