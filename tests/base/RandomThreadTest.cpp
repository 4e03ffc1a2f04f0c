// The process-wide random stream shared by several threads (run under ThreadSanitizer too).
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "base/Random.h"

namespace {

// Concurrent callers split one sequence between them: together they draw exactly the numbers a
// single caller would, each once.
TEST(RandThreads, ConcurrentCallersShareOneSequence) {
  constexpr int kThreads = 4;
  constexpr int kEach = 20000;
  base::SRand(99);
  std::vector<int> expected;
  for (int i = 0; i < kThreads * kEach; ++i) expected.push_back(base::Rand());

  base::SRand(99);
  std::vector<std::vector<int>> drawn(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&drawn, t] {
      for (int i = 0; i < kEach; ++i) drawn[t].push_back(base::Rand());
    });
  for (auto& th : threads) th.join();

  std::vector<int> all;
  for (auto& d : drawn) all.insert(all.end(), d.begin(), d.end());
  std::sort(all.begin(), all.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(all, expected);
}

}  // namespace
