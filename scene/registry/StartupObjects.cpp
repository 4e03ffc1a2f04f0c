// Start-up objects (see StartupObjects.h).
#include "scene/registry/StartupObjects.h"

ZQK_RenderContext*& CurrentRenderContextSlot() {
  thread_local ZQK_RenderContext* slot = nullptr;
  return slot;
}

VQ_DocResManager*& CurrentDocResManagerSlot() {
  thread_local VQ_DocResManager* slot = nullptr;
  return slot;
}
