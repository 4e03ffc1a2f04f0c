// scenebuild: writes the bundled scenes through the writing archive.
//   scenebuild sample <output.zeq>
#include <cstdio>
#include <cstring>
#include <string>

#include "scene/io/VQ_IOF_W.h"
#include "tools/scenebuild/SampleScene.h"

int main(int argc, char** argv) {
  if (argc != 3 || std::strcmp(argv[1], "sample") != 0) {
    std::fprintf(stderr, "usage: scenebuild sample <output.zeq>\n");
    return 2;
  }
  const auto bytes = scenebuild::BuildSampleScene();
  std::FILE* f = std::fopen(argv[2], "wb");
  if (f == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() ||
      std::fclose(f) != 0) {
    std::fprintf(stderr, "scenebuild: cannot write %s\n", argv[2]);
    return 1;
  }
  std::printf("scenebuild: wrote %s (%zu bytes)\n", argv[2], bytes.size());
  return 0;
}
