effect glsl 1;
// Heat distortion: the picture so far read where the bump map ("Bumpmap", red and green around
// 128, tiled by "bump_scale", drifting by "Offset") pushes it, by "stenght" in uv.
#include "screen-common.fxh"
texture Bumpmap { MinFilter = Linear; MagFilter = Linear; AddressU = Wrap; AddressV = Wrap; Absent = {0.5, 0.5, 0.5, 1}; };
float stenght = 0;
float2 Offset = {0, 0};
float2 bump_scale = {1, 1};

code = """
vec4 Effect(vec2 uv, out float k) {
  k = 1.0;
  vec2 b = texture(Bumpmap, uv * bump_scale + Offset).rg * 2.0 - 1.0;
  return Bg(uv + b * stenght);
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
