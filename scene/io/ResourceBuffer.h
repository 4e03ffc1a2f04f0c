// The byte source of one scene read: a file opened in byte mode, or a memory block (the
// built-in scene, a resource of the resource library). When a memory block is set it is read
// first and exclusively; otherwise the file; with neither, reads read nothing and leave their
// targets as they were.
//
// Every read is checked against the bytes left in the active source: a short read throws
// VQ_Error with the offset, so a truncated scene never loads as a partial one. Two reads keep
// the documented difference between the sources: a wide string of length 0 keeps the target's
// text when read from a file but clears it from memory, and a narrow string read from memory
// yields an empty string and consumes nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "base/ByteReader.h"
#include "base/FileReader.h"
#include "scene/io/ResourceData.h"
#include "scene/io/VQ_IOF_Virtual.h"

class ResourceBuffer {
 public:
  ResourceBuffer() = default;
  ResourceBuffer(const ResourceBuffer&) = delete;
  ResourceBuffer& operator=(const ResourceBuffer&) = delete;

  // Opens a regular file in byte mode; false when it cannot be opened.
  bool OpenFile(const std::filesystem::path& path) { return file_.Open(path); }
  void CloseFile() { file_.Close(); }
  bool IsFileOpen() const noexcept { return file_.IsOpen(); }

  // Reads from `size` bytes at `data` from now on (the block must outlive the reads).
  void SetMemory(const void* data, size_t size) {
    memory_ = base::ByteReader(data, size);
    has_memory_ = true;
  }
  void ClearMemory() {
    memory_ = base::ByteReader();
    has_memory_ = false;
  }
  bool HasMemory() const noexcept { return has_memory_; }

  // Offset of the next byte in the active source, and the bytes left in it.
  uint64_t Offset() const noexcept;
  uint64_t BytesLeft() const noexcept;

  void Read(VQ_ResourceItem& value);
  void Read(VQ_ResourceBlob& value);
  void Read(std::string& value);
  void Read(zqk_string& value);
  void Read(uint64_t& value);
  void Read(int64_t& value);
  void Read(float& value);
  void Read(VQ_DWordPair& value);
  void Read(int32_t& value);
  void Read(int16_t& value);
  void Read(uint16_t& value);
  void Read(uint32_t& value);
  void Read(uint8_t& value);
  void Read(bool& value);
  void ReadRaw(size_t size, void* bytes);

  // A 4-byte count, then that many 4-byte values (the count is checked against the bytes
  // left before the vector grows).
  void ReadUIntVector(std::vector<uint32_t>& values);

 private:
  template <class F>
  void WithSource(F&& f) {
    if (has_memory_)
      f(memory_);
    else if (file_.IsOpen())
      f(file_);
  }

  base::ByteReader memory_;
  bool has_memory_ = false;
  base::FileReader file_;
};

// The reading archive over a byte source it does not own: every read forwards to the source
// (errors gain the name of the record being read); every write does nothing.
template <class Buffer>
class VQ_IOF_R : public VQ_IOF_Virtual {
 public:
  explicit VQ_IOF_R(Buffer* buffer) : buffer_(buffer) {}

  void Read(VQ_ResourceItem& v) override { Forward(v); }
  void Read(VQ_ResourceBlob& v) override { Forward(v); }
  void Read(std::string& v) override { Forward(v); }
  void Read(zqk_string& v) override { Forward(v); }
  void Read(uint64_t& v) override { Forward(v); }
  void Read(int64_t& v) override { Forward(v); }
  void Read(float& v) override { Forward(v); }
  void Read(VQ_DWordPair& v) override { Forward(v); }
  void Read(int32_t& v) override { Forward(v); }
  void Read(int16_t& v) override { Forward(v); }
  void Read(uint16_t& v) override { Forward(v); }
  void Read(uint32_t& v) override { Forward(v); }
  void Read(uint8_t& v) override { Forward(v); }
  void Read(bool& v) override { Forward(v); }
  void ReadRaw(size_t size, void* bytes) override {
    try {
      buffer_->ReadRaw(size, bytes);
    } catch (const VQ_Error& e) {
      AddContext(e);
    }
  }

  uint64_t Offset() const override { return buffer_->Offset(); }
  uint64_t BytesLeft() const override { return buffer_->BytesLeft(); }

  Buffer* GetBuffer() const noexcept { return buffer_; }

 private:
  template <class T>
  void Forward(T& v) {
    try {
      buffer_->Read(v);
    } catch (const VQ_Error& e) {
      AddContext(e);
    }
  }

  Buffer* buffer_;
};

// ReadUIntVector through the archive holder (the archive must read from a ResourceBuffer).
VQ_Archive& ReadUIntVector(VQ_Archive& ar, std::vector<uint32_t>& values);
