// Documents on several threads at once: a scene loads on a worker thread while another plays.
// Each document makes its textures through its own cache; what they share (the library table,
// the device, the embedded-file numbering) is safe to use from every thread. Run under
// ThreadSanitizer.
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

#include "scene/resources/VQ_DocResManager.h"
#include "tests/resources/ResourceFixture.h"

namespace {

class DocumentThreads : public resfx::ResourceTest {};

TEST_F(DocumentThreads, EachDocumentUsesItsOwnCache) {
  platform::PeResourceWriter library;
  for (uint16_t id = 1; id <= 8; ++id) library.Add(platform::kTypeDDS, id, resfx::FixtureFile("pic4x4.png"));
  WriteLibrary("Threads.dll", library);

  constexpr int kDocuments = 4;
  std::vector<std::unique_ptr<VQ_DocResManager>> documents(kDocuments);
  std::vector<std::vector<gfx::Texture*>> seen(kDocuments);
  std::vector<int64_t> keys(kDocuments);
  std::atomic<int> ready{0};
  std::vector<std::thread> threads;
  for (int d = 0; d < kDocuments; ++d) {
    threads.emplace_back([&, d] {
      documents[d] = std::make_unique<VQ_DocResManager>();
      ScopedCurrentDocResManager current(documents[d].get());
      ++ready;
      while (ready.load() < kDocuments) std::this_thread::yield();
      for (int id = 1; id <= 8; ++id) {
        const VQ_TextureSet& set = documents[d]->GetTextures(VQ_FileLink3(id, u"Threads.dll"));
        seen[d].push_back(set.frames.empty() ? nullptr : set.frames[0].Get());
        EXPECT_EQ(CurrentResourceCache(), &documents[d]->Cache());
      }
      keys[d] = documents[d]->MakeImageLink(VQ_ResourceItem(zqk_string(u"x.png"))).value.key;
    });
  }
  for (auto& t : threads) t.join();

  std::set<gfx::Texture*> all;
  for (int d = 0; d < kDocuments; ++d) {
    for (gfx::Texture* t : seen[d]) {
      ASSERT_NE(t, nullptr);
      all.insert(t);
    }
  }
  EXPECT_EQ(all.size(), size_t{kDocuments} * 8);  // no texture crosses documents
  EXPECT_EQ(std::set<int64_t>(keys.begin(), keys.end()).size(), size_t{kDocuments});
  // A document dropped on another thread leaves nothing behind that the others use.
  documents[0].reset();
  ScopedCurrentDocResManager current(documents[1].get());
  EXPECT_TRUE(documents[1]->GetTextures(VQ_FileLink3(1, u"Threads.dll")).frames[0]);
}

}  // namespace
