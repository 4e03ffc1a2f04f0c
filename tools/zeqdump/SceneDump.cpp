// The scene dumper (see SceneDump.h).
#include "tools/zeqdump/SceneDump.h"

#include <cstdio>
#include <iomanip>
#include <string>

#include "base/String.h"
#include "base/VQ_Error.h"
#include "scene/io/ResourceBuffer.h"
#include "scene/registry/Registries.h"

namespace zeqdump {
namespace {

void PrintOffset(std::ostream& out, uint64_t offset) {
  out << std::setw(10) << offset << "  ";
}

// The scene file's head: the header text and, for the current form, the header number. The
// records after it are read by the scene classes' readers as they are registered.
void ReadHead(const std::filesystem::path& path, VQ_Archive& ar, std::ostream& out) {
  const uint64_t at = ar->Offset();
  zqk_string header;
  ar->Read(header);
  PrintOffset(out, at);
  out << "header \"" << base::ToUtf8(header) << "\"\n";
  const bool current_form = base::AsciiLower(path.extension().u16string()) == u".zeq";
  if (current_form && header == u"ZEQ v 2.0.0") {
    const uint64_t number_at = ar->Offset();
    int32_t number = 0;
    ar->Read(number);
    PrintOffset(out, number_at);
    out << "header number " << number << "\n";
  }
}

}  // namespace

int DumpScene(const std::filesystem::path& path, std::ostream& out) {
  RegisterSceneClasses();
  ResourceBuffer buffer;
  if (!buffer.OpenFile(path)) {
    out << path.string() << ": cannot open (not a readable regular file)\n";
    return 1;
  }
  out << path.string() << ": " << buffer.BytesLeft() << " bytes\n";
  // Every archive made on this thread reports its record heads here, so the tree also shows
  // what readers further down (which make no archive of their own) read.
  ScopedRecordObserver observer([&out](const VQ_RecordHead& head) {
    PrintOffset(out, head.offset);
    out << std::string(static_cast<size_t>(head.depth) * 2, ' ') << base::ToUtf8(head.name)
        << " v" << head.version << "\n";
  });
  try {
    VQ_Archive ar(new VQ_IOF_R<ResourceBuffer>(&buffer));
    ReadHead(path, ar, out);
    const uint64_t left = ar->BytesLeft();
    if (left != 0) {
      PrintOffset(out, ar->Offset());
      out << "(" << left
          << " bytes of project information, slide show and resources follow; their readers "
             "come with the scene classes)\n";
    }
  } catch (const VQ_Error& e) {
    out << "error: " << e.Describe() << "\n";
    return 1;
  } catch (unsigned int code) {
    out << "error: code 0x" << std::hex << code << std::dec << "\n";
    return 1;
  }
  return 0;
}

}  // namespace zeqdump
