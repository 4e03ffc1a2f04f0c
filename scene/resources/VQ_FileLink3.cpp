// File links, the image link's undo control and the link records.
#include "scene/resources/VQ_FileLink3.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>

#include "scene/io/ResourceData.h"
#include "scene/registry/StartupObjects.h"
#include "scene/resources/VQ_DocResManager.h"

namespace {

std::atomic<int> g_nextEmbeddedFileKey{0};

int64_t ModificationTime(const zqk_string& path) {
  struct stat info {};
  const std::string file = base::ToUtf8(path);
  if (file.empty() || ::stat(file.c_str(), &info) != 0) return 0;
  return static_cast<int64_t>(info.st_mtime);
}

// Smallest file-link record: an empty wide string and the 8-byte key.
constexpr size_t kMinFileLinkBytes = kMinWideStringBytes + 8;

}  // namespace

int NextEmbeddedFileKey() { return g_nextEmbeddedFileKey.fetch_add(1); }

VQ_FileLink3::VQ_FileLink3(const zqk_string& path) : value{path, ModificationTime(path)} {}

VQ_FileLink3::VQ_FileLink3(int id, const zqk_string& path) : value{path, int64_t{id}} {}

VQ_FileLink3::VQ_FileLink3(const VQ_LinkKey& v) : value(v) {}

VQ_FileLink3::VQ_FileLink3(const VQ_ResourceItem& item) {
  if (item.id != 0) {
    value.path = item.libraryPath;
    value.key = static_cast<int64_t>(static_cast<uint32_t>(item.id));
  } else {
    value.path = item.name;
    value.key = NextEmbeddedFileKey();
  }
}

VQ_FileLink3::VQ_FileLink3(const VQ_FileLink3& other) : MediaParam(), value(other.value) {}

VQ_FileLink3& VQ_FileLink3::operator=(const VQ_FileLink3& other) {
  value = other.value;
  return *this;
}

zqk_string VQ_FileLink3::GetExtension() const {
  const size_t dot = value.path.rfind(u'.');
  if (dot == zqk_string::npos) return {};
  return base::AsciiLower(std::u16string_view(value.path).substr(dot));
}

zqk_string VQ_FileLink3::GetFileName() const { return FileNameOfPath(value.path); }

bool VQ_FileLink3::IsLibraryLink() const { return GetExtension() == u".dll"; }

// ---- the image link and its undo control ----

void VQ_ImageFileLink::UndoImage::OnChange(MediaControl* source) {
  if (link == nullptr || stored == link->value) return;
  if (source != nullptr && !source->SkipsUndo()) {
    if (UndoManager* manager = GetUndoManager()) manager->RecordChange(this, source);
  }
  stored = link->value;
}

void VQ_ImageFileLink::UndoImage::PushHistory() {
  history.erase(history.begin(), cursor);
  history.push_front(stored);
  if (history.size() > kMaxSteps) history.pop_back();
  cursor = history.begin();
}

void VQ_ImageFileLink::UndoImage::Undo() {
  if (!history.empty() && cursor != history.end()) {
    auto entry = cursor++;
    std::swap(*entry, stored);
  }
  BringLinkToStored();
}

void VQ_ImageFileLink::UndoImage::Redo() {
  if (!history.empty() && cursor != history.begin()) {
    --cursor;
    std::swap(*cursor, stored);
  }
  BringLinkToStored();
}

void VQ_ImageFileLink::UndoImage::BringLinkToStored() {
  if (link == nullptr) return;
  link->value = stored;
  link->NotifyAll(this);
}

VQ_ImageFileLink::VQ_ImageFileLink() { AttachUndo(); }

VQ_ImageFileLink::VQ_ImageFileLink(const VQ_FileLink3& link) : VQ_FileLink3(link.value) {
  AttachUndo();
}

VQ_ImageFileLink::VQ_ImageFileLink(int id, const zqk_string& path) : VQ_FileLink3(id, path) {
  AttachUndo();
}

VQ_ImageFileLink::VQ_ImageFileLink(const VQ_ImageFileLink& other) : VQ_FileLink3(other.value) {
  AttachUndo();
}

VQ_ImageFileLink& VQ_ImageFileLink::operator=(const VQ_ImageFileLink& other) {
  value = other.value;
  return *this;
}

VQ_ImageFileLink::~VQ_ImageFileLink() {
  controls.erase(std::remove(controls.begin(), controls.end(), static_cast<MediaControl*>(&undo)),
                 controls.end());
}

void VQ_ImageFileLink::OnCommand(int, MediaControl*) {}

void VQ_ImageFileLink::AttachUndo() {
  undo.link = this;
  AppendControl(&undo);
  undo.OnChange(nullptr);
}

bool ImageLinksDiffer(const std::vector<VQ_ImageFileLink>& a,
                      const std::vector<VQ_ImageFileLink>& b) {
  if (a.size() != b.size()) return true;
  for (size_t i = 0; i < a.size(); ++i) {
    if (!(a[i].value == b[i].value)) return true;
  }
  return false;
}

// ---- records ----

VQ_Archive& ReadFileLink(VQ_Archive& ar, VQ_FileLink3& link) {
  VQ_LinkKey read;
  ar->Read(read.path);
  ar->Read(read.key);
  link.value = read;
  return ar;
}

VQ_Archive& WriteFileLink(VQ_Archive& ar, VQ_FileLink3& link) {
  if (VQ_DocResManager* manager = CurrentDocResManagerSlot()) manager->StoreFileLinkData(link);
  ar->Write(link.value.path);
  ar->Write(link.value.key);
  return ar;
}

VQ_Archive& WriteImageLink(VQ_Archive& ar, VQ_ImageFileLink& link) {
  if (VQ_DocResManager* manager = CurrentDocResManagerSlot()) manager->StoreImageLinkData(link);
  ar->Write(link.value.path);
  ar->Write(link.value.key);
  return ar;
}

VQ_Archive& ReadImageLinks(VQ_Archive& ar, std::vector<VQ_ImageFileLink>& links) {
  const uint32_t n = ar->ReadCount(kMinFileLinkBytes, "image link count");
  links.reserve(links.size() + n);
  for (uint32_t i = 0; i < n; ++i) {
    VQ_ImageFileLink link;
    ReadFileLink(ar, link);
    links.push_back(link);
  }
  return ar;
}

VQ_Archive& WriteImageLinks(VQ_Archive& ar, std::vector<VQ_ImageFileLink>& links) {
  ar->Write(static_cast<int32_t>(links.size()));
  for (VQ_ImageFileLink& link : links) WriteImageLink(ar, link);
  return ar;
}

VQ_Archive& ReadNamedFileLinkData(VQ_Archive& ar, VQ_NamedFileLinkData& data) {
  ar->Read(data.name);
  ReadImageLinks(ar, data.links);
  uint32_t version = 0;
  ar->Read(version);
  data.version = static_cast<int>(version);
  if (version != 0) {
    uint32_t columns = 0, rows = 0;
    ar->Read(columns);
    ar->Read(rows);
    data.columns = static_cast<int>(columns);
    data.rows = static_cast<int>(rows);
  }
  if (version >= 2) {
    VQ_LinkKey link;
    ar->Read(link.path);
    ar->Read(link.key);
    data.link = link;
  } else if (!data.links.empty()) {
    data.link = data.links.front().value;
  }
  return ar;
}

VQ_Archive& WriteNamedFileLinkData(VQ_Archive& ar, VQ_NamedFileLinkData& data) {
  ar->Write(data.name);
  WriteImageLinks(ar, data.links);
  ar->Write(uint32_t{2});
  ar->Write(static_cast<uint32_t>(data.columns));
  ar->Write(static_cast<uint32_t>(data.rows));
  ar->Write(data.link.path);
  ar->Write(data.link.key);
  return ar;
}
