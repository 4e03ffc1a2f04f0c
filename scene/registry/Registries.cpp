// The registries and the scene module's registration function (see Registries.h).
#include "scene/registry/Registries.h"

#include <mutex>

#include "scene/timing/ZQK_Timing.h"

ClassRegistry<IOF_Virtual_Reader>& SceneObjectRegistry() {
  static ClassRegistry<IOF_Virtual_Reader> registry;
  return registry;
}

ClassRegistry<IOF_Virtual_ReaderII<ZQK_IOF_Item>>& ParticleTreeRegistry() {
  static ClassRegistry<IOF_Virtual_ReaderII<ZQK_IOF_Item>> registry;
  return registry;
}

ClassRegistry<IOF_Virtual_ReaderII<VQ_2D_Light>>& LightRegistry() {
  static ClassRegistry<IOF_Virtual_ReaderII<VQ_2D_Light>> registry;
  return registry;
}

ClassRegistry<IOF_Virtual_ReaderII<VQ_SlideContainer>>& SlideRegistry() {
  static ClassRegistry<IOF_Virtual_ReaderII<VQ_SlideContainer>> registry;
  return registry;
}

ClassRegistry<IOF_Virtual_ReaderII<ZQK_Timing>>& TimingRegistry() {
  static ClassRegistry<IOF_Virtual_ReaderII<ZQK_Timing>> registry;
  return registry;
}

void RegisterSceneClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    // The scene document's own classes, in this order, as each is built:
    //   slide registry: VQ_SlideContainer;
    //   timeline registry: ZQK_ContinuesTimeLine, ZQK_RandomTimeLine, ZQK_ManualTimeLine,
    //   ZQK_DependedTimeLine.
    RegisterTimingClasses();
  });
}
