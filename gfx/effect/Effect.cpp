// The effect runtime over the device's programmable path.
#include "gfx/effect/Effect.h"

#include <algorithm>
#include <cstring>

#include "gfx/image/AssetLog.h"

namespace gfx {
namespace {

// Builds a shader for each effect pass that has code, then drives the device through those passes.
// Setters store values by name; BeginPass turns the stored values into states, a shader, constants
// and texture stages, and End puts back what was recorded on the way. Parameters and their values
// share one index, while shaders are found by technique and pass. The order of calls is Begin,
// then BeginPass and EndPass for each pass, then End. Calls that read or change values or pass
// state take the recursive lock, and the private helpers rely on it being held.
std::string Prefix(const EffectFile& file) {
  std::string s;
  for (const EffectParam& p : file.params) s += p.GlslDeclaration() + "\n";
  // The shared code follows the declarations, because GLSL needs a uniform declared before
  // functions use it.
  return s + file.code + "\n";
}

}  // namespace

Effect::Effect(Device& device, EffectFile file, std::string name)
    : device_(&device), file_(std::move(file)), name_(std::move(name)) {
  // values_[i] belongs to file_.params[i] from here on, and the index FindParam returns is used
  // for both.
  values_.resize(file_.params.size());
  for (size_t i = 0; i < file_.params.size(); ++i) values_[i].floats = file_.params[i].values;
  const std::string prefix = Prefix(file_);
  for (const EffectTechnique& t : file_.techniques) {
    std::vector<Ptr<Shader>> passes;
    std::vector<std::vector<bool>> sampled;
    for (size_t p = 0; p < t.passes.size(); ++p) {
      const EffectPass& pass = t.passes[p];
      // Which parameters this pass's code names, found once here rather than at every BeginPass.
      const std::string code = pass.vertex + pass.fragment + file_.code;
      // The search covers the pass and the shared code but not the prefix: the prefix declares
      // every parameter, so every name would be found in it.
      std::vector<bool> names(file_.params.size());
      for (size_t i = 0; i < file_.params.size(); ++i)
        names[i] = code.find(file_.params[i].name) != std::string::npos;
      sampled.push_back(std::move(names));
      // A null entry keeps shaders_ in step with t.passes, so a pass index can be used on both.
      if (pass.vertex.empty() && pass.fragment.empty()) {
        passes.push_back(nullptr);
        continue;
      }
      ShaderSource source;
      // The prefix is added only to a stage that has code; on its own it would make an absent
      // stage look present.
      if (!pass.vertex.empty()) source.vertex = prefix + pass.vertex;
      if (!pass.fragment.empty()) source.fragment = prefix + pass.fragment;
      // Pass 1 of technique Blur in effect glow is named "glow:Blur:1".
      source.name = name_ + ":" + t.name + ":" + std::to_string(p);
      Ptr<Shader> shader = device.CreateShader(source);
      const std::string error = shader->Error();
      // Only the first failure is kept. The loop still fills the tables, and Create then drops the
      // whole effect.
      if (!error.empty() && build_error_.empty())
        build_error_ = "pass " + std::to_string(p) + " of technique " + t.name +
                       " does not build: " + error;
      passes.push_back(std::move(shader));
    }
    shaders_.push_back(std::move(passes));
    named_.push_back(std::move(sampled));
  }
}

// Each step that fails leaves its reason in why and falls through to the shared log line and null
// return at the end.
Ptr<Effect> Effect::Create(Device& device, std::span<const uint8_t> bytes,
                           const std::string& name, std::string* error) {
  std::string why;
  if (!IsGlslEffect(bytes)) {
    why = "not one of our GLSL effects (HLSL source or a compiled effect cannot run here)";
  } else {
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    std::optional<EffectFile> file = ParseEffectFile(text, &why);
    if (file) {
      // The constructor cannot return a failure, so it leaves one in build_error_; when that is
      // set, the Ptr releases the effect as the block ends.
      Ptr<Effect> effect(new Effect(device, std::move(*file), name));
      if (effect->build_error_.empty()) return effect;
      why = effect->build_error_;
    }
  }
  AssetLog("effect " + name + ": " + why);
  if (error) *error = why;
  return nullptr;
}

// The full message text is the key, so the same mistake made every frame logs once, while another
// parameter or call name logs again.
void Effect::LogOnce(const std::string& what) const {
  if (logged_.insert(what).second) AssetLog("effect " + name_ + ": " + what);
}

// Returns an index into params and values_, or -1 after logging. Callers test for a negative
// result before casting to size_t. A name that exists with the other kind also counts as a
// failure.
int Effect::FindParam(const std::string& param, EffectParam::Kind kind, const char* call) const {
  for (size_t i = 0; i < file_.params.size(); ++i) {
    if (file_.params[i].name != param) continue;
    if (file_.params[i].kind != kind) {
      LogOnce(std::string(call) + ": '" + param + "' has another type");
      return -1;
    }
    return int(i);
  }
  LogOnce(std::string(call) + ": unknown parameter '" + param + "'");
  return -1;
}

// An unknown name leaves the current technique in place. A change shows at the next Begin or
// BeginPass; a pass already active keeps its shader.
Result Effect::SetTechnique(const std::string& technique) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  for (size_t i = 0; i < file_.techniques.size(); ++i) {
    if (file_.techniques[i].name == technique) {
      technique_ = i;
      if (device_->Tracing()) device_->TraceNote("Effect " + name_ + " SetTechnique(" + technique + ")");
      return Result::Ok;
    }
  }
  LogOnce("SetTechnique: unknown technique '" + technique + "'");
  return Result::InvalidCall;
}

std::string Effect::GetCurrentTechnique() const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  // The index is valid even before any SetTechnique, because the parser refuses a file without
  // techniques and technique_ starts at 0.
  return file_.techniques[technique_].name;
}

Result Effect::SetFloatArray(const std::string& param, const float* values, uint32_t count) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  const int i = FindParam(param, EffectParam::Kind::Float, "SetFloatArray");
  if (i < 0 || values == nullptr) return Result::InvalidCall;
  std::vector<float>& dst = values_[size_t(i)].floats;
  // Floats beyond the parameter's size are dropped: four floats given to a float3 store the first
  // three.
  std::copy(values, values + std::min<size_t>(count, dst.size()), dst.begin());
  // The whole parameter is uploaded even after a partial write. Outside a pass the value waits for
  // BeginPass.
  if (in_pass_) UploadFloats(size_t(i));
  return Result::Ok;
}

Result Effect::SetFloat(const std::string& param, float value) {
  // The wrappers take no lock of their own, since SetFloatArray does. On a parameter with more
  // floats this changes just the first.
  return SetFloatArray(param, &value, 1);
}

Result Effect::SetVector(const std::string& param, const base::Vec4& v) {
  const float f[4] = {v.x, v.y, v.z, v.w};
  return SetFloatArray(param, f, 4);
}

Result Effect::SetMatrix(const std::string& param, const base::Matrix& m) {
  return SetFloatArray(param, m.Data(), 16);
}

Result Effect::SetTexture(const std::string& param, Texture* texture) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  const int i = FindParam(param, EffectParam::Kind::Texture, "SetTexture");
  if (i < 0) return Result::InvalidCall;
  Value& v = values_[size_t(i)];
  // The value keeps a counted reference. Binding to a stage happens in BeginPass, which works out
  // the stage numbers.
  v.texture = texture;
  // Null is a choice of its own and differs from Unset: BeginPass binds the absent colour for the
  // first and the stage-0 texture for the second.
  v.texture_state = texture ? TextureState::Set : TextureState::Null;
  return Result::Ok;
}

Result Effect::GetFloatArray(const std::string& param, float* values, uint32_t count) const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  const int i = FindParam(param, EffectParam::Kind::Float, "GetFloatArray");
  if (i < 0 || values == nullptr) return Result::InvalidCall;
  const std::vector<float>& src = values_[size_t(i)].floats;
  // Reads the stored copy, not the device. When count is larger than the parameter, the rest of
  // the caller's buffer is left untouched.
  std::copy(src.begin(), src.begin() + std::min<size_t>(count, src.size()), values);
  return Result::Ok;
}

// The device is given the constant by name, so BeginPass sets the pass's shader before it calls
// this.
void Effect::UploadFloats(size_t index) {
  device_->SetShaderConstant(file_.params[index].name, values_[index].floats);
}

// Sets a state, recording the value it had first when End is to restore it.
void Effect::SetState(EffectState::Kind kind, uint32_t stage, uint32_t state, uint32_t value) {
  uint32_t old = 0;
  switch (kind) {
    case EffectState::Kind::Render:
      device_->GetRenderState(static_cast<RenderState>(state), &old);
      break;
    case EffectState::Kind::TextureStage:
      device_->GetTextureStageState(stage, static_cast<TextureStageState>(state), &old);
      break;
    case EffectState::Kind::Sampler:
      device_->GetSamplerState(stage, static_cast<SamplerState>(state), &old);
      break;
  }
  // Only the first value seen is kept. If a state is 1 and two passes set it to 2 and then 3, the
  // list holds 1 and End returns to that.
  if (saving_) {
    const bool known = std::any_of(saved_.begin(), saved_.end(), [&](const Saved& s) {
      return s.kind == kind && s.stage == stage && s.state == state;
    });
    if (!known) saved_.push_back({kind, stage, state, old});
  }
  switch (kind) {
    case EffectState::Kind::Render:
      device_->SetRenderState(static_cast<RenderState>(state), value);
      break;
    case EffectState::Kind::TextureStage:
      device_->SetTextureStageState(stage, static_cast<TextureStageState>(state), value);
      break;
    case EffectState::Kind::Sampler:
      device_->SetSamplerState(stage, static_cast<SamplerState>(state), value);
      break;
  }
}

void Effect::SetStageTexture(uint32_t stage, Texture* texture) {
  // The old texture must be read before SetTexture replaces it. The saved Ptr keeps it alive until
  // End.
  if (saving_ && std::none_of(saved_textures_.begin(), saved_textures_.end(),
                              [stage](const auto& saved) { return saved.first == stage; }))
    saved_textures_.emplace_back(stage, device_->GetTexture(stage));
  device_->SetTexture(stage, texture);
}

Texture* Effect::AbsentTexture(uint32_t argb) {
  // A reference into the cache, so the texture made below is stored for later calls with the same
  // colour. If creation fails the entry stays null and the next call tries again.
  Ptr<Texture>& t = absent_[argb];
  if (!t) {
    t = device_->CreateTexture(1, 1, 1, 0, Format::A8R8G8B8, Pool::Managed);
    LockedRect r;
    if (t && !Failed(t->LockRect(0, &r, nullptr, 0))) {
      std::memcpy(r.bits, &argb, 4);  // A8R8G8B8 in memory: B, G, R, A
      t->UnlockRect(0);
    }
  }
  return t.Get();
}

Result Effect::Begin(uint32_t* passes, uint32_t flags) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (begun_) {
    LogOnce("Begin: already begun");
    return Result::InvalidCall;
  }
  begun_ = true;
  // Decides for the whole Begin/End span whether SetState, SetStageTexture and BeginPass record
  // old values.
  saving_ = (flags & kEffectDontSaveState) == 0;
  if (passes) *passes = uint32_t(file_.techniques[technique_].passes.size());
  if (device_->Tracing())
    device_->TraceNote("Effect " + name_ + " Begin(" + file_.techniques[technique_].name + ")");
  return Result::Ok;
}

Result Effect::BeginPass(uint32_t index) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  const EffectTechnique& t = file_.techniques[technique_];
  // Checked before anything is sent to the device, so a refused call changes no state. A second
  // BeginPass needs an EndPass first.
  if (!begun_ || in_pass_ || index >= t.passes.size()) {
    LogOnce("BeginPass: called out of order or pass " + std::to_string(index) + " of " +
            t.name + " does not exist");
    return Result::InvalidCall;
  }
  const EffectPass& pass = t.passes[index];
  if (device_->Tracing())
    device_->TraceNote("Effect " + name_ + " BeginPass(" + t.name + ", " + std::to_string(index) +
                     ")");
  // Pass states go first, so a sampler state declared with a texture parameter wins over one the
  // pass sets for the same stage.
  for (const EffectState& s : pass.states) SetState(s.kind, s.stage, s.state, s.value);
  Shader* shader = shaders_[technique_][index].Get();
  // A separate flag is needed because the shader to restore may itself be null.
  if (saving_ && !shader_saved_) {
    saved_shader_ = device_->GetShader();
    shader_saved_ = true;
  }
  device_->SetShader(shader);
  if (shader != nullptr) {
    const std::vector<bool>& named = named_[technique_][index];
    // Read before the loop, which may replace stage 0 with the first sampler's texture. Later
    // samplers without a texture still get the caller's one.
    const Ptr<Texture> stage0 = device_->GetTexture(0);
    uint32_t stage = 0;
    for (size_t i = 0; i < file_.params.size(); ++i) {
      const EffectParam& p = file_.params[i];
      if (p.kind == EffectParam::Kind::Float) {
        UploadFloats(i);
        continue;
      }
      // A skipped sampler uses up no stage. With textures A, B and C declared and only A and C
      // named, A gets stage 0 and C gets stage 1.
      if (!named[i]) continue;  // not sampled by this pass
      if (stage >= 8) {
        LogOnce("pass " + std::to_string(index) + " of " + t.name + " samples more than 8 textures");
        break;
      }
      const Value& v = values_[i];
      // An unset sampler on stage 0 needs no call, as the caller's texture is already bound there.
      if (v.texture_state == TextureState::Set) SetStageTexture(stage, v.texture.Get());
      else if (v.texture_state == TextureState::Null) SetStageTexture(stage, AbsentTexture(p.absent));
      else if (stage != 0) SetStageTexture(stage, stage0.Get());
      for (const auto& [state, value] : p.sampler_states)
        SetState(EffectState::Kind::Sampler, stage, state, value);
      device_->SetShaderSampler(p.name, stage);
      ++stage;
    }
  }
  in_pass_ = true;
  return Result::Ok;
}

Result Effect::CommitChanges() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (!in_pass_) return Result::InvalidCall;
  // Sends every float parameter again, changed or not; textures and states are not touched.
  for (size_t i = 0; i < file_.params.size(); ++i)
    if (file_.params[i].kind == EffectParam::Kind::Float) UploadFloats(i);
  return Result::Ok;
}

Result Effect::EndPass() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (!in_pass_) return Result::InvalidCall;
  // Nothing is undone here: the pass's states, textures and shader stay on the device until the
  // next BeginPass or End.
  in_pass_ = false;
  return Result::Ok;
}

void Effect::RestoreLocked() {
  const bool was_saving = saving_;
  // Recording is switched off first, so the SetState calls below write values back without saving
  // again.
  saving_ = false;
  if (was_saving) {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) SetState(it->kind, it->stage, it->state, it->value);
    // Put back in stage order (as a device trace reads them).
    std::sort(saved_textures_.begin(), saved_textures_.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& [stage, texture] : saved_textures_) device_->SetTexture(stage, texture.Get());
    if (shader_saved_) device_->SetShader(saved_shader_.Get());
  }
  // Runs whether or not anything was restored, so the next Begin starts with empty lists and no
  // texture or shader is held between uses.
  saved_.clear();
  saved_textures_.clear();
  saved_shader_.Reset();
  shader_saved_ = false;
}

Result Effect::End() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (!begun_) return Result::InvalidCall;
  // End also closes a pass that had no EndPass.
  in_pass_ = false;
  begun_ = false;
  RestoreLocked();
  if (device_->Tracing()) device_->TraceNote("Effect " + name_ + " End");
  return Result::Ok;
}

Result Effect::OnLostDevice() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  in_pass_ = begun_ = false;
  // Without an open Begin, saving_ is false and this restores nothing. With one, it also lets go
  // of the saved textures and shader.
  RestoreLocked();
  // Default-pool textures go with the device: a value still holding one (a light map bound as
  // the picture so far) would keep it alive and the reset would be refused. Their users set
  // them again before they draw.
  for (Value& v : values_) {
    if (v.texture && v.texture->GetPool() == Pool::Default) {
      v.texture.Reset();
      v.texture_state = TextureState::Unset;
    }
  }
  return Result::Ok;
}

Result Effect::OnResetDevice() { return Result::Ok; }

}  // namespace gfx
