// Test helper for sound tests: stands in for the UI thread's event loop. The notify function
// posts (from the mixing thread), Wait takes one post or gives up after the limit.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

namespace test {

class Wakeups {
 public:
  std::function<void()> Notify() {
    return [this] {
      std::lock_guard lock(mutex_);
      ++posted_;
      cv_.notify_all();
    };
  }
  bool Wait(std::chrono::milliseconds limit = std::chrono::seconds(3)) {
    std::unique_lock lock(mutex_);
    if (!cv_.wait_for(lock, limit, [&] { return posted_ > 0; })) return false;
    --posted_;
    return true;
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  int posted_ = 0;
};

}  // namespace test
