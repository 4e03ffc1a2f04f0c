// Two scenes prepared at once on two threads (the one playing and the one a loader builds):
// each thread fills and empties its own document's id map and binds its followers there.
#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "scene/objects/VQ_DocumentContext.h"
#include "scene/timing/TimeLines.h"
#include "tests/objects/TestSceneObject.h"

namespace {

// Builds `count` render objects, the first with the given id (the same id in both documents),
// binds a follower to it, and reports how many the map held and whether the follower bound.
// Each thread makes its own leader: handles inside one scene belong to that scene's thread.
void PrepareScene(VQ_DocumentContext* document, base::Guid leader_id, int count, size_t* entries,
                  bool* bound) {
  VQ_DocumentContext::Scope scope(document);
  TestObj leader;
  leader.guid = leader_id;
  std::vector<std::unique_ptr<ZQK_RenderObj>> objects;
  objects.emplace_back(leader.CreateRenderObject());
  for (int i = 1; i < count; ++i) {
    TestObj fresh;
    objects.emplace_back(fresh.CreateRenderObject());
  }
  ZQK_DependedTimeLine follower;
  follower.leaderId.value = leader_id;
  follower.Bind();
  *bound = follower.leader == objects.front()->GetTiming();
  *entries = document->Size();
  objects.clear();
}

TEST(DocumentThreads, EachSceneFillsItsOwnMap) {
  const base::Guid leader_id = base::NewGuid();
  VQ_DocumentContext playing, loading;
  size_t entries_a = 0, entries_b = 0;
  bool bound_a = false, bound_b = false;
  std::thread a(PrepareScene, &playing, leader_id, 200, &entries_a, &bound_a);
  std::thread b(PrepareScene, &loading, leader_id, 300, &entries_b, &bound_b);
  a.join();
  b.join();
  EXPECT_EQ(entries_a, 200u);
  EXPECT_EQ(entries_b, 300u);
  EXPECT_TRUE(bound_a);
  EXPECT_TRUE(bound_b);
  EXPECT_EQ(playing.Size(), 0u);
  EXPECT_EQ(loading.Size(), 0u);
}

}  // namespace
