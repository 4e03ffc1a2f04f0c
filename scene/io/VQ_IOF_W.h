// The writing archive: the counterpart of the reading archive, producing exactly the encodings
// it reads (FF FE FF before every wide string, the 16- and 32-bit length escapes). The scene
// builder, the tools and the tests write scenes through it. Bytes collect in memory.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "scene/io/VQ_IOF_Virtual.h"

class VQ_IOF_W : public VQ_IOF_Virtual {
 public:
  using VQ_IOF_Virtual::Write;

  void Write(const VQ_ResourceItem& value) override;
  void Write(const VQ_ResourceBlob& value) override;
  void Write(const zqk_string& value) override;
  void Write(const int64_t& value) override;
  void Write(const float& value) override;
  void Write(const VQ_DWordPair& value) override;
  void Write(const int32_t& value) override;
  void Write(const int16_t& value) override;
  void Write(const uint16_t& value) override;
  void Write(const uint32_t& value) override;
  void Write(const uint8_t& value) override;
  void Write(const bool& value) override;
  void WriteRaw(size_t size, const void* bytes) override;

  // Forms the engine only reads, written for fixtures and scene headers: a narrow string
  // (length prefix and bytes, no markers) and an 8-byte value.
  void WriteNarrow(const std::string& value);
  void Write8Bytes(uint64_t value);

  // A writing archive cannot be read: each read throws VQ_Error.
  void Read(VQ_ResourceItem&) override { NotReadable(); }
  void Read(VQ_ResourceBlob&) override { NotReadable(); }
  void Read(std::string&) override { NotReadable(); }
  void Read(zqk_string&) override { NotReadable(); }
  void Read(uint64_t&) override { NotReadable(); }
  void Read(int64_t&) override { NotReadable(); }
  void Read(float&) override { NotReadable(); }
  void Read(VQ_DWordPair&) override { NotReadable(); }
  void Read(int32_t&) override { NotReadable(); }
  void Read(int16_t&) override { NotReadable(); }
  void Read(uint16_t&) override { NotReadable(); }
  void Read(uint32_t&) override { NotReadable(); }
  void Read(uint8_t&) override { NotReadable(); }
  void Read(bool&) override { NotReadable(); }
  void ReadRaw(size_t, void*) override { NotReadable(); }

  uint64_t Offset() const override { return bytes_.size(); }
  uint64_t BytesLeft() const override { return UINT64_MAX; }

  const std::vector<uint8_t>& Bytes() const noexcept { return bytes_; }
  std::vector<uint8_t> TakeBytes() noexcept { return std::move(bytes_); }
  // Writes the bytes to `path` (replacing it); false on any failure.
  bool SaveToFile(const std::filesystem::path& path) const;

 private:
  void Put(const void* data, size_t n);
  void PutLength(uint64_t length);
  [[noreturn]] void NotReadable() const;

  std::vector<uint8_t> bytes_;
};
