// Resource cache: textures and meshes by item.
#include "scene/resources/VQ_ResourceCache.h"

#include "scene/registry/StartupObjects.h"
#include "scene/resources/ResourceLoaders.h"
#include "scene/resources/VQ_DocResManager.h"

namespace {

// The parameters of library, memory and file pictures: one level, the file's format, scaled to
// fill a power-of-two texture.
constexpr VQ_TextureParams kPictureParams{1, false, kFilterTriangle, kFilterNone};

int ResourceId(int id) { return id & 0xFFFF; }

std::span<const uint8_t> ItemBytes(const VQ_ResourceBlob& blob) {
  return {blob.Bytes(), static_cast<size_t>(blob.Count())};
}

std::span<const uint8_t> AsU8(std::span<const std::byte> bytes) {
  return {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()};
}

// Resource (id, "DDS") of a module as a picture.
bool LoadModuleTexture(platform::ModuleHandle module, int id, VQ_Texture& texture,
                       VQ_ImageInfo* info) {
  const auto bytes = FindModuleResource(module, platform::kTypeDDS, id);
  if (!bytes || bytes->empty()) return false;
  return LoadTextureFromMemory(AsU8(*bytes), kPictureParams, texture, info);
}

zqk_string FoldedLibraryName(const zqk_string& libraryPath) {
  return base::AsciiLower(platform::LibraryFileName(libraryPath));
}

}  // namespace

VQ_ResourceCache::VQ_ResourceCache() = default;
VQ_ResourceCache::~VQ_ResourceCache() = default;

bool VQ_ResourceCache::GetModule(const zqk_string& libraryPath, platform::ModuleHandle& module) {
  if (const auto it = modules_.find(libraryPath); it != modules_.end()) {
    module = it->second;
    return true;
  }
  if (libraryPath.empty()) {
    module = nullptr;
    modules_.emplace(libraryPath, nullptr);
    return true;
  }
  const platform::ModuleHandle found = platform::GetResourceModule(libraryPath);
  if (found == nullptr) return false;
  modules_.emplace(libraryPath, found);
  module = found;
  return true;
}

VQ_TextureInfo VQ_ResourceCache::GetTexture(const VQ_ResourceItem& item) {
  if (!item.name.empty()) {
    if (item.HasBytes()) return MakeTextureInfo(item.Bytes(), item.Count());
    return GetFileTexture(item);
  }
  const int id = ResourceId(item.id);
  platform::ModuleHandle module = nullptr;
  if (GetModule(item.libraryPath, module)) {
    VQ_TextureInfo& entry = moduleTextures_[{module, id}];
    if (entry.texture) return entry;
    VQ_Texture texture;
    VQ_ImageInfo info;
    if (!LoadModuleTexture(module, id, texture, &info)) {
      info = {};
      LoadTextureFromMemory(ItemBytes(item), kPictureParams, texture, &info);
    }
    entry.Set(texture, info.width, info.height);
    return entry;
  }
  VQ_TextureInfo& entry = missingLibrary_[{item.libraryPath, id}];
  if (entry.texture) return entry;
  VQ_ImageInfo info{800, 600};
  VQ_Texture texture;
  if (!LoadTextureFromMemory(ItemBytes(item), kPictureParams, texture, &info)) info = {800, 600};
  entry.Set(texture, info.width, info.height);
  return entry;
}

VQ_TextureInfo VQ_ResourceCache::GetFileTexture(const VQ_ResourceItem& item) {
  VQ_TextureInfo& entry = fileTextures_[item.name];
  if (entry.texture) return entry;
  VQ_Texture texture;
  VQ_ImageInfo info;
  LoadTextureFromFile(item.name, kPictureParams, texture, &info);
  entry.Set(texture, info.width, info.height);
  return entry;
}

VQ_Texture VQ_ResourceCache::GetOwnTexture(int id) {
  VQ_Texture& entry = ownTextures_[id];
  if (entry) return entry;
  const auto bytes = FindModuleResource(nullptr, platform::kTypeDDS, ResourceId(id));
  if (!bytes || bytes->empty()) return {};
  // The program's own pictures get their full mip chain, unscaled.
  const VQ_TextureParams params{kTexDefault, false, kFilterNone, kTexDefault};
  LoadTextureFromMemory(AsU8(*bytes), params, entry, nullptr);
  return entry;
}

VQ_MeshData VQ_ResourceCache::GetMesh(const VQ_ResourceItem& item, uint32_t stride) {
  const int id = ResourceId(item.id);
  const bool cacheable = item.id != 0;
  const PathKey key{FoldedLibraryName(item.libraryPath), id};
  if (cacheable) {
    const auto it = meshes_.find(key);
    if (it != meshes_.end() && it->second.size() == 1) return it->second.front();
  }
  platform::ModuleHandle module = nullptr;
  if (cacheable && GetModule(item.libraryPath, module)) {
    const auto bytes = FindModuleResource(module, platform::kTypeDDS, id);
    VQ_MeshData mesh;
    if (bytes && LoadMeshFromMemory(AsU8(*bytes), stride, mesh)) {
      meshes_[key].push_back(mesh);
      return mesh;
    }
  }
  VQ_MeshData mesh;
  if (item.HasBytes()) {
    LoadMeshFromMemory(ItemBytes(item), stride, mesh);
  } else if (!item.name.empty()) {
    LoadMeshFromFile(item.name, stride, mesh);
  }
  return mesh;
}

VQ_TextureInfo MakeTextureInfo(const uint8_t* bytes, int count) {
  VQ_TextureInfo result;
  VQ_Texture texture;
  VQ_ImageInfo info;
  if (bytes != nullptr && count > 0 &&
      LoadTextureFromMemory({bytes, static_cast<size_t>(count)}, kPictureParams, texture, &info)) {
    result.Set(texture, info.width, info.height);
  }
  return result;
}

VQ_ResourceCache* CurrentResourceCache() {
  VQ_DocResManager* manager = CurrentDocResManagerSlot();
  return manager != nullptr ? &manager->Cache() : nullptr;
}
