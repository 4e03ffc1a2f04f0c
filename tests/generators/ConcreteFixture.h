// Test support for the concrete generators: a timeline the test sets, the vertices a layer
// holds, and the base records our writer makes for default objects (the tails of hand-written
// records).
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "generators/base/VQ_StaticGenerator.h"
#include "generators/base/VQ_ParticlesObj.h"
#include "scene/timing/ZQK_Timing.h"
#include "tests/generators/GeneratorFixture.h"
#include "tests/slides/SceneBytes.h"

// A timeline whose value, state and cycle length the test sets.
class SetTimeline : public ZQK_Timing {
 public:
  explicit SetTimeline(float v, int s = kOn, float cycle = 0.0f) : cycle_(cycle) {
    value = v;
    state = s;
  }
  float GetCycleLength() const override { return cycle_; }

 private:
  float cycle_;
};

// Gives the object a SetTimeline as its current timeline of type `type`; returns it.
template <class T>
SetTimeline* GiveTimeline(T& object, float value, int state = ZQK_Timing::kOn, int type = 1,
                          float cycle = 0.0f) {
  auto* timeline = new SetTimeline(value, state, cycle);
  object.timing.value = type;
  object.timing.SetTiming(timeline);
  return timeline;
}

// The vertices of the quads in use of a layer.
inline std::vector<DX_V::PCT> Vertices(VQ_ParticlesObj& object, int layer) {
  std::vector<DX_V::PCT> out;
  auto& buffer = object.GetLayer(layer).vertices;
  const DX_V::PCT* v = buffer.Lock();
  if (v == nullptr) return out;
  out.assign(v, v + 4 * object.QuadCount(layer));
  buffer.Unlock();
  return out;
}

inline bool AllFinite(const std::vector<DX_V::PCT>& vertices) {
  for (const DX_V::PCT& v : vertices)
    if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z) || !std::isfinite(v.u) ||
        !std::isfinite(v.v))
      return false;
  return true;
}

// A render object around a clone of `generator` and the clone, typed.
template <class T>
struct Attached {
  explicit Attached(const T& generator)
      : object(std::make_unique<VQ_ParticlesObj>(static_cast<VQ_ParticleGenerator*>(
            generator.Clone()))) {}
  T& gen() { return *static_cast<T*>(object->Generator()); }
  std::unique_ptr<VQ_ParticlesObj> object;
};

// The records our writer makes of a default textured generator and of a default static
// generator: the base records that end the hand-written records.
inline scenebytes::Bytes TexTail() {
  Concrete<VQ_TexParticleGenerator> g;
  return Written(g);
}
inline scenebytes::Bytes StaticTail() {
  Concrete<VQ_StaticGenerator> g;
  return Written(g);
}

// Reads a record (head and body) into a new T; every byte must be read.
template <class T>
std::unique_ptr<T> ReadRecord(const scenebytes::Bytes& bytes) {
  fixture::Reader in(fixture::Source::Memory, bytes);
  const int32_t version = in.ar()->ReadRecordVersion();
  auto object = std::make_unique<T>();
  object->Read(in.ar(), version);
  EXPECT_EQ(in.ar()->BytesLeft(), 0u);
  return object;
}
