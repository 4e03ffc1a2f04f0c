// The scene dumper (see SceneDump.h).
#include "tools/zeqdump/SceneDump.h"

#include <cstdio>
#include <iomanip>
#include <memory>
#include <string>

#include "base/String.h"
#include "base/VQ_Error.h"
#include "host/classes/SceneClasses.h"
#include "scene/io/ResourceBuffer.h"
#include "scene/objects/ZQK_RenderObj.h"
#include "scene/registry/Registries.h"
#include "scene/registry/StartupObjects.h"
#include "scene/resources/VQ_DocResManager.h"
#include "scene/slides/SceneFileHead.h"
#include "scene/slides/SceneLoader.h"
#include "scene/slides/VQ_SlideContainer.h"
#include "scene/slides/VQ_SlideShow_Light.h"
#include "screenfx/VQ_2D_Light.h"

namespace zeqdump {
namespace {

void PrintOffset(std::ostream& out, uint64_t offset) {
  out << std::setw(10) << offset << "  ";
}

// The scene file's head: the header text and, for the current form, the header number.
void ReadHead(const std::filesystem::path& path, VQ_Archive& ar, std::ostream& out) {
  const uint64_t at = ar->Offset();
  zqk_string header;
  ar->Read(header);
  PrintOffset(out, at);
  out << "header \"" << base::ToUtf8(header) << "\"\n";
  if (FormOfPath(path) == SceneFileForm::kCurrent && header == kCurrentHeader) {
    const uint64_t number_at = ar->Offset();
    int32_t number = 0;
    ar->Read(number);
    PrintOffset(out, number_at);
    out << "header number " << number << "\n";
  }
}

const char* CameraModeName(int mode) {
  switch (mode) {
    case VQM_Camera::kOff: return "off";
    case VQM_Camera::kScaled: return "scaled";
    case VQM_Camera::kPath: return "path";
    default: return "unknown";
  }
}

std::string LinkText(const VQ_FileLink3& link) {
  return "\"" + base::ToUtf8(link.value.path) + "\" key " + std::to_string(link.value.key);
}

// The fields that say what the scene shows, from the loaded objects.
void PrintKeyFields(const VQ_SlideShow_Light& show, VQ_DocResManager& manager,
                    std::ostream& out) {
  out << "slide show: " << show.slides.size() << " slide(s), " << show.audioFiles.size()
      << " audio file(s)\n";
  for (size_t i = 0; i < show.slides.size(); ++i) {
    const VQ_SlideContainer& slide = *show.slides[i];
    out << "  slide " << i << " \"" << base::ToUtf8(slide.name.value) << "\": mode "
        << slide.mode.value << (slide.mode.value == 1 ? " (stays)" : " (timed)") << ", fade-in "
        << slide.fadeIn.value << " s, show " << slide.showTime.value << " s, fade-out "
        << slide.fadeOut.value << " s, " << slide.objects.size() << " object(s), "
        << slide.sounds.size() << " sound(s)\n";
    const VQ_SafePtr<VQ_2D_Light> light = slide.GetContent();
    if (!light) continue;
    out << "    picture " << LinkText(light->imageLink) << "\n";
    const VQM_Camera& camera = light->camera;
    out << "    camera " << CameraModeName(camera.mode.value) << ", zoom " << camera.zoom.value
        << " %, speed " << camera.speed.value << " %, path view " << camera.pathViewWidth.value
        << "x" << camera.pathViewHeight.value << ", " << camera.path.points.size()
        << " path point(s)\n";
    for (const auto& point : camera.path.points) {
      const base::Vec3& p = point->Position();
      out << "      point (" << p.x << ", " << p.y << ", " << p.z << ") " << point->duration.value
          << " s, zoom " << point->zoom.value << " %\n";
    }
  }
  for (const auto& file : show.audioFiles)
    out << "  audio file \"" << base::ToUtf8(file->path) << "\" " << file->data.Count()
        << " bytes\n";
  size_t items = 0, bytes = 0;
  for (const auto& [link, list] : manager.GetTables().linkItems) {
    for (const VQ_ResourceItem& item : list) {
      ++items;
      bytes += static_cast<size_t>(item.Count());
    }
  }
  out << "resources: " << items << " embedded item(s), " << bytes << " bytes\n";
}

}  // namespace

int DumpScene(const std::filesystem::path& path, std::ostream& out) {
  RegisterAllSceneClasses();
  {
    ResourceBuffer buffer;
    if (!buffer.OpenFile(path)) {
      out << path.string() << ": cannot open (not a readable regular file)\n";
      return 1;
    }
    out << path.string() << ": " << buffer.BytesLeft() << " bytes\n";
    try {
      VQ_Archive ar(new VQ_IOF_R<ResourceBuffer>(&buffer));
      ReadHead(path, ar, out);
    } catch (const VQ_Error& e) {
      out << "error: " << e.Describe() << "\n";
      return 1;
    }
  }
  // The whole load through the engine's loader: every record head it reads is printed with
  // its offset and nesting.
  ScopedRecordObserver observer([&out](const VQ_RecordHead& head) {
    PrintOffset(out, head.offset);
    out << std::string(static_cast<size_t>(head.depth) * 2, ' ') << base::ToUtf8(head.name)
        << " v" << head.version << "\n";
  });
  VQ_DocResManager* const before = CurrentDocResManagerSlot();
  try {
    std::unique_ptr<VQ_SlideShow_Light> show(LoadSceneFile(path));
    std::unique_ptr<VQ_DocResManager> manager(CurrentDocResManagerSlot());
    PrintKeyFields(*show, *manager, out);
    show.reset();
    manager.reset();
    CurrentDocResManagerSlot() = before;
  } catch (const VQ_Error& e) {
    out << "error: " << e.Describe() << "\n";
    return 1;
  } catch (unsigned int code) {
    out << "error: cannot open (code 0x" << std::hex << code << std::dec << ")\n";
    return 1;
  }
  return 0;
}

}  // namespace zeqdump
