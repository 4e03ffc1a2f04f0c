#include "host/sound/VQ_Sound.h"

VQ_Sound::VQ_Sound(VQ_Sound_Ctrl* clone) : VQ_ABObj(clone), sound(clone) {}

void VQ_Sound::SetVisible(bool on) {
  if (!on) sound->Stop();
  enabled = on;
}

void VQ_Sound::Update(double localTime) {
  if (enabled) sound->Update(localTime);
}
