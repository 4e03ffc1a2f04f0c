effect glsl 1;
// Bend: the picture turned about "Center" by "Angle", growing with the distance by "Bend".
#include "screen-common.fxh"
float2 Center = {0.5, 0.5};
float Angle = 0;
float Bend = 0;

code = """
vec4 Effect(vec2 uv, out float k) {
  k = 1.0;
  vec2 p = (uv - Center) * Scale.xy;
  float a = Angle * (1.0 + Bend * length(p));
  float c = cos(a), s = sin(a);
  vec2 q = vec2(p.x * c - p.y * s, p.x * s + p.y * c);
  return Bg(Center + q / NonZero2(Scale.xy));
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
