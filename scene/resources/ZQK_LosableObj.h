// Objects that hold device resources lost with the device (default-pool textures and targets).
//
// Each one registers, when it is constructed, with the document resource manager current on the
// constructing thread (the scene loader's thread while a scene is read), under a key of its own.
// The manager tells every registered object of a device reset, in key order, and of the loss of
// its resources when the manager itself is destroyed. An object remembers the manager it joined
// and leaves that manager when it is destroyed; a manager destroyed first lets go of its objects,
// so neither order leaves a dangling entry. Objects belong to one thread at a time, like their
// manager: nothing here locks.
#pragma once

#include <cstdint>

#include "base/String.h"
#include "scene/io/VQ_IOF_Virtual.h"

class VQ_DocResManager;

// Ordered like a link key: by name (UTF-16 code units), then by value.
struct ZQK_LosableKey {
  zqk_string name;
  int64_t value = 0;

  // A fresh key: a new random id in its braced text form, value 0.
  ZQK_LosableKey();
  ZQK_LosableKey(zqk_string n, int64_t v) : name(std::move(n)), value(v) {}

  friend bool operator==(const ZQK_LosableKey&, const ZQK_LosableKey&) = default;
  friend bool operator<(const ZQK_LosableKey& a, const ZQK_LosableKey& b) {
    if (a.name != b.name) return a.name < b.name;
    return a.value < b.value;
  }
};

// Reads a key's record: a wide string and an 8-byte value.
VQ_Archive& ReadLosableKey(VQ_Archive& ar, ZQK_LosableKey& key);

class ZQK_LosableObj {
 public:
  // A fresh key; registers with the thread's current manager when there is one.
  ZQK_LosableObj();
  // A copy is an object of its own: a fresh key, registered like a new one.
  ZQK_LosableObj(const ZQK_LosableObj&);
  // Keeps this object's key and registration.
  ZQK_LosableObj& operator=(const ZQK_LosableObj&) { return *this; }
  // Leaves the manager it joined, if that manager still exists.
  virtual ~ZQK_LosableObj();

  // Release the device resources (the device is going, or the manager is destroyed).
  virtual void OnLostDevice() = 0;
  // Re-create them after a device reset.
  virtual void OnResetDevice() = 0;
  // The target size changed; nothing in the base.
  virtual void OnResize() {}

  const ZQK_LosableKey& Key() const { return key; }
  // The manager whose registry holds this object, null when none does.
  VQ_DocResManager* Registry() const { return registry_; }

  ZQK_LosableKey key;

 private:
  friend class VQ_DocResManager;
  void Join();
  VQ_DocResManager* registry_ = nullptr;
};
