// The off-screen size hint (see OffscreenSizeHint.h).
#include "screenfx/OffscreenSizeHint.h"

#include <mutex>

namespace {
std::mutex g_mutex;
ZQK_OffscreenSizeHint g_hint;
}  // namespace

ZQK_OffscreenSizeHint GetOffscreenSizeHint() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_hint;
}

void SetOffscreenSizeHint(const ZQK_OffscreenSizeHint& hint) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_hint = hint;
}
