effect glsl 1;
// Water: a wave of sharpened profile h(s) = (P1.x s + P1.y) / (P2.x s + P2.y), s =
// sin(dot(p, Direction1) + Time) with p = uv * Scale.xy, plus a bump picture turned by
// "BampTrans" (a 2x2 row-vector matrix whose size is the bump amount). The wave's slope along
// "Direction2" and the bump displace the picture so far; the surface normal shades it
// ("Shadows"), tints it ("Color") and adds a highlight around the half-vector "Vhalf".
#include "screen-common.fxh"
texture BumpMap { MinFilter = Linear; MagFilter = Linear; AddressU = Wrap; AddressV = Wrap; Absent = {0.5, 0.5, 0.5, 1}; };
float4 BampTrans = {0.02, 0, 0, 0.02};
float3 P1 = {-0.998, -1, -0.998};
float3 P2 = {1, 1.0327, 1};
float Time = 0;
float2 Direction1 = {-34.82, -29.22};
float2 Direction2 = {-0.00192, -0.00161};
float Shadows = 0;
float3 Vhalf = {0.4472, 0.8944, 0};
float3 Color = {1, 1, 1};

code = """
vec4 Effect(vec2 uv, out float k) {
  k = 1.0;
  vec2 p = uv * Scale.xy;
  float phase = dot(p, Direction1) + Time;
  float s = sin(phase);
  float d = P2.x * s + P2.y;
  d = abs(d) < 1e-4 ? (d < 0.0 ? -1e-4 : 1e-4) : d;
  float slope = (P1.x * P2.y - P1.y * P2.x) / (d * d) * cos(phase);
  vec2 bump = texture(BumpMap, p * 0.75).rg * 2.0 - 1.0;
  vec2 turned = vec2(bump.x * BampTrans.x + bump.y * BampTrans.z, bump.x * BampTrans.y + bump.y * BampTrans.w);
  vec2 shift = Direction2 * slope + turned;
  vec3 n = normalize(vec3(shift * 20.0, 1.0));
  vec4 b = Bg(uv + shift);
  float highlight = 0.5 * pow(max(dot(n, normalize(Vhalf + vec3(0.0, 0.0, 1e-3))), 0.0), 24.0);
  return vec4(b.rgb * Color * (1.0 - Shadows * (1.0 - n.z)) + highlight, b.a);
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
