// Effects: techniques of passes over the device, with named parameters, in the way the engine
// drives them (select a technique, set values by name, Begin, BeginPass/EndPass per pass, End).
//
// Semantics the engine relies on:
// - One effect object per link is shared by every user (counted references), so the current
//   technique and every value persist between users. The first technique is current at load.
// - SetFloatArray with fewer floats than the parameter holds sets only those floats.
// - Names are case-sensitive. An unknown technique or parameter is a no-op that is logged once
//   per name.
// - Matrices are row-vector matrices, uploaded as they are (GLSL code writes M * v).
// - Samplers get stages in the order the file declares them. A sampler whose texture was never
//   set reads the device's stage-0 texture (the one set before BeginPass, or after it when the
//   sampler has stage 0); a texture explicitly set to null reads as the sampler's "Absent"
//   colour (black with alpha 1 unless the file says otherwise, so a missing mask means
//   "everywhere").
// - A pass without vertex code gets the device's fixed-function vertex stage (WORLD, VIEW,
//   PROJECTION and the vertex format); a pass without any code is states alone.
// - Begin without kEffectDontSaveState records the states, textures and shader the passes change
//   and End restores them; states the caller sets after BeginPass win until the next BeginPass.
// - Values set while a pass is active reach the shader at once (no CommitChanges needed).
// Thread: an effect is used by one thread at a time (a lock keeps concurrent use safe).
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "base/Math.h"
#include "gfx/Device.h"
#include "gfx/Resource.h"
#include "gfx/effect/EffectFile.h"

namespace gfx {

constexpr uint32_t kEffectDontSaveState = 0x1;

class Effect : public RefCounted {
 public:
  // Creates an effect from the bytes of an effect file. HLSL source, a compiled effect, a
  // broken file or a pass whose code does not compile and link (every pass is built here, on
  // the device's backend) cannot run here: the result is null, with one log line and *error set.
  // The device must outlive the effect.
  static Ptr<Effect> Create(Device& device, std::span<const uint8_t> bytes,
                            const std::string& name, std::string* error = nullptr);

  const std::string& Name() const { return name_; }
  const EffectFile& File() const { return file_; }

  Result SetTechnique(const std::string& technique);
  std::string GetCurrentTechnique() const;
  Result SetFloat(const std::string& param, float value);
  Result SetFloatArray(const std::string& param, const float* values, uint32_t count);
  Result SetVector(const std::string& param, const base::Vec4& value);
  Result SetMatrix(const std::string& param, const base::Matrix& value);
  Result SetTexture(const std::string& param, Texture* texture);
  // Reads back up to count floats of a parameter (tools and tests).
  Result GetFloatArray(const std::string& param, float* values, uint32_t count) const;

  // passes: the number of passes of the current technique.
  Result Begin(uint32_t* passes, uint32_t flags);
  Result BeginPass(uint32_t pass);
  Result CommitChanges();
  Result EndPass();
  Result End();

  // The device is lost / was reset: an open Begin is dropped (a reset put every state back to
  // its default); values, technique and shaders are kept, except default-pool textures, which
  // the loss releases (a value holding one would keep it alive and the reset refused).
  Result OnLostDevice();
  Result OnResetDevice();

 private:
  Effect(Device& device, EffectFile file, std::string name);

  enum class TextureState { Unset, Set, Null };
  struct Value {
    std::vector<float> floats;
    Ptr<Texture> texture;
    TextureState texture_state = TextureState::Unset;
  };
  struct Saved {
    EffectState::Kind kind;
    uint32_t stage, state, value;
  };

  int FindParam(const std::string& param, EffectParam::Kind kind, const char* call) const;
  void LogOnce(const std::string& what) const;
  void SetState(EffectState::Kind kind, uint32_t stage, uint32_t state, uint32_t value);
  void SetStageTexture(uint32_t stage, Texture* texture);
  Texture* AbsentTexture(uint32_t argb);
  void UploadFloats(size_t index);
  void RestoreLocked();

  Device* device_;
  EffectFile file_;
  std::string name_;
  mutable std::recursive_mutex mutex_;
  std::vector<Value> values_;
  size_t technique_ = 0;
  std::vector<std::vector<Ptr<Shader>>> shaders_;  // per technique and pass; null: states only
  std::vector<std::vector<std::vector<bool>>> named_;  // per technique and pass: params its code names
  bool begun_ = false, in_pass_ = false, saving_ = false;
  std::vector<Saved> saved_;
  // Stage textures to put back at End, a stage once each; a vector keeps its room across
  // frames, so a steady frame saves without allocating.
  std::vector<std::pair<uint32_t, Ptr<Texture>>> saved_textures_;
  bool shader_saved_ = false;
  Ptr<Shader> saved_shader_;
  std::map<uint32_t, Ptr<Texture>> absent_;  // 1x1 textures by colour
  mutable std::set<std::string> logged_;
  std::string build_error_;  // the first pass that did not build, empty when all did
};

}  // namespace gfx
