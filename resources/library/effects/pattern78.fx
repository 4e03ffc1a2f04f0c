effect glsl 1;
// Pattern brush: a tiled pattern painted over the picture so far. The tile coordinate is
// ((uv * scale) * coord_transf) / scale + offset, with scale = (pattern aspect, 1), so a
// rotation keeps the tiles' shape; coord_transf is the row-vector 2x2 matrix (m11, m12, m21,
// m22). Colour = pattern * mix_color, coverage = pattern alpha * mix_color alpha.
#include "screen-common.fxh"
texture Pattern { MinFilter = Linear; MagFilter = Linear; AddressU = Wrap; AddressV = Wrap; };
float4 mix_color = {1, 1, 1, 1};
float2 scale = {1, 1};
float2 offset = {0, 0};
float4 coord_transf = {1, 0, 0, 1};

code = """
vec4 Effect(vec2 uv, out float k) {
  vec2 s = uv * scale;
  vec2 t = vec2(s.x * coord_transf.x + s.y * coord_transf.z, s.x * coord_transf.y + s.y * coord_transf.w);
  vec4 c = texture(Pattern, t / scale + offset) * mix_color;
  k = c.a;
  return vec4(c.rgb, 1.0);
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
