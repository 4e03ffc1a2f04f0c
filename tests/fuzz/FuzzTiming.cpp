// libFuzzer target over visibility timing and the scene-object base, read from untrusted
// bytes, and over the path walkers on arbitrary samples. The first byte picks the form:
//   0  a timing holder's body, then 120 frames of the object's render object
//   1  an old visibility record (the second byte is its version), converted and stepped
//   2  a scene object whose record is only the base records, read through the registry
//   3  path samples and walker moves made of the input's floats
// A VQ_Error ends a run as a bad file would. A crash, a sanitizer report, a walk that does not
// end, or a timeline value outside 0..1 is a finding.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "base/VQ_Error.h"
#include "scene/io/ResourceBuffer.h"
#include "scene/io/VQ_IOF_W.h"
#include "scene/objects/VQ_ABObj.h"
#include "scene/objects/VQ_DocumentContext.h"
#include "scene/paths/PathSampling.h"
#include "scene/paths/ZQK_PathCursor.h"
#include "scene/paths/ZQK_PingPongWalker.h"
#include "scene/registry/Registries.h"
#include "scene/timing/VQ_TimeLineControl.h"
#include "scene/timing/ZQK_SmartTiming.h"

namespace {

class FuzzObj : public VQ_ABObj_Constructor {
 public:
  FuzzObj() = default;
  FuzzObj(const FuzzObj&) = default;
  bool Read(VQ_Archive& ar, int32_t) {
    zqk_string name;
    int32_t version = 0;
    ar->ReadRecordHead(name, version);
    return VQ_ABObj_Constructor::Read(ar, version);
  }
  bool Write(VQ_Archive& ar) override {
    ar->WriteRecordHead(u"FuzzObj", 1);
    return WriteABObjConstructor(ar, *this);
  }
  ZQK_RenderObj* CreateRenderObject() override;
};

class FuzzRenderObj : public VQ_ABObj {
 public:
  explicit FuzzRenderObj(FuzzObj* clone) : VQ_ABObj(clone) {}
  void Draw(VQ_2D_Light*) override {}
  void Update(double) override {}
};

ZQK_RenderObj* FuzzObj::CreateRenderObject() { return new FuzzRenderObj(new FuzzObj(*this)); }

void CheckUnit(float v) {
  if (!(v >= 0.0f && v <= 1.0f)) __builtin_trap();
}

// Builds the object's render object in a document, binds its timeline and plays it.
void Play(VQ_ABObj_Constructor& object) {
  VQ_DocumentContext document;
  VQ_DocumentContext::Scope scope(&document);
  std::unique_ptr<ZQK_RenderObj> render(object.CreateRenderObject());
  ZQK_SmartTiming* holder = render->GetTiming();
  if (holder->Current() != nullptr) holder->Current()->Bind();
  float t = 0;
  for (int frame = 0; frame < 120; ++frame) {
    t += frame == 60 ? -1.5f : 1.0f / 30.0f;  // one restart in the middle
    render->Advance(t);
    if (ZQK_Timing* timeline = holder->Current()) {
      CheckUnit(timeline->GetValue());
      CheckUnit(timeline->GetProgress());
    }
  }
  render->Reset();
  VQ_Archive out(new VQ_IOF_W());
  object.Write(out);
}

float FloatAt(const uint8_t* data, size_t size, size_t& pos) {
  float f = 0;
  if (pos + 4 <= size) std::memcpy(&f, data + pos, 4);
  pos += 4;
  return f;
}

void Walk(const uint8_t* data, size_t size) {
  size_t pos = 0;
  const size_t n = size > 0 ? data[0] % 24 : 0;
  pos = 1;
  std::vector<base::Vec3> points, tangents;
  for (size_t i = 0; i < n; ++i) {
    base::Vec3 p{FloatAt(data, size, pos), FloatAt(data, size, pos), 0};
    points.push_back(p);
    tangents.push_back(i > 0 ? p - points[i - 1] : base::Vec3{1, 0, 0});
  }
  std::vector<ZQK_PathSample> samples;
  BuildPathSamples(points, tangents, samples);
  ZQK_PathCursor cursor(&samples);
  ZQK_PingPongWalker walker;
  std::vector<base::Vec3> smooth;
  BuildPlainPolyline(points, true, smooth);
  base::Vec3 a, b;
  while (pos < size) {
    const uint8_t op = data[pos++];
    const float d = FloatAt(data, size, pos);
    switch (op % 7) {
      case 0: cursor.Seek(d, 1.0f, a, b); break;
      case 1: cursor.Advance(d, -0.5f, a, b); break;
      case 2: {
        float left = d;
        size_t steps = 0;
        while (cursor.Step(left, a, b))
          if (++steps > samples.size()) __builtin_trap();  // a step that never ends
        break;
      }
      case 3: cursor.MoveBy(d, a, b); break;
      case 4: cursor.SegmentsAhead(d); break;
      case 5:
        walker.distanceToGo += d;
        walker.Advance(op & 0x80 ? smooth : points, a);
        break;
      default: cursor.Rewind(); PathPointAt(samples, d, static_cast<int>(op), a, b); break;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  RegisterSceneClasses();
  RegisterClass<FuzzObj>(SceneObjectRegistry(), u"FuzzObj");
  const uint8_t form = data[0] % 4;
  if (form == 3) {
    Walk(data + 1, size - 1);
    return 0;
  }
  ResourceBuffer buffer;
  buffer.SetMemory(data + 2, size - 2);
  VQ_Archive ar(new VQ_IOF_R<ResourceBuffer>(&buffer));
  try {
    if (form == 0) {
      FuzzObj object;
      object.timing.ReadBody(ar);
      Play(object);
    } else if (form == 1) {
      VQ_TimeLineControl control;
      control.Read(ar, data[1]);
      FuzzObj object;
      control.ConvertInto(object.timing);
      Play(object);
    } else {
      std::unique_ptr<VQ_ABObj_Constructor> object(VQ_ABObj_Constructor::ReadByName(ar));
      if (object) Play(*object);
    }
  } catch (const VQ_Error&) {
  }
  return 0;
}
