// Texture and mesh loaders on the resource device, and library item bytes.
#include "scene/resources/ResourceLoaders.h"

#include <cstring>
#include <string>

#include "gfx/Device.h"
#include "gfx/image/TextureLoader.h"
#include "gfx/mesh/XMesh.h"
#include "platform/resources/FileBytes.h"
#include "scene/resources/ResourceDevice.h"

namespace {

std::span<const uint8_t> AsU8(std::span<const std::byte> bytes) {
  return {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()};
}

bool CreateTexture(std::span<const uint8_t> bytes, const VQ_TextureParams& params,
                   VQ_Texture& texture, VQ_ImageInfo* info, const std::string& what) {
  texture.Reset();
  gfx::Device* device = GetResourceDevice();
  if (device == nullptr || bytes.empty()) return false;
  gfx::TextureRequest request;
  request.mip_levels = params.mipLevels;
  request.format = params.dxt1 ? gfx::PixelFormat::DXT1 : gfx::PixelFormat::Unknown;
  request.filter = params.filter;
  request.mip_filter = params.mipFilter;
  gfx::PictureInfo picture;
  // The picture layer logs a picture it cannot read, once, with the name given here.
  texture = gfx::CreateTextureFromMemory(*device, bytes, request, 0, gfx::Pool::Managed,
                                         &picture, what);
  if (!texture) return false;
  if (info != nullptr) {
    info->width = picture.width;
    info->height = picture.height;
  }
  return true;
}

bool CreateMesh(std::span<const uint8_t> bytes, uint32_t stride, VQ_MeshData& mesh,
                const std::string& what) {
  mesh = VQ_MeshData();
  gfx::Device* device = GetResourceDevice();
  if (device == nullptr || bytes.empty()) return false;
  if (stride != VQ_MeshData::kStride) {
    ResourceLogLine("mesh " + what + " asked with stride " + std::to_string(stride));
    return false;
  }
  std::string error;
  const gfx::MeshData data = gfx::LoadXMesh(bytes, &error);
  if (data.Empty()) {
    ResourceLogLine("mesh " + what + " not loaded: " + error);
    return false;
  }
  const auto vertexBytes = static_cast<uint32_t>(data.vertices.size() * sizeof(gfx::MeshVertex));
  const auto indexBytes = static_cast<uint32_t>(data.indices.size() * sizeof(uint16_t));
  auto vertices = device->CreateVertexBuffer(vertexBytes, gfx::kUsageWriteOnly, 0,
                                             gfx::Pool::Managed);
  auto indices = device->CreateIndexBuffer(indexBytes, gfx::kUsageWriteOnly, gfx::Format::Index16,
                                           gfx::Pool::Managed);
  if (!vertices || !indices) return false;
  void* p = nullptr;
  if (vertices->Lock(0, 0, &p, 0) != gfx::Result::Ok) return false;
  std::memcpy(p, data.vertices.data(), vertexBytes);
  vertices->Unlock();
  if (indices->Lock(0, 0, &p, 0) != gfx::Result::Ok) return false;
  std::memcpy(p, data.indices.data(), indexBytes);
  indices->Unlock();
  mesh.vertices = vertices;
  mesh.indices = indices;
  mesh.vertexCount = static_cast<int>(data.vertices.size());
  mesh.faceCount = static_cast<int>(data.FaceCount());
  mesh.radius = data.radius;
  mesh.center[0] = data.center.x;
  mesh.center[1] = data.center.y;
  mesh.center[2] = data.center.z;
  return true;
}

std::optional<std::vector<std::byte>> ReadLinkedFile(const zqk_string& path) {
  std::string why;
  auto bytes = platform::ReadRegularFile(base::ToUtf8(path), platform::kMaxResourceFileBytes, &why);
  if (!bytes && why.rfind("cannot open", 0) != 0) {
    ResourceLogLine("file '" + base::ToUtf8(path) + "' not read: " + why);
  }
  return bytes;
}

}  // namespace

bool LoadTextureFromMemory(std::span<const uint8_t> bytes, const VQ_TextureParams& params,
                           VQ_Texture& texture, VQ_ImageInfo* info) {
  return CreateTexture(bytes, params, texture, info,
                       "picture of " + std::to_string(bytes.size()) + " bytes");
}

bool LoadTextureFromFile(const zqk_string& path, const VQ_TextureParams& params,
                         VQ_Texture& texture, VQ_ImageInfo* info) {
  texture.Reset();
  const auto bytes = ReadLinkedFile(path);
  if (!bytes) return false;
  return CreateTexture(AsU8(*bytes), params, texture, info, base::ToUtf8(path));
}

bool LoadMeshFromMemory(std::span<const uint8_t> bytes, uint32_t stride, VQ_MeshData& mesh) {
  return CreateMesh(bytes, stride, mesh, "of " + std::to_string(bytes.size()) + " bytes");
}

bool LoadMeshFromFile(const zqk_string& path, uint32_t stride, VQ_MeshData& mesh) {
  mesh = VQ_MeshData();
  const auto bytes = ReadLinkedFile(path);
  if (!bytes) return false;
  return CreateMesh(AsU8(*bytes), stride, mesh, "'" + base::ToUtf8(path) + "'");
}

std::optional<std::span<const std::byte>> FindModuleResource(platform::ModuleHandle module,
                                                             const platform::ResourceType& type,
                                                             int id) {
  return platform::FindResource(module, type, static_cast<uint16_t>(id & 0xFFFF));
}

bool LoadBytes(VQ_ResourceItem& item) {
  platform::ModuleHandle module = nullptr;
  if (!item.libraryPath.empty()) {
    module = platform::GetResourceModule(item.libraryPath);
    if (module == nullptr) return false;
  }
  for (const platform::ResourceType& type : {platform::kTypeDDS, platform::kTypeRcData}) {
    if (const auto bytes = FindModuleResource(module, type, item.id)) {
      item.SetBytes(bytes->data(), bytes->size());
      return true;
    }
  }
  return false;
}

void ResourceLogLine(const std::string& line) { platform::ResourceLog(line); }

VQ_EffectLoad CreateEffectFromMemory(std::span<const uint8_t> bytes, const std::string& name,
                                     VQ_Effect& effect) {
  effect.Reset();
  if (bytes.empty()) return VQ_EffectLoad::Failed;
  if (!gfx::IsGlslEffect(bytes)) return VQ_EffectLoad::CannotRun;
  gfx::Device* device = GetResourceDevice();
  if (device == nullptr) return VQ_EffectLoad::Failed;
  // The effect layer logs an effect it cannot load, with the name given here.
  effect = gfx::Effect::Create(*device, bytes, name);
  if (!effect) return VQ_EffectLoad::CannotRun;
  return VQ_EffectLoad::Loaded;
}
