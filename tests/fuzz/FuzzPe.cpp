// libFuzzer target over the PE resource reader: any bytes either parse into resources whose
// data lies inside the input, or are rejected with a ResourceFileError.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "platform/resources/PeResourceFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const std::byte> image(reinterpret_cast<const std::byte*>(data), size);
  try {
    const platform::PeResourceFile resources = platform::PeResourceFile::Parse(image);
    unsigned sum = 0;
    for (const auto& entry : resources.Entries()) {
      if (entry.data.data() < image.data() ||
          entry.data.data() + entry.data.size() > image.data() + image.size()) {
        std::abort();  // data outside the input
      }
      for (std::byte b : entry.data) sum += std::to_integer<unsigned>(b);
      if (!resources.Find(entry.type, entry.id)) std::abort();  // listed but not found
    }
    static volatile unsigned sink;
    sink = sum;
  } catch (const platform::ResourceFileError&) {
  }
  return 0;
}
