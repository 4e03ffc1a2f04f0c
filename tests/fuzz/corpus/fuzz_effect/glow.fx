effect glsl 1;
// A glow effect with two techniques.
float GlowBrightness = 1.5;
float3 GlowColor = {1, 0.5, 0.25};
float4 Scale;                      /* zeros */
float4x4 WorldViewProj = {1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1};
float Weights[3] = {0.25, 0.5};
texture Texture0 { MinFilter = Linear; MagFilter = Point; AddressU = Mirror; AddressV = clamp; };
texture Mask { Absent = {1, 1, 1, 0.5}; }
texture Background;

code = """
vec4 Tint(vec4 c) { return c * vec4(GlowColor, 1.0); }
""";

technique BlendNormal {
  pass P0 {
    AlphaBlendEnable = True;
    SrcBlend = SrcAlpha;
    destblend = invsrcalpha;
    ColorWriteEnable = Red | Green | Blue;
    PixelShader = """
void main() { gv_FragColor = Tint(texture(Texture0, gv_Tex[0].xy)); }
""";
  }
  pass {
    ZEnable = False;
    VertexShader = """void main() { gl_Position = WorldViewProj * gv_Position; }""";
    PixelShader = """void main() { gv_FragColor = vec4(1.0); }""";
  }
}

technique CommonVretexColor {
  pass P0 { ColorOp[0] = SelectArg1; ColorArg1[0] = Diffuse; BumpEnvMat00[1] = 0.25; AlphaRef = 0x80; }
}
