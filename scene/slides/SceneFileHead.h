// The head of a scene file: which of the two stored forms a path holds, and the header that
// starts each form.
//
// The form is chosen by the path's extension alone: the text from the last '.' of the whole
// path to its end, lower-cased (a dot in a folder name counts when no later dot follows).
// ".zeq" is the current form: a header text, a header number when the header is exactly
// "ZEQ v 2.0.0" (else the number is 0), then the project information read with that number as
// its version. Every other extension is the older form, whose header must be exactly
// "JOV v 4.0.0".
#pragma once

#include <cstdint>
#include <filesystem>

#include "base/String.h"
#include "scene/io/VQ_IOF_Virtual.h"

enum class SceneFileForm { kCurrent, kOlder };

inline constexpr char16_t kCurrentHeader[] = u"ZEQ v 2.0.0";
inline constexpr char16_t kOlderHeader[] = u"JOV v 4.0.0";
// The message shown for an older-form file with another header ('\n' is a line break).
extern const char16_t kOutdatedFormatMessage[];

// The extension as the loader sees it (empty when the path holds no '.'), lower-cased.
zqk_string SceneExtension(const std::filesystem::path& path);
SceneFileForm FormOfPath(const std::filesystem::path& path);

// What the head held.
struct SceneHead {
  zqk_string header;
  int32_t headerNumber = 0;
  bool projectInfoRead = false;  // false for the older form and header numbers above 2
};

// Reads the head of a file of the given form and skips the project information. The older
// form with a wrong header throws VQ_Error with kOutdatedFormatMessage before anything else
// is read.
SceneHead ReadSceneHead(VQ_Archive& ar, SceneFileForm form);
