// libFuzzer target over the reading archive, from memory and from a file (an in-memory file, so
// the file-only forms such as narrow strings are reached too). The input's first byte says how
// many of the following bytes are operations; the rest is the stream. Each operation picks one read
// (every primitive, blobs, items, lists, record heads, reads by class name); a VQ_Error ends the
// run as a bad file would. Anything else (a crash, a sanitizer report, an out-of-memory) is a
// finding. Strings that read cleanly must survive a write and a re-read unchanged.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/VQ_Error.h"
#include "scene/io/ListRoutines.h"
#include "scene/io/ResourceBuffer.h"
#include "scene/io/VQ_IOF_W.h"
#include "scene/registry/IOF_Readers.h"

namespace {

struct Node {
  virtual ~Node() = default;
};

// A record body that reads a few fields and, by version, nested records by name.
struct Leaf : Node {
  bool Read(VQ_Archive& ar, int32_t version);
};

ClassRegistry<IOF_Virtual_ReaderII<Node>>& Nodes() {
  static ClassRegistry<IOF_Virtual_ReaderII<Node>> registry;
  return registry;
}

bool Leaf::Read(VQ_Archive& ar, int32_t version) {
  float f;
  ar->Read(f);
  if (version > 0 && ar->Depth() < 16) {
    const uint32_t n = ar->ReadCount(kMinRecordBytes, "children");
    for (uint32_t i = 0; i < n; ++i) delete ReadByName(Nodes(), ar);
  }
  return true;
}

void CheckStringRoundTrip(const zqk_string& s) {
  VQ_IOF_W w;
  w.Write(s);
  ResourceBuffer buffer;
  buffer.SetMemory(w.Bytes().data(), w.Bytes().size());
  zqk_string back;
  buffer.Read(back);
  if (back != s || buffer.BytesLeft() != 0) __builtin_trap();
}

void RunOps(const uint8_t* ops, size_t op_count, ResourceBuffer& buffer) {
  VQ_Archive ar(new VQ_IOF_R<ResourceBuffer>(&buffer));
  try {
    for (size_t i = 0; i < op_count; ++i) {
      switch (ops[i] % 16) {
        case 0: { zqk_string s; ar->Read(s); CheckStringRoundTrip(s); break; }
        case 1: { std::string s; ar->Read(s); break; }
        case 2: { VQ_ResourceBlob b; ar->Read(b); break; }
        case 3: { VQ_ResourceItem it; ar->Read(it); break; }
        case 4: { int32_t v; ar->Read(v); break; }
        case 5: { uint32_t v; ar->Read(v); break; }
        case 6: { int64_t v; ar->Read(v); break; }
        case 7: { uint64_t v; ar->Read(v); break; }
        case 8: { float v; ar->Read(v); break; }
        case 9: { VQ_DWordPair v; ar->Read(v); break; }
        case 10: { uint16_t v; ar->Read(v); bool b; ar->Read(b); uint8_t c; ar->Read(c); break; }
        case 11: { uint8_t raw[7]; ar->ReadRaw(sizeof raw, raw); break; }
        case 12: { std::vector<VQ_ResourceItem> l; ReadResourceItemList(ar, l); break; }
        case 13: { std::vector<uint32_t> v; ReadUIntVector(ar, v); break; }
        case 14: { zqk_string n; int32_t v; ar->ReadRecordHead(n, v); break; }
        case 15: { std::unique_ptr<Node> n(ReadByName(Nodes(), ar)); break; }
      }
    }
  } catch (const VQ_Error&) {
    // A bad stream: the expected way out.
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool registered = [] {
    RegisterClass<Leaf, Node>(Nodes(), u"Leaf");
    return true;
  }();
  (void)registered;
  if (size == 0) return 0;
  const size_t op_count = std::min<size_t>(data[0], size - 1);
  const uint8_t* ops = data + 1;
  const uint8_t* stream = data + 1 + op_count;
  const size_t stream_size = size - 1 - op_count;

  ResourceBuffer memory;
  memory.SetMemory(stream, stream_size);
  RunOps(ops, op_count, memory);

  static const int fd = memfd_create("fuzz_archive", MFD_CLOEXEC);
  if (fd >= 0 && ftruncate(fd, 0) == 0 &&
      pwrite(fd, stream, stream_size, 0) == static_cast<ssize_t>(stream_size)) {
    ResourceBuffer file;
    if (file.OpenFile("/proc/self/fd/" + std::to_string(fd))) RunOps(ops, op_count, file);
  }
  return 0;
}
