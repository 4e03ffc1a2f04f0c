// Loader threads read scenes at the same time: each has its own archive, its own record
// observer and its own slots, and they share the registries read-only (run under TSan too).
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "scene/io/ResourceBuffer.h"
#include "scene/io/VQ_IOF_W.h"
#include "scene/registry/Registries.h"
#include "scene/registry/StartupObjects.h"

namespace {

// Lets four threads decode one shared byte stream at once and counts whatever goes wrong. The main
// thread fills the registries and the stream first; after that the threads read them, each through
// its own buffer, archive, observer and manager slot. Results meet in one atomic counter, examined
// after the joins.
struct Item {
  virtual ~Item() = default;
  int32_t value = 0;
  bool Read(VQ_Archive& ar, int32_t) {
    ar->Read(value);
    return true;
  }
};

TEST(ArchiveThreads, ConcurrentReadsKeepTheirObserversAndSlots) {
  static ClassRegistry<IOF_Virtual_ReaderII<Item>> items;
  RegisterClass<Item, Item>(items, u"Item");
  RegisterSceneClasses();

  VQ_IOF_W w;
  for (int32_t i = 0; i < 200; ++i) {
    w.WriteRecordHead(u"Item", 1);
    w.Write(i);
  }
  const std::vector<uint8_t> stream = w.Bytes();

  constexpr int kThreads = 4;
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      // A made-up address, different in each thread, that is compared and never dereferenced here.
      // Finding another thread's value in the slot would show that it is shared.
      auto* own = reinterpret_cast<VQ_DocResManager*>(static_cast<uintptr_t>(0x100 + t));
      CurrentDocResManagerSlot() = own;
      int heads = 0;
      ScopedRecordObserver observer([&heads](const VQ_RecordHead&) { ++heads; });
      ResourceBuffer buffer;
      buffer.SetMemory(stream.data(), stream.size());
      VQ_Archive ar(new VQ_IOF_R<ResourceBuffer>(&buffer));
      int64_t sum = 0;
      for (int i = 0; i < 200; ++i) {
        std::unique_ptr<Item> item(ReadByName(items, ar));
        if (!item) ++failures;
        else sum += item->value;
      }
      // The values 0 to 199 add up to 19900, so a skipped, repeated or mixed-up record shows in
      // the sum or in the head count.
      if (heads != 200 || sum != 199 * 200 / 2 || CurrentDocResManagerSlot() != own) ++failures;
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(failures.load(), 0);
}

}  // namespace
