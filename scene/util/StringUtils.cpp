// Text helpers (see StringUtils.h).
#include "scene/util/StringUtils.h"

#include <cstdio>
#include <string>

void FormatString(zqk_string& out, const char* format, ...) {
  va_list args;
  va_start(args, format);
  FormatStringV(out, format, args);
  va_end(args);
}

void FormatStringV(zqk_string& out, const char* format, va_list args) {
  out.clear();
  if (format == nullptr) return;
  va_list measure;
  va_copy(measure, args);
  const int needed = std::vsnprintf(nullptr, 0, format, measure);
  va_end(measure);
  if (needed <= 0) return;
  std::string buffer(static_cast<size_t>(needed) + 1, '\0');
  const int written = std::vsnprintf(buffer.data(), buffer.size(), format, args);
  if (written <= 0) return;
  buffer.resize(static_cast<size_t>(written < needed ? written : needed));
  out = base::FromUtf8(buffer);
}

zqk_string ExtensionOf(const zqk_string& path) {
  const size_t dot = path.rfind(u'.');
  if (dot == zqk_string::npos) return {};
  zqk_string ext = path.substr(dot);
  for (char16_t& c : ext)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  return ext;
}
