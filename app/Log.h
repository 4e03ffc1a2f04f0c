// The trace log: one HTML file a user can open in a browser and send in. Start-up steps,
// the host window's end and the application object's steps write to it; grey lines trace,
// blue lines report a step that succeeded, red lines an error. Written as UTF-8; every line
// reaches the file at once. Any thread may write a line.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/desktop/Geometry.h"

// A value as the log writes it.
struct LogValue {
  std::string text;

  LogValue(int value) : text(std::to_string(value)) {}
  LogValue(long value) : text(std::to_string(value)) {}
  LogValue(long long value) : text(std::to_string(value)) {}
  LogValue(unsigned value) : text(std::to_string(value)) {}
  LogValue(unsigned long value) : text(std::to_string(value)) {}
  LogValue(unsigned long long value) : text(std::to_string(value)) {}
  LogValue(bool value) : text(value ? "1" : "0") {}
  LogValue(const char* value) : text(value != nullptr ? value : "") {}
  LogValue(std::string_view value) : text(value) {}
  LogValue(const std::string& value) : text(value) {}
  LogValue(const platform::Rect& rect);
};

// A window id as the log writes it: eight upper-case hexadecimal digits.
LogValue LogWindow(platform::WindowId window);

// The single log object. Opening truncates the file unless another running instance holds
// it (then this one appends); a file that cannot be opened drops every write.
class log_stream {
 public:
  log_stream() = default;
  ~log_stream();
  log_stream(const log_stream&) = delete;
  log_stream& operator=(const log_stream&) = delete;

  // Opens `path` and writes the header. False when the file cannot be opened.
  bool Open(const std::string& path);
  // Writes the footer and closes the file.
  void Close();
  bool IsOpen() const { return fd_ >= 0; }
  const std::string& Path() const { return path_; }

  void Trace(std::string_view function, std::string_view label, const LogValue& value);
  void TraceText(std::string_view function, std::string_view text);
  void Success(std::string_view function);
  void Error(std::string_view function, std::string_view label, const LogValue& value);
  void Exception(std::string_view function, std::string_view text);

  // Writes markup as it stands (the callers' texts and values go through the line forms,
  // which escape them).
  void WriteRaw(std::string_view markup);

 private:
  std::mutex mutex_;
  int fd_ = -1;
  std::string path_;
};

// "&", "<" and ">" as entities: names and paths from scene files go into the page.
std::string HtmlEscape(std::string_view text);

// Where the log goes: the executable's path + ".html" when that file can be written, else
// $XDG_STATE_HOME/glimvane/<executable name>.html (~/.local/state when unset).
std::string DefaultLogPath();

// The program's log, opened at the default path on first use (the header written then).
log_stream& GetLogStream();
// Every line is written through at once; kept for the callers' flush points.
void FlushLog();
// Writes the footer and closes the program's log; nothing reopens it.
void CloseLog();
// "{l=..,t=..,r=..,b=..}{lr=..,tb=..}".
void LogRect(log_stream& stream, const platform::Rect& rect);
std::string FormatRect(const platform::Rect& rect);
