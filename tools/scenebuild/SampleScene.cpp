// The bundled sample scene (see SampleScene.h).
#include "tools/scenebuild/SampleScene.h"

#include "base/Guid.h"
#include "scene/io/VQ_IOF_W.h"

namespace scenebuild {

std::vector<uint8_t> BuildSampleScene() {
  VQ_IOF_W w;
  // Header and header number.
  w.Write(u"ZEQ v 2.0.0");
  w.Write(int32_t{2});
  // Project information, version 2 (no class name or version of its own).
  w.Write(u"Glimvane sample");  // third text
  w.Write8Bytes(0);
  w.Write(int32_t{0});
  w.Write(int32_t{0});
  w.Write(int32_t{0});
  w.WriteNarrow("");
  w.WriteNarrow("");
  w.WriteNarrow("");
  w.WriteNarrow("");
  w.Write(int32_t{0});
  w.Write(int32_t{0});  // byte block: none
  w.Write(0.0f);
  w.Write(base::GuidToString(
      base::GuidFromString(u"{5A3E8C21-7B4D-4F10-9E2A-6C1D0B8F4A37}")));
  w.Write(u"Sample");
  // Root: the slide show with one slide.
  w.WriteRecordHead(u"VQ_SlideShow_Light", 1);
  w.Write(int32_t{1});  // slide count
  w.WriteRecordHead(u"VQ_SlideContainer", 6);
  w.Write(int32_t{0});  // mode
  w.Write(1.0f);        // fade-in
  w.Write(1.0f);        // fade-out
  w.Write(10.0f);       // show time
  w.Write(int32_t{0});  // spare
  w.Write(u"Slide 0");
  w.WriteRecordHead(u"VQ_2D_Light", 1);  // background layer; no fields at this version
  w.Write(int32_t{0});  // objects
  w.Write(int32_t{0});  // sounds
  w.Write(int32_t{0});  // audio files
  // Document resources: five empty tables and frame records.
  w.WriteRecordHead(u"VQ_DocResManager", 4);
  for (int i = 0; i < 5; ++i) w.Write(int32_t{0});
  return w.TakeBytes();
}

}  // namespace scenebuild
