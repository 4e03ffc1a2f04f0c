// The HTML trace log.
#include "app/Log.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

constexpr std::string_view kHeader =
    "<HTML><BODY><style>body { background-color: white; color: black; font-family: arial; "
    "font-size: 11}</style>";
constexpr std::string_view kFooter = "</BODY></HTML>";

std::string Head(std::string_view function) {
  return "<FONT color=grey>" + HtmlEscape(function) + "() : </FONT>";
}

bool WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    text.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

std::string ExecutablePath() {
  char buffer[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
  if (n <= 0) return {};
  return std::string(buffer, static_cast<size_t>(n));
}

bool MakeDirectories(const std::string& path) {
  for (size_t slash = path.find('/', 1); ; slash = path.find('/', slash + 1)) {
    const std::string part = path.substr(0, slash);
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    if (slash == std::string::npos) return true;
  }
}

std::unique_ptr<log_stream>& ProgramLog() {
  static std::unique_ptr<log_stream> log;
  return log;
}
bool g_closed = false;

}  // namespace

LogValue::LogValue(const platform::Rect& rect) : text(FormatRect(rect)) {}

LogValue LogWindow(platform::WindowId window) {
  char buffer[16];
  std::snprintf(buffer, sizeof(buffer), "%08X", static_cast<unsigned>(window));
  return LogValue(std::string_view(buffer));
}

std::string HtmlEscape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      default: out += c; break;
    }
  }
  return out;
}

std::string FormatRect(const platform::Rect& r) {
  return "{l=" + std::to_string(r.left) + ",t=" + std::to_string(r.top) +
         ",r=" + std::to_string(r.right) + ",b=" + std::to_string(r.bottom) + "}{lr=" +
         std::to_string(r.right - r.left) + ",tb=" + std::to_string(r.bottom - r.top) + "}";
}

void LogRect(log_stream& stream, const platform::Rect& rect) { stream.WriteRaw(FormatRect(rect)); }

log_stream::~log_stream() { Close(); }

bool log_stream::Open(const std::string& path) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (fd_ >= 0) return true;
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  // Every running instance holds a shared lock for as long as it writes. Only a start that
  // finds nobody holding the file begins it anew; the others append to the running log.
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
    if (::ftruncate(fd, 0) != 0) {
      ::close(fd);
      return false;
    }
  }
  ::flock(fd, LOCK_SH);
  fd_ = fd;
  path_ = path;
  WriteAll(fd_, kHeader);
  return true;
}

void log_stream::Close() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (fd_ < 0) return;
  WriteAll(fd_, kFooter);
  ::close(fd_);  // also drops the lock
  fd_ = -1;
}

void log_stream::WriteRaw(std::string_view markup) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (fd_ >= 0) WriteAll(fd_, markup);
}

void log_stream::Trace(std::string_view function, std::string_view label,
                       const LogValue& value) {
  WriteRaw(Head(function) + HtmlEscape(label) + " = " + HtmlEscape(value.text) + "<BR>");
}

void log_stream::TraceText(std::string_view function, std::string_view text) {
  WriteRaw(Head(function) + HtmlEscape(text) + "<BR>");
}

void log_stream::Success(std::string_view function) {
  WriteRaw("<FONT color=blue>" + Head(function) + " \"CALL\" : success</FONT><BR>");
}

void log_stream::Error(std::string_view function, std::string_view label,
                       const LogValue& value) {
  WriteRaw("<FONT color=red>Error in: " + Head(function) + HtmlEscape(label) + " = " +
           HtmlEscape(value.text) + "</FONT><BR>");
}

void log_stream::Exception(std::string_view function, std::string_view text) {
  WriteRaw("<FONT color=red>" + Head(function) + HtmlEscape(text) + "</FONT><BR>");
}

std::string DefaultLogPath() {
  const std::string exe = ExecutablePath();
  if (!exe.empty()) {
    const std::string beside = exe + ".html";
    const int fd = ::open(beside.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd >= 0) {
      ::close(fd);
      return beside;
    }
  }
  std::string state;
  if (const char* xdg = std::getenv("XDG_STATE_HOME"); xdg != nullptr && xdg[0] == '/') {
    state = xdg;
  } else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
    state = std::string(home) + "/.local/state";
  } else {
    state = "/tmp";
  }
  const std::string dir = state + "/glimvane";
  MakeDirectories(dir);
  const size_t slash = exe.rfind('/');
  const std::string name = exe.empty() ? "glimvane" : exe.substr(slash + 1);
  return dir + "/" + name + ".html";
}

log_stream& GetLogStream() {
  auto& log = ProgramLog();
  if (!log) {
    log = std::make_unique<log_stream>();
    if (!g_closed) log->Open(DefaultLogPath());
  }
  return *log;
}

void FlushLog() {}

void CloseLog() {
  g_closed = true;
  if (auto& log = ProgramLog()) log->Close();
}
