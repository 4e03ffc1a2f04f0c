effect glsl 1;
// Day to night: the picture so far desaturated ("Disaturate"), multiplied by "mul_color", then
// soft-lit by "soft_light_color" (its alpha the amount), mixed over the picture by "Fade".
#include "screen-common.fxh"
float4 mul_color = {1, 1, 1, 1};
float4 soft_light_color = {0, 0, 0, 0};
float Fade = 0;
float Disaturate = 0;

code = """
vec3 SoftLight(vec3 a, vec3 b) {
  vec3 low = 2.0 * a * b + a * a * (1.0 - 2.0 * b);
  vec3 high = 2.0 * a * (1.0 - b) + sqrt(max(a, 0.0)) * (2.0 * b - 1.0);
  return mix(low, high, step(0.5, b));
}
vec4 Effect(vec2 uv, out float k) {
  k = 1.0;
  vec4 b = Bg(uv);
  float lum = dot(b.rgb, vec3(0.299, 0.587, 0.114));
  vec3 c = mix(b.rgb, vec3(lum), Disaturate) * mul_color.rgb;
  c = mix(c, SoftLight(c, soft_light_color.rgb), soft_light_color.a);
  return vec4(mix(b.rgb, c, Fade), b.a);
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
