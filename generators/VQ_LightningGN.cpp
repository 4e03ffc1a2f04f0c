// The string generator and the lightning bolt (see VQ_LightningGN.h).
#include "generators/VQ_LightningGN.h"

#include <algorithm>
#include <cmath>

#include "generators/GenCommon.h"
#include "generators/MaskPass.h"
#include "generators/base/VQ_ParticlesObj.h"
#include "gfx/Log.h"
#include "scene/timing/TimeLines.h"
#include "scene/util/ValueNoise.h"

namespace {

base::Vec3 Midpoint(base::Vec3 a, base::Vec3 b) { return (a + b) * 0.5f; }

// The unit vector from b to a, or 0 when they coincide.
base::Vec3 Away(base::Vec3 a, base::Vec3 b) {
  const base::Vec3 d = a - b;
  const float length = base::Vec3Length(d);
  return length > 0.0f ? d * (1.0f / length) : base::Vec3{};
}

void SetUv(VQ_GenQuad& quad, float u0, float u1, bool capStart) {
  // A ribbon runs from (u0, 1)/(u0, 0) to (u1, 1)/(u1, 0); the start cap's v runs the other way
  // because it is laid out backwards from its point.
  const float v0 = capStart ? 0.0f : 1.0f, v1 = capStart ? 1.0f : 0.0f;
  quad.v[0].u = u0;
  quad.v[0].v = v0;
  quad.v[1].u = u0;
  quad.v[1].v = v1;
  quad.v[2].u = u1;
  quad.v[2].v = v0;
  quad.v[3].u = u1;
  quad.v[3].v = v1;
}

void JoinEnds(VQ_GenQuad& a, VQ_GenQuad& next) {
  for (int k = 0; k < 2; ++k) {
    DX_V::PCT& end = a.v[2 + k];
    DX_V::PCT& start = next.v[k];
    const float x = (end.x + start.x) * 0.5f, y = (end.y + start.y) * 0.5f,
                z = (end.z + start.z) * 0.5f;
    end.x = start.x = x;
    end.y = start.y = y;
    end.z = start.z = z;
  }
}

// Ends (two per list) and segments of a bolt, branches included.
void CountBolt(const std::vector<VQ_BoltPoint>& points, int& ends, int& segments) {
  if (points.empty()) return;
  ends += 2;
  segments += static_cast<int>(points.size()) - 1;
  for (const VQ_BoltPoint& p : points) CountBolt(p.branch, ends, segments);
}

}  // namespace

// ---- the string generator ----

bool VQ_StringGenerator::Write(VQ_Archive& ar) {
  ar->WriteRecordHead(u"VQ_StringGenerator", kVersion);
  for (const base::Vec3& p : {start.value, end.value}) {
    ar->Write(p.x);
    ar->Write(p.y);
    ar->Write(p.z);
  }
  return VQ_TexParticleGenerator::Write(ar);
}

bool VQ_StringGenerator::Read(VQ_Archive& ar, int32_t) {
  for (MediaParamT<base::Vec3>* p : {&start, &end}) {
    base::Vec3 at;
    ar->Read(at.x);
    ar->Read(at.y);
    ar->Read(at.z);
    p->value = at;
  }
  zqk_string base_name;
  int32_t base_version = 0;
  ar->ReadRecordHead(base_name, base_version);
  return VQ_TexParticleGenerator::Read(ar, base_version);
}

// ---- lightning ----

VQ_LightningGN::VQ_LightningGN() {
  jaggedness.SetScale(0.004f, 0.0f);
  branchLength.SetScale(0.01f, 0.0f);
  branchAngle.SetScale(0.015707964f, 0.0f);
  taper.SetScale(-0.01f, 1.0f);
  flicker.SetScale(0.01f, 0.0f);
}

bool VQ_LightningGN::Write(VQ_Archive& ar) {
  ar->WriteRecordHead(u"VQ_LightningGN", kVersion);
  ar->Write(coreWidth.value);
  ar->Write(subdivisions.value);
  ar->Write(jaggedness.value);
  ar->Write(seed.value);
  ar->Write(branchLength.value);
  ar->Write(branchAngle.value);
  ar->Write(taper.value);
  ar->Write(branches.value);
  ar->Write(subBranches.value);
  ar->Write(twigs.value);
  ar->Write(flicker.value);
  ar->Write(glowWidth.value);
  ar->Write(static_cast<int32_t>(random.value));
  return VQ_StringGenerator::Write(ar);
}

bool VQ_LightningGN::Read(VQ_Archive& ar, int32_t version) {
  uint32_t v[10] = {};
  for (uint32_t& x : v) ar->Read(x);
  coreWidth.value = v[0];
  subdivisions.value = v[1];
  jaggedness.SetValue(v[2], nullptr);
  seed.value = v[3];
  branchLength.SetValue(v[4], nullptr);
  branchAngle.SetValue(v[5], nullptr);
  taper.SetValue(v[6], nullptr);
  branches.value = v[7];
  subBranches.value = v[8];
  twigs.value = v[9];
  uint32_t o[7] = {};
  if (version < 2)
    for (uint32_t& x : o) ar->Read(x);
  uint32_t flick = 0, glow = 0;
  int32_t at_random = 0;
  ar->Read(flick);
  ar->Read(glow);
  ar->Read(at_random);
  flicker.SetValue(flick, nullptr);
  glowWidth.value = glow;
  random.value = at_random;
  zqk_string base_name;
  int32_t base_version = 0;
  ar->ReadRecordHead(base_name, base_version);
  VQ_StringGenerator::Read(ar, base_version);
  if (version < 2) {
    // The old record kept its own on/off times: they become a random timeline.
    auto* timeline =
        static_cast<ZQK_RandomTimeLine*>(ZQK_Timing::CreateByName(u"ZQK_RandomTimeLine"));
    if (timeline != nullptr) {
      ZQK_RandomTimes& times = timeline->times;
      times.waitRange.min.value = o[3] / 10;
      times.waitRange.max.value = o[4] / 10;
      times.onRange.min.value = o[2] / 10;
      times.onRange.max.value = o[2] / 10;
      times.fadeIn.SetValue(o[0] / 10);
      times.fadeIn.NotifyAll(nullptr);
      times.fadeOut.SetValue(o[1] / 10);
      times.fadeOut.NotifyAll(nullptr);
      timing.value = 1;
      timing.SetTiming(timeline);
    }
  }
  return true;
}

void VQ_LightningGN::SpawnInstance() { SpawnAdopted(*this); }

int VQ_LightningGN::LibraryEffectId() const { return kMaskEffectId; }

int VQ_LightningGN::DrawsToLightMap() { return PassesReady() ? 1 : 0; }

void VQ_LightningGN::AttachRenderObject(VQ_ParticlesObj* object) {
  VQ_TexParticleGenerator::AttachRenderObject(object);
  GenerateBolt();
  CreateRenderTarget();
  object->SetLayerCount(3);
}

void VQ_LightningGN::Update(double time, VQ_ParticlesObj* object) {
  lastTime = time;
  if (TimelineState(*this) == ZQK_Timing::kOff) {
    generated = false;
  } else if (!generated) {
    GenerateBolt();
    generated = true;
  }
  LayOutBolt(object);
}

int VQ_LightningGN::Draw() { return random.value == 0 ? stream_.Next() : base::Rand(); }

void VQ_LightningGN::GenerateBolt() {
  if (random.value == 0) stream_.Seed(seed.value);
  bolt.clear();
  points_ = 0;
  std::vector<PlanEntry> tops;
  const uint32_t top_count = std::min(branches.value, kMaxBranches);
  if (top_count > 0) {
    std::vector<PlanEntry> subs(std::min(subBranches.value, kMaxBranches));
    if (!subs.empty()) {
      const uint32_t twig_count = std::min(twigs.value, kMaxBranches);
      for (uint32_t i = 0; i < twig_count; ++i)
        subs[static_cast<size_t>(Draw()) % subs.size()].children.emplace_back();
    }
    tops.resize(top_count);
    for (PlanEntry& sub : subs)
      tops[static_cast<size_t>(Draw()) % tops.size()].children.push_back(std::move(sub));
  }
  const int passes = static_cast<int>(std::min<unsigned>(subdivisions.value, kMaxSubdivisions));
  GenerateBranch(start.value, end.value, bolt, passes, 1.0f, tops, 1.0f);
}

void VQ_LightningGN::GenerateBranch(base::Vec3 from, base::Vec3 to,
                                    std::vector<VQ_BoltPoint>& points, int passes, float width,
                                    std::vector<PlanEntry>& plan, float along) {
  std::vector<base::Vec3> line{from, to};
  const float jagged = jaggedness.result;
  for (int pass = 0; pass < passes; ++pass) {
    std::vector<base::Vec3> next;
    next.reserve(line.size() * 2 - 1);
    for (size_t i = 0; i + 1 < line.size(); ++i) {
      const base::Vec3 a = line[i], b = line[i + 1];
      const base::Vec3 d = b - a;
      const base::Vec3 n{d.y, -d.x, 0.0f};
      const float k = static_cast<float>(Draw()) / static_cast<float>(base::kRandMax) * jagged;
      const float s = (Draw() & 1) != 0 ? -1.0f : 1.0f;
      next.push_back(a);
      next.push_back(Midpoint(a, b) + n * (k * s));
    }
    next.push_back(line.back());
    line.swap(next);
  }
  // Corner cutting: the first point stays, every segment gives its points at 0.33 and 0.67
  // (the first segment only the latter).
  points.clear();
  points.reserve(2 * (line.size() - 1));
  points.push_back(VQ_BoltPoint{line[0], width, 0.0f, {}});
  for (size_t j = 1; j < line.size(); ++j) {
    const base::Vec3 a = line[j - 1], d = line[j] - line[j - 1];
    if (j > 1) points.push_back(VQ_BoltPoint{a + d * 0.33f, width, 0.0f, {}});
    points.push_back(VQ_BoltPoint{a + d * 0.67f, width, 0.0f, {}});
  }
  points_ += points.size();
  const size_t count = points.size();
  for (PlanEntry& entry : plan) entry.index = Draw() % static_cast<int>(count);

  const base::Vec3 m = Away(from, to);
  const base::Vec3 p{m.y, -m.x, 0.0f};
  const float taper_factor = taper.result;
  const float cosine = std::cos(branchAngle.result), sine = std::sin(branchAngle.result);
  float v = taper_factor * width;
  for (size_t i = count; i-- > 0;) {
    VQ_BoltPoint& point = points[i];
    point.width = v;
    point.along = along * static_cast<float>(count - 1 - i) / static_cast<float>(count - 1);
    auto entry = std::find_if(plan.begin(), plan.end(),
                              [i](const PlanEntry& e) { return e.index == static_cast<int>(i); });
    if (entry != plan.end()) {
      if (points_ >= kMaxPoints) {
        if (!pointsLogged_) {
          pointsLogged_ = true;
          gfx::Log(Describe() + ": the bolt holds " + std::to_string(points_) +
                   " points; further branches are left out");
        }
      } else {
        const base::Vec3 e = to - point.position;
        const float length = base::Vec3Length(e);
        const float s = (Draw() & 1) != 0 ? -1.0f : 1.0f;
        const float r = static_cast<float>(Draw()) / static_cast<float>(base::kRandMax) * 0.5f +
                        0.5f;
        const base::Vec3 branch_end =
            point.position + (e * cosine + p * (sine * s * length)) * (r * branchLength.result);
        GenerateBranch(point.position, branch_end, point.branch, passes - 1, point.width,
                       entry->children, point.along);
      }
    }
    v += (1.0f - taper_factor) * width / static_cast<float>(count);
    if (v > 1.0f) v = 1.0f;
  }
}

float VQ_LightningGN::FlickerNoise() const {
  return static_cast<float>(PerlinNoise1D(4, lastTime * 1000.0, 75.0, 0.5));
}

float VQ_LightningGN::Brightness(float along, float noise) const {
  const float x = TimelineValue(*this);
  switch (TimelineState(*this)) {
    case ZQK_Timing::kFadingOut:
      return x * x;
    case ZQK_Timing::kOn:
      return 1.0f - (noise + 1.0f) * flicker.result / 2.0f;
    case ZQK_Timing::kFadingIn:
      return x > 1.0f - along ? 1.0f : (x + along - 0.666f) * 3.0f;
    default:
      return x;
  }
}

float VQ_LightningGN::LightningBrightness(float along) const {
  return Brightness(along, FlickerNoise());
}

VQ_LightningGN::Segment VQ_LightningGN::SegmentQuads(const VQ_BoltPoint& a,
                                                     const VQ_BoltPoint& b) const {
  Segment s;
  const base::Vec3 d = b.position - a.position;
  const float length = base::Vec3Length(d);
  const float core = static_cast<float>(coreWidth.value);
  const float glow = static_cast<float>(glowWidth.value);
  QuadAlongSegment(s.core, a.position, d, length, a.width * core, b.width * core);
  QuadAlongSegment(s.glow, a.position, d, length, a.width * glow, b.width * glow);
  s.uStep = core != 0.0f ? length / core * b.width : 0.0f;
  return s;
}

void VQ_LightningGN::LayOutBolt(VQ_ParticlesObj* object) {
  if (object == nullptr || object->LayerCount() < 3) return;
  int ends = 0, segments = 0;
  CountBolt(bolt, ends, segments);
  object->SetQuadCount(0, ends + segments);
  object->SetQuadCount(1, segments);
  object->SetQuadCount(2, ends);
  if (!LockLayers(*object, {0, 1, 2})) return;
  Counters counters;
  LayOutBranch(bolt, object, counters, 0.0f, FlickerNoise());
  UnlockLayers(*object, {0, 1, 2});
}

void VQ_LightningGN::LayOutBranch(const std::vector<VQ_BoltPoint>& points,
                                  VQ_ParticlesObj* object, Counters& counters, float u0,
                                  float noise) const {
  if (points.size() < 2) return;
  float aspect = 1.0f;
  if (!textureSets.empty() && textureSets[0].width != 0)
    aspect = static_cast<float>(textureSets[0].height) / static_cast<float>(textureSets[0].width);
  const float core = static_cast<float>(coreWidth.value);
  const float glow = static_cast<float>(glowWidth.value);
  auto colored = [&](const ColorAlphaParam& color, const VQ_BoltPoint& at) {
    return GenColorOf(color, std::clamp(Brightness(at.along, noise), 0.0f, 1.0f));
  };
  const size_t n = points.size() - 1;
  const VQ_BoltPoint& first = points.front();
  const VQ_BoltPoint& last = points.back();

  for (const VQ_BoltPoint* end : {&first, &last}) {
    VQ_GenQuad quad;
    const float side = end->width * glow;
    QuadCentred(quad, end->position.x, end->position.y, end->position.z, side, side);
    quad.SetColor(colored(secondary, *end));
    object->WriteQuad(2, counters.ends++, quad);
  }
  if (!first.branch.empty()) LayOutBranch(first.branch, object, counters, 0.0f, noise);

  Segment segment = SegmentQuads(points[0], points[1]);
  {
    const float h = first.width * core;
    VQ_GenQuad cap;
    QuadAlongSegment(cap, first.position, Away(first.position, points[1].position) * (h / 2.0f),
                     h / 2.0f, h, h);
    SetUv(cap, u0, u0 + aspect / 2.0f, true);
    const uint32_t lit = colored(primary, first);
    cap.v[0].color = cap.v[1].color = lit;
    cap.v[2].color = cap.v[3].color = lit & 0x00FFFFFFu;
    object->WriteQuad(0, counters.core++, cap);
  }
  float u = u0;
  for (size_t k = 1; k <= n; ++k) {
    const VQ_BoltPoint& from = points[k - 1];
    const VQ_BoltPoint& at = points[k];
    const float z = aspect * segment.uStep;
    SetUv(segment.core, u, u + z, false);
    SetUv(segment.glow, u, u + z, false);
    if (!at.branch.empty()) LayOutBranch(at.branch, object, counters, 0.0f, noise);
    segment.core.SetColor(colored(primary, from));
    segment.glow.SetColor(colored(secondary, from));
    Segment next;
    if (k < n) {
      next = SegmentQuads(at, points[k + 1]);
      JoinEnds(segment.core, next.core);
      JoinEnds(segment.glow, next.glow);
    } else {
      const float h = at.width * core;
      VQ_GenQuad cap;
      QuadAlongSegment(cap, at.position, Away(at.position, from.position) * (0.7f * h), 0.7f * h,
                       h, h);
      SetUv(cap, u + z, u + z + 0.7f * aspect, false);
      const uint32_t lit = colored(primary, from);
      cap.v[0].color = cap.v[1].color = lit;
      cap.v[2].color = cap.v[3].color = lit & 0x00FFFFFFu;
      object->WriteQuad(0, counters.core++, cap);
    }
    object->WriteQuad(0, counters.core++, segment.core);
    object->WriteQuad(1, counters.glow++, segment.glow);
    u += z;
    segment = next;
  }
}

void VQ_LightningGN::Render(VQ_2D_Light* layer, VQ_ParticlesObj* object) {
  DrawTwoMasks(*this, layer, object, {{0, 0}}, {{1, 0}});
}
