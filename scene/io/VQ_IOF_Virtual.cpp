// The archive interface's shared operations (see VQ_IOF_Virtual.h).
#include "scene/io/VQ_IOF_Virtual.h"

#include <utility>

#include "base/VQ_Error.h"
#include "scene/io/ResourceData.h"

namespace {
VQ_RecordObserver& ThreadObserver() {
  thread_local VQ_RecordObserver observer;
  return observer;
}
}  // namespace

VQ_IOF_Virtual::VQ_IOF_Virtual() : observer_(ThreadObserver()) {}

VQ_IOF_Virtual::~VQ_IOF_Virtual() = default;

ScopedRecordObserver::ScopedRecordObserver(VQ_RecordObserver observer)
    : previous_(std::exchange(ThreadObserver(), std::move(observer))) {}

ScopedRecordObserver::~ScopedRecordObserver() { ThreadObserver() = std::move(previous_); }

const VQ_RecordObserver& ScopedRecordObserver::Current() { return ThreadObserver(); }

void VQ_IOF_Virtual::Write(const VQ_ResourceItem&) {}
void VQ_IOF_Virtual::Write(const VQ_ResourceBlob&) {}
void VQ_IOF_Virtual::Write(const zqk_string&) {}
void VQ_IOF_Virtual::Write(const int64_t&) {}
void VQ_IOF_Virtual::Write(const float&) {}
void VQ_IOF_Virtual::Write(const VQ_DWordPair&) {}
void VQ_IOF_Virtual::Write(const int32_t&) {}
void VQ_IOF_Virtual::Write(const int16_t&) {}
void VQ_IOF_Virtual::Write(const uint16_t&) {}
void VQ_IOF_Virtual::Write(const uint32_t&) {}
void VQ_IOF_Virtual::Write(const uint8_t&) {}
void VQ_IOF_Virtual::Write(const bool&) {}
void VQ_IOF_Virtual::WriteRaw(size_t, const void*) {}

uint32_t VQ_IOF_Virtual::ReadCount(size_t min_element_bytes, const char* what) {
  const uint64_t at = Offset();
  int32_t n = 0;
  Read(n);
  if (n < 0)
    throw VQ_Error::BadData(what, at, "negative count " + std::to_string(n) + RecordContext());
  const uint64_t left = BytesLeft();
  if (static_cast<uint64_t>(n) * min_element_bytes > left)
    throw VQ_Error::BadData(what, at,
                            "count " + std::to_string(n) + " cannot fit in the " +
                                std::to_string(left) + " bytes left" + RecordContext());
  return static_cast<uint32_t>(n);
}

void VQ_IOF_Virtual::ReadRecordHead(zqk_string& name, int32_t& version) {
  const uint64_t at = Offset();
  zqk_string read_name;
  Read(read_name);
  int32_t read_version = 0;
  Read(read_version);
  name = read_name;
  version = read_version;
  record_name_ = std::move(read_name);
  record_offset_ = at;
  in_record_ = true;
  if (observer_) observer_(VQ_RecordHead{record_name_, read_version, at, depth_});
}

int32_t VQ_IOF_Virtual::ReadRecordVersion() {
  zqk_string name;
  int32_t version = 0;
  ReadRecordHead(name, version);
  return version;
}

void VQ_IOF_Virtual::WriteRecordHead(const zqk_string& name, int32_t version) {
  Write(name);
  Write(version);
}

void VQ_IOF_Virtual::Fail(const std::string& what, const std::string& why) const {
  throw VQ_Error::BadData(what, Offset(), why + RecordContext());
}

std::string VQ_IOF_Virtual::RecordContext() const {
  if (!in_record_) return {};
  return " (in the " + base::ToUtf8(record_name_) + " record at offset " +
         std::to_string(record_offset_) + ")";
}

void VQ_IOF_Virtual::AddContext(const VQ_Error& error) const {
  throw VQ_Error(error.Message(), error.Detail() + RecordContext());
}
