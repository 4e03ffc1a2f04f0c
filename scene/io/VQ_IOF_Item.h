// The base of every persistent engine object. Its record is written as the class name, the
// version, the class's own fields, then its base class's record (see VQ_IOF_Virtual.h).
#pragma once

#include "scene/io/VQ_IOF_Virtual.h"

class VQ_IOF_Item {
 public:
  virtual ~VQ_IOF_Item() = default;
  // Writes the item's record; true when it was written.
  virtual bool Write(VQ_Archive& ar) = 0;
};
