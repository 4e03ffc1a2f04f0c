effect glsl 1;
// Waterfall, drawn on the grid. "Noise": the picture so far displaced by the noise bump map
// ("NoiseMap" tiled by "bump_scale", scrolled by "noise_shift", "noise_amplitude" in uv) over
// the mask. "ColorWaves", once per layer: the picture read shifted by "shift", lightened by
// "base_color", over the picture with alpha "transluency" times the mask times its luminance
// against "treshold".
#include "screen-common.fxh"
texture NoiseMap { MinFilter = Linear; MagFilter = Linear; AddressU = Wrap; AddressV = Wrap; Absent = {0.5, 0.5, 0.5, 1}; };
float2 noise_shift = {0, 0};
float2 bump_scale = {1, 1};
float noise_amplitude = 0;
float3 base_color = {0, 0, 0};
float treshold = 1;
float2 shift = {0, 0};
float transluency = 0;

technique Noise {
  pass {
    ZEnable = False; CullMode = None;
    AlphaBlendEnable = True; SrcBlend = SrcAlpha; DestBlend = InvSrcAlpha;
    PixelShader = """void main() {
  vec2 uv = gv_Tex[0].xy;
  vec2 n = texture(NoiseMap, uv * bump_scale + noise_shift).rg * 2.0 - 1.0;
  gv_FragColor = vec4(Bg(uv + n * noise_amplitude).rgb, MaskW(uv));
}""";
  }
}

technique ColorWaves {
  pass {
    ZEnable = False; CullMode = None;
    AlphaBlendEnable = True; SrcBlend = SrcAlpha; DestBlend = InvSrcAlpha;
    PixelShader = """void main() {
  vec2 uv = gv_Tex[0].xy;
  vec4 c = Bg(uv + shift);
  float lum = dot(c.rgb, vec3(0.299, 0.587, 0.114));
  float a = transluency * MaskW(uv) * clamp(lum / max(treshold, 1.0 / 255.0), 0.0, 1.0);
  gv_FragColor = vec4(c.rgb + base_color, a);
}""";
  }
}
