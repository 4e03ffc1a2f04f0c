// libFuzzer target over the effect file parser and the X-file preparation (both read text or
// bytes that come with downloaded scenes).
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "gfx/effect/EffectFile.h"
#include "gfx/mesh/XMesh.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  if (gfx::IsGlslEffect(bytes))
    gfx::ParseEffectFile(std::string_view(reinterpret_cast<const char*>(data), size));
  std::vector<uint8_t> prepared;
  gfx::PrepareXFile(bytes, &prepared);
  return 0;
}
