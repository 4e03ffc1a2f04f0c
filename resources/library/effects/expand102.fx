effect glsl 1;
// Expand: the picture pushed out from "Center" (amplitude.x) or pulled in (amplitude.y),
// fading to nothing at the distance 1 (in Scale units) from the centre.
#include "screen-common.fxh"
float2 Center = {0.5, 0.5};
float2 amplitude = {0, 0};

code = """
vec4 Effect(vec2 uv, out float k) {
  k = 1.0;
  vec2 d = uv - Center;
  float r = length(d * Scale.xy);
  return Bg(Center + d * (1.0 - (amplitude.x - amplitude.y) * max(0.0, 1.0 - r)));
}
""";

technique Main {
  pass {
    ZEnable = False; CullMode = None;
    AlphaBlendEnable = True; SrcBlend = SrcAlpha; DestBlend = InvSrcAlpha;
    PixelShader = """void main() {
  vec2 uv = gv_Tex[0].xy;
  float k;
  vec4 fx = Effect(uv, k);
  gv_FragColor = MainOut(uv, fx, k);
}""";
  }
}

technique MainFX {
  pass {
    ZEnable = False; CullMode = None;
    AlphaBlendEnable = True; SrcBlend = SrcAlpha; DestBlend = InvSrcAlpha;
    PixelShader = """void main() {
  vec2 uv = gv_Tex[0].xy;
  float k;
  vec4 fx = Effect(uv, k);
  gv_FragColor = MainFXOut(uv, fx, k);
}""";
  }
}
