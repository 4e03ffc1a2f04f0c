// Scene file heads (see SceneFileHead.h).
#include "scene/slides/SceneFileHead.h"

#include "base/VQ_Error.h"
#include "scene/slides/VQ_ProjectInfo.h"

const char16_t kOutdatedFormatMessage[] =
    u"Cannot open file: Outdated file format.\nPlease resave the project file with Drevik 2.5.9";

zqk_string SceneExtension(const std::filesystem::path& path) {
  const std::u16string whole = path.u16string();
  const size_t dot = whole.rfind(u'.');
  if (dot == std::u16string::npos) return zqk_string();
  return base::AsciiLower(whole.substr(dot));
}

SceneFileForm FormOfPath(const std::filesystem::path& path) {
  return SceneExtension(path) == u".zeq" ? SceneFileForm::kCurrent : SceneFileForm::kOlder;
}

SceneHead ReadSceneHead(VQ_Archive& ar, SceneFileForm form) {
  SceneHead head;
  ar->Read(head.header);
  if (form == SceneFileForm::kOlder) {
    if (head.header != kOlderHeader) throw VQ_Error(zqk_string(kOutdatedFormatMessage));
    return head;
  }
  if (head.header == kCurrentHeader) ar->Read(head.headerNumber);
  VQ_ProjectInfo info;
  head.projectInfoRead = info.Read(ar, head.headerNumber);
  return head;
}
