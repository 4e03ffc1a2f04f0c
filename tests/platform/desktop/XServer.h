// Test support: a private X server per test (Xvfb with -noreset, so monitor layouts set with
// xrandr survive), helper programs run against it, and child processes with a deadline.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace testing_x11 {

// A child process; killed when the object goes if it still runs. What it writes to stderr is
// kept (in a memory file) so that a failing test can show it.
class Process {
 public:
  Process() = default;
  Process(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env);
  Process(Process&& other) noexcept;
  Process& operator=(Process&& other) noexcept;
  ~Process();

  bool Started() const { return pid_ > 0; }
  pid_t Pid() const { return pid_; }
  // The exit code (128 + signal for a killed child), or nothing when it still runs at the
  // deadline.
  std::optional<int> Wait(std::chrono::milliseconds timeout);
  bool Running();
  // The CPU time the child's threads have used so far, in seconds; 0 when it has ended.
  double CpuSeconds() const;
  void Signal(int signal);
  // SIGTERM, then SIGKILL after `grace`. The default is long: a sanitizer build that draws
  // takes seconds to end on a loaded machine (its exit leak check scans the GL driver's heap),
  // and only a hang should be killed.
  std::optional<int> Stop(std::chrono::milliseconds grace = std::chrono::milliseconds(20000));
  // The last `max_bytes` the child wrote to stderr so far (empty with GLIMVANE_TEST_VERBOSE,
  // which leaves stderr on the terminal).
  std::string ErrorOutput(size_t max_bytes = 16384) const;

 private:
  void Close();

  pid_t pid_ = -1;
  int stderr_fd_ = -1;
  std::optional<int> code_;
};

class XServer {
 public:
  // Starts Xvfb with one screen of `size` ("WxHxD").
  explicit XServer(const std::string& size = "1920x1080x24");
  ~XServer();
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  bool Ok() const { return !display_.empty(); }
  const std::string& Display() const { return display_; }
  // The environment for programs on this server (DISPLAY plus `extra`).
  std::map<std::string, std::string> Env(
      const std::map<std::string, std::string>& extra = {}) const;
  // Runs a helper program to completion (xrandr, xdotool); its exit code, or -1.
  int Run(const std::vector<std::string>& argv);
  // Starts openbox and waits until it manages the screen. False when it did not start.
  bool StartWindowManager();
  void StopWindowManager();

 private:
  pid_t server_pid_ = -1;
  Process window_manager_;
  std::string display_;
};

// Polls `condition` every 20 ms until it holds or `timeout` passes.
template <class F>
bool WaitFor(F condition, std::chrono::milliseconds timeout = std::chrono::milliseconds(5000)) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (true) {
    if (condition()) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    struct timespec ts{0, 20 * 1000 * 1000};
    nanosleep(&ts, nullptr);
  }
}

// Polls `condition` every 20 ms until it holds; false once `process` has used `cpuSeconds` of
// CPU time since the call without it holding, or has ended. The verdict follows the work the
// child did rather than the wall clock, so a child that a loaded machine runs slowly is given
// its time. `guard` bounds the wall time only against a child that idles.
template <class F>
bool WaitForWhileWorking(F condition, Process& process, double cpuSeconds,
                         std::chrono::milliseconds guard = std::chrono::minutes(2)) {
  const auto deadline = std::chrono::steady_clock::now() + guard;
  const double from = process.CpuSeconds();
  while (true) {
    if (condition()) return true;
    if (!process.Running() || process.CpuSeconds() - from > cpuSeconds ||
        std::chrono::steady_clock::now() > deadline)
      return false;
    struct timespec ts{0, 20 * 1000 * 1000};
    nanosleep(&ts, nullptr);
  }
}

// A fresh, empty folder under the build tree's temporary area; removed with the object.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::string& Path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

}  // namespace testing_x11
