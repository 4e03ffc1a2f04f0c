// Document resource manager: record, tables, getters, device loss and reset.
#include "scene/resources/VQ_DocResManager.h"

#include <algorithm>
#include <cstring>

#include "base/Guid.h"
#include "base/VQ_Error.h"
#include "gfx/Device.h"
#include "base/String.h"
#include "platform/resources/FileBytes.h"
#include "platform/resources/ResourceModule.h"
#include "scene/io/ListRoutines.h"
#include "scene/io/ResourceBuffer.h"
#include "scene/resources/ResourceDevice.h"

namespace {

constexpr size_t kMinLinkBytes = kMinWideStringBytes + 8;           // path + key
constexpr size_t kMinItemTableEntry = kMinLinkBytes + 4;             // + item count
constexpr size_t kMinDelayTableEntry = kMinLinkBytes + 4;            // + delay count
constexpr size_t kMinTargetTableEntry = 2 * kMinWideStringBytes + 1 + kMinBlobBytes;
constexpr size_t kMinFrameTableEntry = kMinLinkBytes + 4;
constexpr size_t kMinFrameRecordBytes = 4 + 4 + 4;                   // marker, count, delay

VQ_LinkKey ReadLink(VQ_Archive& ar) {
  VQ_LinkKey link;
  ar->Read(link.path);
  ar->Read(link.key);
  return link;
}

void WriteLink(VQ_Archive& ar, const VQ_LinkKey& link) {
  ar->Write(link.path);
  ar->Write(link.key);
}

void ReadItemTable(VQ_Archive& ar, std::map<VQ_LinkKey, std::vector<VQ_ResourceItem>>& table,
                   const char* what) {
  const uint32_t n = ar->ReadCount(kMinItemTableEntry, what);
  for (uint32_t i = 0; i < n; ++i) {
    VQ_LinkKey link = ReadLink(ar);
    std::vector<VQ_ResourceItem> items;
    ReadResourceItemList(ar, items);
    table[std::move(link)] = std::move(items);
  }
}

void WriteItemTable(VQ_Archive& ar,
                    const std::map<VQ_LinkKey, std::vector<VQ_ResourceItem>>& table) {
  ar->Write(static_cast<int32_t>(table.size()));
  for (const auto& [link, items] : table) {
    WriteLink(ar, link);
    WriteResourceItemList(ar, items);
  }
}

void ReadFrameRecordTable(VQ_Archive& ar,
                          std::map<VQ_LinkKey, std::vector<VQ_FrameRecord>>& table) {
  const uint32_t n = ar->ReadCount(kMinFrameTableEntry, "frame record link count");
  for (uint32_t i = 0; i < n; ++i) {
    VQ_LinkKey link = ReadLink(ar);
    const uint32_t frames = ar->ReadCount(kMinFrameRecordBytes, "frame count");
    std::vector<VQ_FrameRecord> records;
    records.reserve(frames);
    for (uint32_t f = 0; f < frames; ++f) {
      int32_t marker = 0;
      ar->Read(marker);  // written as 1, not used
      const uint32_t count = ar->ReadCount(1, "frame byte count");
      VQ_FrameRecord record;
      record.bytes.Allocate(count);
      if (count != 0) ar->ReadRaw(count, record.bytes.Data());
      ar->Read(record.delay);
      records.push_back(std::move(record));
    }
    table[std::move(link)] = std::move(records);
  }
}

std::span<const uint8_t> Bytes(const VQ_ResourceBlob& blob) {
  return {blob.Bytes(), static_cast<size_t>(blob.Count())};
}

bool HasTexture(const std::vector<VQ_Texture>& frames) {
  return std::any_of(frames.begin(), frames.end(), [](const VQ_Texture& t) { return bool(t); });
}

// The module of a library link; null (and false) when the link names no library or the library
// is not found.
bool LibraryModule(const VQ_FileLink3& link, platform::ModuleHandle& module) {
  if (!link.IsLibraryLink()) return false;
  module = platform::GetResourceModule(link.value.path);
  return module != nullptr;
}

std::string Describe(const VQ_LinkKey& link) {
  return "'" + base::ToUtf8(link.path) + "' (" + std::to_string(link.key) + ")";
}

// Whether a library link names our own library (by file name, without regard to case).
bool IsOurLibrary(const VQ_FileLink3& link) {
  return base::AsciiLower(platform::LibraryFileName(link.value.path)) ==
         base::AsciiLower(kLibraryFileName);
}

// The end of the log line of an effect that cannot be used.
std::string FallbackNote(int libraryEffectId) {
  return libraryEffectId != 0 ? "; using library effect " + std::to_string(libraryEffectId)
                              : std::string("; drawing without it");
}

VQ_ResourceItem LibraryItem(const VQ_FileLink3& link) {
  return VQ_ResourceItem(static_cast<int>(static_cast<uint32_t>(link.value.key)), link.value.path);
}

}  // namespace

// ---- construction ----

VQ_DocResManager::VQ_DocResManager()
    : cache_(std::make_unique<VQ_ResourceCache>()),
      tables_(std::make_unique<Tables>()),
      sceneFrame_(std::make_unique<VQ_SceneFrame>()),
      context_(std::make_unique<VQ_DocumentContext>()) {}

VQ_DocResManager::~VQ_DocResManager() {
  OnLostDevice();
  for (auto& [key, object] : losables) {
    if (object != nullptr && object->registry_ == this) object->registry_ = nullptr;
  }
  losables.clear();
  // Render objects the scene spawned go first, while everything they hold still exists.
  context_.reset();
  cache_.reset();
  Tables& t = *tables_;
  t.renderTargets.clear();
  t.targetTextures.clear();
  t.linkItems.clear();
  t.singleItems.clear();
  t.deviceObjects.clear();
  t.effects.clear();
  t.meshes.clear();
  t.textures.clear();
  t.savedTargetTextures.clear();
  t.frameDelays.clear();
  t.imageItems.clear();
  t.fileItems.clear();
  tables_.reset();
  sceneFrame_.reset();
  frameTextures.clear();
  frameRecordsToSave.clear();
  frameRecords.clear();
}

// ---- record ----

bool VQ_DocResManager::Load(VQ_Archive& ar, int32_t version) {
  Tables& t = *tables_;
  ReadItemTable(ar, t.imageItems, "image item link count");
  {
    const uint32_t n = ar->ReadCount(kMinDelayTableEntry, "frame delay link count");
    for (uint32_t i = 0; i < n; ++i) {
      VQ_LinkKey link = ReadLink(ar);
      const uint32_t delays = ar->ReadCount(4, "frame delay count");
      std::vector<float> values(delays);
      for (float& d : values) ar->Read(d);
      t.frameDelays[std::move(link)] = std::move(values);
    }
  }
  for (auto& [link, items] : t.imageItems) {
    t.linkItems[link] = items;
    VQ_TextureSet& set = t.textures[link];
    set.frames.resize(items.size());
    for (size_t i = 0; i < items.size(); ++i) {
      const VQ_TextureInfo info = cache_->GetTexture(items[i]);
      set.frames[i] = info.texture;
      set.width = info.width;
      set.height = info.height;
      set.aspect = info.aspect;
    }
    if (items.size() >= 2) set.delays = t.frameDelays[link];
  }
  t.imageItems.clear();
  if (version != 1) {
    ReadItemTable(ar, t.fileItems, "file item link count");
    for (const auto& [link, items] : t.fileItems) t.linkItems.emplace(link, items);
  }
  LoadFrameTables(ar, version);
  return true;
}

void VQ_DocResManager::LoadFrameTables(VQ_Archive& ar, int32_t version) {
  Tables& t = *tables_;
  if (version != 1 && version != 2) {
    const uint32_t n = ar->ReadCount(kMinTargetTableEntry, "saved target count");
    for (uint32_t i = 0; i < n; ++i) {
      zqk_string idText;
      ZQK_GuidKey key;
      ar->Read(idText);
      key.id = base::GuidFromString(idText);
      ar->Read(key.name);
      ar->Read(key.flag);
      VQ_ResourceBlob blob;
      ar->Read(blob);
      t.savedTargetTextures[key] = std::move(blob);
    }
    for (const auto& [key, blob] : t.savedTargetTextures) {
      t.targetTextures[key] = MakeTextureInfo(blob.Bytes(), blob.Count()).texture;
    }
    t.savedTargetTextures.clear();
  }
  if (version != 1 && version != 2 && version != 3) {
    ReadFrameRecordTable(ar, frameRecordsToSave);
    for (auto& [link, records] : frameRecordsToSave) frameRecords.emplace(link, records);
    frameRecordsToSave.clear();
  }
}

bool VQ_DocResManager::Write(VQ_Archive& ar) {
  Tables& t = *tables_;
  ar->WriteRecordHead(u"VQ_DocResManager", kRecordVersion);
  WriteItemTable(ar, t.imageItems);
  ar->Write(static_cast<int32_t>(t.frameDelays.size()));
  for (const auto& [link, delays] : t.frameDelays) {
    WriteLink(ar, link);
    ar->Write(static_cast<int32_t>(delays.size()));
    for (float d : delays) ar->Write(d);
  }
  WriteItemTable(ar, t.fileItems);
  ar->Write(static_cast<int32_t>(t.savedTargetTextures.size()));
  for (const auto& [key, blob] : t.savedTargetTextures) {
    ar->Write(base::GuidToString(key.id));
    ar->Write(key.name);
    ar->Write(key.flag);
    ar->Write(blob);
  }
  ar->Write(static_cast<int32_t>(frameRecordsToSave.size()));
  for (const auto& [link, records] : frameRecordsToSave) {
    WriteLink(ar, link);
    ar->Write(static_cast<int32_t>(records.size()));
    for (const VQ_FrameRecord& record : records) {
      ar->Write(int32_t{1});
      ar->Write(static_cast<int32_t>(record.bytes.Count()));
      if (record.bytes.Count() > 0) {
        ar->WriteRaw(static_cast<size_t>(record.bytes.Count()), record.bytes.Data());
      }
      ar->Write(record.delay);
    }
  }
  frameRecordsToSave.clear();
  return true;
}

bool VQ_DocResManager::StoreFileLinkData(const VQ_FileLink3& link) {
  if (link.value.path.empty()) return true;
  tables_->fileItems[link.value] = tables_->linkItems[link.value];
  return true;
}

bool VQ_DocResManager::StoreImageLinkData(const VQ_FileLink3& link) {
  if (link.value.path.empty()) return true;
  Tables& t = *tables_;
  const auto frames = frameTextures.find(link.value);
  if (frames == frameTextures.end()) {
    const auto set = t.textures.find(link.value);
    if (set != t.textures.end() && !set->second.delays.empty()) {
      t.frameDelays[link.value] = set->second.delays;
    }
    t.imageItems[link.value] = t.linkItems[link.value];
  } else {
    t.frameDelays[link.value] = frames->second.delays;
    frameRecordsToSave[link.value] = frameRecords[link.value];
  }
  return true;
}

// ---- getters ----

bool ZQK_DocResManagerTmp::GetLinkBytes(const VQ_FileLink3& link,
                                        std::vector<VQ_FrameRecord>& records) {
  const zqk_string extension = link.GetExtension();
  if (extension == u".dll") {
    platform::ModuleHandle module = nullptr;
    if (!LibraryModule(link, module)) return true;
    const auto bytes = module->Find(platform::kTypeDDS, link.ResourceId());
    if (!bytes) return true;
    VQ_FrameRecord record;
    record.bytes.Allocate(bytes->size());
    if (!bytes->empty()) std::memcpy(record.bytes.Data(), bytes->data(), bytes->size());
    record.name = link.GetFileName();
    records.assign(1, std::move(record));
    return true;
  }
  if (extension == u".gif") return true;
  VQ_FrameRecord record;
  record.name = link.GetFileName();
  std::string why;
  const auto file = platform::ReadRegularFile(base::ToUtf8(link.value.path),
                                              platform::kMaxResourceFileBytes, &why);
  if (file) {
    record.bytes.Allocate(file->size());
    if (!file->empty()) std::memcpy(record.bytes.Data(), file->data(), file->size());
  }
  records.assign(1, std::move(record));
  return true;
}

VQ_TextureFrames& ZQK_DocResManagerTmp::GetImageTextures(const VQ_FileLink3& link,
                                                         uint32_t filter) {
  VQ_TextureFrames& f = frameTextures[link.value];
  if (HasTexture(f.frames)) return f;
  std::vector<VQ_FrameRecord>& records = frameRecords[link.value];
  std::vector<VQ_FrameRecord> read;
  std::vector<VQ_FrameRecord>* source = &records;
  if (records.empty()) {
    GetLinkBytes(link, read);
    source = &read;
  }
  if (source->empty()) return f;
  const bool gif = link.GetExtension() == u".gif";
  const VQ_TextureParams params{1, gif, filter, kFilterNone};
  f.frames.assign(source->size(), VQ_Texture());
  f.delays.assign(source->size(), 0.0f);
  for (size_t i = 0; i < source->size(); ++i) {
    const VQ_FrameRecord& record = (*source)[i];
    VQ_ImageInfo info;
    const std::span<const uint8_t> bytes(record.bytes.Data(),
                                         static_cast<size_t>(std::max(record.bytes.Count(), 0)));
    if (LoadTextureFromMemory(bytes, params, f.frames[i], &info)) {
      f.width = info.width;
      f.height = info.height;
    }
    f.delays[i] = record.delay;
  }
  // The texture size comes from the first frame that was made (none made: sizes 0, factors 1).
  const auto first = std::find_if(f.frames.begin(), f.frames.end(),
                                  [](const VQ_Texture& t) { return bool(t); });
  f.factorX = f.factorY = 1.0f;
  if (first == f.frames.end()) {
    f.shownWidth = f.shownHeight = 0;
    f.aspect = 1.0f;
    return f;
  }
  gfx::SurfaceDesc desc;
  (*first)->GetLevelDesc(0, &desc);
  f.shownWidth = desc.width;
  f.shownHeight = desc.height;
  if (f.width != 0) f.aspect = static_cast<float>(f.height) / static_cast<float>(f.width);
  if (filter == kFilterNone && f.shownWidth != 0 && f.shownHeight != 0) {
    f.factorX = static_cast<float>(f.width) / static_cast<float>(f.shownWidth);
    f.factorY = static_cast<float>(f.height) / static_cast<float>(f.shownHeight);
  }
  return f;
}

VQ_TextureSet& VQ_DocResManager::GetTextures(const VQ_FileLink3& link) {
  Tables& t = *tables_;
  VQ_TextureSet& set = t.textures[link.value];
  if (HasTexture(set.frames)) return set;
  if (link.IsLibraryLink() || link.value.path.empty()) {
    const VQ_ResourceItem item = LibraryItem(link);
    std::vector<VQ_ResourceItem>& items = t.linkItems[link.value];
    if (items.empty()) items.push_back(item);
    set.SetSingle(cache_->GetTexture(item));
  }
  return set;
}

namespace {

// One set per link, in order, from `get`.
template <typename Get>
std::vector<VQ_TextureSet> SetsOf(const std::vector<VQ_ImageFileLink>& links, Get get) {
  std::vector<VQ_TextureSet> sets;
  sets.reserve(links.size());
  for (const VQ_ImageFileLink& link : links) sets.push_back(get(link));
  return sets;
}

}  // namespace

std::vector<VQ_TextureSet> VQ_DocResManager::GetTextureSets(
    const std::vector<VQ_ImageFileLink>& links) {
  return SetsOf(links, [this](const VQ_ImageFileLink& link) { return GetTextures(link); });
}

VQ_TextureSet& VQ_DocResManager::GetResourceTextures(const VQ_FileLink3& link) {
  Tables& t = *tables_;
  VQ_TextureSet& set = t.textures[link.value];
  if (HasTexture(set.frames)) return set;
  platform::ModuleHandle module = nullptr;
  if (!LibraryModule(link, module)) return set;
  const auto bytes = module->Find(platform::kTypeDDS, link.ResourceId());
  if (!bytes || bytes->empty()) return set;
  // A picture pack: an int32 delay count, the delays, an int32 item count, the items. A pack
  // that does not read is logged and yields the empty set.
  std::vector<float> delays;
  std::vector<VQ_ResourceItem> items;
  try {
    ResourceBuffer buffer;
    buffer.SetMemory(bytes->data(), bytes->size());
    VQ_Archive ar(new VQ_IOF_R<ResourceBuffer>(&buffer));
    const uint32_t n = ar->ReadCount(4, "pack delay count");
    delays.resize(n);
    for (float& d : delays) ar->Read(d);
    ReadResourceItemList(ar, items);
  } catch (const VQ_Error& e) {
    ResourceLogLine("picture pack " + Describe(link.value) + " rejected: " + e.Describe());
    return set;
  }
  set.delays = std::move(delays);
  t.linkItems[link.value] = items;
  set.frames.assign(items.size(), VQ_Texture());
  for (size_t i = 0; i < items.size(); ++i) {
    const VQ_TextureInfo info = cache_->GetTexture(items[i]);
    set.frames[i] = info.texture;
    set.width = info.width;
    set.height = info.height;
    set.aspect = info.aspect;
  }
  return set;
}

std::vector<VQ_TextureSet> VQ_DocResManager::GetResourceTextureSets(
    const std::vector<VQ_ImageFileLink>& links) {
  return SetsOf(links,
                [this](const VQ_ImageFileLink& link) { return GetResourceTextures(link); });
}

VQ_ResourceItem* VQ_DocResManager::GetResourceItems(const VQ_FileLink3& link) {
  std::vector<VQ_ResourceItem>& items = tables_->linkItems[link.value];
  if (!items.empty()) return &items.front();
  if (!link.IsLibraryLink()) return nullptr;
  items.push_back(LibraryItem(link));
  LoadBytes(items.back());
  return &items.back();
}

VQ_Effect VQ_DocResManager::GetEffect(const VQ_FileLink3& link, int libraryEffectId) {
  Tables& t = *tables_;
  const VQ_LinkKey fallbackKey{kLibraryFileName, libraryEffectId};
  auto libraryEffect = [&]() -> VQ_Effect {
    if (libraryEffectId == 0 || fallbackKey == link.value) return {};
    return GetEffect(VQ_FileLink3(fallbackKey), 0);
  };
  if (unrunnableEffects_.count(link.value) != 0) return libraryEffect();
  VQ_Effect& slot = t.effects[link.value];
  if (slot) return slot;
  std::vector<VQ_ResourceItem>& items = t.linkItems[link.value];
  if (items.empty()) items.push_back(LibraryItem(link));
  platform::ModuleHandle module = nullptr;
  if (LibraryModule(link, module)) {
    if (const auto bytes = module->Find(platform::kTypeRcData, link.ResourceId())) {
      items.back().SetBytes(bytes->data(), bytes->size());
    } else if (IsOurLibrary(link)) {
      // An id of our library that it does not ship (a newer library's, or a scene's guess):
      // our library is found once and kept, so this will not change while we run.
      unrunnableEffects_.insert(link.value);
      ResourceLogLine("effect " + Describe(link.value) + " is not in our library" +
                      FallbackNote(libraryEffectId));
      return libraryEffect();
    }
  }
  const VQ_ResourceItem& source = items.back();
  if (!source.HasBytes()) return {};
  VQ_Effect effect;
  switch (CreateEffectFromMemory(Bytes(source), Describe(link.value), effect)) {
    case VQ_EffectLoad::Loaded:
      slot = effect;
      return slot;
    case VQ_EffectLoad::CannotRun:
      unrunnableEffects_.insert(link.value);
      ResourceLogLine("effect " + Describe(link.value) + " cannot run here" +
                      FallbackNote(libraryEffectId));
      return libraryEffect();
    case VQ_EffectLoad::Failed:
      break;
  }
  return {};
}

VQ_MeshData& VQ_DocResManager::GetMesh(const VQ_FileLink3& link, uint32_t stride) {
  Tables& t = *tables_;
  VQ_MeshData& mesh = t.meshes[link.value];
  if (!mesh.IsEmpty() || brokenMeshes_.count(link.value) != 0) return mesh;
  std::vector<VQ_ResourceItem>& items = t.linkItems[link.value];
  if (items.empty()) items.push_back(LibraryItem(link));
  VQ_ResourceItem& first = items.front();
  // A library link's item, made here or read from the scene's item table (which keeps no bytes
  // of a library), takes its bytes from the library.
  if (!first.HasBytes() && link.IsLibraryLink()) LoadBytes(first);
  if (!first.HasBytes()) return mesh;  // the library may appear later
  if (!LoadMeshFromMemory(Bytes(first), stride, mesh)) {
    mesh = VQ_MeshData();
    brokenMeshes_.insert(link.value);  // the loader said why
  }
  return mesh;
}

ZQK_RenderTarget* VQ_DocResManager::GetRenderTarget(const ZQK_GuidKey& key) {
  Tables& t = *tables_;
  if (const auto it = t.renderTargets.find(key); it != t.renderTargets.end()) {
    return it->second.get();
  }
  auto target = std::make_unique<ZQK_RenderTarget>();
  target->CreateWithCopy(t.targetTextures[key], kRenderTargetSize, kRenderTargetSize);
  ZQK_RenderTarget* result = target.get();
  t.renderTargets.emplace(key, std::move(target));
  return result;
}

VQ_ImageFileLink VQ_DocResManager::MakeImageLink(const VQ_ResourceItem& item) {
  Tables& t = *tables_;
  const VQ_FileLink3 link(item);
  std::vector<VQ_ResourceItem>& items = t.linkItems[link.value];
  if (items.empty()) items.push_back(item);
  t.textures[link.value].SetSingle(cache_->GetTexture(item));
  return VQ_ImageFileLink(link);
}

VQ_ImageFileLink VQ_DocResManager::MakeMultiFrameImageLink(
    const std::vector<VQ_ResourceItem>& frames, const std::vector<float>& delays) {
  if (frames.empty()) return VQ_ImageFileLink();
  Tables& t = *tables_;
  const VQ_FileLink3 link(frames.front());
  VQ_TextureSet& set = t.textures[link.value];
  if (set.frames.empty()) {
    std::vector<VQ_ResourceItem>& items = t.linkItems[link.value];
    for (const VQ_ResourceItem& item : frames) {
      const VQ_TextureInfo info = cache_->GetTexture(item);
      set.frames.push_back(info.texture);
      set.width = info.width;
      set.height = info.height;
      set.aspect = info.aspect;
      items.push_back(item);
    }
    set.delays = delays;
  }
  return VQ_ImageFileLink(link);
}

// ---- device loss ----

namespace {

// A copy of the registry's objects: an object may leave it while being told.
std::vector<ZQK_LosableObj*> Snapshot(const std::map<ZQK_LosableKey, ZQK_LosableObj*>& losables) {
  std::vector<ZQK_LosableObj*> objects;
  objects.reserve(losables.size());
  for (const auto& [key, object] : losables) objects.push_back(object);
  return objects;
}

}  // namespace

void VQ_DocResManager::OnLostDevice() {
  for (ZQK_LosableObj* object : Snapshot(losables)) {
    if (object != nullptr) object->OnLostDevice();
  }
  if (!tables_) return;
  for (auto& [link, effect] : tables_->effects) {
    if (effect) effect->OnLostDevice();
  }
  for (auto& [key, target] : tables_->renderTargets) target->ReleaseTextures();
  for (auto& [key, object] : tables_->deviceObjects) {
    if (object) object->OnLostDevice();
  }
}

void VQ_DocResManager::OnResetDevice() {
  for (ZQK_LosableObj* object : Snapshot(losables)) {
    if (object != nullptr) object->OnResetDevice();
  }
  for (auto& [link, effect] : tables_->effects) {
    if (effect) effect->OnResetDevice();
  }
  for (auto& [key, target] : tables_->renderTargets) {
    target->CreateWithCopy(tables_->targetTextures[key], target->width, target->height);
  }
  for (auto& [key, object] : tables_->deviceObjects) {
    if (object) object->OnResetDevice();
  }
}

void VQ_DocResManager::UpdateLosable(const ZQK_LosableKey& key, ZQK_LosableObj* object) {
  if (object != nullptr) {
    if (losables.emplace(key, object).second) object->registry_ = this;
    return;
  }
  const auto it = losables.find(key);
  if (it == losables.end()) return;
  if (it->second != nullptr && it->second->registry_ == this) it->second->registry_ = nullptr;
  losables.erase(it);
}

// ---- thread access ----

VQ_SceneFrame& GetCurrentSceneFrame() {
  if (VQ_DocResManager* manager = CurrentDocResManagerSlot()) return manager->SceneFrame();
  thread_local VQ_SceneFrame none;
  none = VQ_SceneFrame();
  return none;
}
