// The project information at the head of a current-form scene file: what the editor stored
// about the project (texts, a value block, an id, the project's name). The player reads it to
// get past it and drops it. It has no class name or version of its own: the file's header
// number is its version.
#pragma once

#include <cstdint>
#include <string>

#include "base/Guid.h"
#include "base/String.h"
#include "scene/io/ResourceData.h"
#include "scene/io/VQ_IOF_Virtual.h"
#include "scene/io/VQ_IOF_W.h"

class VQ_ProjectInfo {
 public:
  VQ_ProjectInfo() = default;

  // Reads the block at `version` (the header number). Versions up to 2 read (negative ones as
  // version 0); above 2 nothing is read and the answer is false, which the loader ignores (the
  // root record is then read at that position). Reads past the end throw VQ_Error.
  bool Read(VQ_Archive& ar, int32_t version);
  // Writes the version-2 block (the scene builder's form; narrow strings need the writer).
  void Write(VQ_IOF_W& w) const;

  uint64_t value = 0;          // the 8-byte value
  zqk_string texts[3];         // only the third is stored in files
  zqk_string name = u"Unknown";
  std::string narrow[4];
  base::Guid guid{};
  float number = 0.0f;
  VQ_ByteBuffer block;
};
