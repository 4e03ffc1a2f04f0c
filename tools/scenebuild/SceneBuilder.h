// Scenes written from C++ through the scene classes' own Write operations: the built-in scene
// of the program's resources, the bundled demo scenes and test fixtures.
//
// A show is built with a resource manager current and prepared on the recording (null)
// device, so every slide holds render objects and writes their clones; then the head, the root
// and the manager's record (with every picture the show's links name embedded) are written.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/Guid.h"
#include "scene/resources/VQ_FileLink3.h"

class VQ_ABObj_Constructor;
class VQ_SlideShow_Light;
class VQ_SlideContainer;
class VQM_Camera;

namespace scenebuild {

enum class Form { kCurrent, kOlder };

// Builds the show `build` fills in (called with a resource manager and render context current
// and the recording device installed), prepares it and returns the scene file's bytes.
std::vector<uint8_t> WriteScene(Form form, const std::function<void(VQ_SlideShow_Light&)>& build);

// Appends a slide (default times) on a plain 2D light showing `picture`, whose bytes are
// embedded through the current resource manager (call inside WriteScene's `build`).
VQ_SlideContainer* AddPictureSlide(VQ_SlideShow_Light& show, const std::u16string& name,
                                   const std::filesystem::path& picture);
// Appends a stop to a camera's path (picture pixels, seconds, zoom percent).
void AddCameraStop(VQM_Camera& camera, float x, float y, float seconds, unsigned zoomPercent);

// The built-in scene (older form): one slide "Slide 0" (fade-in 1 s, fade-out 1 s, show
// 10 s) on a plain 2D light showing `blackPicture`, with a turning circle and "Loading..."
// above the middle (their pictures, loading-circle.png and loading-text.png, beside it).
std::vector<uint8_t> BuildBuiltInScene(const std::filesystem::path& blackPicture);

// Appends an audio file to the show's music: its bytes embedded, named after the file.
void AddAudioFile(VQ_SlideShow_Light& show, const std::filesystem::path& audio);

// The first demo scene: one slide on `picture`, the camera flying slowly back and forth along
// a path of three stops with gentle zooms; `music` (when not empty) is the show's audio file.
std::vector<uint8_t> BuildDemoScene(const std::filesystem::path& picture,
                                    const std::filesystem::path& music = {});
// The second demo scene: one slide on `picture` (made for a 2560 x 1600 picture of a water
// drop right of centre), the camera gliding from the left of the picture in to the drop and
// back out to a wider view above it; `music` as above.
std::vector<uint8_t> BuildSecondDemoScene(const std::filesystem::path& picture,
                                          const std::filesystem::path& music = {});

// ---- helpers for scenes with generators and sprites (inside WriteScene's `build`) ----

// An image link whose picture bytes are embedded through the current resource manager, named
// after the file: as a resource item (slide pictures, generators, sprites) and as the link's
// one frame record (particle appearances); the scene stores the one its readers used.
VQ_ImageFileLink EmbeddedImageLink(const std::filesystem::path& picture);
// A link to effect `id` of our own library.
VQ_HLSLEffectFile LibraryEffectLink(int id);
// An image link to picture (or picture pack) `id` of our own library.
VQ_ImageFileLink LibraryImageLink(int id);
// Switches the object's timeline to a kind: 0 continuous, 1 random, 2 manual, 3 following
// another object.
void SetTimelineKind(VQ_ABObj_Constructor& object, int kind);
// An id made from a name, the same on every run (a version-4 layout).
base::Guid FixedGuid(std::u16string_view name);
// The object's name, and an id made from the name (built scenes are the same bytes run to run).
void PlaceObject(VQ_ABObj_Constructor& object, const std::u16string& name);
// Appends a scene object to a slide (the slide owns it until it is prepared).
void AddObject(VQ_SlideContainer& slide, VQ_ABObj_Constructor* object);

// The generators scene: one slide that stays on `picture`, with one object of every sprite
// generator class we have, each in its own part of the picture (AddGeneratorObjects).
std::vector<uint8_t> BuildGeneratorsScene(const std::filesystem::path& picture);
// The generator objects of the generators scene; every concrete generator adds its object here.
void AddGeneratorObjects(VQ_SlideContainer& slide);

}  // namespace scenebuild
