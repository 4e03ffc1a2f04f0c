// The generators' registration function: each concrete generator that lands adds its line here.
// The bases in base/ are abstract and read only as the base records of concrete generators, so
// they are not registered themselves.
#include "generators/Generators.h"

#include <mutex>

#include "scene/registry/Registries.h"

void RegisterGeneratorsClasses() {
  static std::once_flag once;
  std::call_once(once, [] { RegisterSceneClasses(); });
}
