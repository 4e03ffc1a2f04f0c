// zeqdump: prints the record tree of a scene file with byte offsets, or the error with its
// offset. Exit status 1 on a bad or unreadable file.
//   zeqdump <scene.zeq>
#include <cstdio>
#include <iostream>

#include "tools/zeqdump/SceneDump.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: zeqdump <scene.zeq>\n");
    return 2;
  }
  return zeqdump::DumpScene(argv[1], std::cout);
}
