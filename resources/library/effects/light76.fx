effect glsl 1;
// Light: the picture so far brightened by the flickering level "multiplier".
#include "screen-common.fxh"
float multiplier = 0;

code = """
vec4 Effect(vec2 uv, out float k) {
  k = 1.0;
  vec4 b = Bg(uv);
  return vec4(b.rgb * (1.0 + multiplier), b.a);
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
