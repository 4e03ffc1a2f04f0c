// The resource data that scene records embed: a blob (named bytes), a resource item (a blob
// plus the library path and resource id it stands for) and the shared byte buffer. Their
// record forms are parsed here from memory and from files; the archive reads them through
// these routines.
//
// Blob record: int32 byte count N, N bytes, the name as an archive wide string.
// Item record: int32 id, library path (wide string), then the blob record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "base/ByteReader.h"
#include "base/FileReader.h"
#include "base/String.h"

// Smallest encodings, for checking counts against the bytes left.
inline constexpr size_t kMinWideStringBytes = 4;  // markers + a length byte of 0
inline constexpr size_t kMinBlobBytes = 4 + kMinWideStringBytes;
inline constexpr size_t kMinResourceItemBytes = 4 + kMinWideStringBytes + kMinBlobBytes;
inline constexpr size_t kMinRecordBytes = kMinWideStringBytes + 4;  // class name + version

class VQ_ResourceBlob {
 public:
  // Copies copy the bytes.

  // A different name drops the bytes; the same name keeps them.
  void SetName(const zqk_string& name);
  // Replaces the bytes with a copy of `count` bytes at `data`.
  void SetBytes(const void* data, size_t count);

  const zqk_string& Name() const noexcept { return name; }
  // The bytes, or null when there are none.
  const uint8_t* Bytes() const noexcept { return bytes.empty() ? nullptr : bytes.data(); }
  int Count() const noexcept { return static_cast<int>(bytes.size()); }
  bool HasBytes() const noexcept { return !bytes.empty(); }

  // Reads a blob record from memory; returns the bytes consumed. A name of length 0 leaves
  // the current name in place. Throws VQ_Error on a bad or short record.
  size_t Parse(std::span<const uint8_t> data, uint64_t base_offset = 0);
  void Parse(base::ByteReader& in);
  void Read(base::FileReader& in);

  zqk_string name;
  std::vector<uint8_t> bytes;
};

class VQ_ResourceItem : public VQ_ResourceBlob {
 public:
  VQ_ResourceItem() = default;
  // Resource `id` in the library at `library_path`: no name, no bytes.
  VQ_ResourceItem(int id, zqk_string library_path);
  // The file `name`: no bytes, id 0, no library.
  explicit VQ_ResourceItem(zqk_string file_name);

  size_t Parse(std::span<const uint8_t> data, uint64_t base_offset = 0);
  void Parse(base::ByteReader& in);

  int id = 0;
  zqk_string libraryPath;
};

// The item record from a file stream (id, library path, byte count, bytes, name).
void ReadResourceItem(base::FileReader& in, VQ_ResourceItem& item);

// The archive wide string: FF FE FF, a length byte L (FF: a 16-bit length W follows; W FFFF:
// a 32-bit length follows), then that many UTF-16LE code units; the text is cut at its first
// NUL. A length of 0 leaves `target` unchanged. Lengths that cannot fit in the bytes left are
// rejected before anything is allocated.
size_t ParseArchiveWString(zqk_string& target, std::span<const uint8_t> data,
                           uint64_t base_offset = 0);
void ParseArchiveWString(zqk_string& target, base::ByteReader& in);
void ReadArchiveWString(base::FileReader& in, zqk_string& target);

// The archive narrow string: the same length prefix without markers, then bytes, cut at the
// first NUL.
void ReadArchiveString(base::FileReader& in, std::string& target);

// The part of a path after its last backslash; empty when it holds none.
zqk_string FileNameOfPath(const zqk_string& path);

// A byte block shared by its copies; the last holder frees it.
class VQ_ByteBuffer {
 public:
  VQ_ByteBuffer() = default;

  // n new zeroed bytes, held by this buffer alone.
  void Allocate(size_t n);
  // The whole file's bytes; unchanged (false) when it does not open as a regular file.
  bool ReadFile(const std::filesystem::path& path);

  uint8_t* Data() const noexcept { return block_.get(); }
  int Count() const noexcept { return count_; }
  long UseCount() const noexcept { return block_.use_count(); }

 private:
  int count_ = 0;
  std::shared_ptr<uint8_t[]> block_;
};
