// Names of the states a pass may assign and of their values, with the device's numbers.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "gfx/effect/EffectFile.h"

namespace gfx {

struct EffectStateName {
  EffectState::Kind kind;
  uint32_t state;
};

// A state name as written in a pass or a texture block ("SrcBlend", "ColorOp", "MinFilter"),
// matched without regard to case.
std::optional<EffectStateName> FindEffectState(std::string_view name, bool in_texture);

// A value for that state: a number, a float for float states, or a name of the state's value
// set ("InvSrcAlpha", "True", "Mirror"); several names may be joined with '|'.
std::optional<uint32_t> ParseEffectStateValue(const EffectStateName& state, std::string_view text);

}  // namespace gfx
