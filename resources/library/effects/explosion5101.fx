effect glsl 1;
// The explosion's pass. "Main" draws the sprite quad: the noise ("NoiseTex", red, wrapping) is
// read at the previous and the current shifted position ("noise_shift" .xy and .zw) and
// cross-faded over the second ("time" = (p, 1 - p): current x p, previous x (1 - p)). A radial
// falloff over the quad, scaled by "noise_params".x and broken up by the noise
// ("noise_params".y, around its mean), gives the heat; "noise_params".z is the heat below which
// nothing burns. The heat flares while "phase_1st" falls from 2 to 0 (the fade-in) and burns out
// as "phase_3rd".x rises to 1 (the fade-out). The heat looks the fire up in "GradientTex" (left
// cold, right hot), tinted from "color2" at the cool rim to "color1" in the hot core; the alpha
// is the gradient's times the vertex alpha (the sprite's fade), blended over. Without a
// gradient nothing shows.

texture GradientTex { MinFilter = Linear; MagFilter = Linear; AddressU = Clamp; AddressV = Clamp;
                      Absent = {0, 0, 0, 0}; };
texture NoiseTex { MinFilter = Linear; MagFilter = Linear; AddressU = Wrap; AddressV = Wrap; };
float3 color1 = {1, 1, 1};
float3 color2 = {0, 0, 0};
float4 noise_shift = {0, 0, 0, 0};
float3 noise_params = {0.79, 0.15, 0.42};
float2 time = {0, 1};
float2 phase_3rd = {0, 1};
float phase_1st = 0;

technique Main {
  pass {
    ZEnable = False; ZWriteEnable = False; CullMode = None;
    AlphaBlendEnable = True; SrcBlend = SrcAlpha; DestBlend = InvSrcAlpha;
    SeparateAlphaBlendEnable = False;
    PixelShader = """
void main() {
  vec2 uv = gv_Tex[0].xy;
  float previous = texture(NoiseTex, uv + noise_shift.xy).r;
  float current = texture(NoiseTex, uv + noise_shift.zw).r;
  float noise = current * time.x + previous * time.y;
  float radial = clamp(1.0 - length(uv * 2.0 - 1.0), 0.0, 1.0);
  float heat = radial * noise_params.x + (noise - 0.5) * 2.0 * noise_params.y * radial;
  heat *= 1.0 + 0.5 * phase_1st;
  heat = heat * phase_3rd.y - 0.25 * phase_3rd.x;
  float burn = clamp((heat - noise_params.z * 0.5) / max(1.0 - noise_params.z * 0.5, 1e-3), 0.0, 1.0);
  vec4 fire = texture(GradientTex, vec2(burn, 0.5));
  vec3 tint = mix(color2, color1, smoothstep(0.0, 0.6, burn));
  gv_FragColor = vec4(fire.rgb * tint, fire.a * gv_Diffuse.a);
}""";
  }
}
