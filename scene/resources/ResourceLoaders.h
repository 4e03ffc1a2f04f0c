// The loaders below the resource cache: pictures into textures, X files into meshes, effect
// files into effects, and the bytes of library resources. Each takes its bytes from memory (a
// file is read first, only when it is a regular file below the size cap) and creates on the
// resource device. None of them throws: a failure leaves the output empty and says so in the
// result.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "platform/resources/ResourceModule.h"
#include "scene/io/ResourceData.h"
#include "scene/resources/VQ_MeshData.h"
#include "scene/resources/VQ_TextureRecords.h"

#include "gfx/effect/Effect.h"

using VQ_Effect = gfx::Ptr<gfx::Effect>;

// Texture creation parameters, with the picture loader's special values (0xFFFFFFFF default).
inline constexpr uint32_t kTexDefault = 0xFFFFFFFF;
inline constexpr uint32_t kFilterNone = 1;
inline constexpr uint32_t kFilterTriangle = 4;

struct VQ_TextureParams {
  uint32_t mipLevels = 1;
  bool dxt1 = false;  // else the file's own format
  uint32_t filter = kFilterTriangle;
  uint32_t mipFilter = kFilterNone;
};

// The size of the source picture (its "image information").
struct VQ_ImageInfo {
  uint32_t width = 0;
  uint32_t height = 0;
};

// A texture from picture bytes; false (texture null) when there are no bytes, they are no
// picture, or there is no device.
bool LoadTextureFromMemory(std::span<const uint8_t> bytes, const VQ_TextureParams& params,
                           VQ_Texture& texture, VQ_ImageInfo* info);
// The same from a file.
bool LoadTextureFromFile(const zqk_string& path, const VQ_TextureParams& params,
                         VQ_Texture& texture, VQ_ImageInfo* info);

// A mesh from X-file bytes; false (and an empty record) when they are missing or no X file.
bool LoadMeshFromMemory(std::span<const uint8_t> bytes, uint32_t stride, VQ_MeshData& mesh);
bool LoadMeshFromFile(const zqk_string& path, uint32_t stride, VQ_MeshData& mesh);

enum class VQ_EffectLoad {
  Loaded,
  Failed,     // no bytes, or no device yet: worth asking again later
  CannotRun,  // bytes this renderer never runs: HLSL, or an effect of ours that is broken (it
              // does not parse, or a pass does not compile and link)
};
// name: for the log line of an effect that does not load.
VQ_EffectLoad CreateEffectFromMemory(std::span<const uint8_t> bytes, const std::string& name,
                                     VQ_Effect& effect);

// Resource (id, type) of a module (null: the program's own resources).
std::optional<std::span<const std::byte>> FindModuleResource(platform::ModuleHandle module,
                                                             const platform::ResourceType& type,
                                                             int id);

// The bytes of a library item: resource (id, "DDS") of its library, else (id, raw data); false
// when both are missing (the bytes are then unchanged). An item with an empty library path is
// looked up in the program's own resources. Libraries are only read as data.
bool LoadBytes(VQ_ResourceItem& item);

// Logs one line of the resource layer.
void ResourceLogLine(const std::string& line);
