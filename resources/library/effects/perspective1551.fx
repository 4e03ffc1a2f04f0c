effect glsl 1;
// Perspective: the picture turned in depth about the line Ln through "Center": along the line
// (unit "n") the distance grows by 1 + p_amplitude * dn * |Lt.xy| (Lt is not normalised), across
// it the picture is squeezed by 1 + amplitude.
#include "screen-common.fxh"
float2 Center = {0.5, 0.5};
float3 Ln = {0, 1, -0.5};
float3 Lt = {1, 0, -0.5};
float2 t = {0, -1};
float2 n = {1, 0};
float amplitude = 0;
float p_amplitude = 0;

code = """
vec4 Effect(vec2 uv, out float k) {
  k = 1.0;
  float dn = dot(Ln, vec3(uv, 1.0));
  float da = dot(uv - Center, n);
  float q = 1.0 + p_amplitude * dn * length(Lt.xy);
  return Bg(Center + n * da * q + Ln.xy * dn * q / NonZero(1.0 + amplitude));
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
