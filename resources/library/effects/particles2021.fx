effect glsl 1;
// The particle systems' passes. "BlendNormal" and "BlendSum" draw the particle quads (texture x
// vertex colour) over the slide, alpha-blended or added. The glow techniques draw the slide's
// screen quad with the blurred particles ("Texture0") tinted by "GlowColor" x "GlowBrightness":
// "DrawGlowNormal" adds the glow over the slide, "DrawGlowScreen" (inside the light map) writes
// the screen blend of the picture drawn so far ("Background") with the glow.

#include "particles-common.fxh"
