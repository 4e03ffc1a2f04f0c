// The base of the persistent classes of particle trees (nodes and geometries), the family of
// the particle-tree class-name registry, and reading a tree object by class name.
//
// Tree records carry no length, so a class name nobody registered, a class of the wrong family
// where a geometry or a node stands, and a tree nested deeper than kMaxTreeDepth end the load
// with VQ_Error naming the family expected, the class and the offset.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "base/VQ_Error.h"
#include "base/VQ_SafePtr.h"
#include "scene/io/VQ_IOF_Item.h"
#include "scene/registry/Registries.h"

class ZQK_IOF_Item : public VQ_IOF_Item {
 public:
  // The class's record body at `version`: its own fields, then its base record.
  virtual bool Read(VQ_Archive& ar, int32_t version) = 0;
  static ClassRegistry<IOF_Virtual_ReaderII<ZQK_IOF_Item>>& Registry() {
    return ParticleTreeRegistry();
  }
};

// The deepest nesting of nodes a tree may have (each level recurses when read, stepped and
// drawn).
inline constexpr int kMaxTreeDepth = 64;

namespace tree_detail {
// Counts the nesting of nodes being read on this thread; past kMaxTreeDepth it throws.
class DepthGuard {
 public:
  DepthGuard(uint64_t offset, const std::string& name);
  ~DepthGuard();
  DepthGuard(const DepthGuard&) = delete;
  DepthGuard& operator=(const DepthGuard&) = delete;
};
[[noreturn]] void FailFamily(const char* family, const zqk_string& name, int32_t version,
                             uint64_t offset, const char* why);
}  // namespace tree_detail

// Reads a class name and version, creates the registered default object, checks that it is a
// T (family names T in messages) and reads its body.
template <class T>
VQ_SafePtr<T> ReadTreeObject(VQ_Archive& ar, const char* family) {
  const uint64_t at = ar->Offset();
  zqk_string name;
  int32_t version = 0;
  ar->ReadRecordHead(name, version);
  IOF_Virtual_ReaderII<ZQK_IOF_Item>* reader = ZQK_IOF_Item::Registry().Find(name);
  if (reader == nullptr) tree_detail::FailFamily(family, name, version, at, "unknown class name");
  std::unique_ptr<ZQK_IOF_Item> item(reader->Create());
  T* typed = dynamic_cast<T*>(item.get());
  if (typed == nullptr) tree_detail::FailFamily(family, name, version, at, "not a");
  VQ_IOF_Virtual::Nest nest(*ar);
  typed->Read(ar, version);
  item.release();
  return VQ_SafePtr<T>(typed);
}
