// Text helpers: printf-style formatting into the engine's wide text type, and the lower-case
// extension of a path that tells scene files apart.
#pragma once

#include <cstdarg>

#include "base/String.h"

// Empties `out`, then formats `format` (printf conventions, UTF-8) with the arguments into it.
// A null format, a formatting error or an empty result leaves `out` empty. Used for window-class
// names, settings value names ("File%.3d": three digits, zero-filled) and log values. The
// compiler checks the arguments against the format.
void FormatString(zqk_string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void FormatStringV(zqk_string& out, const char* format, va_list args);

// The part of `path` from its last '.' to the end, dot included, with A-Z lowered to a-z and
// every other character unchanged; empty when there is no '.'. The last dot wins even inside a
// folder name.
zqk_string ExtensionOf(const zqk_string& path);
