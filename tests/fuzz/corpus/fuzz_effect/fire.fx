effect glsl 1;
// Fire: three scrolls of the noise picture ("Noise", moved by "c11" to "c13") bend the flame
// pattern ("Pattern", bright at the bottom, fading up); its intensity I gives the colour
// ColorK1 + ColorK2 I and the alpha saturate(I + Density) (1 + Brightness), times the mask.
// The vertex code places the geometry itself ("WorldViewProj"); the mask is read at the
// vertex's scene position times "bg_scale_factor". "AsEffect" (the flame light's band) reads
// only the textures and scrolls: the other values of the shared effect belong to another
// fire, so it draws the default fire's colours without a mask.
float4x4 WorldViewProj = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
float4x4 ViewProj = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
texture Noise { MinFilter = Linear; MagFilter = Linear; AddressU = Wrap; AddressV = Wrap; Absent = {0.5, 0.5, 0.5, 1}; };
texture Pattern { MinFilter = Linear; MagFilter = Linear; AddressU = Wrap; AddressV = Clamp; };
texture Mask { MinFilter = Linear; MagFilter = Linear; AddressU = Clamp; AddressV = Clamp; };
texture Background { MinFilter = Linear; MagFilter = Linear; AddressU = Mirror; AddressV = Mirror; };
float2 c11 = {0, 0};
float2 c12 = {0, 0};
float2 c13 = {0, 0};
float3 ColorK1 = {1, 0, 0};
float3 ColorK2 = {0, 1, 0};
float2 bg_scale_factor = {0.00125, 0.0016667};
float Brightness = 0.3;
float Density = 0;

code = """
float FireIntensity(vec2 uv) {
  float n = (texture(Noise, uv + c11).r + texture(Noise, uv * 2.0 + c12).r +
             texture(Noise, uv * 3.0 + c13).r) / 3.0;
  return texture(Pattern, uv + (n - 0.5) * 0.1).r;
}
""";

technique Main {
  pass {
    ZEnable = False; CullMode = None;
    AlphaBlendEnable = True; SrcBlend = SrcAlpha; DestBlend = InvSrcAlpha;
    VertexShader = """
out vec2 v_uv;
out vec2 v_scene;
void main() {
  gl_Position = WorldViewProj * vec4(gv_Position.xyz, 1.0);
  v_uv = gv_TexCoord0.xy;
  v_scene = gv_Position.xy * bg_scale_factor;
}""";
    PixelShader = """
in vec2 v_uv;
in vec2 v_scene;
void main() {
  float I = FireIntensity(v_uv);
  float w = texture(Mask, v_scene).a;
  float a = clamp(clamp(I + Density, 0.0, 1.0) * (1.0 + Brightness) * w, 0.0, 1.0);
  gv_FragColor = vec4(ColorK1 + ColorK2 * I, a);
}""";
  }
}

technique AsEffect {
  pass {
    ZEnable = False; CullMode = None;
    AlphaBlendEnable = True; SrcBlend = SrcAlpha; DestBlend = InvSrcAlpha;
    VertexShader = """
out vec2 v_uv;
void main() {
  gl_Position = WorldViewProj * vec4(gv_Position.xyz, 1.0);
  v_uv = gv_TexCoord0.xy;
}""";
    PixelShader = """
in vec2 v_uv;
void main() {
  float I = FireIntensity(v_uv);
  float a = clamp(clamp(I, 0.0, 1.0) * 1.3, 0.0, 1.0);
  gv_FragColor = vec4(vec3(1.0, 0.0, 0.0) + vec3(0.0, 1.0, 0.0) * I, a);
}""";
  }
}
