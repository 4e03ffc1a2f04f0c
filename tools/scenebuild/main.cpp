// scenebuild: writes the bundled scenes.
//   scenebuild sample <output.zeq>             the minimal sample (written field by field)
//   scenebuild builtin <output> <black.png>    the built-in scene of the program's resources
//   scenebuild demo <output.zeq> <picture> [music]    the first demo scene over a picture
//   scenebuild demo2 <output.zeq> <picture> [music]   the second demo scene
//   scenebuild shaders1 <output.zeq> <picture>        every shader effect in modes 0, 1, 2
//   scenebuild shaders2 <output.zeq> <picture>        the flame light, fire, day-to-night,
//                                                     heat distortion, move and waterfall
//   scenebuild shaders3 <output.zeq> <picture>        cloud, expand, radial wave, rotation, bend,
//                                                     the Kolvane flows, perspective, stretch
//   scenebuild screenfx <output.zeq> <picture>        every background layer and shader effect
//   scenebuild generators <output.zeq> <picture>      one object of every sprite generator
//   scenebuild texts <output.zeq> <picture>           both text families in every form
//   scenebuild lights1 <output.zeq> <picture>         the glass ball and matrix code layers
//   scenebuild lights2 <output.zeq> <picture>         the underwater, lake and water ring lights
//   scenebuild bursts <output.zeq> [picture]          every burst, fountain, splash and spray
//   scenebuild sprites1 <output.zeq> <picture>        snow, bouncing bubbles, rain, a discharge
//   scenebuild sprites2 <output.zeq> [picture]        ambient, creature and flash sprite effects
//   scenebuild streams <output.zeq> [picture]         a stream, smoke 2, vortex, rays and rain
//   scenebuild lines <output.zeq> <picture>           the growing, sliding, shooting and waving
//                                                     lines (laid out for a 256 x 256 picture)
//   scenebuild fields <output.zeq>                    field, path, trace, wanderers, fireflies and
//                                                     the flight through space on our backdrop
//   scenebuild tree <output.zeq> <picture>            every particle-tree class
//   scenebuild meshes <output.zeq> [picture]          butterflies, a clock, falling leaves
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/VQ_Error.h"
#include "tools/scenebuild/BurstScenes.h"
#include "tools/scenebuild/EffectScenes.h"
#include "tools/scenebuild/EffectScenes2.h"
#include "tools/scenebuild/EffectScenes3.h"
#include "tools/scenebuild/FieldScenes.h"
#include "tools/scenebuild/LightScenes.h"
#include "tools/scenebuild/LightScenes2.h"
#include "tools/scenebuild/LineScenes.h"
#include "tools/scenebuild/MeshScenes.h"
#include "tools/scenebuild/SampleScene.h"
#include "tools/scenebuild/SceneBuilder.h"
#include "tools/scenebuild/SpriteScenes.h"
#include "tools/scenebuild/SpriteScenes2.h"
#include "tools/scenebuild/StreamScenes.h"
#include "tools/scenebuild/TextScenes.h"
#include "tools/scenebuild/TreeScene.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: scenebuild sample <output.zeq>\n"
               "       scenebuild builtin <output> <black.png>\n"
               "       scenebuild demo <output.zeq> <picture> [music]\n"
               "       scenebuild demo2 <output.zeq> <picture> [music]\n"
               "       scenebuild shaders1 <output.zeq> <picture>\n"
               "       scenebuild shaders2 <output.zeq> <picture>\n"
               "       scenebuild shaders3 <output.zeq> <picture>\n"
               "       scenebuild screenfx <output.zeq> <picture>\n"
               "       scenebuild generators <output.zeq> <picture>\n"
               "       scenebuild texts <output.zeq> <picture>\n"
               "       scenebuild lights1 <output.zeq> <picture>\n"
               "       scenebuild lights2 <output.zeq> <picture>\n"
               "       scenebuild bursts <output.zeq> [picture]\n"
               "       scenebuild sprites1 <output.zeq> <picture>\n"
               "       scenebuild sprites2 <output.zeq> [picture]\n"
               "       scenebuild streams <output.zeq> [picture]\n"
               "       scenebuild lines <output.zeq> <picture>\n"
               "       scenebuild fields <output.zeq>\n"

               "       scenebuild tree <output.zeq> <picture>\n"
               "       scenebuild meshes <output.zeq> [picture]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return Usage();
  const std::string command = argv[1];
  std::vector<uint8_t> bytes;
  try {
    if (command == "sample" && argc == 3) {
      bytes = scenebuild::BuildSampleScene();
    } else if (command == "builtin" && argc == 4) {
      bytes = scenebuild::BuildBuiltInScene(argv[3]);
    } else if (command == "demo" && (argc == 4 || argc == 5)) {
      bytes = scenebuild::BuildDemoScene(argv[3], argc == 5 ? argv[4] : "");
    } else if (command == "demo2" && (argc == 4 || argc == 5)) {
      bytes = scenebuild::BuildSecondDemoScene(argv[3], argc == 5 ? argv[4] : "");
    } else if (command == "shaders1" && argc == 4) {
      bytes = scenebuild::BuildShaderScene(argv[3]);
    } else if (command == "shaders2" && argc == 4) {
      bytes = scenebuild::BuildShaders2Scene(argv[3]);
    } else if (command == "shaders3" && argc == 4) {
      bytes = scenebuild::BuildShaders3Scene(argv[3]);
    } else if (command == "screenfx" && argc == 4) {
      bytes = scenebuild::BuildScreenfxScene(argv[3]);
    } else if (command == "lights1" && argc == 4) {
      bytes = scenebuild::BuildLightsScene(argv[3]);
    } else if (command == "generators" && argc == 4) {
      bytes = scenebuild::BuildGeneratorsScene(argv[3]);
    } else if (command == "streams" && (argc == 3 || argc == 4)) {
      bytes = scenebuild::BuildStreamsScene(argc == 4 ? argv[3] : "");
    } else if (command == "lights2" && argc == 4) {
      bytes = scenebuild::BuildLights2Scene(argv[3]);
    } else if (command == "texts" && argc == 4) {
      bytes = scenebuild::BuildTextsScene(argv[3]);
    } else if (command == "sprites1" && argc == 4) {
      bytes = scenebuild::BuildSprites1Scene(argv[3]);
    } else if (command == "sprites2" && (argc == 3 || argc == 4)) {
      bytes =
          scenebuild::BuildSprites2Scene(argc == 4 ? argv[3] : scenebuild::Sprites2Backdrop());
    } else if (command == "bursts" && (argc == 3 || argc == 4)) {
      bytes = scenebuild::BuildBurstsScene(argc == 4 ? argv[3] : scenebuild::BurstsBackdrop());
    } else if (command == "lines" && argc == 4) {
      bytes = scenebuild::BuildLinesScene(argv[3]);
    } else if (command == "fields" && argc == 3) {
      bytes = scenebuild::BuildFieldsScene();
    } else if (command == "tree" && argc == 4) {
      bytes = scenebuild::BuildTreeScene(argv[3]);
    } else if (command == "meshes" && (argc == 3 || argc == 4)) {
      bytes = scenebuild::BuildMeshesScene(argc == 4 ? argv[3] : "");
    } else {
      return Usage();
    }
  } catch (const VQ_Error& e) {
    std::fprintf(stderr, "scenebuild: %s\n", e.Describe().c_str());
    return 1;
  }
  std::FILE* f = std::fopen(argv[2], "wb");
  if (f == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() ||
      std::fclose(f) != 0) {
    std::fprintf(stderr, "scenebuild: cannot write %s\n", argv[2]);
    return 1;
  }
  std::printf("scenebuild: wrote %s (%zu bytes)\n", argv[2], bytes.size());
  return 0;
}
