// The document resource manager: one per scene document.
//
// It holds the bytes of every file the scene embeds, the resource items of every link, and the
// device resources made from them (textures, GIF frame textures, effects, meshes, per-object
// render targets), in tables keyed by link (`VQ_LinkKey`) or by object (`ZQK_GuidKey`); the
// registry of device-dependent objects (`ZQK_LosableObj`); the scene frame record; and the
// document's own context (VQ_DocumentContext: the map from object id to render object, which
// resolves references between the scene's objects inside this document only).
//
// Its record is the last record of a scene file. Scene objects reach the manager of their thread
// through CurrentDocResManagerSlot(): the scene loader's thread while the scene is read and
// prepared, the UI thread once the scene plays. A manager and everything it holds belongs to one
// thread at a time; nothing here locks. Each manager owns its resource cache, so two documents
// never share one.
//
// Getters never throw and never fail loudly: a missing resource leaves its entry empty (no
// texture, a null effect, an empty mesh) and a later request tries again.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "base/String.h"
#include "scene/io/ResourceData.h"
#include "scene/io/VQ_IOF_Item.h"
#include "scene/objects/VQ_DocumentContext.h"
#include "scene/registry/StartupObjects.h"
#include "scene/resources/ResourceLoaders.h"
#include "scene/resources/VQ_FileLink3.h"
#include "scene/resources/VQ_LinkKey.h"
#include "scene/resources/VQ_MeshData.h"
#include "scene/resources/VQ_ResourceCache.h"
#include "scene/resources/VQ_SceneFrame.h"
#include "scene/resources/VQ_TextureRecords.h"
#include "scene/resources/ZQK_GuidKey.h"
#include "scene/resources/ZQK_LosableObj.h"
#include "scene/resources/ZQK_RenderTarget.h"

// One frame of an animated picture: its encoded bytes, its delay (seconds) and its name.
struct VQ_FrameRecord {
  VQ_ByteBuffer bytes;
  float delay = 0.0f;
  zqk_string name;
};

// A device object told of loss and reset (nothing in this program makes one).
class VQ_DeviceObject {
 public:
  virtual ~VQ_DeviceObject() = default;
  virtual void OnLostDevice() = 0;
  virtual void OnResetDevice() = 0;
};

// The base through which the thread's slot designates the manager.
class ZQK_DocResManager {};

class ZQK_DocResManagerTmp : public ZQK_DocResManager {
 public:
  virtual ~ZQK_DocResManagerTmp() = default;

  // The raw bytes of a link: a library link gives resource (id, "DDS") of its library; a ".gif"
  // link gives nothing (its frames come only from the document); any other link gives the
  // whole file at its path (no bytes when it is missing, no regular file or too large). Records
  // stay as they were when nothing is found. Always true.
  virtual bool GetLinkBytes(const VQ_FileLink3& link, std::vector<VQ_FrameRecord>& records);

  // The frame textures of a GIF link (filter: kFilterNone keeps the pictures unscaled in the
  // top-left of their textures, kTexDefault scales them to fill).
  VQ_TextureFrames& GetImageTextures(const VQ_FileLink3& link, uint32_t filter);

  std::map<ZQK_LosableKey, ZQK_LosableObj*> losables;
  std::map<VQ_LinkKey, std::vector<VQ_FrameRecord>> frameRecords;
  std::map<VQ_LinkKey, std::vector<VQ_FrameRecord>> frameRecordsToSave;
  std::map<VQ_LinkKey, VQ_TextureFrames> frameTextures;
};

class VQ_DocResManager : public VQ_IOF_Item, public ZQK_DocResManagerTmp {
 public:
  static constexpr int32_t kRecordVersion = 4;
  static constexpr int kRenderTargetSize = 512;

  // The twelve tables, in record order of their numbers.
  struct Tables {
    std::map<VQ_LinkKey, std::vector<VQ_ResourceItem>> fileItems;       // 0 (record only)
    std::map<VQ_LinkKey, std::vector<VQ_ResourceItem>> imageItems;      // 1 (record only)
    std::map<VQ_LinkKey, std::vector<float>> frameDelays;               // 2
    std::map<ZQK_GuidKey, VQ_ResourceBlob> savedTargetTextures;         // 3 (record only)
    std::map<VQ_LinkKey, VQ_TextureSet> textures;                       // 4
    std::map<VQ_LinkKey, VQ_MeshData> meshes;                           // 5
    std::map<ZQK_GuidKey, std::unique_ptr<ZQK_RenderTarget>> renderTargets;  // 6
    std::map<VQ_LinkKey, VQ_Effect> effects;                            // 7
    std::map<ZQK_GuidKey, std::shared_ptr<VQ_DeviceObject>> deviceObjects;  // 8
    std::map<VQ_LinkKey, VQ_ResourceItem> singleItems;                  // 9
    std::map<VQ_LinkKey, std::vector<VQ_ResourceItem>> linkItems;       // 10
    std::map<ZQK_GuidKey, VQ_Texture> targetTextures;                   // 11
  };

  VQ_DocResManager();
  // Tells every registered object, effect and render target of the loss of its device resources
  // first, then frees everything. Registered objects still alive are let go of.
  ~VQ_DocResManager() override;
  VQ_DocResManager(const VQ_DocResManager&) = delete;
  VQ_DocResManager& operator=(const VQ_DocResManager&) = delete;

  // Reads the tables of a record whose class name and version were read already. Counts that
  // cannot fit in the bytes left, and reads past the end, throw VQ_Error.
  bool Load(VQ_Archive& ar, int32_t version);
  // Writes the whole record (version 4).
  bool Write(VQ_Archive& ar) override;

  // Called by writers before they write a link: saves the link's items with the document.
  bool StoreFileLinkData(const VQ_FileLink3& link);
  bool StoreImageLinkData(const VQ_FileLink3& link);

  // ---- getters (the thread's current manager) ----
  VQ_TextureSet& GetTextures(const VQ_FileLink3& link);
  std::vector<VQ_TextureSet> GetTextureSets(const std::vector<VQ_ImageFileLink>& links);
  // The frames of an animated picture pack of a library (delays, then resource items).
  VQ_TextureSet& GetResourceTextures(const VQ_FileLink3& link);
  std::vector<VQ_TextureSet> GetResourceTextureSets(const std::vector<VQ_ImageFileLink>& links);
  // The first resource item of a link, or null.
  VQ_ResourceItem* GetResourceItems(const VQ_FileLink3& link);
  // The link's effect, compiled when it is made. When the link's bytes cannot run here (a
  // shader source of another renderer, or an effect of ours that does not parse, compile or
  // link) or the link names an id of our library ("Ulbrame.dll") that the library does not
  // ship, and `libraryEffectId` is not 0, the effect of our own library with that id is
  // returned instead, cached under our library's link ("Ulbrame.dll", id), never under the
  // scene's link; one log line per link says so. A missing library or file, or an empty link,
  // gives null (asked again later).
  VQ_Effect GetEffect(const VQ_FileLink3& link, int libraryEffectId = 0);
  VQ_MeshData& GetMesh(const VQ_FileLink3& link, uint32_t stride);
  // The object's 512 x 512 render target, started from the picture the document saved for it.
  ZQK_RenderTarget* GetRenderTarget(const ZQK_GuidKey& key);
  VQ_ImageFileLink MakeImageLink(const VQ_ResourceItem& item);
  VQ_ImageFileLink MakeMultiFrameImageLink(const std::vector<VQ_ResourceItem>& frames,
                                           const std::vector<float>& delays);

  // ---- device loss ----
  // Releases device resources: registered objects (key order), effects, render targets,
  // device objects. Runs from the destructor.
  void OnLostDevice();
  // Re-creates them after a reset, in the same order.
  void OnResetDevice();
  // A non-null object joins the registry under the key (an entry already there stays); null
  // removes the key's entry.
  void UpdateLosable(const ZQK_LosableKey& key, ZQK_LosableObj* object);

  VQ_ResourceCache& Cache() { return *cache_; }
  Tables& GetTables() { return *tables_; }
  VQ_SceneFrame& SceneFrame() { return *sceneFrame_; }
  // The document's context (its object-id map and spawned render objects). It lives until the
  // manager is destroyed, after the scene's render objects.
  VQ_DocumentContext& Context() { return *context_; }

 private:
  void LoadFrameTables(VQ_Archive& ar, int32_t version);

  std::unique_ptr<VQ_ResourceCache> cache_;
  std::unique_ptr<Tables> tables_;
  std::unique_ptr<VQ_SceneFrame> sceneFrame_;
  std::unique_ptr<VQ_DocumentContext> context_;
  std::set<VQ_LinkKey> unrunnableEffects_;  // links whose effect bytes cannot run here
  std::set<VQ_LinkKey> brokenMeshes_;       // links whose mesh bytes are no mesh
};

// The scene frame record of the thread's current manager; without one, a record of zeros.
VQ_SceneFrame& GetCurrentSceneFrame();

// Makes a manager, and its document context, the thread's current ones for a scope (null for
// none), restoring the previous ones after.
class ScopedCurrentDocResManager {
 public:
  explicit ScopedCurrentDocResManager(VQ_DocResManager* manager)
      : previous_(CurrentDocResManagerSlot()),
        context_(manager != nullptr ? &manager->Context() : nullptr) {
    CurrentDocResManagerSlot() = manager;
  }
  ~ScopedCurrentDocResManager() { CurrentDocResManagerSlot() = previous_; }
  ScopedCurrentDocResManager(const ScopedCurrentDocResManager&) = delete;
  ScopedCurrentDocResManager& operator=(const ScopedCurrentDocResManager&) = delete;

 private:
  VQ_DocResManager* previous_;
  VQ_DocumentContext::Scope context_;
};

// Our own resource library's file name.
inline constexpr char16_t kLibraryFileName[] = u"Ulbrame.dll";
