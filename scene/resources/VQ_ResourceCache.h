// The resource cache: turns resource items into textures and meshes and keeps them, so that
// every scene object naming the same resource shares one texture or mesh.
//
// Every document resource manager owns one cache and makes its textures through it (the player
// keeps one more). A cache belongs to its owner's thread at a time, like the manager: it is not
// shared between documents, so a scene being loaded never touches the cache of the scene that
// is playing, and no cache outlives its owner. The library module table below it is
// process-wide and locked (platform::GetResourceModule).
//
// Entries are made on first request and live as long as the cache. A texture that could not be
// made is not remembered: the next request tries again.
#pragma once

#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "base/String.h"
#include "platform/resources/ResourceModule.h"
#include "scene/io/ResourceData.h"
#include "scene/resources/VQ_MeshData.h"
#include "scene/resources/VQ_TextureRecords.h"

class VQ_ResourceCache {
 public:
  VQ_ResourceCache();
  ~VQ_ResourceCache();
  VQ_ResourceCache(const VQ_ResourceCache&) = delete;
  VQ_ResourceCache& operator=(const VQ_ResourceCache&) = delete;

  // The module of a library path: an empty path gives the null handle (the program's own
  // resources) and true; a library that cannot be found gives false and is not remembered.
  bool GetModule(const zqk_string& libraryPath, platform::ModuleHandle& module);

  // The texture of an item, with its picture's size:
  //  - a named item with bytes: a new texture from them (not cached);
  //  - a named item without bytes: the file of that name (GetFileTexture);
  //  - a library item whose library is found: resource (id, "DDS") of it, else the item's
  //    bytes; cached by (module, id);
  //  - a library item whose library is missing: the item's bytes, else no texture reporting
  //    800 x 600; cached by (library path, id).
  VQ_TextureInfo GetTexture(const VQ_ResourceItem& item);
  // The file named by the item (a regular file below the size cap), cached by name.
  VQ_TextureInfo GetFileTexture(const VQ_ResourceItem& item);
  // Resource (id, "DDS") of the program's own resources with a full mip chain; null when there
  // is none (tried again next time).
  VQ_Texture GetOwnTexture(int id);
  // The mesh of an item (stride 32): resource (id, "DDS") of its library as an X file, cached by
  // (library file name, id); else from the item's bytes or the file it names, not cached.
  // Embedded items (id 0) are never cached: they share no id.
  VQ_MeshData GetMesh(const VQ_ResourceItem& item, uint32_t stride);

 private:
  using ModuleKey = std::pair<platform::ModuleHandle, int>;
  using PathKey = std::pair<zqk_string, int>;
  std::map<int, VQ_Texture> ownTextures_;                // 0
  std::map<zqk_string, VQ_TextureInfo> fileTextures_;    // 1
  std::map<ModuleKey, VQ_TextureInfo> moduleTextures_;   // 2
  std::map<PathKey, VQ_TextureInfo> missingLibrary_;     // 3
  std::map<PathKey, std::vector<VQ_MeshData>> meshes_;   // 4, by (folded library file name, id)
  std::map<zqk_string, platform::ModuleHandle> modules_;  // 5
};

// A texture from picture bytes (not cached), with the source picture's size; aspect 1.0 when
// nothing was loaded.
VQ_TextureInfo MakeTextureInfo(const uint8_t* bytes, int count);

// The cache of the thread's current document resource manager, null when there is none.
VQ_ResourceCache* CurrentResourceCache();
