effect glsl 1;
// Waves: travelling waves along "direction" (p = uv * Scale.xy, so they keep their shape on any
// aspect), displacing the picture so far along "direction_n".
#include "screen-common.fxh"
float2 direction = {-1, 0};
float2 direction_n = {0, 1};
float frequency = 38.46;
float amplitude = 0.0125;
float time = 0;

code = """
vec4 Effect(vec2 uv, out float k) {
  k = 1.0;
  vec2 p = uv * Scale.xy;
  return Bg(uv + direction_n * amplitude * sin(frequency * dot(p, direction) + time));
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
