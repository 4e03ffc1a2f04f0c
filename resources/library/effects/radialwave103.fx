effect glsl 1;
// Radial wave: rings about "center" ("bg_scale_factor" keeps them round), the picture read
// along the radius by amplitude * sin(frequency * r - time).
#include "screen-common.fxh"
float2 bg_scale_factor = {1, 1};
float2 center = {0.5, 0.5};
float frequency = 1;
float amplitude = 0;
float time = 0;

code = """
vec4 Effect(vec2 uv, out float k) {
  k = 1.0;
  vec2 d = (uv - center) * bg_scale_factor;
  vec2 dir = SafeNormalize(d) / NonZero2(bg_scale_factor);
  return Bg(uv + dir * amplitude * sin(frequency * length(d) - time));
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
