// Scenes written through the scene classes (see SceneBuilder.h).
#include "tools/scenebuild/SceneBuilder.h"

#include <memory>

#include "base/Guid.h"
#include "base/VQ_Error.h"
#include "generators/VQ_AnimatedFont.h"
#include "generators/VQ_BrownAnimation.h"
#include "generators/VQ_PathAnimtion.h"
#include "generators/VQ_Plant.h"
#include "generators/VQ_RadialRays.h"
#include "generators/single/ZQK_ParticlePathCtrl.h"
#include "generators/single/ZQK_SingleParticle.h"
#include "gfx/Device.h"
#include "host/classes/SceneClasses.h"
#include "host/render/ZQK_RenderContext.h"
#include "scene/io/VQ_IOF_W.h"
#include "scene/objects/VQ_ABObj_Constructor.h"
#include "scene/paths/DX_SmartPnt.h"
#include "scene/resources/ResourceDevice.h"
#include "scene/resources/VQ_DocResManager.h"
#include "scene/slides/SceneFileHead.h"
#include "scene/slides/VQ_ProjectInfo.h"
#include "scene/slides/VQ_SlideContainer.h"
#include "scene/slides/VQ_SlideShow_Light.h"
#include "screenfx/VQ_2D_Light.h"
#include "sprites/text/VQ_StaticText.h"
#include "tools/scenebuild/FirstGenerators.h"
#include "tools/scenebuild/ParticleScenes.h"

namespace scenebuild {
namespace {

// The picture's bytes as an item of the current manager, named after the file: the scene
// embeds them, and the link does not depend on where the builder found the file. The same
// bytes also go in as the link's one frame record, for readers that take frames (particle
// appearances): the manager saves whichever of the two its readers used when the show was
// prepared, so a slide's picture is written as before.
VQ_ImageFileLink EmbedPicture(const std::filesystem::path& picture) {
  VQ_ByteBuffer bytes;
  if (!bytes.ReadFile(picture))
    throw VQ_Error(u"Cannot read the picture", "cannot read " + picture.string());
  VQ_ResourceItem item(picture.filename().u16string());
  item.SetBytes(bytes.Data(), static_cast<size_t>(bytes.Count()));
  VQ_DocResManager* manager = CurrentDocResManagerSlot();
  const VQ_ImageFileLink link = manager->MakeImageLink(item);
  std::vector<VQ_FrameRecord>& records = manager->frameRecords[link.value];
  if (records.empty()) {
    VQ_FrameRecord record;
    record.bytes = std::move(bytes);
    record.name = item.Name();
    records.push_back(std::move(record));
  }
  return link;
}

}  // namespace

VQ_ImageFileLink EmbeddedImageLink(const std::filesystem::path& picture) {
  return EmbedPicture(picture);
}

VQ_HLSLEffectFile LibraryEffectLink(int id) { return VQ_HLSLEffectFile(id, kLibraryFileName); }

VQ_ImageFileLink LibraryImageLink(int id) { return VQ_ImageFileLink(id, kLibraryFileName); }

void SetTimelineKind(VQ_ABObj_Constructor& object, int kind) {
  object.timing.value = kind;
  object.timing.NotifyAll(nullptr);
}

void AddObject(VQ_SlideContainer& slide, VQ_ABObj_Constructor* object) {
  slide.objects.push_back(object);
}

std::vector<uint8_t> BuildGeneratorsScene(const std::filesystem::path& picture) {
  return WriteScene(Form::kCurrent, [&](VQ_SlideShow_Light& show) {
    VQ_SlideContainer* slide = AddPictureSlide(show, u"Generators", picture);
    slide->mode = 1;  // one slide that stays
    AddGeneratorObjects(*slide);
  });
}

namespace {

// A single-rectangle generator of size w x h about c showing `picture` (a library pack when
// `pack` is 1).
template <class T>
T* SingleRect(base::Vec3 c, float w, float h, const VQ_ImageFileLink& picture, int pack) {
  auto* g = new T();
  g->rectangle.SetFromSize(w, h, c);
  g->centre.value = c;
  g->keepId = true;
  g->images.push_back(picture);
  g->resourceImages = pack;
  return g;
}

}  // namespace

void AddGeneratorObjects(VQ_SlideContainer& slide) {
  // The concrete generators add their objects here as they land.
  AddFirstGenerators(slide);
  // The third and fourth rows of cells (a picture of 640 x 480 shows them all).
  auto* plant =
      SingleRect<VQ_Plant>(GeneratorCellCentre(8), 48, 96, LibraryImageLink(4102), 0);
  plant->frequency.SetValue(20, nullptr);
  plant->waveMagnitude.SetValue(10, nullptr);
  plant->bendMagnitude.SetValue(40, nullptr);
  plant->swayClock.SetValue(50, nullptr);
  plant->effectLink = LibraryEffectLink(VQ_Plant::kPlantEffectId);
  AddObject(slide, plant);
  auto* flap = SingleRect<VQ_StaticAnimation>(GeneratorCellCentre(9), 64, 64,
                                              LibraryImageLink(4103), 1);
  flap->frameClock.SetValue(100, nullptr);
  AddObject(slide, flap);

  auto* rays = new VQ_RadialRays();
  rays->centre.value = GeneratorCellCentre(10);
  rays->keepId = true;
  rays->rayLength.value = 50;
  rays->rayWidth.value = 12;
  rays->rayCount.value = 12;
  rays->irregular.value = 1;
  rays->seed.value = 7;
  rays->irregularity.SetValue(40, nullptr);
  rays->rotationClock.SetValue(10, nullptr);
  rays->images.push_back(LibraryImageLink(4111));
  rays->effectLink = LibraryEffectLink(VQ_TexParticleGenerator::kLibraryEffectId);
  rays->primary.color.value = 0x0080E0FFu;  // warm yellow
  AddObject(slide, rays);

  auto* walker = new VQ_PathAnimtion();
  const base::Vec3 c = GeneratorCellCentre(11);
  walker->keepId = true;
  walker->path.AddPoint(DX_SmartPnt({c.x - 60, c.y + 30, 0}), nullptr);
  walker->path.AddPoint(DX_SmartPnt({c.x, c.y - 30, 0}), nullptr);
  walker->path.AddPoint(DX_SmartPnt({c.x + 60, c.y + 30, 0}), nullptr);
  walker->moveSpeed.SetValue(20, nullptr);  // 60 units a second
  walker->pictureSize.SetValue(50, nullptr);
  walker->orientation.value = 2;
  walker->images.push_back(LibraryImageLink(4103));
  walker->resourceImages = 1;
  AddObject(slide, walker);

  auto* drift = new VQ_BrownAnimation();
  const base::Vec3 d = GeneratorCellCentre(12);
  drift->keepId = true;
  drift->region.SetFromSize(kGeneratorCellWidth - 40, kGeneratorCellHeight - 40, d);
  drift->count.value = 6;
  drift->pictureSize.SetValue(30, nullptr);
  drift->driftSpeed.SetValue(25, nullptr);
  drift->images.push_back(LibraryImageLink(4103));
  drift->resourceImages = 1;
  AddObject(slide, drift);

  auto* digits = new VQ_AnimatedFont();
  const base::Vec3 f = GeneratorCellCentre(13);
  digits->keepId = true;
  digits->centre.value = f;
  digits->text.value = u"123";
  digits->frameClock.SetValue(100, nullptr);
  digits->scale.SetValue(100, nullptr);
  for (int k = 1; k <= 3; ++k) {
    digits->glyphImages.push_back(LibraryImageLink(4120 + k));
    digits->characterMap.emplace(static_cast<char16_t>(u'0' + k),
                                 VQ_LinkKey{kLibraryFileName, 4120 + k});
    digits->stored.push_back(
        VQ_GenParticle(f.x - 56.0f + 36.0f * static_cast<float>(k - 1), f.y - 24.0f, 0.0f));
  }
  AddObject(slide, digits);

  // The single-particle objects: a leaf turning slowly about its centre, and a leaf
  // running to and fro along a curve, mirrored while it runs left (particle looks take single
  // pictures, not picture packs).
  auto* turning = new ZQK_StaticObject();
  turning->keepId = true;
  turning->quad.SetFromSize(48, 96, GeneratorCellCentre(14));
  turning->spin.SetValue(50, nullptr);  // 20 degrees a second
  UseOurParticleLook(turning->appearance, LibraryImageLink(4102));
  AddObject(slide, turning);

  auto* runner = new ZQK_SigleObjectPath();
  const base::Vec3 r = GeneratorCellCentre(15);
  runner->keepId = true;
  runner->path.AddPoint(DX_SmartPnt({r.x - 60, r.y + 20, 0}), nullptr);
  runner->path.AddPoint(DX_SmartPnt({r.x, r.y - 30, 0}), nullptr);
  runner->path.AddPoint(DX_SmartPnt({r.x + 60, r.y + 20, 0}), nullptr);
  runner->stepSpeed.SetValue(20, nullptr);  // 2 units a frame
  runner->orientation.value = ZQK_SigleObjectPath::kMirrorLeft;
  UseOurParticleLook(runner->appearance, LibraryImageLink(4102));
  runner->appearance.size.Assign(50);
  AddObject(slide, runner);
}

VQ_SlideContainer* AddPictureSlide(VQ_SlideShow_Light& show, const std::u16string& name,
                                   const std::filesystem::path& picture) {
  auto* slide = new VQ_SlideContainer();
  slide->name.value = name;
  auto* light = new VQ_2D_Light();
  light->imageLink = EmbedPicture(picture);
  slide->content = VQ_SafePtr<VQ_2D_Light>(light);
  show.slides.push_back(VQ_SafePtr<VQ_SlideContainer>(slide));
  return slide;
}

void AddCameraStop(VQM_Camera& camera, float x, float y, float seconds, unsigned zoomPercent) {
  auto* point = new DX_CamPathPnt(DX_SmartPnt(base::Vec3{x, y, 0.0f}));
  point->duration.value = seconds;
  point->zoom.value = zoomPercent;
  camera.path.points.push_back(VQ_SafePtr<DX_CamPathPnt>(point));
}

std::vector<uint8_t> WriteScene(Form form,
                                const std::function<void(VQ_SlideShow_Light&)>& build) {
  RegisterAllSceneClasses();
  gfx::PresentParams params;
  params.backBufferWidth = 64;
  params.backBufferHeight = 64;
  std::unique_ptr<gfx::Device> device = gfx::Device::CreateNull(params);
  gfx::Device* previousDevice = GetResourceDevice();
  SetResourceDevice(device.get());
  std::vector<uint8_t> bytes;
  {
    VQ_DocResManager manager;
    ScopedCurrentDocResManager currentManager(&manager);
    ZQK_RenderContext context;
    ScopedRenderContext currentContext(&context);
    VQ_SlideShow_Light show;
    build(show);
    show.PrepareSlides();

    auto* writer = new VQ_IOF_W();
    VQ_Archive ar(writer);
    if (form == Form::kCurrent) {
      writer->Write(zqk_string(kCurrentHeader));
      writer->Write(int32_t{2});
      VQ_ProjectInfo info;
      info.texts[2] = u"Glimvane";
      info.name = u"Glimvane scene";
      info.guid = base::GuidFromString(u"{5A3E8C21-7B4D-4F10-9E2A-6C1D0B8F4A37}");
      info.Write(*writer);
    } else {
      writer->Write(zqk_string(kOlderHeader));
    }
    show.Write(ar);
    manager.Write(ar);
    bytes = writer->TakeBytes();
  }
  SetResourceDevice(previousDevice);
  return bytes;
}

base::Guid FixedGuid(std::u16string_view name) {
  // Two 64-bit FNV-1a hashes of the name's code units, from different offsets.
  uint64_t h[2] = {0xcbf29ce484222325ull, 0x84222325cbf29ce4ull};
  for (uint64_t& v : h)
    for (char16_t c : name) {
      v ^= static_cast<uint64_t>(c);
      v *= 0x100000001b3ull;
    }
  base::Guid g;
  g.data1 = static_cast<uint32_t>(h[0]);
  g.data2 = static_cast<uint16_t>(h[0] >> 32);
  g.data3 = static_cast<uint16_t>(((h[0] >> 48) & 0x0FFF) | 0x4000);  // a version-4 layout
  for (int i = 0; i < 8; ++i) g.data4[i] = static_cast<uint8_t>(h[1] >> (8 * i));
  g.data4[0] = static_cast<uint8_t>((g.data4[0] & 0x3F) | 0x80);
  return g;
}

void PlaceObject(VQ_ABObj_Constructor& object, const std::u16string& name) {
  object.name = name;
  object.guid = FixedGuid(name);
  object.keepId = true;
}

std::vector<uint8_t> BuildBuiltInScene(const std::filesystem::path& blackPicture) {
  const std::filesystem::path folder = blackPicture.parent_path();
  return WriteScene(Form::kOlder, [&](VQ_SlideShow_Light& show) {
    VQ_SlideContainer* slide = AddPictureSlide(show, u"Slide 0", blackPicture);
    slide->fadeIn = 1.0f;
    slide->fadeOut = 1.0f;
    slide->showTime = 10.0f;
    // The picture is 16 x 16 scene units; what every screen from 4:3 to 21:9 shows of it in
    // any picture position holds y 4.6 .. 11.4. The circle sits above the text, both centred
    // and keeping their pictures' aspect (128 x 128 and 191 x 51).
    auto* circle = new ZQK_StaticObject();
    PlaceObject(*circle, u"loading-circle.png");
    circle->quad.SetFromSize(2.4f, 2.4f, {8.0f, 6.6f, 0.0f});
    circle->spin.SetValue(600, nullptr);  // 240 degrees a second: a turn in 1.5 s
    UseOurParticleLook(circle->appearance, EmbeddedImageLink(folder / "loading-circle.png"));
    AddObject(*slide, circle);
    auto* text = new VQ_StaticText();
    PlaceObject(*text, u"Loading...");
    text->quad.SetFromSize(4.4f, 4.4f * 51.0f / 191.0f, {8.0f, 9.2f, 0.0f});
    text->spin.SetValue(0, nullptr);
    text->textParams.text.value = u"Loading...";
    text->textParams.face.value = u"Arial";
    UseOurParticleLook(text->appearance, EmbeddedImageLink(folder / "loading-text.png"));
    AddObject(*slide, text);
  });
}

void AddAudioFile(VQ_SlideShow_Light& show, const std::filesystem::path& audio) {
  VQ_ByteBuffer bytes;
  if (!bytes.ReadFile(audio))
    throw VQ_Error(u"Cannot read the audio file", "cannot read " + audio.string());
  auto* file = new VQ_AudioFile();
  file->path = audio.filename().u16string();
  file->data.SetName(file->path);
  file->data.SetBytes(bytes.Data(), static_cast<size_t>(bytes.Count()));
  show.audioFiles.push_back(VQ_SafePtr<VQ_AudioFile>(file));
}

namespace {

struct Stop {
  float x, y, seconds;
  unsigned zoomPercent;
};

// One slide that stays on `picture` (2560 x 1600) with `music`, the camera flying back and
// forth along `stops` at `speed`.
std::vector<uint8_t> BuildFlightScene(const std::filesystem::path& picture,
                                      const std::filesystem::path& music,
                                      std::initializer_list<Stop> stops, unsigned speed) {
  return WriteScene(Form::kCurrent, [&](VQ_SlideShow_Light& show) {
    if (!music.empty()) AddAudioFile(show, music);
    VQ_SlideContainer* slide = AddPictureSlide(show, u"Slide 0", picture);
    slide->mode = 1;  // one slide that stays
    VQM_Camera& camera = slide->content->camera;
    camera.mode = VQM_Camera::kPath;
    for (const Stop& stop : stops)
      AddCameraStop(camera, stop.x, stop.y, stop.seconds, stop.zoomPercent);
    camera.SetPathViewSize(2560, 1600);
    camera.speed.value = speed;
    camera.speed.NotifyAll(nullptr);
  });
}

}  // namespace

std::vector<uint8_t> BuildDemoScene(const std::filesystem::path& picture,
                                    const std::filesystem::path& music) {
  // The view is 80 % of the picture, divided by each stop's zoom.
  return BuildFlightScene(picture, music,
                          {{1280.0f, 800.0f, 24.0f, 100},
                           {1500.0f, 700.0f, 24.0f, 115},
                           {1100.0f, 900.0f, 24.0f, 125}},
                          50);
}

std::vector<uint8_t> BuildSecondDemoScene(const std::filesystem::path& picture,
                                          const std::filesystem::path& music) {
  // The drop lies near (1770, 960): a wide view left of it, a close view of the drop, a view
  // above it.
  return BuildFlightScene(picture, music,
                          {{1120.0f, 800.0f, 18.0f, 100},
                           {1760.0f, 950.0f, 18.0f, 170},
                           {1500.0f, 640.0f, 18.0f, 120}},
                          60);
}

}  // namespace scenebuild
