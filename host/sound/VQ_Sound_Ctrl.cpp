#include "host/sound/VQ_Sound_Ctrl.h"

#include <memory>

#include "host/sound/VQ_Sound.h"
#include "scene/resources/VQ_DocResManager.h"
#include "scene/resources/VQ_FileLink3.h"
#include "scene/timing/TimeLines.h"

namespace {

// The old visibility setting of version 1 and 2 records.
struct LegacyTimeline {
  int32_t type = 0;
  uint32_t minOff = 0, maxOff = 0;  // seconds
};

void ConvertLegacyTimeline(const LegacyTimeline& legacy, ZQK_SmartTiming& holder) {
  holder.value = legacy.type;  // stored as it stands; no type switch
  if (legacy.type == 0) {
    if (ZQK_Timing* continuous = ZQK_Timing::CreateByName(u"ZQK_ContinuesTimeLine"))
      holder.SetTiming(continuous);
  } else if (legacy.type == 1) {
    ZQK_Timing* created = ZQK_Timing::CreateByName(u"ZQK_RandomTimeLine");
    if (auto* random = dynamic_cast<ZQK_RandomTimeLine*>(created)) {
      random->times.waitRange.min = legacy.minOff * 100u;
      random->times.waitRange.max = legacy.maxOff * 100u;
      holder.SetTiming(random);
    } else {
      delete created;
    }
  }
  // Any other type leaves the holder's timeline as the base record made it.
}

}  // namespace

VQ_Sound_Ctrl::VQ_Sound_Ctrl() {
  volume = 100u;
  pan = 50u;
}

VQ_Sound_Ctrl::VQ_Sound_Ctrl(const VQ_Sound_Ctrl& other)
    : VQ_ABObj_Constructor(other), volume(), pan(), soundLength(other.soundLength) {
  volume = other.volume.value;
  pan = other.pan.value;
}

bool VQ_Sound_Ctrl::WriteSoundCtrl(VQ_Archive& ar) {
  ar->WriteRecordHead(u"VQ_Sound_Ctrl", kVersion);
  ar->Write(volume.value);
  ar->Write(pan.value);
  return WriteABObjConstructor(ar, *this);
}

bool VQ_Sound_Ctrl::Read(VQ_Archive& ar, int32_t version) {
  uint32_t v = 0, p = 0;
  ar->Read(v);
  ar->Read(p);
  volume.value = v;
  pan.value = p;
  const bool legacy = version == 1 || version == 2;
  LegacyTimeline old;
  if (legacy) {
    ar->Read(old.type);
    ar->Read(old.minOff);
    ar->Read(old.maxOff);
  }
  zqk_string base_name;
  int32_t base_version = 0;
  ar->ReadRecordHead(base_name, base_version);
  VQ_ABObj_Constructor::Read(ar, base_version);
  if (legacy) ConvertLegacyTimeline(old, timing);
  return true;
}

bool VQ_Sound_Ctrl::AdjustTimeline(ZQK_Timing* timeline, int) {
  if (auto* random = dynamic_cast<ZQK_RandomTimeLine*>(timeline)) {
    random->times.onRange.max = soundLength;
    random->times.onRange.min = soundLength;
    random->times.fadeOut.SetValue(0);
    random->times.fadeIn.SetValue(0);
  }
  return false;
}

VQ_PreviewImage VQ_Sound_Ctrl::GetPreviewImage(VQ_PreviewImage& out, bool) {
  static const VQ_ImageFileLink symbol(kPreviewImageId, kLibraryFileName);
  out = VQ_PreviewImage{&symbol, 0, false, 1.0f};
  return out;
}

ZQK_RenderObj* VQ_Sound_Ctrl::CreateRenderObject() {
  std::unique_ptr<VQ_Sound_Ctrl> clone(Clone());
  std::unique_ptr<VQ_Sound> render(new VQ_Sound(clone.release()));
  render->sound->Start();
  return render.release();
}

int VQ_Sound_Ctrl::TimelineState() const {
  const ZQK_Timing* timeline = timing.Current();
  return timeline != nullptr ? timeline->GetState() : ZQK_Timing::kOff;
}

void VQ_Sound_Ctrl::ApplySoundLength() {
  timing.fadeInTime = 0.0f;
  timing.onTime = static_cast<float>(soundLength) * 0.01f;
  timing.fadeOutTime = 0.0f;
}
