effect glsl 1;
// The static animation: its picture's current frame times "Color", alpha blended. The vertex
// colour (which holds the primary colour too) is not used.

texture Texture { MinFilter = Linear; MagFilter = Linear; AddressU = Clamp; AddressV = Clamp; };
float4 Color = {1, 1, 1, 1};

technique Blend_Normal {
  pass {
    ZEnable = False; ZWriteEnable = False; CullMode = None;
    AlphaBlendEnable = True; SrcBlend = SrcAlpha; DestBlend = InvSrcAlpha;
    SeparateAlphaBlendEnable = False;
    PixelShader = """void main() { gv_FragColor = texture(Texture, gv_Tex[0].xy) * Color; }""";
  }
}
