// The reader objects and class-name registries. Where a record's class is not fixed by its
// position in the stream (an element of a polymorphic list, a slide, a 2D light, a timeline, a
// particle-tree node), the reader looks the stored class name up in its family's registry and
// lets the registered reader create the object and read its body.
//
// Five families, each with its own registry (see Registries.h). Names are matched exactly
// (UTF-16 code units, case-sensitive). A class registers once per family: registering it again
// adds nothing. Registration is explicit (each module's Register...Classes function, called by
// the program and the tests before the first scene is read); afterwards the registries are only
// read, from any thread.
//
// A class T readable by name has a value-initialisable default constructor and a versioned body
// reader `bool T::Read(VQ_Archive& ar, int32_t version)` that reads its own fields for that
// version and then its base records.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "base/String.h"
#include "base/VQ_Error.h"
#include "scene/io/VQ_IOF_Virtual.h"

class VQ_ABObj_Constructor;

// Reader of the scene-object family.
class IOF_Virtual_Reader {
 public:
  virtual ~IOF_Virtual_Reader() = default;
  // Creates a value-initialised object and reads its body at `version`; the caller owns it.
  virtual VQ_ABObj_Constructor* Read(VQ_Archive& ar, int32_t version) = 0;
};

template <class T>
class IOF_Virtual_ReaderT : public IOF_Virtual_Reader {
 public:
  VQ_ABObj_Constructor* Read(VQ_Archive& ar, int32_t version) override {
    std::unique_ptr<T> object(new T());  // freed if the body reader throws
    object->Read(ar, version);
    return object.release();
  }
};

// Reader of the other families: reads an object, or creates a default one without reading.
template <class Base>
class IOF_Virtual_ReaderII {
 public:
  virtual ~IOF_Virtual_ReaderII() = default;
  virtual Base* Read(VQ_Archive& ar, int32_t version) = 0;
  virtual Base* Create() = 0;
};

template <class T, class Base>
class IOF_Virtual_ReaderT_II : public IOF_Virtual_ReaderII<Base> {
 public:
  Base* Read(VQ_Archive& ar, int32_t version) override {
    std::unique_ptr<T> object(new T());
    object->Read(ar, version);
    return object.release();
  }
  Base* Create() override { return new T(); }
};

// A class-name registry: exact name -> reader (readers are static and never freed).
template <class Reader>
class ClassRegistry {
 public:
  // Enters `reader` under `name` unless the name is taken; true when it was entered.
  bool Insert(zqk_string name, Reader* reader) {
    return map_.emplace(std::move(name), reader).second;
  }
  Reader* Find(const zqk_string& name) const {
    const auto it = map_.find(name);
    return it == map_.end() ? nullptr : it->second;
  }
  size_t Size() const noexcept { return map_.size(); }
  const std::map<zqk_string, Reader*>& Entries() const noexcept { return map_; }

 private:
  std::map<zqk_string, Reader*> map_;
};

namespace registry_detail {
// The per-class "already registered" flag of one family.
template <class T, class Reader>
bool& RegisteredFlag() {
  static bool flag = false;
  return flag;
}
}  // namespace registry_detail

// Registers scene-object class T under `name` (once; a second registration adds nothing).
template <class T>
void RegisterClass(ClassRegistry<IOF_Virtual_Reader>& registry, std::u16string_view name) {
  static IOF_Virtual_ReaderT<T> reader;
  bool& flag = registry_detail::RegisteredFlag<T, IOF_Virtual_Reader>();
  if (flag) return;
  registry.Insert(zqk_string(name), &reader);
  flag = true;
}

// Registers class T of the family whose base is Base under `name` (once).
template <class T, class Base>
void RegisterClass(ClassRegistry<IOF_Virtual_ReaderII<Base>>& registry,
                   std::u16string_view name) {
  static IOF_Virtual_ReaderT_II<T, Base> reader;
  bool& flag = registry_detail::RegisteredFlag<T, IOF_Virtual_ReaderII<Base>>();
  if (flag) return;
  registry.Insert(zqk_string(name), &reader);
  flag = true;
}

// Reads a class name and version, then the object through the reader registered under that
// exact name. A name without a reader gives null, having consumed only the name and the version
// (the stream then stands before a body nobody can read: callers that go on must treat null as
// the end of the load, see ReadKnownByName).
template <class Reader>
auto ReadByName(const ClassRegistry<Reader>& registry, VQ_Archive& ar)
    -> decltype(std::declval<Reader&>().Read(ar, 0)) {
  zqk_string name;
  int32_t version = 0;
  ar->ReadRecordHead(name, version);
  Reader* reader = registry.Find(name);
  if (reader == nullptr) return nullptr;
  VQ_IOF_Virtual::Nest nest(*ar);
  return reader->Read(ar, version);
}

// As ReadByName, but an unknown class name throws VQ_Error naming it and its offset: records
// carry no length, so nothing after an unknown record can be read.
template <class Reader>
auto ReadKnownByName(const ClassRegistry<Reader>& registry, VQ_Archive& ar, const char* family)
    -> decltype(std::declval<Reader&>().Read(ar, 0)) {
  const uint64_t at = ar->Offset();
  zqk_string name;
  int32_t version = 0;
  ar->ReadRecordHead(name, version);
  Reader* reader = registry.Find(name);
  if (reader == nullptr)
    throw VQ_Error::BadData(std::string(family) + " record", at,
                            "unknown class name \"" + base::ToUtf8(name) + "\" (version " +
                                std::to_string(version) + ")");
  VQ_IOF_Virtual::Nest nest(*ar);
  return reader->Read(ar, version);
}

// The default object of the class registered under `name`, or null; reads nothing.
template <class Base>
Base* CreateByName(const ClassRegistry<IOF_Virtual_ReaderII<Base>>& registry,
                   const zqk_string& name) {
  IOF_Virtual_ReaderII<Base>* reader = registry.Find(name);
  return reader != nullptr ? reader->Create() : nullptr;
}
