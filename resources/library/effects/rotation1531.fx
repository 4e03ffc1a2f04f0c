effect glsl 1;
// Rotation: the picture turned about the centre ("offset" = -centre) by the row-vector matrix
// "coord_transf" in Scale units, tinted by "mix_color" (its alpha scales the coverage).
#include "screen-common.fxh"
float4 coord_transf = {1, 0, 0, 1};
float2 offset = {0, 0};
float4 mix_color = {1, 1, 1, 1};

code = """
vec4 Effect(vec2 uv, out float k) {
  k = 1.0;
  vec2 p = (uv + offset) * Scale.xy;
  vec2 q = vec2(p.x * coord_transf.x + p.y * coord_transf.z, p.x * coord_transf.y + p.y * coord_transf.w);
  vec4 c = Bg(q / NonZero2(Scale.xy) - offset);
  return vec4(c.rgb * mix_color.rgb, c.a * mix_color.a);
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
