// Archive read throughput on a blob-heavy stream (the shape of a scene's embedded resources:
// resource items of 64 KiB to 1 MiB with names), next to a plain memcpy of the same bytes. The
// ratio of the two bytes/second figures is the archive's cost over copying.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "scene/io/ListRoutines.h"
#include "scene/io/ResourceBuffer.h"
#include "scene/io/VQ_IOF_W.h"

namespace {

const std::vector<uint8_t>& BlobStream() {
  static const std::vector<uint8_t> stream = [] {
    VQ_Archive ar(new VQ_IOF_W);
    std::vector<VQ_ResourceItem> items;
    uint32_t seed = 1;
    for (int i = 0; i < 48; ++i) {
      VQ_ResourceItem item(0, u"");
      item.name = u"picture_" + zqk_string(1, static_cast<char16_t>(u'a' + i % 26)) + u".png";
      std::vector<uint8_t> bytes((size_t{64} << 10) << (i % 5));
      for (auto& b : bytes) b = static_cast<uint8_t>((seed = seed * 214013u + 2531011u) >> 16);
      item.bytes = std::move(bytes);
      items.push_back(std::move(item));
    }
    WriteResourceItemList(ar, items);
    return static_cast<VQ_IOF_W*>(ar.Get())->TakeBytes();
  }();
  return stream;
}

void BM_ArchiveReadItems(benchmark::State& state) {
  const auto& stream = BlobStream();
  for (auto _ : state) {
    ResourceBuffer buffer;
    buffer.SetMemory(stream.data(), stream.size());
    VQ_Archive ar(new VQ_IOF_R<ResourceBuffer>(&buffer));
    std::vector<VQ_ResourceItem> items;
    ReadResourceItemList(ar, items);
    benchmark::DoNotOptimize(items.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * stream.size()));
}
BENCHMARK(BM_ArchiveReadItems)->Unit(benchmark::kMillisecond);

// The same bytes copied into a fresh buffer per pass, as the reader copies each blob into its
// own allocation.
void BM_Memcpy(benchmark::State& state) {
  const auto& stream = BlobStream();
  for (auto _ : state) {
    std::vector<uint8_t> copy(stream.size());
    std::memcpy(copy.data(), stream.data(), stream.size());
    benchmark::DoNotOptimize(copy.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * stream.size()));
}
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond);

// Copy bandwidth alone: the destination is allocated once, outside the loop.
void BM_MemcpyPreallocated(benchmark::State& state) {
  const auto& stream = BlobStream();
  std::vector<uint8_t> copy(stream.size());
  for (auto _ : state) {
    std::memcpy(copy.data(), stream.data(), stream.size());
    benchmark::DoNotOptimize(copy.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * stream.size()));
}
BENCHMARK(BM_MemcpyPreallocated)->Unit(benchmark::kMillisecond);

}  // namespace
