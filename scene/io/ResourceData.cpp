// Resource blobs, items and byte buffers (see ResourceData.h).
#include "scene/io/ResourceData.h"

#include <cstring>
#include <utility>

#include "scene/io/ArchiveDecode.h"

void VQ_ResourceBlob::SetName(const zqk_string& new_name) {
  // Returning early is what keeps the bytes when the name is set again; bytes loaded for another
  // name must not survive under the new one.
  if (new_name == name) return;
  bytes.clear();
  name = new_name;
}

void VQ_ResourceBlob::SetBytes(const void* data, size_t count) {
  const auto* p = static_cast<const uint8_t*>(data);
  // A null `data` empties the blob whatever `count` says. `data` must not point into this blob's
  // own bytes, as assign does not allow a range from the vector itself.
  bytes.assign(p, p + (p != nullptr ? count : 0));
}

size_t VQ_ResourceBlob::Parse(std::span<const uint8_t> data, uint64_t base_offset) {
  base::ByteReader in(data, base_offset);
  Parse(in);
  return in.Position();
}

namespace {

// Reads into a copy so that a failed read leaves the target as it was.
template <class Source>
void ReadBlobInto(Source& in, VQ_ResourceBlob& blob) {
  VQ_ResourceBlob read;
  // A stored name of length 0 keeps the target's name, so the copy has to start with the current
  // one or the name would be lost.
  read.name = blob.name;
  scene_io::ReadBlob(in, read);
  blob = std::move(read);
}

template <class Source>
void ReadItemInto(Source& in, VQ_ResourceItem& item) {
  // The library path and the name are both kept when stored with length 0, so the copy needs the
  // present values; bytes are always replaced.
  VQ_ResourceItem read;
  read.id = item.id;
  read.libraryPath = item.libraryPath;
  read.name = item.name;
  scene_io::ReadItem(in, read);
  item = std::move(read);
}

}  // namespace

void VQ_ResourceBlob::Parse(base::ByteReader& in) { ReadBlobInto(in, *this); }

void VQ_ResourceBlob::Read(base::FileReader& in) { ReadBlobInto(in, *this); }

VQ_ResourceItem::VQ_ResourceItem(int resource_id, zqk_string library_path)
    : id(resource_id), libraryPath(std::move(library_path)) {}

// `name` is a member of the base class, so it is assigned in the body; an initializer list cannot
// name it.
VQ_ResourceItem::VQ_ResourceItem(zqk_string file_name) { name = std::move(file_name); }

size_t VQ_ResourceItem::Parse(std::span<const uint8_t> data, uint64_t base_offset) {
  base::ByteReader in(data, base_offset);
  Parse(in);
  return in.Position();
}

void VQ_ResourceItem::Parse(base::ByteReader& in) { ReadItemInto(in, *this); }

void ReadResourceItem(base::FileReader& in, VQ_ResourceItem& item) { ReadItemInto(in, item); }

size_t ParseArchiveWString(zqk_string& target, std::span<const uint8_t> data,
                           uint64_t base_offset) {
  base::ByteReader in(data, base_offset);
  ParseArchiveWString(target, in);
  return in.Position();
}

void ParseArchiveWString(zqk_string& target, base::ByteReader& in) {
  scene_io::ReadWideString(in, target, true);
}

void ReadArchiveWString(base::FileReader& in, zqk_string& target) {
  scene_io::ReadWideString(in, target, true);
}

void ReadArchiveString(base::FileReader& in, std::string& target) {
  scene_io::ReadNarrowString(in, target);
}

zqk_string FileNameOfPath(const zqk_string& path) {
  // Only backslashes separate: "a\b.png" gives "b.png", "a/b.png" gives nothing, and a path ending
  // in a backslash gives an empty name.
  const size_t slash = path.rfind(u'\\');
  if (slash == zqk_string::npos) return {};
  return path.substr(slash + 1);
}

void VQ_ByteBuffer::Allocate(size_t n) {
  // The trailing () zeroes the bytes. Only this buffer moves to the new block; copies made earlier
  // go on sharing the old one.
  block_ = std::shared_ptr<uint8_t[]>(new uint8_t[n]());
  count_ = static_cast<int>(n);
}

bool VQ_ByteBuffer::ReadFile(const std::filesystem::path& path) {
  // Read into a temporary first, so a failure leaves the current block and count in place. An
  // empty file succeeds with a count of 0.
  std::string bytes;
  if (!base::ReadWholeFile(path, bytes)) return false;
  Allocate(bytes.size());
  if (!bytes.empty()) std::memcpy(block_.get(), bytes.data(), bytes.size());
  return true;
}
