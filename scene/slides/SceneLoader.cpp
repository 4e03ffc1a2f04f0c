// The scene file loader (see SceneLoader.h).
#include "scene/slides/SceneLoader.h"

#include <memory>

#include "base/VQ_Error.h"
#include "platform/resources/ResourceModule.h"
#include "scene/io/ResourceBuffer.h"
#include "scene/registry/StartupObjects.h"
#include "scene/resources/VQ_DocResManager.h"
#include "scene/slides/SceneFileHead.h"
#include "scene/slides/VQ_SlideShow_Light.h"

namespace {

// Reads the root and the manager's record with a new manager current; see SceneLoader.h for
// what a failure leaves behind.
VQ_SlideShow_Light* ReadSceneBody(VQ_Archive& ar) {
  VQ_DocResManager*& slot = CurrentDocResManagerSlot();
  VQ_DocResManager* const previous = slot;
  auto manager = std::make_unique<VQ_DocResManager>();
  slot = manager.get();
  std::unique_ptr<VQ_SlideShow_Light> show;
  try {
    zqk_string name;
    int32_t version = 0;
    ar->ReadRecordHead(name, version);
    show = std::make_unique<VQ_SlideShow_Light>();
    {
      VQ_IOF_Virtual::Nest nest(*ar);
      show->Read(ar, version);
    }
    ar->ReadRecordHead(name, version);
    {
      VQ_IOF_Virtual::Nest nest(*ar);
      manager->Load(ar, version);
    }
    if (show->slides.empty())
      throw VQ_Error::BadData("slide show", ar->Offset(), "the scene has no slides");
  } catch (...) {
    show.reset();  // its objects leave the manager they joined while it still exists
    manager.reset();
    slot = previous;
    throw;
  }
  manager.release();  // the caller takes it from the slot
  return show.release();
}

}  // namespace

VQ_SlideShow_Light* LoadSceneFile(const std::filesystem::path& path) {
  ResourceBuffer buffer;
  if (!buffer.OpenFile(path)) throw kSceneNotFound;
  VQ_Archive ar(new VQ_IOF_R<ResourceBuffer>(&buffer));
  ReadSceneHead(ar, FormOfPath(path));
  VQ_SlideShow_Light* show = ReadSceneBody(ar);
  buffer.CloseFile();
  return show;
}

VQ_SlideShow_Light* LoadSceneBytes(std::span<const std::byte> bytes) {
  if (bytes.empty()) throw kSceneNotFound;
  ResourceBuffer buffer;
  buffer.SetMemory(bytes.data(), bytes.size());
  VQ_Archive ar(new VQ_IOF_R<ResourceBuffer>(&buffer));
  zqk_string header;
  ar->Read(header);
  return ReadSceneBody(ar);
}

VQ_SlideShow_Light* LoadSceneResource(unsigned int id) {
  const auto bytes =
      platform::FindResource(nullptr, platform::ResourceType::Named(u"DDS"),
                             static_cast<uint16_t>(id));
  if (!bytes || bytes->empty() || id > 0xFFFF) throw kSceneNotFound;
  return LoadSceneBytes(*bytes);
}
