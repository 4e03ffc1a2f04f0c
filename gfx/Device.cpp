// The device front end: per-thread state machines, validation, tracing, resource creation,
// copies and the lost/reset protocol (see Device.h). Backends do the drawing.
#include "gfx/Device.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "gfx/Log.h"
#include "gfx/SurfaceCopy.h"

namespace gfx {
namespace {

std::atomic<uint64_t> gNextDeviceId{1};
std::atomic<uint64_t> gNextThreadSerial{1};

uint64_t ThreadSerial() {
  thread_local const uint64_t serial = gNextThreadSerial.fetch_add(1);
  return serial;
}

// Forgets this thread's state in every device still alive when the thread ends.
struct ThreadExit {
  std::vector<std::weak_ptr<DeviceCore>> cores;
  ~ThreadExit() {
    for (auto& w : cores)
      if (auto core = w.lock()) core->ForgetThread(ThreadSerial());
  }
};

struct StateCache {
  uint64_t device = 0;
  ContextState* state = nullptr;
};
thread_local StateCache tCache;

std::string Hex(uint32_t v) {
  char b[16];
  std::snprintf(b, sizeof b, "0x%X", v);
  return b;
}

std::string Num(float f) {
  char b[32];
  std::snprintf(b, sizeof b, "%g", static_cast<double>(f));
  return b;
}


template <class T, class... R>
std::string Args(const T& first, const R&... rest) {
  std::ostringstream o;
  o << first;
  ((o << ", " << rest), ...);
  return o.str();
}

std::string Call(const char* name, const std::string& args) {
  return std::string(name) + "(" + args + ")";
}

std::string SurfaceName(const Surface* s) {
  if (!s) return "null";
  const SurfaceDesc d = s->Desc();
  return "#" + std::to_string(s->Container().Serial()) + "." + std::to_string(s->Level()) + " " +
         std::to_string(d.width) + "x" + std::to_string(d.height);
}

std::string TextureName(const Texture* t) {
  return t ? "#" + std::to_string(t->Serial()) : "null";
}

std::string MatrixText(const base::Matrix& m) {
  std::string s = "[";
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) s += (r || c ? " " : "") + Num(m.m[r][c]);
  return s + "]";
}

uint32_t LevelCountFor(uint32_t w, uint32_t h) {
  uint32_t n = 1;
  while (w > 1 || h > 1) {
    w = std::max(1u, w / 2);
    h = std::max(1u, h / 2);
    ++n;
  }
  return n;
}

bool IsDepthFormat(Format f) { return f == Format::D24S8 || f == Format::D24X8 || f == Format::D16; }

Rect WholeRect(const SurfaceDesc& d) {
  return {0, 0, static_cast<int32_t>(d.width), static_cast<int32_t>(d.height)};
}

bool RectInside(const Rect& r, const SurfaceDesc& d) {
  return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom &&
         r.right <= static_cast<int32_t>(d.width) && r.bottom <= static_cast<int32_t>(d.height);
}

}  // namespace

// --- Trace ---

void Trace::Add(std::string call, std::shared_ptr<const ContextState> state) {
  std::lock_guard lock(mutex_);
  entries_.push_back({std::move(call), std::move(state)});
}

std::vector<TraceEntry> Trace::Entries() const {
  std::lock_guard lock(mutex_);
  return entries_;
}

std::vector<std::string> Trace::Calls() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> out;
  out.reserve(entries_.size());
  for (const auto& e : entries_) out.push_back(e.call);
  return out;
}

std::vector<TraceEntry> Trace::Find(const std::string& prefix) const {
  std::lock_guard lock(mutex_);
  std::vector<TraceEntry> out;
  for (const auto& e : entries_)
    if (e.call.compare(0, prefix.size(), prefix) == 0) out.push_back(e);
  return out;
}

void Trace::Clear() {
  std::lock_guard lock(mutex_);
  entries_.clear();
}

// --- DeviceCore ---

DeviceCore::DeviceCore(std::unique_ptr<Backend> backend, const PresentParams& params,
                       const DeviceOptions& options)
    : backend_(std::move(backend)), options_(options), id_(gNextDeviceId.fetch_add(1)),
      params_(params) {}

DeviceCore::~DeviceCore() {
  states_.clear();
  backBuffer_.Reset();
  autoDepth_.Reset();
}

PresentParams DeviceCore::Params() const {
  std::lock_guard lock(mutex_);
  return params_;
}

Ptr<Surface> DeviceCore::BackBuffer() const {
  std::lock_guard lock(mutex_);
  return backBuffer_;
}

Ptr<Surface> DeviceCore::AutoDepth() const {
  std::lock_guard lock(mutex_);
  return autoDepth_;
}

void DeviceCore::MakeSurfaces() {
  const PresentParams p = Params();
  Result r = Result::Ok;
  Ptr<Texture> bb = NewTexture(std::max(1u, p.backBufferWidth), std::max(1u, p.backBufferHeight),
                               1, kUsageRenderTarget, p.backBufferFormat, Pool::Default, true,
                               false, &r);
  Ptr<Texture> ds;
  if (p.enableAutoDepthStencil)
    ds = NewTexture(std::max(1u, p.backBufferWidth), std::max(1u, p.backBufferHeight), 1,
                    kUsageDepthStencil, p.autoDepthStencilFormat, Pool::Default, true, false, &r);
  std::lock_guard lock(mutex_);
  backBuffer_ = bb ? bb->GetSurfaceLevel(0) : nullptr;
  autoDepth_ = ds ? ds->GetSurfaceLevel(0) : nullptr;
}

void DeviceCore::DefaultsFor(ContextState& s) const {
  const PresentParams p = Params();
  s.SetDefaults(p.enableAutoDepthStencil);
  for (auto& rt : s.renderTargets) rt.Reset();
  s.renderTargets[0] = BackBuffer();
  s.depthStencil = AutoDepth();
  s.viewport = Viewport{0, 0, p.backBufferWidth, p.backBufferHeight, 0, 1};
  s.scissor = Rect{0, 0, static_cast<int32_t>(p.backBufferWidth),
                   static_cast<int32_t>(p.backBufferHeight)};
}

ContextState& DeviceCore::ThreadState() {
  if (tCache.device == id_) return *tCache.state;
  const uint64_t serial = ThreadSerial();
  ContextState* state;
  bool created = false;
  {
    std::lock_guard lock(mutex_);
    auto& slot = states_[serial];
    if (!slot) {
      slot = std::make_unique<ContextState>();
      created = true;
    }
    state = slot.get();
  }
  if (created) {
    DefaultsFor(*state);
    thread_local ThreadExit exitHook;
    exitHook.cores.push_back(weak_from_this());
  }
  tCache = {id_, state};
  return *state;
}

void DeviceCore::ForgetThread(uint64_t threadSerial) {
  std::unique_ptr<ContextState> gone;
  {
    std::lock_guard lock(mutex_);
    auto it = states_.find(threadSerial);
    if (it != states_.end()) {
      gone = std::move(it->second);
      states_.erase(it);
    }
  }
  if (tCache.device == id_) tCache = {};
  gone.reset();  // drops the state's references while the thread's context still exists
  backend_->ReleaseThread();
}

Result DeviceCore::ResetLocked(const PresentParams& params) {
  {
    std::lock_guard lock(mutex_);
    params_ = params;
    backBuffer_.Reset();
    autoDepth_.Reset();
  }
  backend_->OnReset(params);
  MakeSurfaces();
  std::vector<ContextState*> all;
  {
    std::lock_guard lock(mutex_);
    for (auto& [serial, s] : states_) all.push_back(s.get());
  }
  for (ContextState* s : all) DefaultsFor(*s);
  return Result::Ok;
}

Ptr<Texture> DeviceCore::NewTexture(uint32_t w, uint32_t h, uint32_t levels, uint32_t usage,
                                    Format f, Pool pool, bool standalone, bool counted,
                                    Result* result) {
  Result dummy;
  Result& r = result ? *result : dummy;
  const Caps caps = backend_->GetCaps();
  if (w == 0 || h == 0 || w > caps.maxTextureWidth || h > caps.maxTextureHeight) {
    Log("CreateTexture: size " + std::to_string(w) + "x" + std::to_string(h) + " refused");
    r = Result::InvalidCall;
    return nullptr;
  }
  if (FormatBytes(f) == 0) {
    Log(std::string("CreateTexture: format ") + FormatName(f) + " refused");
    r = Result::InvalidCall;
    return nullptr;
  }
  if ((usage & (kUsageRenderTarget | kUsageDepthStencil)) && pool != Pool::Default) {
    Log("CreateTexture: render targets and depth surfaces live in the default pool");
    r = Result::InvalidCall;
    return nullptr;
  }
  const ResourceType type = standalone ? ResourceType::Surface : ResourceType::Texture;
  if (!backend_->SupportsFormat(f, usage, type)) {
    Log(std::string("CreateTexture: format ") + FormatName(f) + " not available");
    r = Result::NotAvailable;
    return nullptr;
  }
  const uint32_t full = LevelCountFor(w, h);
  if (levels == 0 || levels > full) levels = full;
  Ptr<Texture> t(new Texture(shared_from_this(), w, h, levels, usage, f, pool, standalone,
                             counted));
  t->SetNative(backend_->CreateTexture(*t));
  r = Result::Ok;
  return t;
}

Ptr<VertexBuffer> DeviceCore::NewVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf,
                                              Pool pool, Result* result) {
  Result dummy;
  Result& r = result ? *result : dummy;
  constexpr uint32_t kMaxBuffer = 256u << 20;
  if (length == 0 || length > kMaxBuffer) {
    Log("CreateVertexBuffer: length " + std::to_string(length) + " refused");
    r = Result::InvalidCall;
    return nullptr;
  }
  BufferDesc d;
  d.format = Format::VertexData;
  d.type = ResourceType::VertexBuffer;
  d.usage = usage;
  d.pool = pool;
  d.size = length;
  d.fvf = fvf;
  Ptr<VertexBuffer> b(new VertexBuffer(shared_from_this(), d));
  b->SetNative(backend_->CreateBuffer(*b));
  r = Result::Ok;
  return b;
}

Ptr<IndexBuffer> DeviceCore::NewIndexBuffer(uint32_t length, uint32_t usage, Format f, Pool pool,
                                            Result* result) {
  Result dummy;
  Result& r = result ? *result : dummy;
  constexpr uint32_t kMaxBuffer = 256u << 20;
  if (length == 0 || length > kMaxBuffer || (f != Format::Index16 && f != Format::Index32)) {
    Log("CreateIndexBuffer: length " + std::to_string(length) + " or format refused");
    r = Result::InvalidCall;
    return nullptr;
  }
  BufferDesc d;
  d.format = f;
  d.type = ResourceType::IndexBuffer;
  d.usage = usage;
  d.pool = pool;
  d.size = length;
  Ptr<IndexBuffer> b(new IndexBuffer(shared_from_this(), d));
  b->SetNative(backend_->CreateBuffer(*b));
  r = Result::Ok;
  return b;
}

Ptr<Shader> DeviceCore::NewShader(ShaderSource source) {
  Ptr<Shader> s(new Shader(shared_from_this(), std::move(source)));
  s->SetNative(backend_->CreateShader(*s));
  return s;
}

// --- Device ---

Device::Device(std::unique_ptr<Backend> backend, const PresentParams& params,
               const DeviceOptions& options)
    : core_(std::make_shared<DeviceCore>(std::move(backend), params, options)) {
  core_->GetBackend().Attach(*core_);
  core_->MakeSurfaces();
}

Device::~Device() {
  // Resources still held elsewhere keep the core (and the backend) alive. The states and the
  // device's own surfaces go now: they reference the core, which would otherwise never end.
  core_->ForgetThread(ThreadSerial());
  core_->Shutdown();
}

void DeviceCore::Shutdown() {
  std::map<uint64_t, std::unique_ptr<ContextState>> states;
  Ptr<Surface> bb, ds;
  {
    std::lock_guard lock(mutex_);
    states.swap(states_);
    bb = std::move(backBuffer_);
    ds = std::move(autoDepth_);
  }
  trace_.Clear();  // recorded states hold references too
}

const char* Device::BackendName() const { return core_->GetBackend().Name(); }

void Device::Record(std::string call, bool withState) const {
  if (!core_->Tracing()) return;
  core_->GetTrace().Add(std::move(call),
                        withState ? std::make_shared<ContextState>(S()) : nullptr);
}

void Device::TraceNote(const std::string& text) const {
  if (core_->Tracing()) core_->GetTrace().Add(text);
}

const ContextState& Device::State() const { return S(); }

Result Device::SetRenderState(RenderState state, uint32_t value) {
  const auto i = static_cast<uint32_t>(state);
  if (Tracing()) Record(Call("SetRenderState", Args(RenderStateName(state), value)));
  if (!IsRenderState(i)) {
    Log("SetRenderState: unknown state " + std::to_string(i));
    return Result::InvalidCall;
  }
  S().renderStates[i] = value;
  return Result::Ok;
}

Result Device::GetRenderState(RenderState state, uint32_t* value) const {
  const auto i = static_cast<uint32_t>(state);
  if (!value || !IsRenderState(i)) return Result::InvalidCall;
  *value = S().renderStates[i];
  return Result::Ok;
}

uint32_t Device::RenderStateValue(RenderState state) const {
  uint32_t v = 0;
  GetRenderState(state, &v);
  return v;
}

Result Device::SetSamplerState(uint32_t sampler, SamplerState state, uint32_t value) {
  const auto i = static_cast<uint32_t>(state);
  if (Tracing())
    Record(Call("SetSamplerState", Args(sampler, SamplerStateName(state), value)));
  if (sampler >= kMaxSamplers || i == 0 || i >= kSamplerStateCount) return Result::InvalidCall;
  S().samplerStates[sampler][i] = value;
  return Result::Ok;
}

Result Device::GetSamplerState(uint32_t sampler, SamplerState state, uint32_t* value) const {
  const auto i = static_cast<uint32_t>(state);
  if (!value || sampler >= kMaxSamplers || i == 0 || i >= kSamplerStateCount)
    return Result::InvalidCall;
  *value = S().samplerStates[sampler][i];
  return Result::Ok;
}

Result Device::SetTextureStageState(uint32_t stage, TextureStageState state, uint32_t value) {
  const auto i = static_cast<uint32_t>(state);
  if (Tracing())
    Record(Call("SetTextureStageState", Args(stage, StageStateName(state), Hex(value))));
  if (stage >= kMaxStages || i == 0 || i >= kStageStateCount) return Result::InvalidCall;
  S().stageStates[stage][i] = value;
  return Result::Ok;
}

Result Device::GetTextureStageState(uint32_t stage, TextureStageState state,
                                    uint32_t* value) const {
  const auto i = static_cast<uint32_t>(state);
  if (!value || stage >= kMaxStages || i == 0 || i >= kStageStateCount)
    return Result::InvalidCall;
  *value = S().stageStates[stage][i];
  return Result::Ok;
}

Result Device::SetTransform(TransformState state, const base::Matrix& m) {
  if (Tracing()) Record(Call("SetTransform", Args(TransformName(state), MatrixText(m))));
  base::Matrix* t = S().Transform(state);
  if (!t) return Result::InvalidCall;
  *t = m;
  return Result::Ok;
}

Result Device::GetTransform(TransformState state, base::Matrix* m) const {
  const base::Matrix* t = S().Transform(state);
  if (!t || !m) return Result::InvalidCall;
  *m = *t;
  return Result::Ok;
}

Result Device::MultiplyTransform(TransformState state, const base::Matrix& m) {
  base::Matrix* t = S().Transform(state);
  if (!t) return Result::InvalidCall;
  return SetTransform(state, m * *t);
}

Result Device::SetClipPlane(uint32_t index, const float plane[4]) {
  if (!plane || index >= kMaxClipPlanes) return Result::InvalidCall;
  if (Tracing())
    Record(Call("SetClipPlane",
                Args(index, Num(plane[0]), Num(plane[1]), Num(plane[2]), Num(plane[3]))));
  std::copy(plane, plane + 4, S().clipPlanes[index].begin());
  return Result::Ok;
}

Result Device::GetClipPlane(uint32_t index, float plane[4]) const {
  if (!plane || index >= kMaxClipPlanes) return Result::InvalidCall;
  std::copy(S().clipPlanes[index].begin(), S().clipPlanes[index].end(), plane);
  return Result::Ok;
}

Result Device::SetMaterial(const Material& m) {
  if (Tracing())
    Record(Call("SetMaterial",
                Args(Num(m.diffuse.r), Num(m.diffuse.g), Num(m.diffuse.b), Num(m.diffuse.a),
                     "power " + Num(m.power))));
  S().material = m;
  return Result::Ok;
}

Result Device::GetMaterial(Material* m) const {
  if (!m) return Result::InvalidCall;
  *m = S().material;
  return Result::Ok;
}

Result Device::SetLight(uint32_t index, const Light& light) {
  if (Tracing()) Record(Call("SetLight", Args(index, static_cast<uint32_t>(light.type))));
  S().lights[index].light = light;
  return Result::Ok;
}

Result Device::GetLight(uint32_t index, Light* light) const {
  const auto& lights = S().lights;
  auto it = lights.find(index);
  if (!light || it == lights.end()) return Result::InvalidCall;
  *light = it->second.light;
  return Result::Ok;
}

Result Device::LightEnable(uint32_t index, bool enable) {
  if (Tracing()) Record(Call("LightEnable", Args(index, enable ? 1 : 0)));
  // A light enabled before it was set is the default white directional light along +z.
  S().lights[index].enabled = enable;
  return Result::Ok;
}

Result Device::GetLightEnable(uint32_t index, bool* enable) const {
  const auto& lights = S().lights;
  auto it = lights.find(index);
  if (!enable || it == lights.end()) return Result::InvalidCall;
  *enable = it->second.enabled;
  return Result::Ok;
}

Result Device::SetViewport(const Viewport& vp) {
  if (Tracing())
    Record(Call("SetViewport", Args(vp.x, vp.y, vp.width, vp.height, Num(vp.minZ), Num(vp.maxZ))));
  ContextState& s = S();
  if (!s.renderTargets[0]) return Result::InvalidCall;
  const SurfaceDesc d = s.renderTargets[0]->Desc();
  if (vp.width == 0 || vp.height == 0 || uint64_t{vp.x} + vp.width > d.width ||
      uint64_t{vp.y} + vp.height > d.height) {
    Log("SetViewport: viewport outside the render target");
    return Result::InvalidCall;
  }
  s.viewport = vp;
  return Result::Ok;
}

Result Device::GetViewport(Viewport* vp) const {
  if (!vp) return Result::InvalidCall;
  *vp = S().viewport;
  return Result::Ok;
}

Result Device::SetScissorRect(const Rect& r) {
  if (Tracing()) Record(Call("SetScissorRect", Args(r.left, r.top, r.right, r.bottom)));
  S().scissor = r;
  return Result::Ok;
}

Result Device::SetTexture(uint32_t stage, Texture* texture) {
  if (Tracing()) Record(Call("SetTexture", Args(stage, TextureName(texture))));
  if (stage >= kMaxSamplers) return Result::InvalidCall;
  S().textures[stage] = texture;
  return Result::Ok;
}

Ptr<Texture> Device::GetTexture(uint32_t stage) const {
  return stage < kMaxSamplers ? S().textures[stage] : nullptr;
}

Result Device::SetFVF(uint32_t fvf) {
  if (Tracing()) Record(Call("SetFVF", Hex(fvf)));
  S().fvf = fvf;
  return Result::Ok;
}

uint32_t Device::GetFVF() const { return S().fvf; }

Result Device::SetStreamSource(uint32_t stream, VertexBuffer* vb, uint32_t offset,
                               uint32_t stride) {
  if (Tracing())
    Record(Call("SetStreamSource", Args(stream, vb ? "#" + std::to_string(vb->Serial()) : "null",
                                        offset, stride)));
  if (stream != 0) return Result::InvalidCall;  // one stream: vertex formats are FVF codes
  S().stream = StreamSource{Ptr<VertexBuffer>(vb), offset, stride};
  return Result::Ok;
}

Result Device::SetIndices(IndexBuffer* ib) {
  if (Tracing()) Record(Call("SetIndices", ib ? "#" + std::to_string(ib->Serial()) : "null"));
  S().indices = ib;
  return Result::Ok;
}

Result Device::SetShader(Shader* shader) {
  if (Tracing()) Record(Call("SetShader", shader ? shader->Source().name : "null"));
  S().shader = shader;
  return Result::Ok;
}

Ptr<Shader> Device::GetShader() const { return S().shader; }

Result Device::SetShaderConstant(const std::string& name, std::span<const float> values) {
  if (Tracing()) {
    std::string v;
    for (size_t i = 0; i < values.size(); ++i) v += (i ? " " : "") + Num(values[i]);
    Record(Call("SetShaderConstant", Args(name, v)));
  }
  if (name.empty() || values.empty() || values.size() > 1024) return Result::InvalidCall;
  S().shaderConstants[name].assign(values.begin(), values.end());
  return Result::Ok;
}

Result Device::SetShaderSampler(const std::string& name, uint32_t stage) {
  if (Tracing()) Record(Call("SetShaderSampler", Args(name, stage)));
  if (name.empty() || stage >= kMaxSamplers) return Result::InvalidCall;
  S().shaderSamplers[name] = stage;
  return Result::Ok;
}

// --- targets ---

Result Device::SetRenderTarget(uint32_t index, Surface* surface) {
  if (Tracing()) Record(Call("SetRenderTarget", Args(index, SurfaceName(surface))));
  if (index >= kMaxRenderTargets) return Result::InvalidCall;
  if (index == 0 && !surface) {
    Log("SetRenderTarget: target 0 cannot be null");
    return Result::InvalidCall;
  }
  if (surface && !surface->Container().IsRenderTarget()) {
    Log("SetRenderTarget: surface was not created as a render target");
    return Result::InvalidCall;
  }
  ContextState& s = S();
  s.renderTargets[index] = surface;
  if (index == 0) {
    const SurfaceDesc d = surface->Desc();
    s.viewport = Viewport{0, 0, d.width, d.height, 0, 1};
    s.scissor = WholeRect(d);
  }
  return Result::Ok;
}

Ptr<Surface> Device::GetRenderTarget(uint32_t index) const {
  return index < kMaxRenderTargets ? S().renderTargets[index] : nullptr;
}

Result Device::SetDepthStencilSurface(Surface* surface) {
  if (Tracing()) Record(Call("SetDepthStencilSurface", SurfaceName(surface)));
  if (surface && !surface->Container().IsDepthStencil()) return Result::InvalidCall;
  S().depthStencil = surface;
  return Result::Ok;
}

Ptr<Surface> Device::GetDepthStencilSurface() const { return S().depthStencil; }

Ptr<Surface> Device::GetBackBuffer(uint32_t swapChain, uint32_t index) const {
  if (swapChain != 0 || index != 0) return nullptr;
  return core_->BackBuffer();
}

SurfaceDesc Device::GetBackBufferDesc() const {
  Ptr<Surface> bb = core_->BackBuffer();
  return bb ? bb->Desc() : SurfaceDesc{};
}

// --- drawing ---

Result Device::BeginScene() {
  Record("BeginScene()");
  ContextState& s = S();
  if (s.inScene) return Result::InvalidCall;
  s.inScene = true;
  return Result::Ok;
}

Result Device::EndScene() {
  Record("EndScene()");
  ContextState& s = S();
  if (!s.inScene) return Result::InvalidCall;
  s.inScene = false;
  return Result::Ok;
}

void Device::MarkTargetsWritten(const ContextState& s) {
  for (const auto& rt : s.renderTargets)
    if (rt) rt->Container().MarkDeviceWrite(rt->Level());
}

Result Device::Clear(uint32_t count, const Rect* rects, uint32_t flags, Color color, float z,
                     uint32_t stencil) {
  if (Tracing())
    Record(Call("Clear", Args(count, Hex(flags), Hex(color), Num(z), stencil)), true);
  if (core_->coopLevel.load() != 0) return Result::DeviceLost;
  if ((count != 0) != (rects != nullptr)) return Result::InvalidCall;
  ContextState& s = S();
  if (!s.depthStencil) flags &= ~(kClearZBuffer | kClearStencil);
  if ((flags & (kClearTarget | kClearZBuffer | kClearStencil)) == 0) return Result::Ok;
  core_->GetBackend().Clear(s, count, rects, flags, color, z, stencil);
  if (flags & kClearTarget) MarkTargetsWritten(s);
  return Result::Ok;
}

Result Device::Draw(const DrawCall& call, const char* name) {
  ContextState& s = S();
  if (Tracing()) {
    Record(Call(name, Args(PrimitiveName(call.type), call.primitiveCount, "fvf " + Hex(s.fvf))),
           true);
  }
  if (core_->coopLevel.load() != 0) return Result::DeviceLost;
  if (call.primitiveCount == 0) return Result::Ok;
  const FvfLayout layout = DecodeFvf(s.fvf);
  if (!layout.valid) {
    Log(std::string(name) + ": vertex format " + Hex(s.fvf) + " cannot be drawn");
    return Result::InvalidCall;
  }
  core_->GetBackend().Draw(s, call);
  MarkTargetsWritten(s);
  return Result::Ok;
}

Result Device::DrawPrimitive(PrimitiveType type, uint32_t startVertex, uint32_t primitiveCount) {
  DrawCall c;
  c.type = type;
  c.primitiveCount = primitiveCount;
  c.vertexCount = VertexCountFor(type, primitiveCount);
  c.startVertex = startVertex;
  const ContextState& s = S();
  if (primitiveCount != 0) {
    if (!s.stream.buffer || s.stream.stride == 0) {
      Log("DrawPrimitive: no stream source");
      return Result::InvalidCall;
    }
    const uint64_t end = s.stream.offset + (uint64_t{startVertex} + c.vertexCount) * s.stream.stride;
    if (end > s.stream.buffer->Size()) {
      Log("DrawPrimitive: vertices " + std::to_string(startVertex) + "+" +
          std::to_string(c.vertexCount) + " past the end of the buffer");
      return Result::InvalidCall;
    }
  }
  return Draw(c, "DrawPrimitive");
}

Result Device::DrawIndexedPrimitive(PrimitiveType type, int32_t baseVertexIndex,
                                    uint32_t minIndex, uint32_t numVertices, uint32_t startIndex,
                                    uint32_t primitiveCount) {
  DrawCall c;
  c.type = type;
  c.primitiveCount = primitiveCount;
  c.vertexCount = VertexCountFor(type, primitiveCount);
  c.indexed = true;
  c.baseVertex = baseVertexIndex;
  c.startIndex = startIndex;
  c.minIndex = minIndex;
  c.numVertices = numVertices;
  const ContextState& s = S();
  if (primitiveCount != 0) {
    if (!s.stream.buffer || s.stream.stride == 0 || !s.indices) {
      Log("DrawIndexedPrimitive: no stream source or index buffer");
      return Result::InvalidCall;
    }
    const uint32_t isize = s.indices->GetFormat() == Format::Index32 ? 4 : 2;
    if ((uint64_t{startIndex} + c.vertexCount) * isize > s.indices->Size()) {
      Log("DrawIndexedPrimitive: indices past the end of the index buffer");
      return Result::InvalidCall;
    }
    // Every index must name a vertex inside the stream (the data may come from a file). The
    // buffer's largest index settles most draws at once; only when it does not fit (a later
    // chunk drawn with a base vertex, a draw of part of a buffer) are the drawn indices
    // scanned.
    const uint64_t available =
        s.stream.buffer->Size() > s.stream.offset
            ? (s.stream.buffer->Size() - s.stream.offset) / s.stream.stride
            : 0;
    const auto fits = [&](uint64_t largest) {
      const int64_t last = static_cast<int64_t>(largest) + baseVertexIndex;
      return baseVertexIndex >= 0 && last >= 0 && static_cast<uint64_t>(last) < available;
    };
    if (fits(s.indices->LargestIndex())) return Draw(c, "DrawIndexedPrimitive");
    uint64_t maxIndex = 0;
    {
      std::lock_guard lock(s.indices->Mutex());
      const uint8_t* p = s.indices->ShadowData() + uint64_t{startIndex} * isize;
      if (isize == 2) {
        for (uint32_t i = 0; i < c.vertexCount; ++i) {
          uint16_t v;
          std::memcpy(&v, p + 2 * i, 2);
          maxIndex = std::max<uint64_t>(maxIndex, v);
        }
      } else {
        for (uint32_t i = 0; i < c.vertexCount; ++i) {
          uint32_t v;
          std::memcpy(&v, p + 4 * i, 4);
          maxIndex = std::max<uint64_t>(maxIndex, v);
        }
      }
    }
    if (!fits(maxIndex)) {
      const int64_t last = static_cast<int64_t>(maxIndex) + baseVertexIndex;
      Log("DrawIndexedPrimitive: index " + std::to_string(last) + " outside the " +
          std::to_string(available) + " vertices of the stream");
      return Result::InvalidCall;
    }
  }
  return Draw(c, "DrawIndexedPrimitive");
}

Result Device::DrawPrimitiveUP(PrimitiveType type, uint32_t primitiveCount, const void* vertices,
                               uint32_t stride) {
  if (!vertices || stride == 0) return Result::InvalidCall;
  DrawCall c;
  c.type = type;
  c.primitiveCount = primitiveCount;
  c.vertexCount = VertexCountFor(type, primitiveCount);
  c.userVertices = vertices;
  c.userStride = stride;
  c.numVertices = c.vertexCount;
  const Result r = Draw(c, "DrawPrimitiveUP");
  S().stream = StreamSource{};  // as the classic device does after a draw from user memory
  return r;
}

Result Device::DrawIndexedPrimitiveUP(PrimitiveType type, uint32_t minIndex,
                                      uint32_t numVertices, uint32_t primitiveCount,
                                      const uint16_t* indices, const void* vertices,
                                      uint32_t stride) {
  if (!vertices || !indices || stride == 0) return Result::InvalidCall;
  DrawCall c;
  c.type = type;
  c.primitiveCount = primitiveCount;
  c.vertexCount = VertexCountFor(type, primitiveCount);
  c.indexed = true;
  c.minIndex = minIndex;
  c.numVertices = numVertices;
  c.userVertices = vertices;
  c.userStride = stride;
  c.userIndices = indices;
  for (uint32_t i = 0; i < c.vertexCount; ++i)
    if (indices[i] < minIndex || indices[i] >= uint64_t{minIndex} + numVertices) {
      Log("DrawIndexedPrimitiveUP: index outside the vertex range");
      return Result::InvalidCall;
    }
  const Result r = Draw(c, "DrawIndexedPrimitiveUP");
  S().stream = StreamSource{};
  S().indices.Reset();
  return r;
}

Result Device::Present() {
  Record("Present()");
  const int coop = core_->coopLevel.load();
  if (coop != 0) return Result::DeviceLost;
  return core_->GetBackend().Present();
}

// --- resources ---

Ptr<Texture> Device::CreateTexture(uint32_t width, uint32_t height, uint32_t levels,
                                   uint32_t usage, Format format, Pool pool, Result* result) {
  Ptr<Texture> t = core_->NewTexture(width, height, levels, usage, format, pool, false, true,
                                     result);
  if (Tracing())
    Record(Call("CreateTexture", Args(width, height, levels, Hex(usage), FormatName(format),
                                      static_cast<uint32_t>(pool))) +
           " -> " + TextureName(t.Get()));
  return t;
}

Ptr<VertexBuffer> Device::CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf,
                                             Pool pool, Result* result) {
  Ptr<VertexBuffer> b = core_->NewVertexBuffer(length, usage, fvf, pool, result);
  if (Tracing())
    Record(Call("CreateVertexBuffer",
                Args(length, Hex(usage), Hex(fvf), static_cast<uint32_t>(pool))) +
           " -> " + (b ? "#" + std::to_string(b->Serial()) : std::string("null")));
  return b;
}

Ptr<IndexBuffer> Device::CreateIndexBuffer(uint32_t length, uint32_t usage, Format format,
                                           Pool pool, Result* result) {
  Ptr<IndexBuffer> b = core_->NewIndexBuffer(length, usage, format, pool, result);
  if (Tracing())
    Record(Call("CreateIndexBuffer",
                Args(length, Hex(usage), FormatName(format), static_cast<uint32_t>(pool))) +
           " -> " + (b ? "#" + std::to_string(b->Serial()) : std::string("null")));
  return b;
}

Ptr<Surface> Device::CreateRenderTarget(uint32_t width, uint32_t height, Format format,
                                        Result* result) {
  Record(Call("CreateRenderTarget", Args(width, height, FormatName(format))));
  Ptr<Texture> t = core_->NewTexture(width, height, 1, kUsageRenderTarget, format,
                                     Pool::Default, true, true, result);
  return t ? t->GetSurfaceLevel(0) : nullptr;
}

Ptr<Surface> Device::CreateDepthStencilSurface(uint32_t width, uint32_t height, Format format,
                                               Result* result) {
  Record(Call("CreateDepthStencilSurface", Args(width, height, FormatName(format))));
  if (!IsDepthFormat(format)) {
    if (result) *result = Result::InvalidCall;
    return nullptr;
  }
  Ptr<Texture> t = core_->NewTexture(width, height, 1, kUsageDepthStencil, format,
                                     Pool::Default, true, true, result);
  return t ? t->GetSurfaceLevel(0) : nullptr;
}

Ptr<Surface> Device::CreateOffscreenPlainSurface(uint32_t width, uint32_t height, Format format,
                                                 Pool pool, Result* result) {
  Record(Call("CreateOffscreenPlainSurface", Args(width, height, FormatName(format))));
  Ptr<Texture> t = core_->NewTexture(width, height, 1, 0, format, pool, true, true, result);
  return t ? t->GetSurfaceLevel(0) : nullptr;
}

Ptr<Shader> Device::CreateShader(const ShaderSource& source) {
  Record(Call("CreateShader", source.name));
  return core_->NewShader(source);
}

Result Device::CopySurface(Surface* src, const Rect* srcRect, Surface* dst, const Rect* dstRect,
                           CopyFilter filter) {
  if (Tracing())
    Record(Call("CopySurface",
                Args(SurfaceName(src), SurfaceName(dst), static_cast<int32_t>(filter))));
  if (!src || !dst) return Result::InvalidCall;
  const SurfaceDesc sd = src->Desc(), dd = dst->Desc();
  const Rect sr = srcRect ? *srcRect : WholeRect(sd);
  const Rect dr = dstRect ? *dstRect : WholeRect(dd);
  if (!RectInside(sr, sd) || !RectInside(dr, dd)) {
    Log("CopySurface: rectangle outside its surface");
    return Result::InvalidCall;
  }
  if (IsDepthFormat(sd.format) || IsDepthFormat(dd.format)) return Result::InvalidCall;
  const bool linear = filter != CopyFilter::None && filter != CopyFilter::Point;
  const bool shrinking = (sr.right - sr.left) > 2 * (dr.right - dr.left) ||
                         (sr.bottom - sr.top) > 2 * (dr.bottom - dr.top);
  Texture& st = src->Container();
  Texture& dt = dst->Container();
  if (&st == &dt && src->Level() == dst->Level()) return Result::InvalidCall;
  // The device copies what lives on the device (render targets, levels it wrote); a strong
  // shrink of a managed picture averages on the CPU, as does anything the device cannot copy.
  bool deviceNewer;
  {
    std::lock_guard lock(st.Mutex());
    deviceNewer = st.LevelData(src->Level()).deviceNewer;
  }
  const bool preferDevice = st.IsRenderTarget() || deviceNewer || !(linear && shrinking);
  if (preferDevice && !IsCompressed(sd.format) && !IsCompressed(dd.format) &&
      core_->GetBackend().CopySurface(*src, sr, *dst, dr, linear)) {
    dt.MarkDeviceWrite(dst->Level());
    return Result::Ok;
  }
  // CPU path: both shadows, then upload the destination rectangle.
  std::scoped_lock lock(st.Mutex(), dt.Mutex());
  st.RefreshShadowLocked(src->Level());
  dt.RefreshShadowLocked(dst->Level());
  Texture::Level& sl = st.LevelData(src->Level());
  Texture::Level& dl = dt.LevelData(dst->Level());
  PixelView sv{sd.format, sl.shadow.data(), sl.pitch, sl.width, sl.height};
  PixelView dv{dd.format, dl.shadow.data(), dl.pitch, dl.width, dl.height};
  if (!CopyPixels(sv, sr, dv, dr, linear)) {
    Log(std::string("CopySurface: cannot convert ") + FormatName(sd.format) + " to " +
        FormatName(dd.format));
    return Result::NotAvailable;
  }
  dt.UploadLocked(dst->Level(), dr);
  return Result::Ok;
}

Result Device::StretchRect(Surface* src, const Rect* srcRect, Surface* dst, const Rect* dstRect,
                           TextureFilter filter) {
  return CopySurface(src, srcRect, dst, dstRect,
                     filter == TextureFilter::None || filter == TextureFilter::Point
                         ? CopyFilter::Point
                         : CopyFilter::Linear);
}

Result Device::GetRenderTargetData(Surface* renderTarget, Surface* dst) {
  if (!renderTarget || !dst) return Result::InvalidCall;
  const SurfaceDesc a = renderTarget->Desc(), b = dst->Desc();
  if (a.width != b.width || a.height != b.height) return Result::InvalidCall;
  return CopySurface(renderTarget, nullptr, dst, nullptr, CopyFilter::Point);
}

Result Device::ColorFill(Surface* surface, const Rect* rect, Color color) {
  if (Tracing()) Record(Call("ColorFill", Args(SurfaceName(surface), Hex(color))));
  if (!surface) return Result::InvalidCall;
  const SurfaceDesc d = surface->Desc();
  const Rect r = rect ? *rect : WholeRect(d);
  if (!RectInside(r, d)) return Result::InvalidCall;
  Texture& t = surface->Container();
  std::lock_guard lock(t.Mutex());
  t.RefreshShadowLocked(surface->Level());
  Texture::Level& l = t.LevelData(surface->Level());
  PixelView v{d.format, l.shadow.data(), l.pitch, l.width, l.height};
  if (!FillPixels(v, r, color)) return Result::InvalidCall;
  t.UploadLocked(surface->Level(), r);
  return Result::Ok;
}

// --- queries ---

Result Device::TestCooperativeLevel() const {
  switch (core_->coopLevel.load()) {
    case 0: return Result::Ok;
    case 1: return Result::DeviceLost;
    default: return Result::DeviceNotReset;
  }
}

Caps Device::GetDeviceCaps() const { return core_->GetBackend().GetCaps(); }

Result Device::CheckDeviceFormat(uint32_t usage, ResourceType type, Format format) const {
  return core_->GetBackend().SupportsFormat(format, usage, type) ? Result::Ok
                                                                 : Result::NotAvailable;
}

PresentParams Device::GetPresentParams() const { return core_->Params(); }

// --- loss and reset ---

void Device::MarkLost() {
  Record("MarkLost()");
  core_->coopLevel.store(2);
}

void Device::SimulateLoss() {
  Record("SimulateLoss()");
  core_->coopLevel.store(1);
}

void Device::SimulateRestore() {
  Record("SimulateRestore()");
  int expected = 1;
  core_->coopLevel.compare_exchange_strong(expected, 2);
}

Result Device::Reset(const PresentParams& params) {
  Record(Call("Reset", Args(params.backBufferWidth, params.backBufferHeight)));
  if (core_->coopLevel.load() == 1) return Result::DeviceLost;
  const int alive = core_->liveDefaultPool.load();
  if (alive > 0) {
    if (core_->Options().refuseResetWithDefaultPool) {
      Log("Reset refused: " + std::to_string(alive) + " default-pool resources still alive");
      return Result::InvalidCall;
    }
    Log("Reset: " + std::to_string(alive) + " default-pool resources still alive (kept)");
  }
  if (params.backBufferWidth == 0 || params.backBufferHeight == 0) return Result::InvalidCall;
  core_->ResetLocked(params);
  core_->coopLevel.store(0);
  return Result::Ok;
}

// --- threads ---

Fence Device::InsertFence() { return core_->GetBackend().InsertFence(); }

void Device::WaitFence(const Fence& fence) {
  if (fence) core_->GetBackend().WaitFence(*fence);
}

void Device::ReleaseThread() { core_->ForgetThread(ThreadSerial()); }

}  // namespace gfx
