// The scene byte source and its reading archive (see ResourceBuffer.h).
#include "scene/io/ResourceBuffer.h"

#include <cstring>

#include "scene/io/ArchiveDecode.h"

uint64_t ResourceBuffer::Offset() const noexcept {
  if (has_memory_) return memory_.Offset();
  return file_.Offset();
}

uint64_t ResourceBuffer::BytesLeft() const noexcept {
  if (has_memory_) return memory_.Remaining();
  return file_.Remaining();
}

// Both routes decode into a copy and assign it at the end, so a record that throws halfway leaves
// `value` unchanged.
void ResourceBuffer::Read(VQ_ResourceItem& value) {
  if (has_memory_)
    value.Parse(memory_);
  else if (file_.IsOpen())
    ReadResourceItem(file_, value);
}

void ResourceBuffer::Read(VQ_ResourceBlob& value) {
  if (has_memory_)
    value.Parse(memory_);
  else if (file_.IsOpen())
    value.Read(file_);
}

void ResourceBuffer::Read(std::string& value) {
  if (has_memory_) {
    value.clear();  // the memory form has no narrow strings: nothing is consumed
    return;
  }
  if (file_.IsOpen()) scene_io::ReadNarrowString(file_, value);
  else value.clear();
}

void ResourceBuffer::Read(zqk_string& value) {
  if (has_memory_)
    scene_io::ReadWideString(memory_, value, false);
  else if (file_.IsOpen())
    scene_io::ReadWideString(file_, value, true);
}

void ResourceBuffer::Read(uint64_t& value) {
  // The lambda is generic because the memory and file readers are separate types. With no source
  // it never runs, which is what leaves `value` as it was.
  WithSource([&](auto& in) { value = in.U64("8-byte value"); });
}

void ResourceBuffer::Read(int64_t& value) {
  WithSource([&](auto& in) { value = static_cast<int64_t>(in.U64("int64")); });
}

void ResourceBuffer::Read(float& value) {
  WithSource([&](auto& in) { value = in.F32("float"); });
}

void ResourceBuffer::Read(VQ_DWordPair& value) {
  // The eight bytes go through a local array, so a short read changes neither half. They are then
  // copied in stored order, without any byte swapping.
  WithSource([&](auto& in) {
    uint8_t b[8];
    in.ReadBytes(b, 8, "word pair");
    std::memcpy(&value.first, b, 4);
    std::memcpy(&value.second, b + 4, 4);
  });
}

void ResourceBuffer::Read(int32_t& value) {
  WithSource([&](auto& in) { value = in.I32("int32"); });
}

void ResourceBuffer::Read(int16_t& value) {
  WithSource([&](auto& in) { value = static_cast<int16_t>(in.U16("int16")); });
}

void ResourceBuffer::Read(uint16_t& value) {
  WithSource([&](auto& in) { value = in.U16("uint16"); });
}

void ResourceBuffer::Read(uint32_t& value) {
  WithSource([&](auto& in) { value = in.U32("uint32"); });
}

void ResourceBuffer::Read(uint8_t& value) {
  WithSource([&](auto& in) { value = in.U8("byte"); });
}

void ResourceBuffer::Read(bool& value) {
  // Any nonzero byte counts as true, so 2 reads as true as well.
  WithSource([&](auto& in) { value = in.U8("flag byte") != 0; });
}

void ResourceBuffer::ReadRaw(size_t size, void* bytes) {
  WithSource([&](auto& in) { in.ReadBytes(bytes, size, "raw bytes"); });
}

void ResourceBuffer::ReadUIntVector(std::vector<uint32_t>& values) {
  WithSource([&](auto& in) {
    // Taken before the count is read, so that an error points at the count itself.
    const uint64_t at = in.Offset();
    const uint32_t n = in.U32("uint vector count");
    // The product is formed in 64 bits: a count of 0x40000000 would wrap to 0 in 32 bits and pass.
    // Remaining() is asked after the count was consumed, so a count of 3 needs 12 more bytes.
    if (uint64_t{n} * 4 > in.Remaining())
      throw VQ_Error::BadData("uint vector count", at,
                              "count " + std::to_string(n) + " cannot fit in the " +
                                  std::to_string(in.Remaining()) + " bytes left");
    // Filled apart from `values`, which keeps its old content if an element read throws.
    std::vector<uint32_t> read(n);
    for (uint32_t& v : read) v = in.U32("uint vector element");
    values = std::move(read);
  });
}

VQ_Archive& ReadUIntVector(VQ_Archive& ar, std::vector<uint32_t>& values) {
  // A ResourceBuffer archive takes the direct route at the end; the fallback must stay in step
  // with its encoding and count check.
  auto* reader = dynamic_cast<VQ_IOF_R<ResourceBuffer>*>(ar.Get());
  if (reader == nullptr) {
    // Any other archive: the same encoding through its typed reads.
    const uint64_t at = ar->Offset();
    // Starts at 0 because an archive's read may leave its target untouched; `values` then ends up
    // empty, whereas the direct route without a source leaves it alone.
    uint32_t n = 0;
    ar->Read(n);
    if (uint64_t{n} * 4 > ar->BytesLeft())
      throw VQ_Error::BadData("uint vector count", at,
                              "count " + std::to_string(n) + " cannot fit in the bytes left");
    std::vector<uint32_t> read(n);
    for (uint32_t& v : read) ar->Read(v);
    values = std::move(read);
    return ar;
  }
  reader->GetBuffer()->ReadUIntVector(values);
  return ar;
}
