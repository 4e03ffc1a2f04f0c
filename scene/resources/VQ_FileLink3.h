// File links: how a scene object names a picture, an effect or a mesh it uses.
//
// A link is an observable parameter holding a `VQ_LinkKey` {path, key}. When the path names a
// resource library (its extension is ".dll") the key is the resource id in it; otherwise it is
// the linked file's modification time, or a serial number for a file whose bytes came from an
// embedded resource item. The link itself never reads a file: the document resource manager
// keeps every table of bytes, textures, effects and meshes keyed by path and key together.
//
// Two file-name rules coexist: `GetFileName` (and `FileNameOfPath`) take the part after the last
// backslash and give an empty name without one, as stored scenes expect; the library look-up
// (platform::LibraryFileName) splits at either separator.
#pragma once

#include <cstdint>
#include <list>
#include <vector>

#include "base/String.h"
#include "scene/io/VQ_IOF_Virtual.h"
#include "scene/params/MediaParam.h"
#include "scene/resources/VQ_LinkKey.h"

class VQ_ResourceItem;

// Numbers the links made from resource items without a resource id (process-wide, from 0).
int NextEmbeddedFileKey();

class VQ_FileLink3 : public MediaParam {
 public:
  // Empty path, key 0.
  VQ_FileLink3() = default;
  // The path with the file's modification time (seconds since 1970); 0 when it cannot be
  // examined (no such file here).
  explicit VQ_FileLink3(const zqk_string& path);
  // Resource `id` of the library at `path` (the key is the id sign-extended).
  VQ_FileLink3(int id, const zqk_string& path);
  explicit VQ_FileLink3(const VQ_LinkKey& value);
  // An item with an id: (its library path, the id as an unsigned 32-bit value); without: (its
  // name, the next embedded-file key).
  explicit VQ_FileLink3(const VQ_ResourceItem& item);
  VQ_FileLink3(const VQ_FileLink3& other);
  // Copies path and key; observers are neither copied nor told.
  VQ_FileLink3& operator=(const VQ_FileLink3& other);
  ~VQ_FileLink3() override = default;

  // From the last '.' of the whole path to its end, the dot included, A-Z lower-cased; empty
  // when the path holds no '.'.
  zqk_string GetExtension() const;
  // The part after the last backslash; empty when the path holds none.
  zqk_string GetFileName() const;
  zqk_string GetPath() const { return value.path; }
  // The resource id a library link addresses (the low 16 bits of the key).
  uint16_t ResourceId() const { return static_cast<uint16_t>(value.key & 0xFFFF); }
  bool IsLibraryLink() const;

  VQ_LinkKey value;
};

// A link that names an effect (a library's raw-data resource or an embedded effect file).
class VQ_HLSLEffectFile : public VQ_FileLink3 {
 public:
  using VQ_FileLink3::VQ_FileLink3;
  using VQ_FileLink3::operator=;
};

// A link that names an X-file mesh.
class VQ_MeshFile : public VQ_FileLink3 {
 public:
  using VQ_FileLink3::VQ_FileLink3;
  using VQ_FileLink3::operator=;
};

// A link to a picture, with its own undo control observing it.
class VQ_ImageFileLink : public VQ_FileLink3 {
 public:
  // The undo control of an image link: at most 20 earlier values, newest first.
  class UndoImage : public UndoCtrl {
   public:
    static constexpr size_t kMaxSteps = 20;
    UndoImage() : cursor(history.end()) {}
    void Detach() override { link = nullptr; }
    bool SkipsUndo() const override { return false; }
    void OnChange(MediaControl* source) override;
    void Undo() override;
    void Redo() override;
    void PushHistory() override;

    VQ_ImageFileLink* link = nullptr;
    VQ_LinkKey stored;
    std::list<VQ_LinkKey> history;
    std::list<VQ_LinkKey>::iterator cursor;

   private:
    void BringLinkToStored();
  };

  VQ_ImageFileLink();
  explicit VQ_ImageFileLink(const VQ_FileLink3& link);
  VQ_ImageFileLink(int id, const zqk_string& path);
  VQ_ImageFileLink(const VQ_ImageFileLink& other);
  VQ_ImageFileLink& operator=(const VQ_ImageFileLink& other);
  ~VQ_ImageFileLink() override;

  // No effect on an image link.
  void OnCommand(int code, MediaControl* source) override;

  UndoImage undo;

 private:
  void AttachUndo();
};

// An image link an object shows, with the value that goes with it (a sprite effect's colour).
struct VQ_ImageLinkItem {
  VQ_ImageFileLink link;
  uint32_t value = 0;
};

// False only when both lists have the same count and every pair has equal paths and keys.
bool ImageLinksDiffer(const std::vector<VQ_ImageFileLink>& a,
                      const std::vector<VQ_ImageFileLink>& b);

// A named list of image links (particle textures), with the cells of a texture atlas.
struct VQ_NamedFileLinkData {
  zqk_string name;
  std::vector<VQ_ImageFileLink> links;
  int columns = 1;
  int rows = 1;
  VQ_LinkKey link;
  int version = 2;

  friend bool operator==(const VQ_NamedFileLinkData& a, const VQ_NamedFileLinkData& b) {
    return a.name == b.name && !ImageLinksDiffer(a.links, b.links) && a.columns == b.columns &&
           a.rows == b.rows && a.link == b.link && a.version == b.version;
  }
};

// The observable form of a named link list (the particle appearance's texture link).
class VQ_NamedFileLink : public MediaParamT<VQ_NamedFileLinkData> {
 public:
  using MediaParamT<VQ_NamedFileLinkData>::MediaParamT;
  using MediaParamT<VQ_NamedFileLinkData>::operator=;
};

// Records. A file link is its path (wide string) then its key (8 bytes). Reading assigns path
// and key without telling observers. Writing first hands the link to the thread's current
// document resource manager, so that its resource bytes are saved with the document.
VQ_Archive& ReadFileLink(VQ_Archive& ar, VQ_FileLink3& link);
VQ_Archive& WriteFileLink(VQ_Archive& ar, VQ_FileLink3& link);
VQ_Archive& WriteImageLink(VQ_Archive& ar, VQ_ImageFileLink& link);
// An int32 count, then that many file-link records, each read into a new image link.
VQ_Archive& ReadImageLinks(VQ_Archive& ar, std::vector<VQ_ImageFileLink>& links);
VQ_Archive& WriteImageLinks(VQ_Archive& ar, std::vector<VQ_ImageFileLink>& links);
// Name, image-link list, version (uint32), then columns and rows unless the version is 0, then
// the link unless the version is below 2 (it is then copied from the first image link).
VQ_Archive& ReadNamedFileLinkData(VQ_Archive& ar, VQ_NamedFileLinkData& data);
VQ_Archive& WriteNamedFileLinkData(VQ_Archive& ar, VQ_NamedFileLinkData& data);
