// Pointer, key and focus events of an interactive host window (the icon view takes them), in
// plain numbers so that code without Xlib can read them. Modifier and button bits are the X
// protocol's own (Shift 1, Control 4, Mod1/Alt 8, Mod4/Super 64, buttons 1 to 3 at 256, 512,
// 1024); times are the server's milliseconds.
#pragma once

#include <cstdint>
#include <string>

#include "platform/desktop/Geometry.h"

namespace platform {

struct InputEvent {
  enum class Kind { kButtonPress, kButtonRelease, kMotion, kKeyPress, kKeyRelease, kFocusIn,
                    kFocusOut };
  static constexpr uint32_t kShift = 1, kControl = 4, kAlt = 8, kSuper = 64;
  static constexpr uint32_t kButton1 = 256, kButton2 = 512, kButton3 = 1024;

  Kind kind = Kind::kMotion;
  WindowId window = 0;
  int x = 0, y = 0;            // in the window
  int rootX = 0, rootY = 0;    // on the root
  uint32_t button = 0;         // 1 left, 2 middle, 3 right, 4/5 wheel up/down (presses)
  uint32_t state = 0;          // modifiers and buttons held before the event
  uint32_t keysym = 0;         // the key's symbol with the modifiers applied (keys)
  std::string text;            // what the key types, UTF-8 (keys; may be empty)
  uint32_t time = 0;
};

}  // namespace platform
