// Private X servers and child processes for the desktop tests.
#include "XServer.h"

#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <utility>

extern char** environ;

namespace testing_x11 {

namespace {

void SleepMs(int ms) {
  struct timespec ts{ms / 1000, (ms % 1000) * 1000L * 1000L};
  nanosleep(&ts, nullptr);
}

// `stderr_fd` >= 0 receives the child's stderr (unless GLIMVANE_TEST_VERBOSE keeps it on the
// terminal); otherwise it goes to /dev/null.
pid_t Spawn(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
            int keep_fd = -1, int stderr_fd = -1) {
  std::map<std::string, std::string> all;
  for (char** e = environ; *e != nullptr; ++e) {
    const char* eq = std::strchr(*e, '=');
    if (eq != nullptr) all[std::string(*e, static_cast<size_t>(eq - *e))] = eq + 1;
  }
  for (const auto& [k, v] : env) all[k] = v;
  std::vector<std::string> env_strings;
  for (const auto& [k, v] : all) env_strings.push_back(k + "=" + v);

  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  std::vector<char*> envp;
  for (auto& s : env_strings) envp.push_back(s.data());
  envp.push_back(nullptr);
  const bool keep_stderr = std::getenv("GLIMVANE_TEST_VERBOSE") != nullptr;
  // Only async-signal-safe calls after the fork.
  const pid_t pid = fork();
  if (pid != 0) return pid;
  const int null_fd = open("/dev/null", O_RDWR);
  dup2(null_fd, 0);
  dup2(null_fd, 1);
  if (!keep_stderr) dup2(stderr_fd >= 0 ? stderr_fd : null_fd, 2);
  for (int fd = 3; fd < 256; ++fd) {
    if (fd != keep_fd) close(fd);
  }
  setpgid(0, 0);
  execvpe(args[0], args.data(), envp.data());
  _exit(127);
}

}  // namespace

Process::Process(const std::vector<std::string>& argv,
                 const std::map<std::string, std::string>& env)
    : stderr_fd_(memfd_create("child-stderr", MFD_CLOEXEC)) {
  pid_ = Spawn(argv, env, -1, stderr_fd_);
}

Process::Process(Process&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)),
      stderr_fd_(std::exchange(other.stderr_fd_, -1)),
      code_(std::move(other.code_)) {}

Process& Process::operator=(Process&& other) noexcept {
  if (this != &other) {
    Close();
    pid_ = std::exchange(other.pid_, -1);
    stderr_fd_ = std::exchange(other.stderr_fd_, -1);
    code_ = std::move(other.code_);
  }
  return *this;
}

Process::~Process() { Close(); }

void Process::Close() {
  Stop();
  if (stderr_fd_ >= 0) close(stderr_fd_);
  stderr_fd_ = -1;
}

std::string Process::ErrorOutput(size_t max_bytes) const {
  std::string text;
  struct stat st{};
  if (stderr_fd_ < 0 || fstat(stderr_fd_, &st) != 0) return text;
  const auto size = static_cast<size_t>(st.st_size);
  const size_t from = size > max_bytes ? size - max_bytes : 0;
  text.resize(size - from);
  const ssize_t n = pread(stderr_fd_, text.data(), text.size(), static_cast<off_t>(from));
  text.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return text;
}

std::optional<int> Process::Wait(std::chrono::milliseconds timeout) {
  if (code_ || pid_ <= 0) return code_;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (true) {
    int status = 0;
    const pid_t r = waitpid(pid_, &status, WNOHANG);
    if (r == pid_) {
      code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      return code_;
    }
    if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    SleepMs(10);
  }
}

bool Process::Running() { return pid_ > 0 && !Wait(std::chrono::milliseconds(0)); }

double Process::CpuSeconds() const {
  if (pid_ <= 0 || code_) return 0;
  std::ifstream in("/proc/" + std::to_string(pid_) + "/stat");
  const std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The command name (field 2) is in parentheses and may hold spaces: count from its end.
  const size_t close = stat.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream fields(stat.substr(close + 1));
  std::string field;
  unsigned long long ticks = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i)
    if (i >= 14) ticks += std::strtoull(field.c_str(), nullptr, 10);  // user and system time
  return static_cast<double>(ticks) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

void Process::Signal(int signal) {
  if (Running()) kill(pid_, signal);
}

std::optional<int> Process::Stop(std::chrono::milliseconds grace) {
  if (pid_ <= 0) return code_;
  if (Running()) {
    kill(pid_, SIGTERM);
    if (!Wait(grace)) {
      kill(pid_, SIGKILL);
      Wait(std::chrono::milliseconds(5000));
    }
  }
  return code_;
}

XServer::XServer(const std::string& size) {
  int fds[2];
  if (pipe(fds) != 0) return;
  const std::string fd_text = std::to_string(fds[1]);
  const pid_t pid = Spawn({"Xvfb", "-displayfd", fd_text, "-screen", "0", size, "-nolisten",
                           "tcp", "-noreset"},
                          {}, fds[1]);
  close(fds[1]);
  std::string number;
  pollfd pfd{fds[0], POLLIN, 0};
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline && number.find('\n') == std::string::npos) {
    if (poll(&pfd, 1, 200) > 0) {
      char buffer[32];
      const ssize_t n = read(fds[0], buffer, sizeof(buffer));
      if (n <= 0) break;
      number.append(buffer, static_cast<size_t>(n));
    }
  }
  close(fds[0]);
  server_pid_ = pid;
  if (number.empty() || number.find('\n') == std::string::npos) return;
  display_ = ":" + number.substr(0, number.find('\n'));
}

XServer::~XServer() {
  StopWindowManager();
  if (server_pid_ > 0) {
    kill(server_pid_, SIGTERM);
    int status = 0;
    for (int i = 0; i < 300 && waitpid(server_pid_, &status, WNOHANG) == 0; ++i) SleepMs(10);
    kill(server_pid_, SIGKILL);
    waitpid(server_pid_, &status, 0);
  }
}

std::map<std::string, std::string> XServer::Env(
    const std::map<std::string, std::string>& extra) const {
  std::map<std::string, std::string> env = extra;
  env["DISPLAY"] = display_;
  return env;
}

int XServer::Run(const std::vector<std::string>& argv) {
  Process p(argv, Env());
  const auto code = p.Wait(std::chrono::milliseconds(20000));
  return code ? *code : -1;
}

bool XServer::StartWindowManager() {
  window_manager_ = Process({"openbox", "--sm-disable"}, Env());
  ::Display* display = XOpenDisplay(display_.c_str());
  if (display == nullptr) return false;
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
  const bool up = WaitFor([&] {
    Atom type = 0;
    int format = 0;
    unsigned long n = 0, after = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, AnyPropertyType,
                       &type, &format, &n, &after, &data);
    if (data != nullptr) XFree(data);
    return n == 1;
  });
  // The check window comes early in the window manager's start; it manages windows once a
  // window of ours mapped now ends up in one of its frames.
  bool managing = false;
  const Window root = DefaultRootWindow(display);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (up && !managing && std::chrono::steady_clock::now() < deadline) {
    // A window mapped while the manager is still starting may be missed for good: try new
    // ones until one is taken into a frame.
    const Window canary = XCreateSimpleWindow(display, root, 0, 0, 10, 10, 0, 0, 0);
    XMapWindow(display, canary);
    XSync(display, False);
    managing = WaitFor(
        [&] {
          Window root_return = 0, parent = 0, *children = nullptr;
          unsigned int n = 0;
          XQueryTree(display, canary, &root_return, &parent, &children, &n);
          if (children != nullptr) XFree(children);
          return parent != root;
        },
        std::chrono::milliseconds(300));
    XDestroyWindow(display, canary);
    XSync(display, False);
  }
  XCloseDisplay(display);
  return managing;
}

void XServer::StopWindowManager() { window_manager_.Stop(); }

TempDir::TempDir() {
  std::string base = std::filesystem::temp_directory_path().string() + "/glimvane-test-XXXXXX";
  std::vector<char> buffer(base.begin(), base.end());
  buffer.push_back('\0');
  if (mkdtemp(buffer.data()) != nullptr) path_ = buffer.data();
}

TempDir::~TempDir() {
  if (!path_.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
}

}  // namespace testing_x11
