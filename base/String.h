// The engine's text type and its conversions. Scene files store text as UTF-16, and every
// length, NUL cut and ordering the engine relies on is counted in UTF-16 code units, so the
// engine keeps text as UTF-16 (`zqk_string`) and converts to UTF-8 only at the edges: paths,
// the log, settings and terminal output.
#pragma once

#include <string>
#include <string_view>

using zqk_string = std::u16string;

namespace base {

// UTF-16 to UTF-8. A lone surrogate becomes U+FFFD; never fails.
std::string ToUtf8(std::u16string_view text);

// UTF-8 to UTF-16. Malformed sequences (bad lead or continuation bytes, overlong forms,
// encoded surrogates, values above U+10FFFF, a truncated tail) become one U+FFFD per maximal
// bad subsequence; never fails.
zqk_string FromUtf8(std::string_view text);

// Cuts the text at its first NUL code unit (the stored form of a string may hold one).
zqk_string CutAtNul(std::u16string_view text);

// ASCII-only lower-casing, as the engine compares file extensions.
zqk_string AsciiLower(std::u16string_view text);

}  // namespace base
