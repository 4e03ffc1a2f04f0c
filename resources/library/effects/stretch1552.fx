effect glsl 1;
// Stretch: the picture stretched across the line Ln through "Center" by "amplitude".
#include "screen-common.fxh"
float2 Center = {0.5, 0.5};
float3 Ln = {0, 1, -0.5};
float3 Lt = {1, 0, -0.5};
float2 t = {0, -1};
float2 n = {1, 0};
float amplitude = 0;

code = """
vec4 Effect(vec2 uv, out float k) {
  k = 1.0;
  float dn = dot(Ln, vec3(uv, 1.0));
  return Bg(uv - Ln.xy * dn * amplitude);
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
