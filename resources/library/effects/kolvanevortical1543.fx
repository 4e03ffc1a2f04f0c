effect glsl 1;
// Vortical Kolvane: the picture flowing about "Center" along an ellipse ("ElipsDeform"
// stretches its second axis, "r_matrix2" / "r_matrix3" turn the axes there and back) by
// "Amplitude", cycling with "Shift".
#include "screen-common.fxh"
float2 Center = {0.5, 0.5};
float4x4 r_matrix2 = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
float4x4 r_matrix3 = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
float ElipsDeform = 0;
float Amplitude = 0;
float Shift = 0;

code = """
vec4 Effect(vec2 uv, out float k) {
  k = 1.0;
  vec2 p = (r_matrix2 * vec4(uv - Center, 0.0, 0.0)).xy;
  p.y *= 1.0 + ElipsDeform;
  vec2 tangent = (r_matrix3 * vec4(-p.y, p.x, 0.0, 0.0)).xy;
  return Flow(uv, SafeNormalize(tangent) * Amplitude, Shift);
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
