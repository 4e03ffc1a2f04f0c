// The writing archive (see VQ_IOF_W.h).
#include "scene/io/VQ_IOF_W.h"

#include <cstdio>
#include <cstring>

#include "base/VQ_Error.h"
#include "scene/io/ResourceData.h"

namespace {

template <class T>
void PutLE(std::vector<uint8_t>& out, T value) {
  for (size_t i = 0; i < sizeof(T); ++i)
    out.push_back(static_cast<uint8_t>(static_cast<uint64_t>(value) >> (8 * i)));
}

}  // namespace

void VQ_IOF_W::Put(const void* data, size_t n) {
  const auto* p = static_cast<const uint8_t*>(data);
  bytes_.insert(bytes_.end(), p, p + n);
}

void VQ_IOF_W::PutLength(uint64_t length) {
  if (length < 0xFF) {
    PutLE<uint8_t>(bytes_, static_cast<uint8_t>(length));
  } else if (length < 0xFFFF) {
    PutLE<uint8_t>(bytes_, 0xFF);
    PutLE<uint16_t>(bytes_, static_cast<uint16_t>(length));
  } else {
    PutLE<uint8_t>(bytes_, 0xFF);
    PutLE<uint16_t>(bytes_, 0xFFFF);
    PutLE<uint32_t>(bytes_, static_cast<uint32_t>(length));
  }
}

void VQ_IOF_W::Write(const VQ_ResourceItem& value) {
  Write(static_cast<int32_t>(value.id));
  Write(value.libraryPath);
  Write(static_cast<const VQ_ResourceBlob&>(value));
}

void VQ_IOF_W::Write(const VQ_ResourceBlob& value) {
  Write(static_cast<int32_t>(value.bytes.size()));
  Put(value.bytes.data(), value.bytes.size());
  Write(value.name);
}

void VQ_IOF_W::Write(const zqk_string& value) {
  static const uint8_t kMarkers[3] = {0xFF, 0xFE, 0xFF};
  Put(kMarkers, 3);
  PutLength(value.size());
  for (char16_t c : value) PutLE<uint16_t>(bytes_, c);
}

void VQ_IOF_W::Write(const int64_t& value) { PutLE<uint64_t>(bytes_, static_cast<uint64_t>(value)); }

void VQ_IOF_W::Write(const float& value) {
  uint32_t bits;
  std::memcpy(&bits, &value, 4);
  PutLE<uint32_t>(bytes_, bits);
}

void VQ_IOF_W::Write(const VQ_DWordPair& value) {
  PutLE<uint32_t>(bytes_, value.first);
  PutLE<uint32_t>(bytes_, value.second);
}

void VQ_IOF_W::Write(const int32_t& value) { PutLE<uint32_t>(bytes_, static_cast<uint32_t>(value)); }
void VQ_IOF_W::Write(const int16_t& value) { PutLE<uint16_t>(bytes_, static_cast<uint16_t>(value)); }
void VQ_IOF_W::Write(const uint16_t& value) { PutLE<uint16_t>(bytes_, value); }
void VQ_IOF_W::Write(const uint32_t& value) { PutLE<uint32_t>(bytes_, value); }
void VQ_IOF_W::Write(const uint8_t& value) { PutLE<uint8_t>(bytes_, value); }
void VQ_IOF_W::Write(const bool& value) { PutLE<uint8_t>(bytes_, value ? 1 : 0); }
void VQ_IOF_W::WriteRaw(size_t size, const void* bytes) { Put(bytes, size); }

void VQ_IOF_W::WriteNarrow(const std::string& value) {
  PutLength(value.size());
  Put(value.data(), value.size());
}

void VQ_IOF_W::Write8Bytes(uint64_t value) { PutLE<uint64_t>(bytes_, value); }

bool VQ_IOF_W::SaveToFile(const std::filesystem::path& path) const {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  const bool ok =
      bytes_.empty() || std::fwrite(bytes_.data(), 1, bytes_.size(), f) == bytes_.size();
  return std::fclose(f) == 0 && ok;
}

void VQ_IOF_W::NotReadable() const { Fail("read", "a writing archive cannot be read"); }
