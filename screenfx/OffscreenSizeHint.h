// The size the player wants off-screen targets made at: the largest width and height among the
// monitors it serves, times a factor. The device kit sets it before it resets the scene's
// device objects; the 2D lights read it when they make their light maps. Process-wide, set on
// the UI thread (or by a tool before it loads a scene).
#pragma once

struct ZQK_OffscreenSizeHint {
  int width = 0;
  int height = 0;
  int factor = 1;
};

// The hint in force (all zero until someone sets it: light maps then take the back buffer's
// size).
ZQK_OffscreenSizeHint GetOffscreenSizeHint();
void SetOffscreenSizeHint(const ZQK_OffscreenSizeHint& hint);
