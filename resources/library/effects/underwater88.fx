effect glsl 1;
// Underwater: an all-over wobble of the picture so far; "frequency" is aspect-corrected.
#include "screen-common.fxh"
float2 frequency = {17.6, 9.9};
float amplitude = 0.00625;
float time = 0;

code = """
vec4 Effect(vec2 uv, out float k) {
  k = 1.0;
  vec2 d = vec2(sin(uv.y * frequency.y + time), sin(uv.x * frequency.x + time));
  return Bg(uv + amplitude * d);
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
