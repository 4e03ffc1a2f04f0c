// The archive interface through which every persistent class writes and reads its fields, and
// the item-record grammar on top of it.
//
// Every reader and writer routine receives the archive through a holder taken by reference
// (`VQ_Archive`, a ScopedObject owning the archive) and calls the typed operations through it:
//
//   bool ZQK_Thing::Read(VQ_Archive& ar, int32_t version) {
//     ar->Read(speed_);                        // float
//     const uint32_t n = ar->ReadCount(4, "point count");
//     ...
//     return ZQK_Base::Read(ar, ar->ReadRecordVersion());   // the base class's record follows
//   }
//
// Encodings (little-endian): 8/16/32-bit values and floats in 1/2/4/4 bytes; 64-bit values in 8;
// a pair of 32-bit words as the first then the second; wide strings as FF FE FF, a length
// byte (FF: 16-bit length follows; FFFF: 32-bit length follows) and UTF-16LE units; lists as an
// int32 count then the elements. A record is its class name (wide string), an int32 version,
// its own fields, then its base class's record; records carry no length.
//
// Reading outside data: every read is checked; a read past the end, a negative count or a
// count or length that cannot fit in the bytes left throws VQ_Error naming what was read, the
// record it was in and the byte offset. The writes of this interface do nothing (only a
// writing archive writes).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "base/ScopedObject.h"
#include "base/String.h"

class VQ_ResourceItem;
class VQ_ResourceBlob;
class VQ_IOF_Virtual;

// The archive holder every record routine takes by reference and returns.
using VQ_Archive = ScopedObject<VQ_IOF_Virtual>;

// A pair of 32-bit words, stored as the first word, then the second.
struct VQ_DWordPair {
  uint32_t first = 0;
  uint32_t second = 0;
  bool operator==(const VQ_DWordPair&) const = default;
};

// What an observer learns at the head of each record: the class name, its version, the offset
// of the record's first byte and its nesting depth (0 at the top).
struct VQ_RecordHead {
  zqk_string name;
  int32_t version = 0;
  uint64_t offset = 0;
  int depth = 0;
};
using VQ_RecordObserver = std::function<void(const VQ_RecordHead&)>;

class VQ_IOF_Virtual {
 public:
  // A new archive starts with the calling thread's record observer (see ScopedRecordObserver).
  VQ_IOF_Virtual();
  virtual ~VQ_IOF_Virtual();
  VQ_IOF_Virtual(const VQ_IOF_Virtual&) = delete;
  VQ_IOF_Virtual& operator=(const VQ_IOF_Virtual&) = delete;

  // Writes (nothing here; see VQ_IOF_W).
  virtual void Write(const VQ_ResourceItem& value);
  virtual void Write(const VQ_ResourceBlob& value);
  virtual void Write(const zqk_string& value);
  virtual void Write(const int64_t& value);
  virtual void Write(const float& value);
  virtual void Write(const VQ_DWordPair& value);
  virtual void Write(const int32_t& value);  // versions, counts and parameter values
  virtual void Write(const int16_t& value);
  virtual void Write(const uint16_t& value);
  virtual void Write(const uint32_t& value);
  virtual void Write(const uint8_t& value);
  virtual void Write(const bool& value);  // a flag byte, 0 or 1
  virtual void WriteRaw(size_t size, const void* bytes);
  // A literal is a wide string, not a flag.
  void Write(const char16_t* text) { Write(zqk_string(text)); }

  // Reads. Each fills its target or throws VQ_Error; no read leaves a target half-written.
  virtual void Read(VQ_ResourceItem& value) = 0;
  virtual void Read(VQ_ResourceBlob& value) = 0;
  virtual void Read(std::string& value) = 0;  // narrow string; from memory: empty, nothing read
  virtual void Read(zqk_string& value) = 0;   // from a file a length of 0 keeps the old text
  virtual void Read(uint64_t& value) = 0;     // the 8-byte value (two words, low first)
  virtual void Read(int64_t& value) = 0;      // file-link keys
  virtual void Read(float& value) = 0;
  virtual void Read(VQ_DWordPair& value) = 0;
  virtual void Read(int32_t& value) = 0;  // versions, counts, parameter values
  virtual void Read(int16_t& value) = 0;
  virtual void Read(uint16_t& value) = 0;
  virtual void Read(uint32_t& value) = 0;
  virtual void Read(uint8_t& value) = 0;
  virtual void Read(bool& value) = 0;  // a flag byte: any non-zero byte is true
  virtual void ReadRaw(size_t size, void* bytes) = 0;

  // Position and room, for checks and messages. A writing archive reports the bytes written
  // and unlimited room.
  virtual uint64_t Offset() const = 0;
  virtual uint64_t BytesLeft() const = 0;

  // A signed 32-bit list count whose elements take at least `min_element_bytes` each: a
  // negative count, or one whose elements cannot fit in the bytes left, throws VQ_Error.
  uint32_t ReadCount(size_t min_element_bytes, const char* what);

  // Reads a record's class name and version and tells the observer. Every record head goes
  // through here so that tools see the record tree.
  void ReadRecordHead(zqk_string& name, int32_t& version);
  // The same for a record whose class the reader knows already (a base class's record after
  // its subclass's fields): the name selects nothing; returns the version.
  int32_t ReadRecordVersion();
  void WriteRecordHead(const zqk_string& name, int32_t version);

  // Throws VQ_Error for `what` at the current offset, naming the record being read.
  [[noreturn]] void Fail(const std::string& what, const std::string& why) const;

  // The observer called at each record head (none by default).
  void SetObserver(VQ_RecordObserver observer) { observer_ = std::move(observer); }
  int Depth() const noexcept { return depth_; }

  // Marks the records read while it lives as nested one level deeper (the body of a record
  // read by class name, the elements of a list).
  class Nest {
   public:
    explicit Nest(VQ_IOF_Virtual& archive) : archive_(archive) { ++archive_.depth_; }
    ~Nest() { --archive_.depth_; }
    Nest(const Nest&) = delete;
    Nest& operator=(const Nest&) = delete;

   private:
    VQ_IOF_Virtual& archive_;
  };

 protected:
  // The record being read, for error messages: " in the <name> record at offset <n>".
  std::string RecordContext() const;
  // Rethrows a reading error with the record context added to its detail.
  [[noreturn]] void AddContext(const class VQ_Error& error) const;

 private:
  VQ_RecordObserver observer_;
  int depth_ = 0;
  zqk_string record_name_;
  uint64_t record_offset_ = 0;
  bool in_record_ = false;
};

// Installs a record observer for every archive created on this thread while it lives, so a tool
// sees the record tree of a load it does not construct itself (the scene loader makes its own
// archive). Restores the previous observer when it ends.
class ScopedRecordObserver {
 public:
  explicit ScopedRecordObserver(VQ_RecordObserver observer);
  ~ScopedRecordObserver();
  ScopedRecordObserver(const ScopedRecordObserver&) = delete;
  ScopedRecordObserver& operator=(const ScopedRecordObserver&) = delete;

  // The observer new archives on this thread start with (none by default).
  static const VQ_RecordObserver& Current();

 private:
  VQ_RecordObserver previous_;
};
